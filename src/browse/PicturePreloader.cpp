#include "browse/PicturePreloader.h"

#include "common/ui/LoadMeterRule.h"
#include "exif/ExifInfo.h"
#include "imaging/DisplayCopy.h"
#include "imaging/Transforms.h"

#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace kx::browse {

namespace {

QString bitsText(int bitsPerPixel)
{
    return bitsPerPixel > 0 ? QString::number(bitsPerPixel) + QStringLiteral("bit") : QString();
}

// The orientation from a file's EXIF data alone, read with a private engine (worker-safe).
int orientationOf(const QString& path)
{
    kx::exif::CExifInfo reader;
    const int value = reader.GetOrientation(QFile::encodeName(path).toStdString());
    return value < 1 ? 1 : value;
}

// The decode workers stay for the whole run: starting a thread while the listing and the
// thumbnail workers map memory has taken the GUI thread tens of milliseconds, just when the
// first picture should show.
QThreadPool& decodePool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setObjectName(QStringLiteral("picture decode"));
        pool.setExpiryTimeout(-1);
        pool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

} // namespace

TDecodeOutcome DecodePicture(const TDecodeJob& job)
{
    using kx::imaging::ViewDecodeOutcome;
    TDecodeOutcome out;
    TPictureFacts& facts = out.Picture.Facts;
    facts.FileName = job.Path;
    facts.FileTime = job.FileTime;
    facts.Orientation = job.Orientation > 0 ? job.Orientation : orientationOf(job.Path);
    facts.AutoRotate = job.Wants.AutoRotate;
    const bool turnsUpright = job.Wants.AutoRotate && facts.Orientation > 1;
    const bool swapsSides = job.Wants.AutoRotate && kx::imaging::orientationSwapsSides(facts.Orientation);

    kx::imaging::ViewDecodeRequest request;
    if (job.Wants.FitWindow && !job.Wants.FullScale)
        request.view = job.Wants.View;
    request.sidesSwapped = swapsSides;
    request.headerOnly = job.HeaderOnly;
    if (job.Progress)
        request.progress = [progress = job.Progress](int percent) {
            progress->store(percent);
            return true;
        };
    kx::imaging::ViewDecodeResult r = kx::imaging::decodeForView(job.Path, request);
    out.Outcome = r.outcome;
    if (!r.headerKnown())
        return out;
    facts.BitsText = bitsText(r.bitsPerPixel);
    facts.FileWidth = r.info.width;
    facts.FileHeight = r.info.height;
    if (swapsSides)
        std::swap(facts.FileWidth, facts.FileHeight);
    if (r.outcome != ViewDecodeOutcome::Decoded)
        return out;
    facts.Scale = r.scale;
    kx::imaging::Bitmap& bitmap = out.Picture.Bitmap;
    bitmap = std::move(r.bitmap);
    if (turnsUpright) {
        // A failed turn leaves the picture as decoded.
        kx::imaging::TurnUpright(bitmap, facts.Orientation);
        facts.Rotated = true;
    }
    facts.BitmapWidth = bitmap.width();
    facts.BitmapHeight = bitmap.height();
    if (job.Wants.FitWindow) {
        const QSize shown = FitWindowSize(bitmap.size(), job.Wants.View);
        if (!shown.isEmpty() && shown != bitmap.size()) {
            // The view's own reduction rule, in the screen's pixel format, so painting it is a
            // plain copy rather than a conversion on Qt's image threads sharing these cores.
            out.Picture.Reduced = kx::imaging::displayCopy(bitmap, shown);
            out.Picture.ReducedFrom = bitmap.cacheKey();
        }
    }
    return out;
}

QFuture<TDecodeOutcome> StartDecode(TDecodeJob job)
{
    auto promise = std::make_shared<QPromise<TDecodeOutcome>>();
    QFuture<TDecodeOutcome> future = promise->future();
    promise->start();
    decodePool().start([promise, job = std::move(job)] {
        promise->addResult(DecodePicture(job));
        promise->finish();
    });
    return future;
}

