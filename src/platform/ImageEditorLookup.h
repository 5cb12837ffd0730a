#pragma once
// Finding an installed image editor through the desktop entries of the installed applications
// (the freedesktop way to know what is installed and which file types it edits): GIMP when it
// is there, else another raster editor that takes image/* files.
#include "platform/CommandRunner.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kx::platform {

struct InstalledEditor {
    QString title;          // the entry's Name
    QString program;        // full path of the executable
    QStringList arguments;  // what Exec puts before the file (field codes left out)
    QString desktopFile;
};

// $XDG_DATA_HOME/applications first, then each of $XDG_DATA_DIRS (default /usr/local/share and
// /usr/share) + /applications.
QStringList ApplicationFolders();

// The words of an Exec value, unquoted as a desktop entry quotes them.
QStringList SplitDesktopExec(const QString& exec);

std::optional<InstalledEditor> FindImageEditor(ICommandRunner& runner,
                                               const QStringList& folders = ApplicationFolders());

} // namespace kx::platform
