#include "browse/PictureDisplay.h"

#include "app/VxRegistryControl.h"
#include "browse/ProgramObjects.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/ImageView.h"
#include "imaging/JpegScale.h"
#include "imaging/Transforms.h"

#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "exif/ExifTypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <random>

namespace kx::browse {

namespace {

// Longest a preload waits for the paint of the picture before it.
constexpr int kDeferredPreloadLimitMs = 150;

const QString kSection = QStringLiteral("PicDisp");

qint64 fileTimeOf(const QFileInfo& info)
{
    return info.lastModified().toMSecsSinceEpoch();
}

bool isJpeg(kx::imaging::ImageFormat format)
{
    return format == kx::imaging::ImageFormat::Jpeg;
}

QString bitsTextOf(const kx::imaging::ImageInfo& info)
{
    int bits = info.bitsPerPixel;
    if (bits == 0)
        bits = info.bitsPerSample * info.samplesPerPixel;
    return bits > 0 ? QString::number(bits) + QStringLiteral("bit") : QString();
}

// "#,###" of the original: thousands separated by commas, nothing for zero.
QString groupedNumber(qint64 n)
{
    if (n == 0)
        return QString();
    QString digits = QString::number(n);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

// The orientation from a file's EXIF data alone, read with a private engine (worker-safe).
int orientationOf(const QString& path)
{
    kx::exif::CExifInfo reader;
    const int value = reader.GetOrientation(QFile::encodeName(path).toStdString());
    return value < 1 ? 1 : value;
}

// Runs fn on the global pool and hands its result back through a future (Qt Core only).
template <typename T, typename Fn>
QFuture<T> runOnPool(Fn fn)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, fn]() mutable {
        promise->addResult(fn());
        promise->finish();
    });
    return future;
}

} // namespace

// What a worker hands back: the facts of the file and its decoded bitmap.
struct TPictureDisplay::Decoded {
    kx::imaging::Bitmap bitmap;
    QImage scaled;  // bitmap reduced for fit window, when that shows it smaller
    kx::imaging::ImageInfo info;
    int orientation = 1;
    bool rotated = false;
    int scale = 1;
    bool probed = false;
    bool ok = false;
};

TPictureDisplay::TPictureDisplay()
{
    std::random_device seed;
    std::srand(seed());
}

TPictureDisplay::~TPictureDisplay()
{
    if (preload_)
        preload_->waitForFinished();
}

void TPictureDisplay::LoadSettings(kx::app::TVxRegistryControl& registry)
{
    registry_ = &registry;
    DCFunc = registry.ReadInteger(kSection, QStringLiteral("DCFunc"), kDCRotateOrBasket);
    AutoDispTime = registry.ReadBool(kSection, QStringLiteral("AutoDispTime"), true);
    DCRotateByArea = registry.ReadBool(kSection, QStringLiteral("DCRotateByArea"), true);
    DCRotateAngle = registry.ReadInteger(kSection, QStringLiteral("DCRotateAngle"), 0);
    AutoRotate = registry.ReadBool(kSection, QStringLiteral("AutoRotate"), true);
    DisSBInImage = registry.ReadBool(kSection, QStringLiteral("DisSBInImage"), false);
    MWZoom = registry.ReadBool(kSection, QStringLiteral("MWZoom"), false);
    // "ZoomPercent" is written when chosen but each run starts from fit window.
    Zoom = FitWindow;
    ZoomPercent = 100;
}

void TPictureDisplay::EnterWindowedState()
{
    FullScreen = false;
}

kx::imaging::ImageView* TPictureDisplay::ActiveView() const
{
    if (FullScreen && FullScreenView)
        return FullScreenView;
    return View;
}

QSize TPictureDisplay::ViewArea() const
{
    const kx::imaging::ImageView* view = ActiveView();
    if (!view)
        return QSize(0, 0);
    if (FullScreen)
        return view->size();
    return QSize(view->width() - 2, view->height() - 2);
}

int TPictureDisplay::DecodeScale(bool jpeg, int zoomMode, bool forceFull, int fileW, int fileH, QSize view)
{
    if (!jpeg || zoomMode != FitWindow || forceFull)
        return 1;
    return kx::imaging::jpegScaleForView(fileW, fileH, view.width(), view.height());
}

