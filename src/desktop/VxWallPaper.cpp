/*
 * Keeps the wallpaper options of the "WallPaper" section, makes the file that is handed to the
 * desktop, and computes the crop areas the wallpaper window offers. The constructor loads and
 * clamps the options. MakeWallpaperFile reads them to decide whether to re-encode, copy or use the
 * picture as it is. SetWallpaper passes the result to the platform layer with the runner and
 * desktop kind held by the object, which SetDesktop can replace.
 */
#include "desktop/VxWallPaper.h"

#include "settings/VxRegistryControl.h"
#include "common/PathText.h"
#include "imaging/AtomicFile.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/Resample.h"
#include "imaging/Transforms.h"
#include "platform/DesktopEntryFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kx::desktop {

namespace {

// The read default that tells a stored folder from none.
const QString kNotStored = QStringLiteral("1234567890");
const QString kPrefix = QStringLiteral("WallPaper_");

// An empty folder stays empty rather than becoming "/".
QString withSlash(QString folder)
{
    folder = folder.trimmed();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Desktops hand the wallpaper file to their own image loaders, which often lack HEIF, AVIF and
// WebP; such a picture is never given to them as it is. Told by content, as the decoder tells it.
bool desktopMayNotRead(const QString& picture)
{
    const auto format = kx::imaging::probeFile(picture).format;
    return format == kx::imaging::ImageFormat::Heif || format == kx::imaging::ImageFormat::Webp;
}

} // namespace

QString SaveTypeExtension(int saveType)
{
    // Values outside 0..3 fall out of the switch and get ".bmp", the same as LowerBmp.
    switch (WallpaperSaveType(saveType)) {
    case WallpaperSaveType::UpperJpg: return QStringLiteral(".JPG");
    case WallpaperSaveType::UpperBmp: return QStringLiteral(".BMP");
    case WallpaperSaveType::LowerJpg: return QStringLiteral(".jpg");
    case WallpaperSaveType::LowerBmp: break;
    }
    return QStringLiteral(".bmp");
}

bool SaveTypeIsJpeg(int saveType)
{
    // The comparison ignores case, so both 0 (".JPG") and 2 (".jpg") count as JPEG.
    return SaveTypeExtension(saveType).compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0;
}

TVxWallPaper::TVxWallPaper(kx::settings::TVxRegistryControl& registry)
    : registry_(registry), runner_(&kx::platform::DefaultCommandRunner()), desktop_(kx::platform::DetectDesktop())
{
    auto& r = registry_;
    const QString& s = kWallPaperSection;
    CopyFileToOtherPath = r.ReadBool(s, QStringLiteral("CopyFileToOtherPath"), true);
    const QString folder = r.ReadString(s, QStringLiteral("FileCopyToPath"), kNotStored);
    // Only a missing key picks the default folder; a stored folder is trimmed and given a trailing
    // slash.
    FileCopyToPath = folder == kNotStored ? DefaultFolder() : withSlash(folder);
    ConvertToBMPType = r.ReadBool(s, QStringLiteral("ConvertToBMPType"), true);
    AddPreName = r.ReadBool(s, QStringLiteral("AddPreName"), true);
    ResizeImage = r.ReadBool(s, QStringLiteral("ResizeImage"), true);
    ResizeImageType = r.ReadInteger(s, QStringLiteral("ResizeImageType"), int(WallpaperSizeType::ScreenSize));
    ResizeImageNewWidth = r.ReadInteger(s, QStringLiteral("ResizeImageNewWidth"), 1024);
    ResizeImageNewHeight = r.ReadInteger(s, QStringLiteral("ResizeImageNewHeight"), 768);
    ResizeKeepAspect = r.ReadBool(s, QStringLiteral("ResizeKeepAspect"), true);
    // Stored numbers are clamped to the ranges the other methods rely on: save type 0..3, quality
    // 1..100, display type 0..2. The sizes are not clamped here.
    ResizeSaveExt = std::clamp(r.ReadInteger(s, QStringLiteral("ResizeSaveExt"), int(WallpaperSaveType::LowerBmp)), 0, 3);
    JPEGQuality = std::clamp(r.ReadInteger(s, QStringLiteral("JPEGQuality"), 90), 1, 100);
    WallpaperDispType = std::clamp(r.ReadInteger(s, QStringLiteral("WallpaperDispType"), 2), 0, 2);
}

void TVxWallPaper::SaveSettings()
{
    auto& r = registry_;
    const QString& s = kWallPaperSection;
    r.WriteBool(s, QStringLiteral("CopyFileToOtherPath"), CopyFileToOtherPath);
    r.WriteString(s, QStringLiteral("FileCopyToPath"), FileCopyToPath);
    r.WriteBool(s, QStringLiteral("ConvertToBMPType"), ConvertToBMPType);
    r.WriteBool(s, QStringLiteral("AddPreName"), AddPreName);
    r.WriteBool(s, QStringLiteral("ResizeImage"), ResizeImage);
    r.WriteInteger(s, QStringLiteral("ResizeImageType"), ResizeImageType);
    r.WriteInteger(s, QStringLiteral("ResizeImageNewWidth"), ResizeImageNewWidth);
    r.WriteInteger(s, QStringLiteral("ResizeImageNewHeight"), ResizeImageNewHeight);
    r.WriteBool(s, QStringLiteral("ResizeKeepAspect"), ResizeKeepAspect);
    r.WriteInteger(s, QStringLiteral("ResizeSaveExt"), ResizeSaveExt);
    r.WriteInteger(s, QStringLiteral("JPEGQuality"), JPEGQuality);
    r.WriteInteger(s, QStringLiteral("WallpaperDispType"), WallpaperDispType);
}

QString TVxWallPaper::DefaultFolder()
{
    return kx::platform::XdgDataHome() + QStringLiteral("/kaleidopix/wallpaper/");
}

QSize TVxWallPaper::TargetSize(const QSize& screen) const
{
    // Any type other than GivenSize, unknown values included, gives the screen size; given sizes
    // below 1 become 1.
    if (ResizeImageType == int(WallpaperSizeType::GivenSize))
        return {std::max(1, ResizeImageNewWidth), std::max(1, ResizeImageNewHeight)};
    return screen;
}

kx::platform::WallpaperResult TVxWallPaper::CheckDesktop()
{
    return kx::platform::CheckDesktopWallpaper(*runner_, desktop_);
}

kx::platform::WallpaperResult TVxWallPaper::SetWallpaper(const QString& file, int dispType)
{
    // Out-of-range display types are clamped to 0..2 before the cast, and the path is passed on
    // absolute.
    const auto style = kx::platform::WallpaperStyle(std::clamp(dispType, 0, 2));
    return kx::platform::SetDesktopWallpaper(*runner_, desktop_, QFileInfo(file).absoluteFilePath(), style);
}

void TVxWallPaper::SetDesktop(kx::platform::ICommandRunner& runner, kx::platform::DesktopKind desktop)
{
    runner_ = &runner;
    desktop_ = desktop;
}

QRect LargestCropArea(const QSize& bitmap, const QSize& target, bool keepAspect)
{
    if (bitmap.isEmpty())
        return {};
    if (!keepAspect || target.isEmpty())
        return QRect(QPoint(0, 0), bitmap);
    // The widest rectangle of the target's aspect inside the bitmap, in whole pixels.
    int w = bitmap.width();
    // The area starts at full width with the height derived from it: 4000x3000 for a 1920x1080
    // target gives 4000x2250 at (0, 375). Only when that height does not fit is the full height
    // used instead: 1000x500 for 1080x1920 first gives 1777 > 500, so 281x500 at (359, 0).
    int h = int(qint64(w) * target.height() / target.width());
    if (h > bitmap.height()) {
        h = bitmap.height();
        w = int(qint64(h) * target.width() / target.height());
    }
    // Rounding down can reach 0 for very thin aspects, so each side keeps at least one pixel.
    w = std::max(1, w);
    h = std::max(1, h);
    return QRect((bitmap.width() - w) / 2, (bitmap.height() - h) / 2, w, h);
}

QRect BestCropArea(const QSize& bitmap, const QSize& target, bool keepAspect)
{
    // A bitmap at least as large as the target gets a centred, target-sized area at 1:1, whatever
    // keepAspect says: 4000x3000 with 1920x1080 gives (1040, 960, 1920, 1080). Smaller bitmaps
    // fall back to the largest area.
    if (!target.isEmpty() && bitmap.width() >= target.width() && bitmap.height() >= target.height())
        return QRect((bitmap.width() - target.width()) / 2, (bitmap.height() - target.height()) / 2, target.width(),
                     target.height());
    return LargestCropArea(bitmap, target, keepAspect);
}

QRect CropAreaInPicture(const QRect& previewArea, int divisor, const QSize& picture)
{
    if (previewArea.isEmpty())
        return {};
    // A divisor of 0 or below is treated as 1; preview (10, 20, 100, 50) with divisor 4 becomes
    // (40, 80, 400, 200) before it is clipped to the picture.
    const int d = std::max(1, divisor);
    const QRect scaled(previewArea.x() * d, previewArea.y() * d, previewArea.width() * d, previewArea.height() * d);
    return scaled.intersected(QRect(QPoint(0, 0), picture));
}

WallpaperFileResult MakeWallpaperFile(const TVxWallPaper& options, const QString& picture, const QString& folder,
                                      const QRect& crop, const QSize& screen)
{
    using namespace kx::imaging;
    const QString name = QFileInfo(picture).fileName();
    const QString base = kx::common::NameWithoutExt(name);
    // The picture is decoded when resizing, when converting, or when its content is a format the
    // desktop may not read. Only otherwise is it copied or used as it is.
    if (options.ResizeImage || options.ConvertToBMPType || desktopMayNotRead(picture)) {
        DecodeResult decoded = decodeFile(picture);
        if (!decoded.ok())
            return {{}, QStringLiteral("载入图片失败!")};
        Bitmap bitmap = decoded.bitmap;
        // The crop is clipped to the decoded bitmap and is applied only when resizing, and only
        // when it is neither empty nor the whole bitmap.
        const QRect area = crop.intersected(bitmap.rect());
        if (options.ResizeImage && !area.isEmpty() && area != bitmap.rect())
            bitmap = cropped(bitmap, area);
        if (options.ResizeImage) {
            // When resizing, the "WallPaper_" prefix is added whatever AddPreName says, and the
            // extension follows ResizeSaveExt.
            const QString target = folder + kPrefix + base + SaveTypeExtension(options.ResizeSaveExt);
            const QSize size = options.TargetSize(screen);
            // The picture is only shrunk, never enlarged. When either side exceeds the target it
            // is resampled to exactly the target size, so its aspect survives only if the crop
            // already had the target's aspect.
            if (bitmap.width() > size.width() || bitmap.height() > size.height()) {
                bitmap = resampled(bitmap, size.width(), size.height(), ResampleFilter::Lanczos3);
                if (bitmap.isNull())
                    return {{}, QStringLiteral("缩小图片时失败!")};
            }
            EncodeOptions encode;
            encode.jpegQuality = options.JPEGQuality;
            if (encodeFile(target, bitmap, encode) != ImageError::None)
                return {{}, QStringLiteral("保存图片失败!")};
            return {target, {}};
        }
        // Without resizing, a decoded picture is saved as ".bmp" with the prefix only when
        // AddPreName is set, and the crop is ignored on this path.
        const QString target = folder + (options.AddPreName ? kPrefix : QString()) + base + QStringLiteral(".bmp");
        if (encodeFile(target, bitmap) != ImageError::None)
            return {{}, QStringLiteral("保存图片失败!")};
        return {target, {}};
    }
    if (!options.CopyFileToOtherPath)
        return {picture, {}};
    const QString target = folder + name;
    // An existing file is never overwritten. isSymLink also catches a link whose target is gone,
    // which exists() reports as absent.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return {{}, QStringLiteral("复制文件失败!")};
    QFile source(picture);
    if (!source.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("复制文件失败!")};
    // The whole file is read into memory and written through writeBytesAtomically; a failed open
    // or a failed write gives the same message.
    if (!writeBytesAtomically(target, source.readAll()))
        return {{}, QStringLiteral("复制文件失败!")};
    return {target, {}};
}

} // namespace kx::desktop
