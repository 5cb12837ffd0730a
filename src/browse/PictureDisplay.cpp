#include "browse/PictureDisplay.h"

#include "settings/VxRegistryControl.h"
#include "imaging/ImageView.h"
#include "imaging/Transforms.h"

#include "exif/ExifInfo.h"
#include "exif/ExifTypes.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <random>

namespace kx::browse {

namespace {

const QString kSection = QStringLiteral("PicDisp");

qint64 fileTimeOf(const QFileInfo& info)
{
    return info.lastModified().toMSecsSinceEpoch();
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

} // namespace

TPictureDisplay::TPictureDisplay()
{
    std::random_device seed;
    std::srand(seed());
}

TPictureDisplay::~TPictureDisplay() = default;

void TPictureDisplay::LoadSettings(kx::settings::TVxRegistryControl& registry)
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

TViewWants TPictureDisplay::wants(bool fullScale) const
{
    TViewWants w;
    w.AutoRotate = AutoRotate;
    w.FullScale = fullScale;
    w.FitWindow = Zoom == FitWindow;
    w.View = ViewArea();
    return w;
}

int TPictureDisplay::readExif(const QString& path)
{
    ShootingTimeText.clear();
    if (!exif_)
        return 0;
    exif_->ReadExifInfo(QFile::encodeName(path).toStdString());
    for (int item : kx::exif::item::kPictureDateItems) {
        if (exif_->ItemHasValue(item)) {
            ShootingTimeText = QString::fromStdString(exif_->ItemValue(item, kx::exif::kLangEnglish));
            if (!ShootingTimeText.isEmpty())
                break;
        }
    }
    const int o = exif_->GetCurrentOrientation();
    return o < 1 ? 1 : o;
}

void TPictureDisplay::ClearPicture()
{
    // The list has no picture to show: one still on its way ahead of the list is not wanted.
    ahead_.clear();
    clearFacts();
    if (exif_)
        exif_->ReadExifInfo(std::string());
}

void TPictureDisplay::clearFacts()
{
    Loaded = false;
    InfoValid = false;
    ShootingTimeText.clear();
    FileSize = 0;
    shown_ = TDecodedPicture();
}

int TPictureDisplay::LoadPicture(const QString& requested)
{
    // A copy: callers often pass FileName itself, which clearing empties.
    const QString path = requested;
    const QFileInfo info(path);
    ahead_.clear();
    // 1. Missing file.
    if (path.isEmpty() || !info.isFile()) {
        ClearPicture();
        shown_.Facts.FileName = path;
        return FileMissing;
    }
    const qint64 time = fileTimeOf(info);
    // 2. The same picture is already shown as it should be.
    if (Loaded && shown_.Facts.matches(path, time, wants(ForceFullScale))) {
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
    const int orientation = readExif(path);
    // 4. The preloaded picture (shown before its preload could start: decoded here instead).
    preloader_.DropHeldBack(path);
    if (preloader_.Take(path, time, wants(ForceFullScale), shown_)) {
        ShownSlot = 1 - ShownSlot;
        FileSize = info.size();
        Loaded = true;
        InfoValid = true;
        turnUpright();
        publishBitmaps();
        return Done;
    }
    // 5.-8. Header, decoding scale and decode, on a worker; paint events go on meanwhile.
    TDecodeJob job;
    job.Path = path;
    job.FileTime = time;
    job.Wants = wants(ForceFullScale);
    job.Orientation = orientation;
    job.HeaderOnly = DisplayDisabled;
    job.Progress = std::make_shared<std::atomic<int>>(0);
    QFuture<TDecodeOutcome> future = StartDecode(job);
    TDecodeOutcome done = AwaitDecode(future, job.Progress, [this](int percent) { emit meterChanged(percent); });
    using kx::imaging::ViewDecodeOutcome;
    if (done.Outcome == ViewDecodeOutcome::FileMissing) {
        ClearPicture();
        shown_.Facts.FileName = path;
        return FileMissing;
    }
    FileSize = info.size();
    shown_ = std::move(done.Picture);
    switch (done.Outcome) {
    case ViewDecodeOutcome::UnknownFormat:
        return UnknownFormat;
    case ViewDecodeOutcome::ZeroSize:
        return ZeroSize;
    case ViewDecodeOutcome::DecodeFailed:
        InfoValid = true;
        return DecodeFailed;
    default:
        break;
    }
    InfoValid = true;
    if (done.Outcome == ViewDecodeOutcome::HeaderOnly)
        return Done;
    Loaded = true;
    // 9. The worker has already turned it upright.
    publishBitmaps();
    return Done;
}

void TPictureDisplay::turnUpright()
{
    TPictureFacts& f = shown_.Facts;
    if (!AutoRotate || f.Orientation <= 1 || f.Rotated)
        return;
    f.Rotated = true;
    // A failed turn leaves the picture as decoded.
    kx::imaging::TurnUpright(shown_.Bitmap, f.Orientation);
    f.BitmapWidth = shown_.Bitmap.width();
    f.BitmapHeight = shown_.Bitmap.height();
}

void TPictureDisplay::publishBitmaps()
{
    emit bitmapsChanged(shown_.Bitmap, preloader_.Cache().Bitmap);
}

bool TPictureDisplay::PreloadRunning() const
{
    return preloader_.Running();
}

void TPictureDisplay::PreloadAfterPaint(const QString& path)
{
    if (DisplayDisabled)
        return;
    preloader_.StartAfterPaint(path, View && View->isVisible());
}

void TPictureDisplay::ViewPainted()
{
    preloader_.Painted();
}

void TPictureDisplay::WaitForPreload()
{
    preloader_.Wait();
}

void TPictureDisplay::PreloadPicture(const QString& path)
{
    if (DisplayDisabled)
        return;
    preloader_.Start(path);
}

void TPictureDisplay::ShowAhead(const QString& path)
{
    if (DisplayDisabled || SlideShowRunning || path.isEmpty())
        return;
    ahead_ = path;
    preloader_.Start(path);
    // Already in the cache: nothing more will come from the worker.
    if (!preloader_.Running() && ahead_ == path)
        PreloadFinished(path);
}

void TPictureDisplay::PreloadFinished(const QString& path)
{
    if (ahead_.isEmpty() || ahead_.compare(path, Qt::CaseInsensitive) != 0 || loading_ || SlideShowRunning)
        return;
    ahead_.clear();
    if (LoadPicture(path) != Unchanged)
        ShowPicture();
}

void TPictureDisplay::StashCurrent()
{
    if (!Loaded)
        return;
    // The shown picture becomes the preloaded one; the view keeps its own reference.
    preloader_.Stash(shown_);
}
void TPictureDisplay::ShowPicture()
{
    const kx::imaging::Bitmap shown = Loaded ? shown_.Bitmap : kx::imaging::Bitmap();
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
    const QSize bitmap(shown_.Facts.BitmapWidth, shown_.Facts.BitmapHeight);
    const double W = std::max(1, bitmap.width()), H = std::max(1, bitmap.height());
    const double VW = area.width(), VH = area.height();
    double zoom = 100;
    switch (Zoom) {
    case FitWindow:
        zoom = FitWindowZoom(bitmap, area);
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
    const TPictureFacts& f = shown_.Facts;
    if (InfoValid) {
        s.Resolution = QStringLiteral("%1x%2").arg(f.FileWidth).arg(f.FileHeight);
        if (!f.BitsText.isEmpty())
            s.Resolution += QStringLiteral("x") + f.BitsText;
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
        s.FileName = QFileInfo(f.FileName).fileName();
    }
    if (Loaded) {
        double zoom = 100;
        if (SlideShowRunning && host_ && host_->SlideShowZoom() >= 0)
            zoom = host_->SlideShowZoom();
        else if (const auto* view = ActiveView())
            zoom = view->zoom();
        s.Zoom = QString::number(qRound(zoom / std::max(1, f.Scale))) + QStringLiteral("%");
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
    if (shown_.Facts.Scale == 1 || FileName.isEmpty())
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
    const bool reload = Zoom == FitWindow && Loaded && shown_.Facts.Scale != 1;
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
    const double d = view->zoom() / shown_.Facts.Scale;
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
    const double d = view->zoom() / shown_.Facts.Scale;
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
    kx::imaging::Bitmap& bitmap = shown_.Bitmap;
    if (!kx::imaging::applyTurn(bitmap, clockwise ? kx::imaging::Turn::Clockwise90
                                                  : kx::imaging::Turn::CounterClockwise90))
        return false;
    std::swap(shown_.Facts.FileWidth, shown_.Facts.FileHeight);
    std::swap(shown_.Facts.BitmapWidth, shown_.Facts.BitmapHeight);
    if (View)
        View->setBitmap(bitmap);
    if (FullScreenView)
        FullScreenView->setBitmap(bitmap);
    publishBitmaps();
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
