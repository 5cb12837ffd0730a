#pragma once
// Editing the user's mimeapps.list (freedesktop MIME applications) line by line, so that every
// line we do not change stays byte for byte as it was, comments, order and line ends included.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace kx::platform {

inline constexpr char kDefaultApplications[] = "Default Applications";

class MimeAppsList {
public:
    explicit MimeAppsList(const QByteArray& content = {});

    QByteArray Content() const;

    // The whole line of a MIME type in [Default Applications], as it stands (without its end).
    std::optional<QByteArray> DefaultLine(const QString& mimeType) const;
    // The first desktop entry named as the type's default; empty when none.
    QString DefaultApplication(const QString& mimeType) const;

    // Makes `desktopId` the type's default: an existing line is replaced, a new one goes right
    // after the section's header. A missing section is appended; the bytes added for it are
    // returned so that RemoveAddedSection can take exactly those away again.
    QByteArray SetDefault(const QString& mimeType, const QString& desktopId);
    // Puts the type's line back as `line` (nothing: removes it).
    void RestoreLine(const QString& mimeType, const std::optional<QByteArray>& line);
    // When the section holds no entry any more and the list ends with `added` (what SetDefault
    // appended), those bytes are removed.
    void RemoveAddedSection(const QByteArray& added);
    bool IsEmpty() const { return Content().trimmed().isEmpty(); }

private:
    int sectionHeader(const char* name) const;  // line index, -1 when absent
    int sectionEnd(int header) const;           // index after its last line
    int keyLine(int header, const QString& key) const;

    QList<QByteArray> lines_;  // split at '\n'; joining them gives the content back exactly
};

} // namespace kx::platform
