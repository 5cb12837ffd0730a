/*
 * Builds and writes freedesktop desktop entries and finds the XDG per-user folders. Each folder
 * lookup tries, in turn, the environment or user-dirs.dirs, then the xdg-user-dir tool run through
 * an ICommandRunner, then a folder under the home directory. DesktopEntryText escapes every value
 * and quotes the Exec argument. WriteDesktopEntry stores that text atomically. For a launcher it
 * also adds the owner's execute bit and asks gio to mark the file trusted.
 */
#include "platform/DesktopEntryFiles.h"

#include "common/base/AtomicReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace kx::platform {

namespace {

QString homeFolder()
{
    return QDir::homePath();
}

QString envFolder(const char* name, const QString& fallback)
{
    // An unset variable decodes to an empty string and takes the fallback, like a relative one.
    const QString value = QFile::decodeName(qgetenv(name));
    // A relative base folder counts as unset.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return fallback;
}

// Reserved characters of the Exec key: an argument holding one is quoted.
bool needsQuotes(const QString& argument)
{
    // An empty argument must be quoted, or it would vanish from the Exec line instead of counting
    // as one argument.
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument)
        if (reserved.contains(c))
            return true;
    return false;
}

// The string escapes of a desktop entry value.
QString escapeValue(const QString& text)
{
    // Only the backslash and the tab are escaped. Line ends are never escaped, because hasLineEnd
    // refuses text holding them before it gets here.
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

bool hasLineEnd(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

QString XdgConfigHome()
{
    return envFolder("XDG_CONFIG_HOME", homeFolder() + QStringLiteral("/.config"));
}

QString XdgDataHome()
{
    return envFolder("XDG_DATA_HOME", homeFolder() + QStringLiteral("/.local/share"));
}

QString DesktopFolderFromUserDirs(const QByteArray& userDirs, const QString& home)
{
    for (const QByteArray& raw : userDirs.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("XDG_DESKTOP_DIR="))
            continue;
        // From the line XDG_DESKTOP_DIR="$HOME/Desk" this keeps "$HOME/Desk", quotes included.
        QByteArray value = line.mid(int(qstrlen("XDG_DESKTOP_DIR="))).trimmed();
        // Only the first XDG_DESKTOP_DIR line counts. If that value is not enclosed in quotes, the
        // result is empty and no later line is tried.
        if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"'))
            return QString();
        value = value.mid(1, value.size() - 2);
        QString path = QFile::decodeName(value);
        path.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        // "$HOME" is replaced only at the start: with home /home/u, "$HOME/Desk" becomes
        // /home/u/Desk. Any other path that is not absolute is refused.
        if (path.startsWith(QLatin1String("$HOME")))
            path = home + path.mid(5);
        else if (!path.startsWith(QLatin1Char('/')))
            return QString();
        return QDir::cleanPath(path);
    }
    return QString();
}

QString XdgDesktopFolder(ICommandRunner& runner)
{
    QFile dirs(XdgConfigHome() + QStringLiteral("/user-dirs.dirs"));
    if (dirs.open(QIODevice::ReadOnly)) {
        const QString folder = DesktopFolderFromUserDirs(dirs.readAll(), homeFolder());
        if (!folder.isEmpty())
            return folder;
    }
    const QString tool = runner.FindExecutable(QStringLiteral("xdg-user-dir"));
    if (!tool.isEmpty()) {
        const auto r = runner.Run(tool, {QStringLiteral("DESKTOP")});
        const QString answer = QFile::decodeName(r.output.trimmed());
        // The tool's answer is used only when it exits 0 and prints an absolute path.
        if (r.ok() && QDir::isAbsolutePath(answer))
            return QDir::cleanPath(answer);
    }
    return homeFolder() + QStringLiteral("/Desktop");
}

QString DesktopExecArgument(const QString& argument)
{
    if (hasLineEnd(argument))
        return QString();
    QString text = argument;
    // A literal percent is doubled so it cannot be read as a field code: "50%" becomes "50%%".
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (needsQuotes(text)) {
        QString quoted = QStringLiteral("\"");
        for (const QChar c : text) {
            // Quoting is done first, then escapeValue doubles every backslash. So the argument a\b
            // becomes "a\\b" inside the quotes, and "a\\\\b" in the file.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        text = quoted + QLatin1Char('"');
    }
    return escapeValue(text);
}

QByteArray DesktopEntryText(const DesktopEntry& entry)
{
    // A line end in any text field would start a new key, so the whole entry is refused with an
    // empty result.
    for (const QString* field : {&entry.name, &entry.comment, &entry.executable, &entry.workingFolder, &entry.icon})
        if (hasLineEnd(*field))
            return QByteArray();
    // Line ends were refused above, and an empty executable comes back as "", so exec is never
    // empty here in practice.
    const QString exec = DesktopExecArgument(entry.executable);
    if (exec.isEmpty())
        return QByteArray();
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + escapeValue(entry.name) + QLatin1Char('\n');
    if (!entry.comment.isEmpty())
        text += QStringLiteral("Comment=") + escapeValue(entry.comment) + QLatin1Char('\n');
    // %f follows the quoted argument unquoted, so the desktop fills in one file as a separate
    // argument.
    text += QStringLiteral("Exec=") + exec + (entry.takesFile ? QStringLiteral(" %f") : QString()) + QLatin1Char('\n');
    if (!entry.workingFolder.isEmpty())
        text += QStringLiteral("Path=") + escapeValue(entry.workingFolder) + QLatin1Char('\n');
    if (!entry.icon.isEmpty())
        text += QStringLiteral("Icon=") + escapeValue(entry.icon) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    if (!entry.categories.isEmpty())
        text += QStringLiteral("Categories=") + entry.categories.join(QLatin1Char(';')) + QStringLiteral(";\n");
    if (!entry.mimeTypes.isEmpty())
        text += QStringLiteral("MimeType=") + entry.mimeTypes.join(QLatin1Char(';')) + QStringLiteral(";\n");
    return text.toUtf8();
}

bool WriteDesktopEntry(const QString& path, const QByteArray& text, bool launcher, ICommandRunner& runner,
                       QString* error)
{
    // DesktopEntryText signals a refused entry with empty text, which becomes an error here rather
    // than an empty file.
    if (text.isEmpty()) {
        if (error)
            *error = QStringLiteral("invalid desktop entry");
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    std::string reason;
    const bool written = kx::base::WriteFileAtomically(
        QFile::encodeName(path).toStdString(),
        [&](int fd) {
            const char* p = text.constData();
            qsizetype left = text.size();
            while (left > 0) {
                const ssize_t n = ::write(fd, p, size_t(left));
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    return false;
                }
                p += n;
                left -= n;
            }
            return true;
        },
        &reason);
    if (!written) {
        if (error)
            *error = QString::fromStdString(reason);
        return false;
    }
    if (!launcher)
        return true;
    QFile file(path);
    // The owner's read, write and execute bits are added to whatever the file had, so the other
    // bits are kept.
    if (!file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // GNOME's desktop icons start a launcher only when it is marked trusted; elsewhere the
    // attribute is ignored, and where gvfs keeps no metadata the executable bit is what counts.
    if (const QString gio = runner.FindExecutable(QStringLiteral("gio")); !gio.isEmpty())
        runner.Run(gio, {QStringLiteral("set"), QStringLiteral("-t"), QStringLiteral("string"), path,
                         QStringLiteral("metadata::trusted"), QStringLiteral("true")});
    // The result of gio is not checked, so the launcher counts as written whether or not it was
    // marked trusted.
    return true;
}

} // namespace kx::platform
