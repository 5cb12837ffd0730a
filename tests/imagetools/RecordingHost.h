#pragma once
// A batch host that answers the overwrite question from a script and records what was asked.
#include "common/batch/BatchHost.h"

#include <QStringList>

#include <deque>

namespace kx::test {

class RecordingHost : public common::IBatchHost {
public:
    explicit RecordingHost(std::deque<common::OverwriteAnswer> answers = {}) : m_answers(std::move(answers)) {}
    QStringList questions;
    int cancelAfter = -1;  // files reported before IsCancelled turns true; -1: never

    void BeginRun(const QString&, int) override {}
    bool IsCancelled() override { return cancelAfter >= 0 && m_reported >= cancelAfter; }
    void ReportFile(int, const QString&) override { ++m_reported; }
    common::OverwriteAnswer AskOverwrite(const QString& message) override
    {
        questions << message;
        if (m_answers.empty())
            return common::OverwriteAnswer::No;
        const common::OverwriteAnswer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    void EndRun() override {}

private:
    std::deque<common::OverwriteAnswer> m_answers;
    int m_reported = 0;
};

} // namespace kx::test
