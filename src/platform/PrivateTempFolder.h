#pragma once
#include <QString>

namespace kx::platform {

// The program's private temporary folder, with trailing '/': $XDG_RUNTIME_DIR/kaleidopix, else
// $TMPDIR (or /tmp)/kaleidopix-<uid>, else ~/.cache/kaleidopix/tmp. A candidate is used only
// when it is a real folder (no link) owned by this user with no access for anyone else; a
// folder of ours with looser bits is tightened to 0700. Empty when no candidate qualifies.
QString PrivateTempFolder(QString* error = nullptr);

// Creates `path` (mode 0700) when missing and checks it as above. True when it may be used.
bool EnsurePrivateFolder(const QString& path, QString* error = nullptr);

} // namespace kx::platform
