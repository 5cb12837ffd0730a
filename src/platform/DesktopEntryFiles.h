#pragma once
// The freedesktop files through which the desktop knows the program: the per-user folders, the
// program's desktop entry (the applications menu and file types) and a launcher on the desktop.
#include "platform/CommandRunner.h"

#include <QString>
#include <QStringList>

namespace kx::platform {

// $XDG_CONFIG_HOME or ~/.config, and $XDG_DATA_HOME or ~/.local/share; without a trailing '/'.
QString XdgConfigHome();
QString XdgDataHome();
// The user's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs, else what `xdg-user-dir DESKTOP`
// answers, else ~/Desktop.
QString XdgDesktopFolder(ICommandRunner& runner);
// The desktop folder as user-dirs.dirs names it; empty when the file does not name one.
QString DesktopFolderFromUserDirs(const QByteArray& userDirs, const QString& home);

// One argument of an Exec line, quoted and escaped as a desktop entry wants it; the result goes
// into the file as it is. Empty for text a desktop entry cannot carry (line ends).
QString DesktopExecArgument(const QString& argument);

struct DesktopEntry {
    QString name;
    QString comment;
    QString executable;      // what Exec runs
    bool takesFile = true;   // Exec ends with %f
    QString workingFolder;   // Path=, empty for none
    QString icon;
    QStringList mimeTypes;   // MimeType=, empty for none
    QStringList categories;
};
// The text of the entry; empty when a field holds something an entry cannot carry.
QByteArray DesktopEntryText(const DesktopEntry& entry);

// Writes an entry atomically; with `launcher` the file is made executable and marked trusted
// for the desktops that ask for it (GNOME's metadata::trusted through gio). On failure *error
// says why.
bool WriteDesktopEntry(const QString& path, const QByteArray& text, bool launcher, ICommandRunner& runner,
                       QString* error = nullptr);

} // namespace kx::platform