bool TPictureDisplay::scalePassesZoomTest(int scale, int bitmapW, int bitmapH) const
{
    if (Zoom != FitWindow)
        return scale == 1;
    const QSize view = ViewArea();
    return scale == 1 || bitmapW >= view.width() || bitmapH >= view.height();
}

void TPictureDisplay::readExif(const QString& path)
{
    ShootingTimeText.clear();
    Orientation = 1;
    auto& engine = Objects().ExifInfo;
    if (!engine)
        return;
    engine->ReadExifInfo(QFile::encodeName(path).toStdString());
    for (int item : kx::exif::item::kPictureDateItems) {
        if (engine->ItemHasValue(item)) {
            ShootingTimeText = QString::fromStdString(engine->ItemValue(item, kx::exif::kLangEnglish));
            if (!ShootingTimeText.isEmpty())
                break;
        }
    }
    const int o = engine->GetCurrentOrientation();
    Orientation = o < 1 ? 1 : o;
}

TPictureDisplay::Decoded TPictureDisplay::waitFor(QFuture<Decoded>& future,
                                                  const std::shared_ptr<std::atomic<int>>& progress)
{
    // Paint and timer events go on while the worker decodes; input waits until it is done,
    // so no second load can start inside this one.
    int last = -1;
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        if (!future.isFinished())
            QThread::usleep(500);
        if (progress) {
            const int p = progress->load();
            if (p != last && (p == 0 || p == 1 || p == 2 || p == 100 || p % 20 == 0)) {
                last = p;
                emit meterChanged(p);
            }
        }
    }
    return future.result();
}

void TPictureDisplay::ClearPicture()
{
    clearFacts();
    if (auto& engine = Objects().ExifInfo)
        engine->ReadExifInfo(std::string());
}

void TPictureDisplay::clearFacts()
{
    Loaded = false;
    InfoValid = false;
    FileName.clear();
    BitsText.clear();
    ShootingTimeText.clear();
    Scale = 1;
    Orientation = 1;
    Rotated = false;
    FileWidth = FileHeight = BitmapWidth = BitmapHeight = 0;
    FileSize = 0;
    shownBitmap() = kx::imaging::Bitmap();
}

