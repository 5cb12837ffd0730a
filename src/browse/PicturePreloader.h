#pragma once
#include "browse/PictureFacts.h"
#include "imaging/ViewDecode.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

namespace kx::browse {

// ---- The decode job: the one way a picture of the display is decoded, on a worker ----

struct TDecodeJob {
    QString Path;
    qint64 FileTime = 0;
    TViewWants Wants;
    // The EXIF orientation when the caller knows it; 0: read from the file's EXIF data.
    int Orientation = 0;
    bool HeaderOnly = false;
    // Decoding progress in percent, for a load meter; may be null.
    std::shared_ptr<std::atomic<int>> Progress;
};

struct TDecodeOutcome {
    kx::imaging::ViewDecodeOutcome Outcome = kx::imaging::ViewDecodeOutcome::FileMissing;
    TDecodedPicture Picture;  // facts as far as the header went; the bitmap when decoded
};

// Decodes for the view (imaging's decodeForView), turns the bitmap upright when AutoRotate
// asks for it and, in fit window, makes the reduced copy the view paints. Touches no
// program-wide object, so it runs on any thread.
TDecodeOutcome DecodePicture(const TDecodeJob& job);

// Runs DecodePicture on the global pool.
QFuture<TDecodeOutcome> StartDecode(TDecodeJob job);

// ---- The preloader: keeps the next picture decoded ahead in its cache ----

// What the preloader asks of its owner.
class TPreloaderHost {
public:
    virtual ~TPreloaderHost() = default;
    // How a picture is wanted now (taken when a decode starts).
    virtual TViewWants PreloadWants() const = 0;
    // The cached picture changed (decoded, taken, stashed or dropped).
    virtual void PreloadCacheChanged() {}
    // A decode has come into the cache (or failed, leaving it empty).
    virtual void PreloadFinished(const QString& path) { Q_UNUSED(path); }
    // The decode of path was given up for another one before it came in.
    virtual void PreloadDropped(const QString& path) { Q_UNUSED(path); }
};

class TPicturePreloader : public QObject {
    Q_OBJECT
public:
    // Longest a held-back preload waits for the paint of the picture before it.
    static constexpr int kPaintWaitLimitMs = 150;

    explicit TPicturePreloader(TPreloaderHost& host, QObject* parent = nullptr);
    ~TPicturePreloader() override;

    // Decodes path on the worker, unless it is the decode running or the cache already serves it.
    // A decode of another picture still running is dropped: its answer is no longer wanted.
    void Start(const QString& path);
    // Start(path) once the picture now shown has been painted (Painted()), or after
    // kPaintWaitLimitMs; at once when no paint will come.
    void StartAfterPaint(const QString& path, bool paintComing);
    void Painted();
    // Forgets a held-back start of path (it was shown before its preload could begin).
    void DropHeldBack(const QString& path);
    // Starts a preload held back for a paint at once.
    void StartHeldBack();
    bool Running() const { return watcher_ != nullptr; }
    // The path the running decode works on; empty when none runs.
    const QString& Pending() const { return pending_; }
    // The running decode's progress in percent; null when none runs.
    std::shared_ptr<std::atomic<int>> Progress() const { return progress_; }

    const TDecodedPicture& Cache() const { return cache_; }
    // Moves the cached picture out when it serves path as wanted; false leaves the cache as it
    // was (also while path is still being decoded: PreloadFinished tells when it has come).
    bool Take(const QString& path, qint64 fileTime, const TViewWants& wants, TDecodedPicture& into);
    // The picture becomes the cached one (the one just left, so stepping back needs no decode);
    // a decode running is dropped.
    void Stash(const TDecodedPicture& picture);

private:
    void collect();
    void drop();
    void startHeldBackIn(int ms);

    TPreloaderHost& host_;
    TDecodedPicture cache_;
    QString pending_;
    QString heldBack_;
    std::shared_ptr<std::atomic<int>> progress_;
    QFutureWatcher<TDecodeOutcome>* watcher_ = nullptr;
};

} // namespace kx::browse
