/*
 * Keeps the file as its lines split at '\n' and changes only the lines it must, so joining them
 * reproduces everything else unchanged. sectionHeader, sectionEnd and keyLine find the [Default
 * Applications] section and a MIME type's line in it; SetDefault, RestoreLine and
 * RemoveAddedSection use them to set a default and later undo exactly that change. To undo, a
 * caller keeps DefaultLine from before SetDefault and the bytes SetDefault returns, then passes
 * them to RestoreLine and RemoveAddedSection.
 */
#include "platform/MimeAppsList.h"

namespace kx::platform {

namespace {

bool isHeader(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    // A line is a header only when, once trimmed, it starts with '[' and ends with ']'.
    return t.startsWith('[') && t.endsWith(']');
}

QByteArray keyOf(const QByteArray& line)
{
    const int eq = line.indexOf('=');
    // Lines without '=', such as comments and blanks, give an empty key.
    return eq < 0 ? QByteArray() : line.left(eq).trimmed();
}

} // namespace

MimeAppsList::MimeAppsList(const QByteArray& content) : lines_(content.split('\n')) {}

QByteArray MimeAppsList::Content() const
{
    return lines_.join('\n');
}

int MimeAppsList::sectionHeader(const char* name) const
{
    const QByteArray wanted = QByteArray("[") + name + "]";
    // The first matching header is used; a repeated section further down is never looked at.
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].trimmed() == wanted)
            return i;
    return -1;
}

int MimeAppsList::sectionEnd(int header) const
{
    int i = header + 1;
    while (i < lines_.size() && !isHeader(lines_[i]))
        ++i;
    return i;
}

int MimeAppsList::keyLine(int header, const QString& key) const
{
    if (header < 0)
        return -1;
    const QByteArray k = key.toUtf8();
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (keyOf(lines_[i]) == k)
            return i;
    return -1;
}

std::optional<QByteArray> MimeAppsList::DefaultLine(const QString& mimeType) const
{
    const int i = keyLine(sectionHeader(kDefaultApplications), mimeType);
    if (i < 0)
        return std::nullopt;
    return lines_[i];
}

QString MimeAppsList::DefaultApplication(const QString& mimeType) const
{
    const auto line = DefaultLine(mimeType);
    if (!line)
        return QString();
    const QByteArray value = line->mid(line->indexOf('=') + 1).trimmed();
    // Only the first ';'-separated entry is returned: "image/png=a.desktop;b.desktop;" gives
    // "a.desktop".
    return QString::fromUtf8(value.split(';').value(0)).trimmed();
}

QByteArray MimeAppsList::SetDefault(const QString& mimeType, const QString& desktopId)
{
    const QByteArray entry = mimeType.toUtf8() + '=' + desktopId.toUtf8() + ';';
    QByteArray added;
    int header = sectionHeader(kDefaultApplications);
    if (header < 0) {
        const QByteArray title = QByteArray("[") + kDefaultApplications + "]";
        // Empty content splits into one empty line; it becomes the header and an empty line,
        // giving "[Default Applications]\n".
        if (lines_.size() == 1 && lines_[0].isEmpty()) {
            lines_ = {title, QByteArray()};
            added = title + '\n';
            header = 0;
        } else if (lines_.last().isEmpty()) {
            lines_.insert(lines_.size() - 1, title);
            added = title + '\n';
            header = int(lines_.size()) - 2;
        } else {
            lines_.append(title);
            lines_.append(QByteArray());
            added = '\n' + title + '\n';
            header = int(lines_.size()) - 2;
        }
    }
    if (const int i = keyLine(header, mimeType); i >= 0)
        lines_[i] = entry;
    else
        lines_.insert(header + 1, entry);
    return added;
}

void MimeAppsList::RestoreLine(const QString& mimeType, const std::optional<QByteArray>& line)
{
    const int header = sectionHeader(kDefaultApplications);
    const int i = keyLine(header, mimeType);
    if (line) {
        if (i >= 0)
            lines_[i] = *line;
        else if (header >= 0)
            lines_.insert(header + 1, *line);
    } else if (i >= 0) {
        // With no earlier line, the line SetDefault wrote is removed.
        lines_.removeAt(i);
    }
}

void MimeAppsList::RemoveAddedSection(const QByteArray& added)
{
    if (added.isEmpty())
        return;
    const int header = sectionHeader(kDefaultApplications);
    if (header < 0)
        return;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (!lines_[i].trimmed().isEmpty())
            return;
    // The bytes are removed only while they are still the file's tail and the section holds only
    // blank lines, so anything written since is kept.
    const QByteArray content = Content();
    if (!content.endsWith(added))
        return;
    *this = MimeAppsList(content.left(content.size() - added.size()));
}

} // namespace kx::platform