int TPictureDisplay::LoadPicture(const QString& requested)
{
    // A copy: callers often pass FileName itself, which clearing empties.
    const QString path = requested;
    const QFileInfo info(path);
    // 1. Missing file.
    if (path.isEmpty() || !info.isFile()) {
        ClearPicture();
        FileName = path;
        return FileMissing;
    }
    const qint64 time = fileTimeOf(info);
    // 2. The same picture is already shown as it should be.
    if (Loaded && FileName.compare(path, Qt::CaseInsensitive) == 0 && FileTime == time &&
        (!ForceFullScale || Scale == 1) && (Rotated == AutoRotate || Orientation <= 1) &&
        scalePassesZoomTest(Scale, BitmapWidth, BitmapHeight)) {
        Loaded = true;
        InfoValid = true;
        return Unchanged;
    }
    loading_ = true;
    struct LoadingGuard {
        bool& flag;
        ~LoadingGuard() { flag = false; }
    } guard{loading_};
    // 3. The record is not emptied first: each read switches the engine's value sets, and the
    // panel compares this picture with the one shown before, not with an empty record.
    clearFacts();
    readExif(path);
    // 4. The preloaded picture.
    if (!deferredPreload_.isEmpty() && deferredPreload_.compare(path, Qt::CaseInsensitive) == 0)
        deferredPreload_.clear();   // shown before its preload could start: decoded here instead
    if (!preloadPending_.isEmpty() && preloadPending_.compare(path, Qt::CaseInsensitive) == 0)
        WaitForPreload();
    if (!cache_.FileName.isEmpty() && cache_.FileName.compare(path, Qt::CaseInsensitive) == 0 &&
        (!ForceFullScale || cache_.Scale == 1) && cache_.FileTime == time &&
        (cache_.AutoRotate == AutoRotate || cache_.Orientation <= 1) &&
        scalePassesZoomTest(cache_.Scale, cache_.BitmapWidth, cache_.BitmapHeight)) {
        const bool alreadyTurned = cache_.Rotated;
        takePreload();
        FileSize = QFileInfo(path).size();
        Loaded = true;
        InfoValid = true;
        if (alreadyTurned) {
            publishToDataModule();
            return Done;
        }
        turnUpright();
        publishToDataModule();
        return Done;
    }
    // 5. Header.
    FileName = path;
    FileTime = time;
    FileSize = info.size();
    Rotated = false;
    const kx::imaging::ImageInfo header = kx::imaging::probeFile(path);
    if (header.error == kx::imaging::ImageError::FileMissing) {
        ClearPicture();
        FileName = path;
        return FileMissing;
    }
    if (header.format == kx::imaging::ImageFormat::Unknown)
        return UnknownFormat;
    if (header.width == 0 || header.height == 0 || header.error == kx::imaging::ImageError::ZeroSize)
        return ZeroSize;
    if (!header.ok())
        return UnknownFormat;
    BitsText = bitsTextOf(header);
    FileWidth = header.width;
    FileHeight = header.height;
    InfoValid = true;
    if (AutoRotate && kx::imaging::orientationSwapsSides(Orientation))
        std::swap(FileWidth, FileHeight);
    // 6. Decoding scale.
    const int scale = DecodeScale(isJpeg(header.format), Zoom, ForceFullScale, FileWidth, FileHeight, ViewArea());
    // 7.
    if (DisplayDisabled)
        return Done;
    // 8. Decode on a worker; paint events go on meanwhile.
    auto progress = std::make_shared<std::atomic<int>>(0);
    QFuture<Decoded> future = runOnPool<Decoded>([path, scale, progress]() {
        Decoded d;
        kx::imaging::DecodeOptions options;
        options.jpegScale = scale;
        options.keepMarkers = false;
        options.progress = [progress](int p) {
            progress->store(p);
            return true;
        };
        kx::imaging::DecodeResult r = kx::imaging::decodeFile(path, options);
        d.ok = r.ok();
        d.scale = r.scale;
        d.bitmap = std::move(r.bitmap);
        return d;
    });
    Decoded d = waitFor(future, progress);
    if (!d.ok)
        return DecodeFailed;
    shownBitmap() = d.bitmap;
    Scale = d.scale;
    Loaded = true;
    BitmapWidth = d.bitmap.width();
    BitmapHeight = d.bitmap.height();
    // 9.
    turnUpright();
    publishToDataModule();
    return Done;
}

void TPictureDisplay::turnUpright()
{
    if (!AutoRotate || Orientation <= 1)
        return;
    Rotated = true;
    // A failed turn leaves the picture as decoded.
    kx::imaging::TurnUpright(shownBitmap(), Orientation);
    if (kx::imaging::orientationSwapsSides(Orientation))
        std::swap(BitmapWidth, BitmapHeight);
}

void TPictureDisplay::takePreload()
{
    ShownSlot = 1 - ShownSlot;
    FileName = cache_.FileName;
    FileTime = cache_.FileTime;
    Orientation = cache_.Orientation;
    Rotated = cache_.Rotated;
    BitsText = cache_.BitsText;
    FileWidth = cache_.FileWidth;
    FileHeight = cache_.FileHeight;
    BitmapWidth = cache_.BitmapWidth;
    BitmapHeight = cache_.BitmapHeight;
    Scale = cache_.Scale;
    cache_ = Facts();
    preloadBitmap() = kx::imaging::Bitmap();
    shownScaled_ = preloadScaled_;
    preloadScaled_ = ScaledCopy();
}

QImage TPictureDisplay::CurrentScaledCopy() const
{
    const kx::imaging::Bitmap& b = shownBitmap();
    if (shownScaled_.image.isNull() || b.isNull() || shownScaled_.sourceKey != b.cacheKey())
        return {};
    return shownScaled_.image;
}

QSize TPictureDisplay::FitWindowSize(QSize bitmap, QSize area)
{
    // The same arithmetic as ApplyZoomMode and the view's displayed size.
    const double W = std::max(1, bitmap.width()), H = std::max(1, bitmap.height());
    const double VW = area.width(), VH = area.height();
    double zoom = (W <= VW && H <= VH) ? 100 : std::min(VW * 100 / W, VH * 100 / H);
    if (zoom <= 0)
        zoom = 1;
    zoom = std::clamp(zoom, 0.5, 10000.0);
    return QSize(int(bitmap.width() * zoom / 100), int(bitmap.height() * zoom / 100));
}

