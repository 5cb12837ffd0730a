#pragma once
// A batch run on a worker thread, seen from the window that started it. The engine walks its files
// on the worker and talks to an IBatchHost whose calls become events on the window's thread: the
// busy dialog's progress, the overwrite question (asked here while the worker waits for the answer)
// and the end. Cancel (the busy dialog's 取消, or the window through Cancel()) stops the run before
// the next file; the run always ends through its `done` step, cancelled or not, so the window shows
// what was reached.
#include "common/batch/BatchHost.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QThread;
class QWidget;

namespace kx::common {

class ConfimOverwriteDlg;
class ProcessHintDialog;
struct TBatchRunShared;

class TBatchRun : public QObject {
    Q_OBJECT
public:
    // window: the dialogs sit over it (children of it, so a modal window does not block them).
    explicit TBatchRun(QWidget* window);
    // A run still going is cancelled and waited for (the file in hand is finished).
    ~TBatchRun() override;

    bool Running() const { return m_thread != nullptr; }
    // Stops the run before its next file; nothing when no run is on.
    void Cancel();
    bool CancelRequested() const;

    // Runs job(host) on a worker; done(result) runs on this thread once the worker has ended.
    // Refused (false) while a run is on. The job must not touch widgets.
    template <class Job, class Done>
    bool Start(Job job, Done done)
    {
        using Result = std::invoke_result_t<Job&, IBatchHost&>;
        auto result = std::make_shared<std::optional<Result>>();
        return startErased([job = std::move(job), result](IBatchHost& host) mutable { result->emplace(job(host)); },
                           [done = std::move(done), result]() mutable {
                               if (result->has_value())
                                   done(std::move(**result));
                           });
    }

    ProcessHintDialog* Busy() const { return m_busy; }
    ConfimOverwriteDlg* Question() const { return m_question; }

signals:
    void runningChanged(bool running);
    // Before each file, on this thread (several files may pass between two of these).
    void progress(int position, int count, const QString& fileName);
    // After `done` has run.
    void finished();

private:
    friend class TWorkerBatchHost;
    bool startErased(std::function<void(IBatchHost&)> work, std::function<void()> done);
    void onBegin(const QString& caption, int count);
    void onProgress();
    void onEnd();
    void onThreadFinished();
    OverwriteAnswer askOverwrite(const QString& message);

    QWidget* m_window;
    ProcessHintDialog* m_busy;
    ConfimOverwriteDlg* m_question;
    QThread* m_thread = nullptr;
    std::shared_ptr<TBatchRunShared> m_shared;
    std::function<void()> m_done;
    int m_count = 0;
};

// A window's controls go off for the length of a run (a run reads the list and the settings as they
// were at its start) and come back after; the one kept control (the exit button) stays live, and
// controls that were off before the run stay off.
class TControlsOffDuringRun {
public:
    void TurnOff(QWidget* window, QWidget* keep);
    void TurnOn();

private:
    std::vector<QPointer<QWidget>> m_off;
};

} // namespace kx::common
