#include "imagetools/PictureWritePipeline.h"

#include "common/base/AtomicReplace.h"
#include "common/base/Helpers.h"
#include "common/batch/OverwritePolicy.h"
#include "imagetools/ImageOutput.h"
#include "imaging/Bitmap.h"
#include "imaging/ImageError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kx::imagetools {

namespace {

// Flushes wait on the disk, not on a core: several at once let the file system commit them
// together, which matters most when other programs keep the disk busy.
constexpr int kWriterThreads = 8;
// Files a worker may make ahead of the one the calling thread takes: enough to keep the cores busy
// through a slow flush or question, few enough that a cancel wastes little and memory stays small.
constexpr int kLookaheadPerWorker = 2;
// While the calling thread waits it lets the host pump its events this often (a window stays
// responsive, its cancel button works).
constexpr std::chrono::milliseconds kHostPoll(20);

struct WriteJob {
    int index = 0;
    QString path;
    QByteArray bytes;
};

QString canonicalFolderOf(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absolutePath() : folder;
}

// Whether each source could be written by an earlier file of the run: its folder and name start
// like an earlier destination (any counter suffix included) and it has the destinations' extension.
std::vector<bool> sourcesAtRisk(const QStringList& files, const IPictureRunSteps& steps)
{
    std::vector<bool> atRisk(size_t(files.size()), false);
    const QString extension = steps.DestinationExtension();
    QHash<QString, QSet<QString>> startsByFolder;  // canonical folder -> name starts of earlier files
    for (int k = 0; k < files.size(); ++k) {
        const QFileInfo source(files[k]);
        const QString folder = canonicalFolderOf(files[k]);
        const auto it = startsByFolder.constFind(folder);
        if (it != startsByFolder.constEnd() &&
            source.fileName().endsWith(extension, Qt::CaseInsensitive)) {
            const QString name = source.fileName();
            for (qsizetype n = 0; n <= name.size() && !atRisk[size_t(k)]; ++n)
                atRisk[size_t(k)] = it->contains(name.left(n));
        }
        const QString start = steps.DestinationStart(k);
        startsByFolder[canonicalFolderOf(start)].insert(QFileInfo(start).fileName());
    }
    return atRisk;
}

QString withoutExtension(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
}

class PictureRun {
public:
    PictureRun(const QStringList& files, common::IBatchHost& host, IPictureRunSteps& steps, int workers)
        : m_files(files), m_host(host), m_steps(steps), m_workers(workers), m_atRisk(sourcesAtRisk(files, steps)),
          m_prepared(size_t(files.size())), m_settled(size_t(files.size()), false)
    {
        m_report.results.resize(size_t(files.size()));
        m_report.reasons.resize(size_t(files.size()));
    }

    exiftools::BatchReport Run(const QString& caption)
    {
        const base::InterruptibleWork interruptible;
        m_host.BeginRun(caption, int(m_files.size()));
        const int pixelThreads = m_workers > 1 ? 1 : 0;
        std::vector<std::thread> threads;
        for (int w = 0; w < m_workers; ++w)
            threads.emplace_back([this, pixelThreads] { prepareLoop(pixelThreads); });
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriterThreads; ++w)
            writers.emplace_back([this] { writeLoop(); });

        takeInOrder();

        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& t : threads)
            t.join();
        waitWhile([this] { return m_writesInFlight > 0; });
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_writersDone = true;
        }
        m_changed.notify_all();
        for (std::thread& t : writers)
            t.join();
        for (const std::string& folder : m_writtenFolders)
            base::SyncFolder(folder);
        m_host.EndRun();
        return std::move(m_report);
    }