void TPictureDisplay::publishToDataModule()
{
    if (auto* dm = Objects().DataModule) {
        dm->DisplayBitmap = shownBitmap();
        dm->PreloadBitmap = preloadBitmap();
    }
}

bool TPictureDisplay::PreloadRunning() const
{
    return preload_ && !preload_->isFinished();
}

void TPictureDisplay::PreloadAfterPaint(const QString& path)
{
    if (!View || !View->isVisible() || DisplayDisabled) {
        PreloadPicture(path);
        return;
    }
    deferredPreload_ = path;
    // A paint that never comes (a covered window) must not keep the preload back for long.
    startDeferredPreloadIn(kDeferredPreloadLimitMs);
}

void TPictureDisplay::ViewPainted()
{
    if (!deferredPreload_.isEmpty() && View)
        startDeferredPreloadIn(0);
}

void TPictureDisplay::startDeferredPreloadIn(int ms)
{
    QTimer::singleShot(ms, View, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock())
            startDeferredPreload();
    });
}

void TPictureDisplay::startDeferredPreload()
{
    if (deferredPreload_.isEmpty())
        return;
    const QString path = deferredPreload_;
    deferredPreload_.clear();
    PreloadPicture(path);
}

void TPictureDisplay::WaitForPreload()
{
    startDeferredPreload();
    if (!preload_)
        return;
    Decoded d = waitFor(*preload_, nullptr);
    preload_.reset();
    const QString path = preloadPending_;
    preloadPending_.clear();
    if (!d.probed || !d.ok) {
        cache_ = Facts();
        return;
    }
    cache_.Orientation = d.orientation;
    cache_.Rotated = d.rotated;
    cache_.BitsText = bitsTextOf(d.info);
    cache_.FileWidth = d.info.width;
    cache_.FileHeight = d.info.height;
    if (cache_.AutoRotate && kx::imaging::orientationSwapsSides(d.orientation))
        std::swap(cache_.FileWidth, cache_.FileHeight);
    cache_.Scale = d.scale;
    cache_.BitmapWidth = d.bitmap.width();
    cache_.BitmapHeight = d.bitmap.height();
    preloadBitmap() = d.bitmap;
    preloadScaled_ = d.scaled.isNull() ? ScaledCopy() : ScaledCopy{d.scaled, d.bitmap.cacheKey()};
    publishToDataModule();
}

void TPictureDisplay::PreloadPicture(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || DisplayDisabled)
        return;
    const qint64 time = fileTimeOf(info);
    if (!preloadPending_.isEmpty() && preloadPending_.compare(path, Qt::CaseInsensitive) == 0)
        return;
    WaitForPreload();
    if (!cache_.FileName.isEmpty() && cache_.FileName.compare(path, Qt::CaseInsensitive) == 0 &&
        cache_.FileTime == time && (cache_.AutoRotate == AutoRotate || cache_.Orientation <= 1) &&
        scalePassesZoomTest(cache_.Scale, cache_.BitmapWidth, cache_.BitmapHeight))
        return;
    cache_ = Facts();
    cache_.FileName = path;
    cache_.FileTime = time;
    cache_.Rotated = false;
    cache_.AutoRotate = AutoRotate;
    preloadBitmap() = kx::imaging::Bitmap();
    preloadScaled_ = ScaledCopy();
    preloadPending_ = path;
    // Everything the worker needs goes in by value; it touches no program-wide object.
    const int zoom = Zoom;
    const bool autoRotate = AutoRotate;
    const QSize view = ViewArea();
    preload_ = std::make_unique<QFuture<Decoded>>(runOnPool<Decoded>([path, zoom, autoRotate, view]() {
        Decoded d;
        d.orientation = orientationOf(path);
        d.info = kx::imaging::probeFile(path);
        if (!d.info.ok() || d.info.width == 0 || d.info.height == 0)
            return d;
        d.probed = true;
        int w = d.info.width, h = d.info.height;
        if (autoRotate && kx::imaging::orientationSwapsSides(d.orientation))
            std::swap(w, h);
        kx::imaging::DecodeOptions options;
        options.jpegScale = DecodeScale(isJpeg(d.info.format), zoom, false, w, h, view);
        options.keepMarkers = false;
        kx::imaging::DecodeResult r = kx::imaging::decodeFile(path, options);
        d.ok = r.ok();
        d.scale = r.scale;
        d.bitmap = std::move(r.bitmap);
        if (!d.ok)
            return d;
        // Turning and reducing here keep both off the GUI thread when the picture is shown.
        if (autoRotate && d.orientation > 1) {
            kx::imaging::TurnUpright(d.bitmap, d.orientation);
            d.rotated = true;
        }
        if (zoom == FitWindow) {
            const QSize shown = FitWindowSize(d.bitmap.size(), view);
            if (!shown.isEmpty() && shown != d.bitmap.size())
                // In the screen's own pixel format, so painting it is a plain copy: a conversion
                // at paint time would run on Qt's image threads, which share the cores with this one.
                d.scaled = d.bitmap.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGB32);
        }
        return d;
    }));
}

