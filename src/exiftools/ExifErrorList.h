#pragma once
// The two-column error list of the info-file tools (file name; reason): kept sorted by name
// without regard to case, at most 40 lines plus one line saying that no more fit.
#include <QString>
#include <QStringList>

namespace kx::exiftools {

class TExifErrorList {
public:
    static constexpr int kMaxLines = 40;

    void Clear()
    {
        m_lines.clear();
        m_names.clear();
        m_full = false;
    }
    // Inserted before the first line whose name is not smaller; after 40 lines the overflow line
    // is added once and later errors are dropped.
    void Add(const QString& fileName, const QString& reason);
    // Appended without sorting (the cancel line).
    void Append(const QString& fileName, const QString& reason);

    // Lines as "name;reason".
    const QStringList& Lines() const { return m_lines; }
    bool IsEmpty() const { return m_lines.isEmpty(); }

private:
    QStringList m_lines;
    QStringList m_names;
    bool m_full = false;
};

inline const QString kCancelledName = QStringLiteral("   ----");
inline const QString kCancelledReason = QStringLiteral("用户中断操作");
inline const QString kListFullLine = QStringLiteral("...;容纳不下更多错误项");

} // namespace kx::exiftools
