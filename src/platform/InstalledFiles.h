#pragma once
// Where the program's own files are. A build tree keeps them beside the program; an installation
// keeps them under its prefix (<prefix>/share/kaleidopix, the hicolor icons under
// <prefix>/share/icons), found from the program's own folder so that an installed tree runs
// wherever it was put.
#include <QString>
#include <QStringList>

namespace kx::platform {

// The icon's name in the desktop's icon theme, and the file name of its copy beside the program
// in a build tree.
inline constexpr char kProgramIconName[] = "kaleidopix";

// <prefix>/share of the installation the program in exeFolder belongs to (a clean absolute path;
// the folder need not exist).
QString InstalledDataRoot(const QString& exeFolder);

// The program's file `relative` (e.g. "help/index.html"): beside the program when it is there,
// else in <prefix>/share/kaleidopix; when neither exists, the place beside the program.
QString ProgramDataFile(const QString& exeFolder, const QString& relative);

// The Icon= value of the desktop entries the program writes (launcher, file associations): the
// theme name when the installed icon lies in one of the desktop's data folders (dataFolders,
// $XDG_DATA_HOME and $XDG_DATA_DIRS), the icon file's full path when it lies elsewhere (an
// installation under another prefix, a build tree), and the theme name when none is found.
QString DesktopEntryIcon(const QString& exeFolder, const QStringList& dataFolders);
QString DesktopEntryIcon(const QString& exeFolder);

} // namespace kx::platform
