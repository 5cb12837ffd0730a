/*
 * Shows one picture at a time. Every load goes through loadThen, which answers at once when the
 * file is missing, already shown as wanted, or held by the preloader. Otherwise it starts a decode
 * on a worker, or waits for the preload already decoding that file, and returns Pending. When the
 * worker finishes, decoded passes the outcome to applyDecoded and then to loadCameBack, which runs
 * the Then step stored with the load. decode_, loadingPath_, then_, awaitsPreload_ and loading_
 * describe the load under way; dropPendingLoad resets them, so each new load drops the previous
 * answer.
 */
#include "browse/PictureDisplay.h"

#include "settings/VxRegistryControl.h"
#include "browse/ui/PictureOverlay.h"
#include "common/ui/LoadMeterRule.h"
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
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <random>

namespace kx::browse {

namespace {

// The registry section that every option of this class is read from and written to.
const QString kSection = QStringLiteral("PicDisp");

// Modification time in milliseconds; matches() compares it with the shown picture's stored time,
// so a file rewritten under the same name is decoded again.
qint64 fileTimeOf(const QFileInfo& info)
{
    return info.lastModified().toMSecsSinceEpoch();
}

} // namespace

TPictureDisplay::TPictureDisplay()
{
    std::random_device seed;
    std::srand(seed());
}

TPictureDisplay::~TPictureDisplay() = default;

// Keeps the registry for later writes; each option falls back to the given default when its key is
// absent.
void TPictureDisplay::LoadSettings(kx::settings::TVxRegistryControl& registry)
{
    registry_ = &registry;
    dcFunc_ = registry.ReadInteger(kSection, QStringLiteral("DCFunc"), kDCRotateOrBasket);
    autoDispTime_ = registry.ReadBool(kSection, QStringLiteral("AutoDispTime"), true);
    dcRotateByArea_ = registry.ReadBool(kSection, QStringLiteral("DCRotateByArea"), true);
    dcRotateAngle_ = registry.ReadInteger(kSection, QStringLiteral("DCRotateAngle"), 0);
    autoRotate_ = registry.ReadBool(kSection, QStringLiteral("AutoRotate"), true);
    disSBInImage_ = registry.ReadBool(kSection, QStringLiteral("DisSBInImage"), false);
    mwZoom_ = registry.ReadBool(kSection, QStringLiteral("MWZoom"), false);
    // "ZoomPercent" is written when chosen but each run starts from fit window.
    zoom_ = FitWindow;
    zoomPercent_ = 100;
}

void TPictureDisplay::EnterWindowedState()
{
    fullScreen_ = false;
}

// Falls back to the windowed view when full screen is on but no full-screen view has been set.
kx::imaging::ImageView* TPictureDisplay::ActiveView() const
{
    if (fullScreen_ && fullScreenView_)
        return fullScreenView_;
    return view_;
}

// Worked example: an 802 by 602 windowed pane gives an area of 800 by 600, while in full screen
// the view's whole size is used; with no view at all the area is 0 by 0.
QSize TPictureDisplay::ViewArea() const
{
    const kx::imaging::ImageView* view = ActiveView();
    if (!view)
        return QSize(0, 0);
    if (fullScreen_)
        return view->size();
    return QSize(view->width() - 2, view->height() - 2);
}

// Collects what a decode or a cached picture must match; passing true for fullScale means a
// reduced picture no longer counts as shown as wanted.
TViewWants TPictureDisplay::wants(bool fullScale) const
{
    TViewWants w;
    w.AutoRotate = autoRotate_;
    w.FullScale = fullScale;
    w.FitWindow = zoom_ == FitWindow;
    w.View = ViewArea();
    return w;
}

// Takes the first picture-date item with a non-empty English value as the shooting time.
// Orientations below 1 are returned as 1, so 0 comes back only when no engine is set.
int TPictureDisplay::readExif(const QString& path)
{
    shootingTime_.clear();
    if (!exif_)
        return 0;
    // The engine is given the path in the local 8-bit file name encoding.
    exif_->ReadExifInfo(QFile::encodeName(path).toStdString());
    for (int item : kx::exif::item::kPictureDateItems) {
        if (exif_->ItemHasValue(item)) {
            shootingTime_ = QString::fromStdString(exif_->ItemValue(item, kx::exif::kLangEnglish));
            if (!shootingTime_.isEmpty())
                break;
        }
    }
    const int o = exif_->GetCurrentOrientation();
    return o < 1 ? 1 : o;
}

void TPictureDisplay::ClearPicture()
{
    // Drops any load under way first, so a decode finishing later cannot bring a picture back
    // after the clear.
    dropPendingLoad();
    // The list has no picture to show: one still on its way ahead of the list is not wanted.
    ahead_.clear();
    clearFacts();
    if (exif_)
        exif_->ReadExifInfo(std::string());
}

// Resets the shown picture and its facts but leaves the EXIF engine's record, which loadThen
// replaces right afterwards with the next read.
void TPictureDisplay::clearFacts()
{
    loaded_ = false;
    infoValid_ = false;
    shootingTime_.clear();
    fileSize_ = 0;
    shown_ = TDecodedPicture();
}

int TPictureDisplay::LoadPicture(const QString& requested)
{
    return loadThen(requested, Then::Nothing);
}

int TPictureDisplay::loadThen(const QString& requested, Then then)
{
    // A copy: callers often pass FileName() itself, which clearing empties.
    const QString path = requested;
    const QFileInfo info(path);
    ahead_.clear();
    // Whatever was on its way is no longer wanted: this picture replaces it.
    dropPendingLoad();
    // 1. Missing file.
    if (path.isEmpty() || !info.isFile()) {
        ClearPicture();
        shown_.Facts.FileName = path;
        return FileMissing;
    }
    const qint64 time = fileTimeOf(info);
    // 2. The same picture is already shown as it should be.
    if (loaded_ && shown_.Facts.matches(path, time, wants(forceFullScale_))) {
        infoValid_ = true;
        return Unchanged;
    }
    // 3. The record is not emptied first: each read switches the engine's value sets, and the
    // panel compares this picture with the one shown before, not with an empty record.
    clearFacts();
    const int orientation = readExif(path);
    // 4. The preloaded picture (shown before its preload could start: decoded here instead).
    preloader_.DropHeldBack(path);
    // Take moves the preloaded picture into shown_; the slot flips, e.g. from 0 to 1, because the
    // other viewing slot now holds the shown picture.
    if (preloader_.Take(path, time, wants(forceFullScale_), shown_)) {
        shownSlot_ = 1 - shownSlot_;
        fileSize_ = info.size();
        loaded_ = true;
        infoValid_ = true;
        // A preloaded bitmap may still need its EXIF orientation applied; the Rotated flag keeps
        // this from happening twice.
        turnUpright();
        publishBitmaps();
        return Done;
    }
    // The path is stored before the decode, so FileName names the requested picture while the load
    // is Pending.
    shown_.Facts.FileName = path;
    loading_ = true;
    loadingPath_ = path;
    then_ = then;
    // A full-scale load cannot share the preload, which decodes with wants(false); with display
    // disabled no preload is ever started.
    if (!forceFullScale_ && !displayDisabled_ && preloader_.Pending().compare(path, Qt::CaseInsensitive) == 0) {
        // The preload is decoding it already: a second decode would only compete with it.
        awaitsPreload_ = true;
        // The meter follows the preload's progress counter; PreloadFinished or PreloadDropped
        // later runs loadThen again for this path.
        followMeter(preloader_.Progress());
        return Pending;
    }
    // 5.-8. Header, decoding scale and decode, on a worker.
    startDecode(path, time, orientation);
    return Pending;
}

// Builds the job from the current wants; with display disabled only the header is read. The
// progress counter is shared with the worker so the meter timer can read it during the decode. The
// watcher is parented to this display.
void TPictureDisplay::startDecode(const QString& path, qint64 fileTime, int orientation)
{
    TDecodeJob job;
    job.Path = path;
    job.FileTime = fileTime;
    job.Wants = wants(forceFullScale_);
    job.Orientation = orientation;
    job.HeaderOnly = displayDisabled_;
    job.Progress = std::make_shared<std::atomic<int>>(0);
    followMeter(job.Progress);
    decode_ = new QFutureWatcher<TDecodeOutcome>(this);
    connect(decode_, &QFutureWatcherBase::finished, this, &TPictureDisplay::decoded);
    decode_->setFuture(StartDecode(std::move(job)));
}

// A finish that arrives after dropPendingLoad detached the watcher is ignored. The load state is
// taken out and reset before applyDecoded and loadCameBack run, because the Then step may start a
// new load, which must find none under way.
void TPictureDisplay::decoded()
{
    if (!decode_)
        return;
    QFutureWatcher<TDecodeOutcome>* watcher = std::exchange(decode_, nullptr);
    watcher->disconnect(this);
    TDecodeOutcome done = watcher->future().result();
    // deleteLater, since this runs inside the watcher's own finished signal.
    watcher->deleteLater();
    const QString path = std::exchange(loadingPath_, QString());
    const Then then = std::exchange(then_, Then::Nothing);
    loading_ = false;
    stopMeter();
    const int result = applyDecoded(path, std::move(done));
    loadCameBack(path, result, then);
}

// FileMissing clears everything. The other failures still keep the decoded record, so whatever
// facts were read reach the status texts. Only DecodeFailed and success mark the header as read,
// and only a full decode sets loaded_, so a header-only job gives facts without a picture.
int TPictureDisplay::applyDecoded(const QString& path, TDecodeOutcome done)
{
    using kx::imaging::ViewDecodeOutcome;
    if (done.Outcome == ViewDecodeOutcome::FileMissing) {
        ClearPicture();
        shown_.Facts.FileName = path;
        return FileMissing;
    }
    fileSize_ = QFileInfo(path).size();
    shown_ = std::move(done.Picture);
    switch (done.Outcome) {
    case ViewDecodeOutcome::UnknownFormat:
        return UnknownFormat;
    case ViewDecodeOutcome::ZeroSize:
        return ZeroSize;
    case ViewDecodeOutcome::DecodeFailed:
        infoValid_ = true;
        return DecodeFailed;
    default:
        break;
    }
    infoValid_ = true;
    if (done.Outcome == ViewDecodeOutcome::HeaderOnly)
        return Done;
    loaded_ = true;
    // 9. The worker has already turned it upright.
    publishBitmaps();
    return Done;
}

// Every step except Nothing and AnswerRequest shows the picture first, so the zoom or turn acts on
// the new bitmap; pendingLoadFinished follows in every case, after the step.
void TPictureDisplay::loadCameBack(const QString& path, int result, Then then)
{
    switch (then) {
    case Then::Nothing:
        break;
    case Then::AnswerRequest:
        answerRequest(path, result);
        break;
    case Then::Show:
        ShowPicture();
        break;
    case Then::ZoomIn:
        ShowPicture();
        ZoomIn();
        break;
    case Then::ZoomOut:
        ShowPicture();
        ZoomOut();
        break;
    case Then::TurnClockwise:
    case Then::TurnCounterClockwise:
        ShowPicture();
        // A turn that still fails after the full-scale reload warns the user and loads the picture
        // afresh.
        if (!RotateView(then == Then::TurnClockwise))
            turnFailed();
        break;
    }
    emit pendingLoadFinished();
}

// Forgets the load under way of either kind, its own decode or an awaited preload, together with
// its Then step; ahead_ and requested_ are left to the callers.
void TPictureDisplay::dropPendingLoad()
{
    if (decode_) {
        // The worker finishes on its own; its answer goes nowhere.
        QFutureWatcher<TDecodeOutcome>* watcher = std::exchange(decode_, nullptr);
        watcher->disconnect(this);
        watcher->deleteLater();
    }
    awaitsPreload_ = false;
    loadingPath_.clear();
    then_ = Then::Nothing;
    loading_ = false;
    stopMeter();
}

// A null counter leaves the meter as it is. The timer is created once and reused, and meterLast_
// at -1 makes the first poll report even a 0.
void TPictureDisplay::followMeter(std::shared_ptr<std::atomic<int>> progress)
{
    if (!progress)
        return;
    meterProgress_ = std::move(progress);
    meterLast_ = -1;
    if (!meter_) {
        meter_ = new QTimer(this);
        meter_->setInterval(kMeterPollMs);
        connect(meter_, &QTimer::timeout, this, &TPictureDisplay::pollMeter);
    }
    meter_->start();
}

void TPictureDisplay::pollMeter()
{
    if (!meterProgress_)
        return;
    const int p = meterProgress_->load();
    // The same value is never reported twice in a row, and only values that MeterAccepts lets
    // through are reported.
    if (p != meterLast_ && kx::common::MeterAccepts(p)) {
        meterLast_ = p;
        emit meterChanged(p);
    }
}

// Returns early when no counter is followed, so no stray 0 is emitted; the last poll catches the
// final value before the timer stops.
void TPictureDisplay::stopMeter()
{
    if (!meterProgress_)
        return;
    pollMeter();
    meter_->stop();
    meterProgress_.reset();
    // The meter tells of a decode under way, not of the last one: it does not stay full.
    emit meterChanged(0);
}

// Skips when auto-rotate is off, when the orientation is 1 or below, or when the bitmap was
// already turned; the sizes are read again because a quarter turn swaps width and height.
void TPictureDisplay::turnUpright()
{
    TPictureFacts& f = shown_.Facts;
    if (!autoRotate_ || f.Orientation <= 1 || f.Rotated)
        return;
    f.Rotated = true;
    // A failed turn leaves the picture as decoded.
    kx::imaging::TurnUpright(shown_.Bitmap, f.Orientation);
    f.BitmapWidth = shown_.Bitmap.width();
    f.BitmapHeight = shown_.Bitmap.height();
}

void TPictureDisplay::publishBitmaps()
{
    // Both bitmaps are sent together, so listeners see the shown and the preloaded slot in step.
    emit bitmapsChanged(shown_.Bitmap, preloader_.Cache().Bitmap);
}

bool TPictureDisplay::PreloadRunning() const
{
    return preloader_.Running();
}

void TPictureDisplay::PreloadAfterPaint(const QString& path)
{
    if (displayDisabled_)
        return;
    preloader_.StartAfterPaint(path, view_ && view_->isVisible());
}

void TPictureDisplay::ViewPainted()
{
    preloader_.Painted();
}

void TPictureDisplay::PreloadPicture(const QString& path)
{
    if (displayDisabled_)
        return;
    preloader_.Start(path);
}

// Skipped during a slide show. ahead_ is set before Start; when Start leaves the preloader not
// running and ahead_ still names path, no callback will come, so PreloadFinished is called here.
void TPictureDisplay::ShowAhead(const QString& path)
{
    if (displayDisabled_ || slideShowRunning_ || path.isEmpty())
        return;
    ahead_ = path;
    preloader_.Start(path);
    // Already in the cache: nothing more will come from the worker.
    if (!preloader_.Running() && ahead_ == path)
        PreloadFinished(path);
}

// Only the last requested path is served: a second request before the event loop turns replaces
// requested_, and the first queued call then finds another path and returns.
void TPictureDisplay::RequestPicture(const QString& path)
{
    requested_ = path;
    serveRequestLater(path);
}

// requested_ is cleared so an earlier queued request for the same path does not load it a second
// time.
int TPictureDisplay::RequestPictureNow(const QString& path)
{
    requested_.clear();
    return loadThen(path, Then::AnswerRequest);
}

// Only a load started for a request is dropped; a load with another Then step keeps running.
void TPictureDisplay::CancelPictureRequest()
{
    requested_.clear();
    if (then_ == Then::AnswerRequest)
        dropPendingLoad();
}

void TPictureDisplay::serveRequestLater(const QString& path)
{
    // Always from the event loop, so the requester hears of it after it has asked.
    QTimer::singleShot(0, this, [this, path] {
        if (requested_.isEmpty() || requested_.compare(path, Qt::CaseInsensitive) != 0)
            return;
        requested_.clear();
        const int result = loadThen(path, Then::AnswerRequest);
        if (result != Pending)
            answerRequest(path, result);
    });
}

void TPictureDisplay::answerRequest(const QString& path, int result)
{
    // Unchanged is reported as Done, so requesters see one success value; LastRequestUnchanged
    // keeps the difference.
    lastRequestUnchanged_ = result == Unchanged;
    emit pictureRequestDone(path, result == Unchanged ? Done : result);
}

// Serves two cases. A load waiting for this preload now takes the picture through loadThen.
// Otherwise a ShowAhead picture is shown, unless another load is under way or a slide show runs.
void TPictureDisplay::PreloadFinished(const QString& path)
{
    if (awaitsPreload_ && loadingPath_.compare(path, Qt::CaseInsensitive) == 0) {
        const Then then = then_;
        const int result = loadThen(path, then);
        if (result != Pending)
            loadCameBack(path, result, then);
        return;
    }
    if (ahead_.isEmpty() || ahead_.compare(path, Qt::CaseInsensitive) != 0 || loading_ || slideShowRunning_)
        return;
    ahead_.clear();
    const int result = loadThen(path, Then::Show);
    // Unchanged means the picture was already shown; Pending means a decode started whose
    // Then::Show will show it later.
    if (result != Unchanged && result != Pending)
        ShowPicture();
}

// The load is run again on a later turn of the event loop, and only if it is still the one waited
// for, so a load started in the meantime is not overridden.
void TPictureDisplay::PreloadDropped(const QString& path)
{
    if (!awaitsPreload_ || loadingPath_.compare(path, Qt::CaseInsensitive) != 0)
        return;
    // The preload that was to serve the shown picture gave way to another: it is decoded here.
    QTimer::singleShot(0, this, [this, path] {
        if (!awaitsPreload_ || loadingPath_.compare(path, Qt::CaseInsensitive) != 0)
            return;
        const Then then = then_;
        const int result = loadThen(path, then);
        if (result != Pending)
            loadCameBack(path, result, then);
    });
}

void TPictureDisplay::StashCurrent()
{
    // Does nothing without a loaded picture, so a failed load never replaces the preloaded one.
    if (!loaded_)
        return;
    // The shown picture becomes the preloaded one; the view keeps its own reference.
    preloader_.Stash(shown_);
}
// Both views get the bitmap, so the one not in use is current when full screen is switched; with
// nothing loaded both get empty bitmaps.
void TPictureDisplay::ShowPicture()
{
    const kx::imaging::Bitmap shown = loaded_ ? shown_.Bitmap : kx::imaging::Bitmap();
    const QImage scaled = loaded_ ? CurrentScaledCopy() : QImage();
    if (view_)
        view_->setBitmap(shown, scaled);
    if (fullScreenView_)
        fullScreenView_->setBitmap(shown, scaled);
    ApplyZoomMode();
    UpdateStatus();
    emit exifRefreshRequested();
}

// Leaves the zoom to the slide-show player while a show runs. When the mode yields the zoom
// already set, only a repaint is requested, e.g. for a new picture of the same size under fit
// window.
void TPictureDisplay::ApplyZoomMode()
{
    if (slideShowRunning_ || !loaded_)
        return;
    kx::imaging::ImageView* view = ActiveView();
    if (!view)
        return;
    const QSize bitmap(shown_.Facts.BitmapWidth, shown_.Facts.BitmapHeight);
    const double wanted = zoom::ForMode(zoom_, zoomPercent_, bitmap, ViewArea());
    if (wanted != view->zoom())
        view->setZoom(wanted);
    else
        view->viewport()->update();
}

TPictureDisplay::StatusTexts TPictureDisplay::CurrentStatus() const
{
    const TPictureFacts& f = shown_.Facts;
    TPictureStatusFacts facts;
    facts.InfoValid = infoValid_;
    facts.Loaded = loaded_;
    facts.DisplayDisabled = displayDisabled_;
    facts.FileWidth = f.FileWidth;
    facts.FileHeight = f.FileHeight;
    facts.BitsText = f.BitsText;
    facts.FileSize = fileSize_;
    facts.FilePath = f.FileName;
    facts.Scale = f.Scale;
    // During a show the player's zoom replaces the view's whenever the host reports a non-negative
    // one.
    if (slideShowRunning_ && host_ && host_->SlideShowZoom() >= 0)
        facts.ViewZoom = host_->SlideShowZoom();
    else if (const auto* view = ActiveView())
        facts.ViewZoom = view->zoom();
    // Without a host nothing is selected and the count is 0.
    facts.Selected = host_ ? host_->SelectedIndex() : -1;
    facts.Count = host_ ? host_->PictureCount() : 0;
    facts.SelectedCount = host_ ? host_->SelectedCount() : 0;
    return PictureStatusTexts(facts);
}

void TPictureDisplay::UpdateStatus()
{
    const StatusTexts s = CurrentStatus();
    // In full screen only the full-screen signal goes out, so the main window's fields keep their
    // last values.
    if (fullScreen_) {
        emit fullScreenStatusChanged(s);
        return;
    }
    emit statusChanged(s);
}

// A picture decoded at a reduced scale is loaded again at scale 1 before zooming or turning.
// forceFullScale_ is set only around loadThen, which reads it through wants and startDecode. When
// the load answers at once, the picture is shown and false lets the caller go on.
bool TPictureDisplay::reloadAtFullScale(Then then)
{
    if (shown_.Facts.Scale == 1 || FileName().isEmpty())
        return false;
    const QString path = FileName();
    forceFullScale_ = true;
    const int result = loadThen(path, then);
    forceFullScale_ = false;
    if (result == Pending)
        return true;
    ShowPicture();
    return false;
}

// Leaving fit window with a reduced picture loads it again, since wants no longer match the
// reduced decode. Only a percentage is written back to the registry.
void TPictureDisplay::SetZoomMode(int mode, int percent)
{
    if (mode == zoom_ && (mode != Percentage || percent == zoomPercent_))
        return;
    const bool reload = zoom_ == FitWindow && loaded_ && shown_.Facts.Scale != 1;
    zoom_ = mode;
    if (mode == Percentage) {
        zoomPercent_ = percent;
        if (registry_)
            registry_->WriteInteger(kSection, QStringLiteral("ZoomPercent"), percent);
    }
    if (reload && !FileName().isEmpty()) {
        if (loadThen(FileName(), Then::Show) != Pending)
            ShowPicture();
        return;
    }
    ApplyZoomMode();
    UpdateStatus();
}

void TPictureDisplay::ZoomIn()
{
    kx::imaging::ImageView* view = ActiveView();
    if (slideShowRunning_ || !loaded_ || !view)
        return;
    // Dividing by the decode scale makes the limits and steps apply to the file's size, not to the
    // reduced bitmap's.
    const double d = view->zoom() / shown_.Facts.Scale;
    if (d >= zoom::kLargest)
        return;
    // When the full-scale reload is pending, Then::ZoomIn repeats the zoom once the picture is in.
    if (reloadAtFullScale(Then::ZoomIn))
        return;
    const int target = zoom::InTarget(d);
    if (target == view->zoom())
        view->viewport()->update();
    else
        view->setZoom(target);
    UpdateStatus();
}

void TPictureDisplay::ZoomOut()
{
    kx::imaging::ImageView* view = ActiveView();
    if (slideShowRunning_ || !loaded_ || !view)
        return;
    const double d = view->zoom() / shown_.Facts.Scale;
    if (d <= zoom::kSmallest)
        return;
    if (reloadAtFullScale(Then::ZoomOut))
        return;
    const int target = zoom::OutTarget(d);
    if (target == view->zoom())
        view->viewport()->update();
    else
        view->setZoom(target);
    UpdateStatus();
}

bool TPictureDisplay::RotateView(bool clockwise)
{
    // Returns true without turning when nothing is loaded, and also when the turn waits for a
    // full-scale reload.
    if (!loaded_)
        return true;
    if (reloadAtFullScale(clockwise ? Then::TurnClockwise : Then::TurnCounterClockwise))
        return true;
    kx::imaging::Bitmap& bitmap = shown_.Bitmap;
    if (!kx::imaging::applyTurn(bitmap, clockwise ? kx::imaging::Turn::Clockwise90
                                                  : kx::imaging::Turn::CounterClockwise90))
        return false;
    // Only the bitmap in memory turns; both sets of sizes are swapped to match it.
    std::swap(shown_.Facts.FileWidth, shown_.Facts.FileHeight);
    std::swap(shown_.Facts.BitmapWidth, shown_.Facts.BitmapHeight);
    if (view_)
        view_->setBitmap(bitmap);
    if (fullScreenView_)
        fullScreenView_->setBitmap(bitmap);
    publishBitmaps();
    ApplyZoomMode();
    UpdateStatus();
    return true;
}

// Worked example for the default function: in a 400 by 300 pane, a click at (300, 100) is in the
// upper half and right of centre, so with turning by area the picture turns clockwise; a click at
// (300, 200) sends it to the basket. Without turning by area, a stored angle of 0 turns clockwise.
void TPictureDisplay::DoubleClick(QPoint viewPos, QSize viewSize)
{
    if (!loaded_)
        return;
    switch (dcFunc_) {
    case kDCFullScreen:
        emit toggleFullScreenRequested();
        return;
    case kDCAddToBasket:
        emit addToBasketRequested(FileName());
        return;
    default:
        break;
    }
    if (viewPos.y() > viewSize.height() / 2) {
        emit addToBasketRequested(FileName());
        return;
    }
    const bool clockwise = dcRotateByArea_ ? viewPos.x() > viewSize.width() / 2 : dcRotateAngle_ == 0;
    if (!RotateView(clockwise))
        turnFailed();
}

void TPictureDisplay::turnFailed()
{
    emit warningRequested(QStringLiteral("处理失败!"), QStringLiteral("错 误"));
    const QString path = FileName();
    // loaded_ is cleared so loadThen does not find the picture unchanged and decodes it afresh.
    loaded_ = false;
    if (loadThen(path, Then::Show) != Pending)
        ShowPicture();
}

void TPictureDisplay::PaintOverlay(QPainter& painter, const kx::imaging::ImageView& view) const
{
    if (autoDispTime_)
        PaintShootingTime(painter, view, shootingTime_);
}

void TPictureDisplay::writeBool(const char* name, bool value)
{
    // Writes only after LoadSettings has supplied a registry.
    if (registry_)
        registry_->WriteBool(kSection, QString::fromLatin1(name), value);
}

void TPictureDisplay::ApplyScrollBars()
{
    // Scroll bars show only when neither DisSBInImage nor MWZoom is on.
    const bool shown = !disSBInImage_ && !mwZoom_;
    if (view_)
        view_->setScrollBarsShown(shown);
    if (fullScreenView_)
        fullScreenView_->setScrollBarsShown(shown);
}

void TPictureDisplay::SetAutoRotate(bool on)
{
    if (on == autoRotate_)
        return;
    autoRotate_ = on;
    writeBool("AutoRotate", autoRotate_);
}

void TPictureDisplay::ToggleAutoRotate()
{
    SetAutoRotate(!autoRotate_);
}

void TPictureDisplay::ToggleAutoDispTime()
{
    autoDispTime_ = !autoDispTime_;
    writeBool("AutoDispTime", autoDispTime_);
    if (view_)
        view_->viewport()->update();
}

void TPictureDisplay::ToggleDCRotateByArea()
{
    dcRotateByArea_ = !dcRotateByArea_;
    writeBool("DCRotateByArea", dcRotateByArea_);
}

void TPictureDisplay::ToggleMWZoom()
{
    mwZoom_ = !mwZoom_;
    writeBool("MWZoom", mwZoom_);
    // Turning MWZoom off returns to fit window; turning it on also switches DisSBInImage on when
    // it is off.
    if (!mwZoom_) {
        SetZoomMode(FitWindow);
    } else if (!disSBInImage_) {
        ToggleDisSBInImage();
    }
}

void TPictureDisplay::ToggleDisSBInImage()
{
    disSBInImage_ = !disSBInImage_;
    writeBool("DisSBInImage", disSBInImage_);
    const bool shown = !disSBInImage_;
    if (view_)
        view_->setScrollBarsShown(shown);
    if (fullScreenView_)
        fullScreenView_->setScrollBarsShown(shown);
}

void TPictureDisplay::SetDCFunc(int value)
{
    // Unchanged values are not written again.
    if (value == dcFunc_)
        return;
    dcFunc_ = value;
    if (registry_)
        registry_->WriteInteger(kSection, QStringLiteral("DCFunc"), value);
}

void TPictureDisplay::SetDCRotateAngle(int value)
{
    if (value == dcRotateAngle_)
        return;
    dcRotateAngle_ = value;
    if (registry_)
        registry_->WriteInteger(kSection, QStringLiteral("DCRotateAngle"), value);
}

} // namespace kx::browse
