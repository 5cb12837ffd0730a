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

// `file` must be an absolute path of an existing picture.
WallpaperResult SetDesktopWallpaper(ICommandRunner& runner, DesktopKind desktop, const QString& file,
                                    WallpaperStyle style);

// The options of each desktop, for the table of the tests and the messages.
QString GnomePictureOption(WallpaperStyle style);   // gsettings "picture-options"
int PlasmaFillMode(WallpaperStyle style);           // org.kde.image "FillMode"
int XfceImageStyle(WallpaperStyle style);           // xfce4-desktop ".../image-style"

} // namespace kx::platform
