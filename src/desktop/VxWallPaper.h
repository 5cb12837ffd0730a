#pragma once
// The wallpaper options (settings section "WallPaper"), the making of the wallpaper file from
// the shown picture and the setting of the desktop's wallpaper.
#include "platform/CommandRunner.h"
#include "platform/DesktopWallpaper.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::desktop {

inline const QString kWallPaperSection = QStringLiteral("WallPaper");

// Index of "ResizeSaveExt".
enum class WallpaperSaveType { UpperJpg = 0, UpperBmp = 1, LowerJpg = 2, LowerBmp = 3 };
QString SaveTypeExtension(int saveType);  // ".JPG", ".BMP", ".jpg", ".bmp"
bool SaveTypeIsJpeg(int saveType);

// "ResizeImageType".
enum class WallpaperSizeType { GivenSize = 1, ScreenSize = 2 };

class TVxWallPaper {
public:
    // Reads the section.
    explicit TVxWallPaper(kx::settings::TVxRegistryControl& registry);

    bool CopyFileToOtherPath = true;
    QString FileCopyToPath;  // with trailing '/'
    bool ConvertToBMPType = true;
    bool AddPreName = true;
    bool ResizeImage = true;
    int ResizeImageType = int(WallpaperSizeType::ScreenSize);
    int ResizeImageNewWidth = 1024;
    int ResizeImageNewHeight = 768;
    bool ResizeKeepAspect = true;
    int ResizeSaveExt = int(WallpaperSaveType::LowerBmp);
    int JPEGQuality = 90;
    int WallpaperDispType = int(kx::platform::WallpaperStyle::Stretch);

    void SaveSettings();

    // Our own wallpaper folder, $XDG_DATA_HOME/kaleidopix/wallpaper/: the default target.
    static QString DefaultFolder();

    // The size the picture is shrunk to: the given size, or the screen's.
    QSize TargetSize(const QSize& screen) const;

    // Whether the running desktop's wallpaper can be set at all; asked before any file is made.
    kx::platform::WallpaperResult CheckDesktop();
    // Sets the file as the running desktop's wallpaper with the display type.
    kx::platform::WallpaperResult SetWallpaper(const QString& file, int dispType);
    // Tests put a recording runner and a desktop of their choice here.
    void SetDesktop(kx::platform::ICommandRunner& runner, kx::platform::DesktopKind desktop);

private:
    kx::settings::TVxRegistryControl& registry_;
    kx::platform::ICommandRunner* runner_;
    kx::platform::DesktopKind desktop_;
};

// Crop areas of the wallpaper window, in the bitmap's pixels ("最大尺寸" and "最佳尺寸").
QRect LargestCropArea(const QSize& bitmap, const QSize& target, bool keepAspect);
QRect BestCropArea(const QSize& bitmap, const QSize& target, bool keepAspect);
// A preview area back in picture pixels: times the decoding divisor, clipped to the picture.
QRect CropAreaInPicture(const QRect& previewArea, int divisor, const QSize& picture);

struct WallpaperFileResult {
    QString file;   // the wallpaper file; empty on failure
    QString error;  // the message for the user on failure (caption "错误")
};

// Makes the wallpaper file of `picture` by the options (the OK steps after the folder checks):
// crop and shrink, or convert to BMP, or copy, into `folder`. `crop` is in picture pixels
// (empty for none); `screen` the screen size for the screen-size target. A HEIF, AVIF or WebP
// picture is converted to BMP even when the options say copy or use as it is.
WallpaperFileResult MakeWallpaperFile(const TVxWallPaper& options, const QString& picture, const QString& folder,
                                      const QRect& crop, const QSize& screen);

} // namespace kx::desktop
