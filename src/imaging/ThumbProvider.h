#pragma once
#include "imaging/GridThumbnail.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <memory>
#include <mutex>

namespace kx::imaging {

// Makes grid thumbnails on a worker pool so the GUI thread never waits on disk. Results come
// back through thumbnailReady on the provider's own thread (queued). Requests made before the
// last cancelAll() or cell-size change are dropped when they finish.
// The newest request is served first: after a jump the cells now shown come before those the
// view passed on its way. A provider serves one grid, whose entry indices the requests carry.
class ThumbProvider : public QObject {
    Q_OBJECT
public:
    explicit ThumbProvider(EmbeddedThumbnailFn embedded = defaultEmbeddedThumbnailReader(), QObject* parent = nullptr,
                           int threads = 0);
    ~ThumbProvider() override;

    void setCellSize(QSize cell);
    // Pictures without an embedded thumbnail are shared with the desktop's thumbnail cache
    // (none by default).
    void setDesktopCache(std::shared_ptr<const kx::platform::TThumbnailCache> cache) { m_desktopCache = std::move(cache); }
    QSize cellSize() const { return m_cell; }

    // Queues the thumbnail of `path` for entry `index`, ahead of every request queued before.
    void request(int index, const QString& path);
    // Forgets the queued requests of entries outside first..last (inclusive) and says which
    // they were, so that the caller asks again when it shows them. Running ones finish.
    QList<int> keepOnly(int first, int last);
    // Forgets every queued request; running ones finish but their results are dropped.
    void cancelAll();
    // Blocks until every queued request has been served (tests and the command line).
    void waitForIdle();

signals:
    // `problem` says why a Failed or Damaged thumbnail is one (empty otherwise).
    void thumbnailReady(int index, const QString& path, const QImage& image, int source, const QString& problem);

private:
    struct Job {
        int index = -1;
        QString path;
        QSize cell;
        std::shared_ptr<const kx::platform::TThumbnailCache> desktopCache;
        quint64 generation = 0;
    };
    // A worker's loop: the newest job until none is left.
    void serve();

    EmbeddedThumbnailFn m_embedded;
    std::shared_ptr<const kx::platform::TThumbnailCache> m_desktopCache;
    QSize m_cell{80, 60};
    quint64 m_generation = 0; // GUI thread only; jobs carry the one they were queued under
    std::mutex m_mutex;       // guards m_queue and m_workers
    std::deque<Job> m_queue;  // newest at the front
    int m_workers = 0;        // workers started and not yet out of jobs
    int m_maxWorkers = 1;
    QThreadPool m_pool;
};

} // namespace kx::imaging
