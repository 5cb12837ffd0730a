#include "common/ui/BatchRun.h"

#include "common/ui/ConfimOverwriteDlg.h"
#include "common/ui/ProcessHintDialog.h"

#include <QThread>
#include <QWidget>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace kx::common {

// What the worker and the window's thread share during one run.
struct TBatchRunShared {
    std::atomic<bool> cancel{false};
    // A progress event is on its way: later files only update the values it will read, so a fast
    // engine cannot flood the window's queue.
    std::atomic<bool> progressPosted{false};
    std::mutex mutex;
    std::condition_variable answered;
    bool abandoned = false;  // the window went away: questions get Closed without being shown
    int position = 0;
    QString fileName;
};

namespace {

// The run's thread gives way to the window's thread on a shared core: the window's long blocks
// during a run are time spent waiting for a core (the kernel's run-queue times), not its own
// work, and a busy worker at the same priority is one of those it waits behind. A few steps of
// niceness let the scheduler wake the window sooner; the run still gets every idle cycle.
constexpr int kWorkerNiceness = 5;

void yieldToWindowThread()
{
    // On Linux the niceness is per thread: this changes the calling thread only.
    setpriority(PRIO_PROCESS, id_t(gettid()), std::min(getpriority(PRIO_PROCESS, id_t(gettid())) + kWorkerNiceness, 19));
}

struct PendingAnswer {
    bool done = false;
    OverwriteAnswer answer = OverwriteAnswer::Closed;
};

} // namespace

// The host the engine sees on the worker; every call that shows something is posted to the
// window's thread.
class TWorkerBatchHost : public IBatchHost {
public:
    TWorkerBatchHost(TBatchRun* run, std::shared_ptr<TBatchRunShared> shared) : m_run(run), m_shared(std::move(shared)) {}

    void BeginRun(const QString& caption, int fileCount) override
    {
        QMetaObject::invokeMethod(m_run, [run = m_run, caption, fileCount] { run->onBegin(caption, fileCount); },
                                  Qt::QueuedConnection);
    }

    bool IsCancelled() override { return m_shared->cancel.load(); }

    void ReportFile(int position, const QString& fileName) override
    {
        {
            std::lock_guard lock(m_shared->mutex);
            m_shared->position = position;
            m_shared->fileName = fileName;
        }
        if (!m_shared->progressPosted.exchange(true))
            QMetaObject::invokeMethod(m_run, [run = m_run] { run->onProgress(); }, Qt::QueuedConnection);
    }

    OverwriteAnswer AskOverwrite(const QString& message) override
    {
        auto pending = std::make_shared<PendingAnswer>();
        {
            std::lock_guard lock(m_shared->mutex);
            if (m_shared->abandoned)
                return OverwriteAnswer::Closed;
        }
        QMetaObject::invokeMethod(
            m_run,
            [run = m_run, shared = m_shared, pending, message] {
                const OverwriteAnswer a = run->askOverwrite(message);
                {
                    std::lock_guard lock(shared->mutex);
                    pending->answer = a;
                    pending->done = true;
                }
                shared->answered.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(m_shared->mutex);
        m_shared->answered.wait(lock, [&] { return pending->done || m_shared->abandoned; });
        return pending->done ? pending->answer : OverwriteAnswer::Closed;
    }

    void EndRun() override
    {
        QMetaObject::invokeMethod(m_run, [run = m_run] { run->onEnd(); }, Qt::QueuedConnection);
    }

private:
    TBatchRun* m_run;
    std::shared_ptr<TBatchRunShared> m_shared;
};

TBatchRun::TBatchRun(QWidget* window)
    : m_window(window), m_busy(new ProcessHintDialog(window)), m_question(new ConfimOverwriteDlg(window))
{
    connect(m_busy, &ProcessHintDialog::cancelRequested, this, &TBatchRun::Cancel);
}

TBatchRun::~TBatchRun()
{
    if (m_thread) {
        // Cancelled before abandoned: a worker released from its question must already see the
        // run as stopped, or it would go on to the next file.
        m_shared->cancel.store(true);
        {
            std::lock_guard lock(m_shared->mutex);
            m_shared->abandoned = true;
        }
        m_shared->answered.notify_all();
        m_thread->wait();
        delete m_thread;
    }
    if (!m_window) {
        delete m_busy;
        delete m_question;
    }
}

void TBatchRun::Cancel()
{
    if (m_shared && m_thread)
        m_shared->cancel.store(true);
}

bool TBatchRun::CancelRequested() const
{
    return m_shared && m_shared->cancel.load();
}

bool TBatchRun::startErased(std::function<void(IBatchHost&)> work, std::function<void()> done)
{
    if (m_thread)
        return false;
    m_shared = std::make_shared<TBatchRunShared>();
    m_done = std::move(done);
    auto host = std::make_shared<TWorkerBatchHost>(this, m_shared);
    m_thread = QThread::create([work = std::move(work), host] {
        yieldToWindowThread();
        work(*host);
    });
    m_thread->setObjectName(QStringLiteral("kx-batch-run"));
    connect(m_thread, &QThread::finished, this, &TBatchRun::onThreadFinished, Qt::QueuedConnection);
    emit runningChanged(true);
    m_thread->start();
    return true;
}

void TBatchRun::onBegin(const QString& caption, int count)
{
    m_count = count;
    m_busy->Start(caption, count);
}

void TBatchRun::onProgress()
{
    int position = 0;
    QString fileName;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->progressPosted.store(false);
        position = m_shared->position;
        fileName = m_shared->fileName;
    }
    m_busy->SetProgress(position, fileName);
    emit progress(position, m_count, fileName);
}

void TBatchRun::onEnd()
{
    m_busy->Finish();
}

void TBatchRun::onThreadFinished()
{
    QThread* thread = m_thread;
    if (!thread)
        return;
    thread->wait();
    delete thread;
    m_thread = nullptr;
    m_busy->Finish();
    const std::function<void()> done = std::move(m_done);
    m_done = nullptr;
    emit runningChanged(false);
    if (done)
        done();
    emit finished();
}

OverwriteAnswer TBatchRun::askOverwrite(const QString& message)
{
    m_busy->HideForQuestion();
    const OverwriteAnswer a = m_question->Ask(message);
    m_busy->ShowAfterQuestion();
    return a;
}

void TControlsOffDuringRun::TurnOff(QWidget* window, QWidget* keep)
{
    m_off.clear();
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == keep || child->isWindow() || !child->isEnabled())
            continue;
        child->setEnabled(false);
        m_off.emplace_back(child);
    }
}

void TControlsOffDuringRun::TurnOn()
{
    for (const QPointer<QWidget>& w : m_off)
        if (w)
            w->setEnabled(true);
    m_off.clear();
}

} // namespace kx::common