void TPictureDisplay::StashCurrent()
{
    if (!Loaded)
        return;
    WaitForPreload();
    cache_.FileName = FileName;
    cache_.FileTime = FileTime;
    cache_.Orientation = Orientation;
    cache_.Rotated = Rotated;
    cache_.AutoRotate = AutoRotate;
    cache_.BitsText = BitsText;
    cache_.FileWidth = FileWidth;
    cache_.FileHeight = FileHeight;
    cache_.BitmapWidth = BitmapWidth;
    cache_.BitmapHeight = BitmapHeight;
    cache_.Scale = Scale;
    // The shown bitmap becomes the preloaded one; the view keeps its own reference.
    preloadBitmap() = shownBitmap();
    preloadScaled_ = shownScaled_;
}

void TPictureDisplay::ShowPicture()
{
    const kx::imaging::Bitmap shown = Loaded ? shownBitmap() : kx::imaging::Bitmap();
    const QImage scaled = Loaded ? CurrentScaledCopy() : QImage();
    if (View)
        View->setBitmap(shown, scaled);
    if (FullScreenView)
        FullScreenView->setBitmap(shown, scaled);
    ApplyZoomMode();
    UpdateStatus();
    emit exifRefreshRequested();
}

void TPictureDisplay::ApplyZoomMode()
{
    if (SlideShowRunning || !Loaded)
        return;
    kx::imaging::ImageView* view = ActiveView();
    if (!view)
        return;
    const QSize area = ViewArea();
    const double W = std::max(1, BitmapWidth), H = std::max(1, BitmapHeight);
    const double VW = area.width(), VH = area.height();
    double zoom = 100;
    switch (Zoom) {
    case FitWindow:
        zoom = (W <= VW && H <= VH) ? 100 : std::min(VW * 100 / W, VH * 100 / H);
        break;
    case ActualSize:
        zoom = 100;
        break;
    case FitHeight:
        zoom = VH * 100 / H;
        break;
    case FitWidth:
        zoom = VW * 100 / W;
        break;
    case FillWindow:
        zoom = std::min(VW * 100 / W, VH * 100 / H);
        break;
    default:
        zoom = ZoomPercent;
        break;
    }
    if (zoom <= 0)
        zoom = 1;
    ZoomChanged = zoom != view->zoom();
    if (ZoomChanged)
        view->setZoom(zoom);
    else
        view->viewport()->update();
}

QString TPictureDisplay::SizeText(qint64 bytes)
{
    if (bytes > 2048)
        return groupedNumber(qRound64(double(bytes) / 1024)) + QStringLiteral("KB");
    return groupedNumber(bytes) + QStringLiteral("字节");
}

TPictureDisplay::StatusTexts TPictureDisplay::CurrentStatus() const
{
    StatusTexts s;
    if (InfoValid) {
        s.Resolution = QStringLiteral("%1x%2").arg(FileWidth).arg(FileHeight);
        if (!BitsText.isEmpty())
            s.Resolution += QStringLiteral("x") + BitsText;
        s.Size = SizeText(FileSize);
    }
    const int selected = host_ ? host_->SelectedIndex() : -1;
    if (DisplayDisabled) {
        s.FileName = QStringLiteral("[禁止显示图片!]");
        s.FileNameRed = true;
    } else if (!Loaded && selected >= 0) {
        s.FileName = QStringLiteral("[载入文件失败!]");
        s.FileNameRed = true;
    } else {
        s.FileName = QFileInfo(FileName).fileName();
    }
    if (Loaded) {
        double zoom = 100;
        if (SlideShowRunning && host_ && host_->SlideShowZoom() >= 0)
            zoom = host_->SlideShowZoom();
        else if (const auto* view = ActiveView())
            zoom = view->zoom();
        s.Zoom = QString::number(qRound(zoom / std::max(1, Scale))) + QStringLiteral("%");
    }
    s.Position = QStringLiteral("%1/%2").arg(selected + 1).arg(host_ ? host_->PictureCount() : 0);
    s.Selection = QStringLiteral("选中:%1").arg(host_ ? host_->SelectedCount() : 0);
    return s;
}

