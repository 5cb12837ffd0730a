#pragma once
// Pictures made ready for an export window's preview: the header facts, the picture corrected,
// turned and decoded at the preview's reduction, and its copy reduced to the zoom that fits the
// view. The pictures the user is likely to see next are made on worker threads, so that stepping
// through a list waits for a decode only when it outruns them.
#include "export/ExportSource.h"
#include "imaging/Bitmap.h"

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

namespace kx::exif {
class CExifInfo;
}

namespace kx::exporter {

// What decides a preview picture; two equal requests give the same picture.
struct TPreviewRequest {
    QString path;
    bool autoRotate = true;
    int rotation = kRotateNone;
    QSize view;  // the view's viewport
    bool operator==(const TPreviewRequest&) const = default;
};

struct TPreviewPicture {
    TPictureFacts facts;
    QSize full;              // the picture's size after correction and turn
    imaging::Bitmap bitmap;  // reduced by factor; null when the picture cannot be shown
    int factor = 1;          // jpegScaleForView of the view (1 for what is not a JPEG)
    double zoom = 100;       // FitZoomPercent of the bitmap in the view
    QImage scaled;           // bitmap at zoom in the screen's format, for zooms below 100
};

// Makes the preview picture at once; engine reads the EXIF facts; progress, when given, hears
// the decode's percentages.
TPreviewPicture LoadPreviewPicture(const TPreviewRequest& request, exif::CExifInfo& engine,
                                   const imaging::ProgressFn& progress = {});

// The size the view shows a w x h bitmap at a zoom (its truncation), and the bitmap reduced to
// it with the view's smooth filter, in the screen's format so that painting is a copy.
QSize ZoomedSize(QSize bitmap, double zoom);
QImage ZoomedCopy(const imaging::Bitmap& bitmap, double zoom);

class CExportPreviewLoader {
public:
    CExportPreviewLoader();
    CExportPreviewLoader(const CExportPreviewLoader&) = delete;
    CExportPreviewLoader& operator=(const CExportPreviewLoader&) = delete;
    ~CExportPreviewLoader();

    // Starts making the pictures of these requests on worker threads, each with its own EXIF
    // engine; pictures made for other requests are dropped.
    void Prefetch(const std::vector<TPreviewRequest>& requests);
    // The picture of a request: the one made ahead (waiting while it is being made), or made now
    // with the caller's engine.
    TPreviewPicture Take(const TPreviewRequest& request, exif::CExifInfo& engine);
    // The picture of a request as it will come: the one being made ahead, or one started now on a
    // worker with an EXIF engine of its own (a window waits for it without blocking). The future
    // carries the decode's progress in percent (a load meter).
    QFuture<TPreviewPicture> Request(const TPreviewRequest& request);
    // Whether the picture of a request has been made ahead and waits to be taken.
    bool Ready(const TPreviewRequest& request) const;

private:
    struct Job {
        TPreviewRequest request;
        std::shared_ptr<std::atomic_bool> dropped;
        QFuture<TPreviewPicture> future;
    };
    QThreadPool m_pool;
    std::vector<Job> m_jobs;  // in the order they were asked for
};

} // namespace kx::exporter
