#include "imaging/ThumbProvider.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <algorithm>

namespace kx::imaging {

ThumbProvider::ThumbProvider(EmbeddedThumbnailFn embedded, QObject* parent, int threads)
    : QObject(parent), m_embedded(std::move(embedded))
{
    m_pool.setMaxThreadCount(threads > 0 ? threads : std::max(1, QThread::idealThreadCount()));
}

ThumbProvider::~ThumbProvider()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void ThumbProvider::setCellSize(QSize cell)
{
    if (cell == m_cell)
        return;
    m_cell = cell;
    cancelAll();
}

void ThumbProvider::request(int index, const QString& path)
{
    const quint64 generation = m_generation;
    const QSize cell = m_cell;
    const EmbeddedThumbnailFn embedded = m_embedded;
    const std::shared_ptr<const kx::platform::TThumbnailCache> desktopCache = m_desktopCache;
    QPointer<ThumbProvider> self(this);
    m_pool.start([=]() {
        const ThumbResult r = makeThumbnail(path, cell, embedded, desktopCache.get());
        const QImage image = r.image;
        const int source = int(r.source);
        const QString problem = r.error == ImageError::None ? QString() : errorText(r.error, r.message);
        // The provider waits for its pool before it dies, so `self` is alive here.
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, index, path, image, source, problem]() {
                if (self && self->m_generation == generation)
                    emit self->thumbnailReady(index, path, image, source, problem);
            },
            Qt::QueuedConnection);
    });
}

void ThumbProvider::cancelAll()
{
    ++m_generation;
    m_pool.clear();
}

void ThumbProvider::waitForIdle()
{
    m_pool.waitForDone();
}

} // namespace kx::imaging
