#pragma once
// A batch host without windows: the overwrite question is answered from an option, progress goes
// to an optional callback, and cancel is a flag that may be raised from another thread or a signal
// handler (for kaleidopix-cli and for engine tests).
#include "common/batch/BatchHost.h"

#include <atomic>
#include <functional>

namespace kx::common {

class TUnattendedBatchHost : public IBatchHost {
public:
    using ProgressFn = std::function<void(int position, int count, const QString& fileName)>;

    // answer: what every overwrite question gets (for example YesToAll for "--overwrite",
    // NoToAll to keep existing files).
    explicit TUnattendedBatchHost(OverwriteAnswer answer = OverwriteAnswer::NoToAll, ProgressFn progress = {})
        : m_answer(answer), m_progress(std::move(progress))
    {
    }

    void RequestCancel() { m_cancel.store(true, std::memory_order_relaxed); }
    int questionsAsked() const { return m_asked; }
    const QString& caption() const { return m_caption; }

    void BeginRun(const QString& caption, int fileCount) override
    {
        m_caption = caption;
        m_count = fileCount;
        m_asked = 0;
    }
    bool IsCancelled() override { return m_cancel.load(std::memory_order_relaxed); }
    void ReportFile(int position, const QString& fileName) override
    {
        if (m_progress)
            m_progress(position, m_count, fileName);
    }
    OverwriteAnswer AskOverwrite(const QString&) override
    {
        ++m_asked;
        return m_answer;
    }
    void EndRun() override {}

private:
    OverwriteAnswer m_answer;
    ProgressFn m_progress;
    std::atomic<bool> m_cancel{false};
    QString m_caption;
    int m_count = 0;
    int m_asked = 0;
};

} // namespace kx::common
