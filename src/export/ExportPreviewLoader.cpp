#include "export/ExportPreviewLoader.h"

#include "exif/ExifInfo.h"
#include "export/ExportPreview.h"
#include "imaging/JpegScale.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kx::exporter {

namespace {

// Makes the picture on a worker, passing the decode's progress into the future; a dropped
// request is not made.
void MakeIntoPromise(QPromise<TPreviewPicture>& promise, const TPreviewRequest& r,
                     const std::shared_ptr<std::atomic_bool>& dropped)
{
    if (dropped && *dropped) {
        promise.addResult(TPreviewPicture{});
        return;
    }
    promise.setProgressRange(0, 100);
    exif::CExifInfo engine;
    promise.addResult(LoadPreviewPicture(r, engine, [&promise](int percent) {
        promise.setProgressValue(percent);
        return true;
    }));
}

} // namespace

TPreviewPicture LoadPreviewPicture(const TPreviewRequest& r, exif::CExifInfo& engine, const imaging::ProgressFn& progress)
{
    TPreviewPicture p;
    p.facts = ReadPictureFacts(r.path, engine);
    if (!p.facts.ok)
        return p;
    p.full = CorrectedSize(p.facts, r.autoRotate, r.rotation);
    // The picture display's reduction: a picture r times larger than the view is decoded at 1/2,
    // 1/4 or 1/8 when r reaches 2, 4 or 8.
    const int want =
        p.facts.jpeg ? kx::imaging::jpegScaleForView(p.full.width(), p.full.height(), r.view.width(), r.view.height()) : 1;
    TLoadedPicture loaded =
        LoadCroppedPicture(r.path, p.facts, r.autoRotate, r.rotation, QRect(QPoint(0, 0), p.full),
                           QSize(std::max(1, p.full.width() / want), std::max(1, p.full.height() / want)),
                           DecodeQuality::QuickLook, progress);
    if (!loaded.problem.isEmpty() || loaded.bitmap.isNull())
        return p;
    p.bitmap = std::move(loaded.bitmap);
    p.factor = std::max(1, loaded.scale);
    p.zoom = FitZoomPercent(p.bitmap.size(), r.view);
    p.scaled = ZoomedCopy(p.bitmap, p.zoom);
    return p;
}

QSize ZoomedSize(QSize bitmap, double zoom)
{
    return QSize(int(bitmap.width() * zoom / 100), int(bitmap.height() * zoom / 100));
}

QImage ZoomedCopy(const imaging::Bitmap& bitmap, double zoom)
{
    const QSize shown = ZoomedSize(bitmap.size(), zoom);
    if (zoom >= 100 || shown.isEmpty())
        return {};
    // Converted first: Qt reduces 32-bit pixels on its fast path, a quarter faster than from 24 bits.
    return bitmap.convertToFormat(QImage::Format_RGB32).scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

CExportPreviewLoader::CExportPreviewLoader()
{
    // One picture at a time: the other core stays with the window, which must not wait for
    // pictures it does not show yet.
    m_pool.setMaxThreadCount(1);
}

CExportPreviewLoader::~CExportPreviewLoader()
{
    // Pictures still waiting are not made; the pool waits for the one being made.
    for (Job& job : m_jobs)
        *job.dropped = true;
}

void CExportPreviewLoader::Prefetch(const std::vector<TPreviewRequest>& requests)
{
    std::vector<Job> kept;
    for (const TPreviewRequest& r : requests) {
        if (r.path.isEmpty() || r.view.isEmpty())
            continue;
        auto same = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job& j) { return j.request == r; });
        if (same != m_jobs.end()) {
            kept.push_back(std::move(*same));
            m_jobs.erase(same);
            continue;
        }
        // Everything goes in by value; the worker touches no program-wide object.
        auto dropped = std::make_shared<std::atomic_bool>(false);
        kept.push_back({r, dropped, QtConcurrent::run(&m_pool, [r, dropped](QPromise<TPreviewPicture>& promise) {
                            MakeIntoPromise(promise, r, dropped);
                        })});
    }
    // A picture no longer wanted is not made when it has not been started.
    for (Job& job : m_jobs)
        *job.dropped = true;
    m_jobs = std::move(kept);
}

TPreviewPicture CExportPreviewLoader::Take(const TPreviewRequest& request, exif::CExifInfo& engine)
{
    auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job& j) { return j.request == request; });
    if (it == m_jobs.end())
        return LoadPreviewPicture(request, engine);
    TPreviewPicture picture = it->future.result();
    m_jobs.erase(it);
    return picture;
}

QFuture<TPreviewPicture> CExportPreviewLoader::Request(const TPreviewRequest& request)
{
    auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job& j) { return j.request == request; });
    if (it != m_jobs.end()) {
        QFuture<TPreviewPicture> future = it->future;
        m_jobs.erase(it);
        return future;
    }
    return QtConcurrent::run(&m_pool, [request](QPromise<TPreviewPicture>& promise) {
        MakeIntoPromise(promise, request, nullptr);
    });
}

bool CExportPreviewLoader::Ready(const TPreviewRequest& request) const
{
    const auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job& j) { return j.request == request; });
    return it != m_jobs.end() && it->future.isFinished();
}

} // namespace kx::exporter
