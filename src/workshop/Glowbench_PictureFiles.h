#pragma once
// Loading and saving the workshop's picture on a worker thread, one job at a time, so the window
// only shows, asks and paints. A load reads the pixels, the segments a save writes back and the
// resolution the source states; a save writes the picture with them and, when the source carried
// an EXIF thumbnail, makes that thumbnail again from the saved pixels so it shows the edit.
#include "imaging/CodecTypes.h"
#include "workshop/Glowbench_HistogramBase.h"
#include "workshop/GlowbenchZoom.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace kx::workshop {

// How the window will show the picture a load brings: the view's size and the zoom rule, so the
// worker can reduce the picture to its size on screen along with the decode.
struct TGlowbench_ViewFit {
    QSize view;                      // empty: no reduced copy is made
    GlowbenchZoomMode mode = GlowbenchZoomMode::FitWindow;
    double fixedPercent = 100;
};

struct TGlowbench_LoadedPicture {
    QString path;
    kx::imaging::ImageError error = kx::imaging::ImageError::None;
    bool aborted = false;
    QImage picture;                      // the working bitmap; null on failure
    kx::imaging::JpegMarkers markers;    // what a save writes back (a HEIF or WebP source's EXIF block)
    int xDpi = 0, yDpi = 0;              // the source's own resolution, 0 when it states none
    int bitsPerPixel = 0;
    qint64 fileSize = 0;
    TGlowbench_HistogramBase histogram;  // of the picture, made on the worker too
    // The picture reduced to its size on screen under the requested fit, made on the worker so
    // that its first paint costs the window's thread nothing; null when it shows at 100 % or more.
    QImage shown;
    bool ok() const { return !aborted && error == kx::imaging::ImageError::None && !picture.isNull(); }
};

struct TGlowbench_SaveRequest {
    QString path;
    QImage picture;
    kx::imaging::JpegMarkers markers;
    int jpegQuality = 95;
    int xDpi = 0, yDpi = 0;
};

struct TGlowbench_SavedPicture {
    QString path;
    kx::imaging::ImageError error = kx::imaging::ImageError::None;
    QString message;
    qint64 fileSize = 0;
    bool ok() const { return error == kx::imaging::ImageError::None; }
};

// The steps themselves, on the calling thread. progress gets 0..100 and returns false to stop.
TGlowbench_LoadedPicture LoadGlowbenchPicture(const QString& path, const kx::imaging::ProgressFn& progress = {},
                                              const TGlowbench_ViewFit& fit = {});
// HEIF, AVIF and WebP pictures are read but written as JPEG.
bool IsGlowbenchModernSource(const QString& path);
TGlowbench_SavedPicture SaveGlowbenchPicture(const TGlowbench_SaveRequest& request);

class TGlowbench_PictureFiles : public QObject {
    Q_OBJECT
public:
    explicit TGlowbench_PictureFiles(QObject* parent = nullptr);
    // Stops a load and waits for the job in hand: a save always ends, whole or not at all.
    ~TGlowbench_PictureFiles() override;

    bool Busy() const { return m_busy; }
    bool Loading() const { return m_busy && m_loading; }
    // Each refuses (false) while a job runs.
    bool StartLoad(const QString& path, const TGlowbench_ViewFit& fit = {});
    bool StartSave(TGlowbench_SaveRequest request);
    // A running load stops at its next progress step and ends aborted.
    void AbortLoad();

signals:
    // From the worker, delivered on the owner's thread.
    void progress(int percent);
    void loadFinished(const kx::workshop::TGlowbench_LoadedPicture& result);
    void saveFinished(const kx::workshop::TGlowbench_SavedPicture& result);

private:
    void LoadDone();
    void SaveDone();

    QFutureWatcher<TGlowbench_LoadedPicture> m_load;
    QFutureWatcher<TGlowbench_SavedPicture> m_save;
    std::shared_ptr<std::atomic_bool> m_abort = std::make_shared<std::atomic_bool>(false);
    bool m_busy = false;
    bool m_loading = false;
};

} // namespace kx::workshop
