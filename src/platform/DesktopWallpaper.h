#pragma once
// Setting the desktop wallpaper through the running desktop's own means: GNOME, Budgie, Cinnamon
// and MATE through gsettings, KDE Plasma through its scripting interface over D-Bus, XFCE through
// xfconf-query. Each display type is mapped to the desktop's nearest option. A desktop we cannot
// drive is told as such and nothing is changed.
#include "platform/CommandRunner.h"

#include <QByteArray>

namespace kx::platform {

enum class DesktopKind { Unknown, Gnome, Budgie, Cinnamon, Mate, Kde, Xfce };

// From XDG_CURRENT_DESKTOP (a colon-separated list, the first known entry wins), else from
// DESKTOP_SESSION.
DesktopKind DetectDesktop(const QByteArray& currentDesktop, const QByteArray& session);
DesktopKind DetectDesktop();
QString DesktopName(DesktopKind kind);

// The display types the wallpaper window offers, as it stores them.
enum class WallpaperStyle { Center = 0, Tile = 1, Stretch = 2 };

struct WallpaperResult {
    bool ok = false;
    QString error;  // for the user; empty when it worked
};

// Whether the running desktop can be driven at all (a desktop we know, with its tool installed);
// the error tells the user why not. Asked before any wallpaper file is made.
WallpaperResult CheckDesktopWallpaper(ICommandRunner& runner, DesktopKind desktop);

// `file` must be an absolute path of an existing picture. Where the desktop's settings tool can
// read (gsettings, xfconf-query) the picture is read back, as a tool may exit 0 without keeping
// anything, and on any failure the keys already written are put back as they were: a failure
// leaves the wallpaper as it was.
WallpaperResult SetDesktopWallpaper(ICommandRunner& runner, DesktopKind desktop, const QString& file,
                                    WallpaperStyle style);

// The options of each desktop, for the table of the tests and the messages.
QString GnomePictureOption(WallpaperStyle style);   // gsettings "picture-options"
int PlasmaFillMode(WallpaperStyle style);           // org.kde.image "FillMode"
int XfceImageStyle(WallpaperStyle style);           // xfce4-desktop ".../image-style"

} // namespace kx::platform