TPicturePreloader::TPicturePreloader(TPreloaderHost& host, QObject* parent) : QObject(parent), host_(host)
{
    // A worker is there before the first picture is asked for.
    QThreadPool& pool = decodePool();
    if (pool.activeThreadCount() == 0)
        pool.start([] {});
}

// A decode still running holds nothing of the preloader and its answer goes nowhere, but it
// paints with the GUI library (smooth scaling), which must not be torn down under it when the
// program ends: a preloader that goes lets every running decode finish first.
TPicturePreloader::~TPicturePreloader()
{
    decodePool().waitForDone();
}

void TPicturePreloader::Start(const QString& path)
{
    if (!pending_.isEmpty() && pending_.compare(path, Qt::CaseInsensitive) == 0)
        return;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return;
    drop();
    TDecodeJob job;
    job.Path = path;
    job.FileTime = info.lastModified().toMSecsSinceEpoch();
    job.Wants = host_.PreloadWants();
    job.Wants.FullScale = false;
    job.Progress = std::make_shared<std::atomic<int>>(0);
    if (cache_.Facts.matches(path, job.FileTime, job.Wants))
        return;
    cache_ = TDecodedPicture();
    cache_.Facts.FileName = path;
    cache_.Facts.FileTime = job.FileTime;
    cache_.Facts.AutoRotate = job.Wants.AutoRotate;
    pending_ = path;
    progress_ = job.Progress;
    watcher_ = new QFutureWatcher<TDecodeOutcome>(this);
    connect(watcher_, &QFutureWatcherBase::finished, this, &TPicturePreloader::collect);
    watcher_->setFuture(StartDecode(std::move(job)));
    host_.PreloadCacheChanged();
}

void TPicturePreloader::collect()
{
    if (!watcher_)
        return;
    QFutureWatcher<TDecodeOutcome>* watcher = std::exchange(watcher_, nullptr);
    watcher->disconnect(this);
    TDecodeOutcome done = watcher->future().result();
    watcher->deleteLater();
    const QString path = std::exchange(pending_, QString());
    progress_.reset();
    if (done.Outcome == kx::imaging::ViewDecodeOutcome::Decoded)
        cache_ = std::move(done.Picture);
    else
        cache_ = TDecodedPicture();
    host_.PreloadCacheChanged();
    host_.PreloadFinished(path);
}

void TPicturePreloader::drop()
{
    if (!watcher_)
        return;
    QFutureWatcher<TDecodeOutcome>* watcher = std::exchange(watcher_, nullptr);
    watcher->disconnect(this);
    watcher->deleteLater();
    const QString path = std::exchange(pending_, QString());
    progress_.reset();
    cache_ = TDecodedPicture();
    host_.PreloadDropped(path);
}

void TPicturePreloader::StartAfterPaint(const QString& path, bool paintComing)
{
    if (!paintComing) {
        Start(path);
        return;
    }
    heldBack_ = path;
    // A paint that never comes (a covered window) must not keep the preload back for long.
    startHeldBackIn(kPaintWaitLimitMs);
}

void TPicturePreloader::Painted()
{
    if (!heldBack_.isEmpty())
        startHeldBackIn(0);
}

void TPicturePreloader::DropHeldBack(const QString& path)
{
    if (!heldBack_.isEmpty() && heldBack_.compare(path, Qt::CaseInsensitive) == 0)
        heldBack_.clear();
}

void TPicturePreloader::startHeldBackIn(int ms)
{
    QTimer::singleShot(ms, this, &TPicturePreloader::StartHeldBack);
}

void TPicturePreloader::StartHeldBack()
{
    if (heldBack_.isEmpty())
        return;
    Start(std::exchange(heldBack_, QString()));
}

bool TPicturePreloader::Take(const QString& path, qint64 fileTime, const TViewWants& wants, TDecodedPicture& into)
{
    if (Running() || !cache_.Facts.matches(path, fileTime, wants))
        return false;
    into = std::exchange(cache_, TDecodedPicture());
    host_.PreloadCacheChanged();
    return true;
}

void TPicturePreloader::Stash(const TDecodedPicture& picture)
{
    drop();
    cache_ = picture;
    host_.PreloadCacheChanged();
}

} // namespace kx::browse