void TPictureDisplay::UpdateStatus()
{
    const StatusTexts s = CurrentStatus();
    if (FullScreen) {
        emit fullScreenStatusChanged(s);
        return;
    }
    emit statusChanged(s);
}

void TPictureDisplay::reloadAtFullScale()
{
    if (Scale == 1 || FileName.isEmpty())
        return;
    const QString path = FileName;
    ForceFullScale = true;
    LoadPicture(path);
    ForceFullScale = false;
    ShowPicture();
}

void TPictureDisplay::SetZoomMode(int mode, int percent)
{
    if (mode == Zoom && (mode != Percentage || percent == ZoomPercent))
        return;
    const bool reload = Zoom == FitWindow && Loaded && Scale != 1;
    Zoom = mode;
    if (mode == Percentage) {
        ZoomPercent = percent;
        if (registry_)
            registry_->WriteInteger(kSection, QStringLiteral("ZoomPercent"), percent);
    }
    if (reload && !FileName.isEmpty()) {
        LoadPicture(FileName);
        ShowPicture();
        return;
    }
    ApplyZoomMode();
    UpdateStatus();
}

int TPictureDisplay::ZoomInTarget(double d)
{
    if (d < 5) return 5;
    if (d < 10) return 10;
    if (d < 20) return 20;
    if (d < 25) return 25;
    if (d < 33) return 33;
    if (d < 50) return 50;
    if (d < 66) return 66;
    if (d < 100) return 100;
    return int(std::trunc(d / 50)) * 50 + 50;
}

int TPictureDisplay::ZoomOutTarget(double d)
{
    if (d > 100)
        return int(std::trunc(d / 50)) * 50 - 50;
    for (int step : {66, 50, 33, 25, 20, 10})
        if (step < d)
            return step;
    return 5;
}

void TPictureDisplay::ZoomIn()
{
    kx::imaging::ImageView* view = ActiveView();
    if (SlideShowRunning || !Loaded || !view)
        return;
    const double d = view->zoom() / Scale;
    if (d >= 1500)
        return;
    reloadAtFullScale();
    const int target = ZoomInTarget(d);
    if (target == view->zoom())
        view->viewport()->update();
    else
        view->setZoom(target);
    UpdateStatus();
}

void TPictureDisplay::ZoomOut()
{
    kx::imaging::ImageView* view = ActiveView();
    if (SlideShowRunning || !Loaded || !view)
        return;
    const double d = view->zoom() / Scale;
    if (d <= 5)
        return;
    reloadAtFullScale();
    const int target = ZoomOutTarget(d);
    if (target == view->zoom())
        view->viewport()->update();
    else
        view->setZoom(target);
    UpdateStatus();
}

bool TPictureDisplay::RotateView(bool clockwise)
{
    if (!Loaded)
        return true;
    reloadAtFullScale();
    kx::imaging::Bitmap& bitmap = shownBitmap();
    if (!kx::imaging::applyTurn(bitmap, clockwise ? kx::imaging::Turn::Clockwise90
                                                  : kx::imaging::Turn::CounterClockwise90))
        return false;
    std::swap(FileWidth, FileHeight);
    std::swap(BitmapWidth, BitmapHeight);
    if (View)
        View->setBitmap(bitmap);
    if (FullScreenView)
        FullScreenView->setBitmap(bitmap);
    publishToDataModule();
    ApplyZoomMode();
    UpdateStatus();
    return true;
}