private:
    // The calling thread: the host sees every file in list order.
    void takeInOrder()
    {
        for (int i = 0; i < m_files.size(); ++i) {
            if (m_host.IsCancelled() || base::InterruptRequested()) {
                m_report.cancelled = true;
                return;
            }
            m_host.ReportFile(i + 1, QFileInfo(m_files[i]).fileName());
            waitWhile([this, i] { return !m_prepared[size_t(i)].has_value(); });
            TPreparedPicture p;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                p = std::move(*m_prepared[size_t(i)]);
                m_prepared[size_t(i)].reset();
                m_taken = i + 1;
            }
            m_changed.notify_all();
            m_report.processed = i + 1;
            if (!p.result.isEmpty()) {
                setResult(i, p.result, p.reason);
                continue;
            }
            // A destination still being written, or a free name next to it, is decided on the
            // disk as it will be once that write is done.
            const QString stem = withoutExtension(p.wanted);
            waitWhile([this, &stem] {
                return std::any_of(m_pending.begin(), m_pending.end(),
                                   [&stem](const QString& path) { return path.startsWith(stem); });
            });
            const QString path = m_steps.Resolve(p.wanted);
            if (path.isEmpty()) {
                setResult(i, kResultSaveFailed, QStringLiteral("no free file name is left"));
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_pending.insert(path);
                ++m_writesInFlight;
                m_jobs.push_back({i, path, std::move(p.bytes)});
            }
            m_changed.notify_all();
        }
    }

    // Waits for the condition (read under the lock), letting the host pump its events meanwhile.
    template <typename Condition> void waitWhile(Condition condition)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (condition()) {
            if (m_changed.wait_for(lock, kHostPoll, [&] { return !condition(); }))
                break;
            lock.unlock();
            (void)m_host.IsCancelled();  // only for its event pumping: the file in hand is finished first
            lock.lock();
        }
    }

    void setResult(int index, const QString& result, const QString& reason)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_report.results[size_t(index)] = result;
        m_report.reasons[size_t(index)] = reason;
        settleLocked(index);
    }

    void settleLocked(int index)
    {
        m_settled[size_t(index)] = true;
        while (m_settledPrefix < int(m_settled.size()) && m_settled[size_t(m_settledPrefix)])
            ++m_settledPrefix;
        m_changed.notify_all();
    }

    void prepareLoop(int pixelThreads)
    {
        const int lookahead = kLookaheadPerWorker * m_workers;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_stop || m_next >= m_files.size() || m_next < m_taken + lookahead; });
            if (m_stop || m_next >= m_files.size())
                return;
            const int k = m_next++;
            if (m_atRisk[size_t(k)])
                m_changed.wait(lock, [&] { return m_stop || m_settledPrefix >= k; });
            if (m_stop)
                return;
            lock.unlock();
            TPreparedPicture p = m_steps.Prepare(k, pixelThreads);
            lock.lock();
            m_prepared[size_t(k)] = std::move(p);
            m_changed.notify_all();
        }
    }

    void writeLoop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_writersDone || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            WriteJob job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            // Each file is flushed before it replaces its target; the folders are flushed once
            // each when the run is over (as a write group does), not once per file.
            base::AtomicReplace file(QFile::encodeName(job.path).toStdString());
            bool written = file.Begin();
            if (written) {
                errno = 0;
                if (!base::WriteAll(file.Fd(), job.bytes.constData(), size_t(job.bytes.size()))) {
                    file.SetWriteFailed(errno);
                    written = false;
                } else {
                    written = file.Commit(false);
                }
            }
            job.bytes = QByteArray();
            lock.lock();
            if (written) {
                m_report.results[size_t(job.index)] = common::kResultDone;
                m_writtenFolders.insert(base::FolderOf(file.Target()));
            } else {
                m_report.results[size_t(job.index)] = kResultSaveFailed;
                const QString text = imaging::errorText(imaging::ImageError::WriteFailed);
                const QString why = QString::fromStdString(file.Reason());
                m_report.reasons[size_t(job.index)] = why.isEmpty() ? text : text + QStringLiteral(" (") + why + QLatin1Char(')');
            }
            m_pending.erase(job.path);
            --m_writesInFlight;
            settleLocked(job.index);
        }
    }

    const QStringList& m_files;
    common::IBatchHost& m_host;
    IPictureRunSteps& m_steps;
    const int m_workers;
    const std::vector<bool> m_atRisk;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::optional<TPreparedPicture>> m_prepared;
    std::vector<bool> m_settled;  // finished with, its write (if any) done
    int m_settledPrefix = 0;
    int m_next = 0;               // the next file a worker takes
    int m_taken = 0;              // files the calling thread has taken
    bool m_stop = false;
    std::deque<WriteJob> m_jobs;
    std::set<QString> m_pending;  // paths being written
    std::set<std::string> m_writtenFolders;
    int m_writesInFlight = 0;
    bool m_writersDone = false;
    exiftools::BatchReport m_report;
};

} // namespace

exiftools::BatchReport RunPictureWrites(const QStringList& files, common::IBatchHost& host, const QString& caption,
                                        IPictureRunSteps& steps, int workers)
{
    if (workers <= 0)
        workers = imaging::pixelLoopThreads();
    workers = std::clamp(workers, 1, std::max(1, int(files.size())));
    return PictureRun(files, host, steps, workers).Run(caption);
}

} // namespace kx::imagetools
