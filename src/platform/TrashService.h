#pragma once
// Moving files and folders into the user's freedesktop trash, so that the desktop's trash can
// show and restore them. The home trash is $XDG_DATA_HOME/Trash (default ~/.local/share/Trash)
// and is created with its "files" and "info" folders when missing; an entry on another file
// system goes to that file system's own trash ($topdir/.Trash/$uid or $topdir/.Trash-$uid).
// Whatever fails, the entry stays where it was and the reason is told.
#include <QString>

namespace kx::platform {

struct TrashResult {
    bool ok = false;
    QString trashedPath;  // where the entry went (inside a trash's "files" folder)
    QString error;        // why it did not go, in the program's words
};

// The home trash folder (without a trailing '/'); empty when no home folder is known.
QString HomeTrashFolder();

// Moves one file, link or folder into the trash. The entry's name in the trash is its own name,
// or the first free "name.N" when that is taken.
TrashResult MoveToTrash(const QString& path);

} // namespace kx::platform
