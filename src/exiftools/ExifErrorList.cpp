/*
 * Lines and bare names are kept in parallel, so the sorted position is found by name alone.
 */
#include "exiftools/ExifErrorList.h"

namespace kx::exiftools {

void TExifErrorList::Add(const QString& fileName, const QString& reason)
{
    if (m_full)
        return;
    if (m_lines.size() >= kMaxLines) {
        m_lines.append(kListFullLine);
        m_names.append(QStringLiteral("..."));
        m_full = true;
        return;
    }
    qsizetype at = 0;
    // This is a linear search, and a name that equals an existing one, ignoring case, goes before
    // it.
    while (at < m_names.size() && QString::compare(m_names[at], fileName, Qt::CaseInsensitive) < 0)
        ++at;
    m_lines.insert(at, fileName + QLatin1Char(';') + reason);
    m_names.insert(at, fileName);
}

void TExifErrorList::Append(const QString& fileName, const QString& reason)
{
    if (m_full)
        return;
    m_lines.append(fileName + QLatin1Char(';') + reason);
    m_names.append(fileName);
}

} // namespace kx::exiftools
