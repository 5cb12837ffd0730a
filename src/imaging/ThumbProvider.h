#pragma once
#include "imaging/GridThumbnail.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <memory>

namespace kx::imaging {

// Makes grid thumbnails on a worker pool so the GUI thread never waits on disk. Results come
// back through thumbnailReady on the provider's own thread (queued). Requests made before the
// last cancelAll() or cell-size change are dropped when they finish.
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

    // Queues the thumbnail of `path` for entry `index`.
    void request(int index, const QString& path);
    // Forgets every queued request; running ones finish but their results are dropped.
    void cancelAll();
    // Blocks until the pool is idle (tests and the command line).
    void waitForIdle();

signals:
    // `problem` says why a Failed or Damaged thumbnail is one (empty otherwise).
    void thumbnailReady(int index, const QString& path, const QImage& image, int source, const QString& problem);

private:
    EmbeddedThumbnailFn m_embedded;
    std::shared_ptr<const kx::platform::TThumbnailCache> m_desktopCache;
    QSize m_cell{80, 60};
    quint64 m_generation = 0;
    QThreadPool m_pool;
};

} // namespace kx::imaging