void TPictureDisplay::DoubleClick(QPoint viewPos, QSize viewSize)
{
    if (!Loaded)
        return;
    switch (DCFunc) {
    case kDCFullScreen:
        emit toggleFullScreenRequested();
        return;
    case kDCAddToBasket:
        emit addToBasketRequested(FileName);
        return;
    default:
        break;
    }
    if (viewPos.y() > viewSize.height() / 2) {
        emit addToBasketRequested(FileName);
        return;
    }
    const bool clockwise = DCRotateByArea ? viewPos.x() > viewSize.width() / 2 : DCRotateAngle == 0;
    if (!RotateView(clockwise)) {
        emit warningRequested(QStringLiteral("处理失败!"), QStringLiteral("错 误"));
        const QString path = FileName;
        Loaded = false;
        LoadPicture(path);
        ShowPicture();
    }
}

int TPictureDisplay::OverlayFontSize(int displayedWidth, bool lowDpi)
{
    static const int T[12] = {179, 196, 196, 212, 245, 249, 266, 284, 298, 315, 331, 336};
    int i = 11;
    const int fifth = qRound(displayedWidth / 5.0);
    while (i < 23 && fifth >= T[std::min(i, 22) - 11])
        ++i;
    return std::min(i, 16) + (lowDpi ? 1 : 0);
}

void TPictureDisplay::PaintOverlay(QPainter& painter, const kx::imaging::ImageView& view) const
{
    if (!AutoDispTime || view.bitmap().isNull() || ShootingTimeText.isEmpty())
        return;
    const QString text = QLatin1Char(' ') + ShootingTimeText + QLatin1Char(' ');
    const int vw = view.viewport()->width();
    const int vh = view.viewport()->height();
    const int dw = std::min(int(std::trunc(view.bitmap().width() * view.zoom() / 100)), vw);
    const int dh = std::min(int(std::trunc(view.bitmap().height() * view.zoom() / 100)), vh);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const bool lowDpi = !screen || screen->logicalDotsPerInch() < 120;
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(OverlayFontSize(dw, lowDpi));
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(text);
    const int th = metrics.height();
    if (dw * 3 / 4 < tw)
        return;
    const int x = vw - (vw - dw) / 2 - tw - 10;
    const int y = vh - (vh - dh) / 2 - th - 10;
    painter.save();
    painter.setFont(font);
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(QColor(255, 255, 230));
    painter.drawRect(QRect(x, y, tw, th));
    painter.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

void TPictureDisplay::writeBool(const char* name, bool value)
{
    if (registry_)
        registry_->WriteBool(kSection, QString::fromLatin1(name), value);
}

void TPictureDisplay::ApplyScrollBars()
{
    const bool shown = !DisSBInImage && !MWZoom;
    if (View)
        View->setScrollBarsShown(shown);
    if (FullScreenView)
        FullScreenView->setScrollBarsShown(shown);
}

void TPictureDisplay::ToggleAutoRotate()
{
    AutoRotate = !AutoRotate;
    writeBool("AutoRotate", AutoRotate);
}

void TPictureDisplay::ToggleAutoDispTime()
{
    AutoDispTime = !AutoDispTime;
    writeBool("AutoDispTime", AutoDispTime);
    if (View)
        View->viewport()->update();
}

void TPictureDisplay::ToggleDCRotateByArea()
{
    DCRotateByArea = !DCRotateByArea;
    writeBool("DCRotateByArea", DCRotateByArea);
}

void TPictureDisplay::ToggleMWZoom()
{
    MWZoom = !MWZoom;
    writeBool("MWZoom", MWZoom);
    if (!MWZoom) {
        SetZoomMode(FitWindow);
    } else if (!DisSBInImage) {
        ToggleDisSBInImage();
    }
}

void TPictureDisplay::ToggleDisSBInImage()
{
    DisSBInImage = !DisSBInImage;
    writeBool("DisSBInImage", DisSBInImage);
    const bool shown = !DisSBInImage;
    if (View)
        View->setScrollBarsShown(shown);
    if (FullScreenView)
        FullScreenView->setScrollBarsShown(shown);
}

void TPictureDisplay::SetDCFunc(int value)
{
    if (value == DCFunc)
        return;
    DCFunc = value;
    if (registry_)
        registry_->WriteInteger(kSection, QStringLiteral("DCFunc"), value);
}

void TPictureDisplay::SetDCRotateAngle(int value)
{
    if (value == DCRotateAngle)
        return;
    DCRotateAngle = value;
    if (registry_)
        registry_->WriteInteger(kSection, QStringLiteral("DCRotateAngle"), value);
}

} // namespace kx::browse
