/*
 * Runs thumbnail jobs on a private thread pool. request() pushes a job onto the front of a
 * mutex-guarded deque and starts a pool task only while fewer than the maximum are running. Each
 * task then drains the deque newest-first and returns once it finds it empty. Jobs carry the cell
 * size, desktop cache and generation current when queued, and cancelAll() or a changed cell size
 * bumps the generation so that results still in flight are discarded on the provider's thread.
 */
#include "imaging/ThumbProvider.h"

#include <QMetaObject>
#include <QThread>
#include <algorithm>

namespace kx::imaging {

ThumbProvider::ThumbProvider(EmbeddedThumbnailFn embedded, QObject* parent, int threads)
    : QObject(parent), m_embedded(std::move(embedded))
{
    // Zero or a negative count means one worker per core, and at least one if Qt cannot tell.
    m_maxWorkers = threads > 0 ? threads : std::max(1, QThread::idealThreadCount());
    m_pool.setObjectName(QStringLiteral("thumbnails"));
    m_pool.setMaxThreadCount(m_maxWorkers);
}

ThumbProvider::~ThumbProvider()
{
    {
        std::lock_guard lock(m_mutex);
        // Emptied first so that running workers find no next job and return; waitForDone then
        // waits only for the thumbnails already being made.
        m_queue.clear();
    }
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
    bool startWorker = false;
    {
        std::lock_guard lock(m_mutex);
        // Cell, cache and generation are copied into the job now, so a later setCellSize or
        // setDesktopCache does not change what a queued job makes.
        m_queue.push_front(Job{index, path, m_cell, m_desktopCache, m_generation});
        if (m_workers < m_maxWorkers) {
            ++m_workers;
            startWorker = true;
        }
    }
    if (startWorker)
        m_pool.start([this] { serve(); });
}

QList<int> ThumbProvider::keepOnly(int first, int last)
{
    QList<int> dropped;
    std::lock_guard lock(m_mutex);
    const auto unwanted = [&](const Job& job) { return job.index < first || job.index > last; };
    for (const Job& job : m_queue)
        if (unwanted(job))
            dropped << job.index;
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), unwanted), m_queue.end());
    return dropped;
}

void ThumbProvider::serve()
{
    for (;;) {
        Job job;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty()) {
                // Under the lock that request() takes, so a job queued now starts a worker.
                --m_workers;
                return;
            }
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        const ThumbResult r = makeThumbnail(job.path, job.cell, m_embedded, job.desktopCache.get());
        const QImage image = r.image;
        const int source = int(r.source);
        const QString problem = r.error == ImageError::None ? QString() : errorText(r.error, r.message);
        // The provider waits for its workers before it dies, so it is alive here; a call still
        // queued when it goes dies with it.
        QMetaObject::invokeMethod(
            this,
            [this, generation = job.generation, index = job.index, path = job.path, image, source, problem]() {
                // Runs on the provider's thread, so any cancelAll() between queuing and delivery
                // makes the generations differ and the result is dropped.
                if (m_generation == generation)
                    emit thumbnailReady(index, path, image, source, problem);
            },
            Qt::QueuedConnection);
    }
}

void ThumbProvider::cancelAll()
{
    // Bumped outside the lock: workers never read m_generation, only the generation copied into
    // their job.
    ++m_generation;
    std::lock_guard lock(m_mutex);
    m_queue.clear();
}

void ThumbProvider::waitForIdle()
{
    m_pool.waitForDone();
}

} // namespace kx::imaging
