#pragma once
// The batch host behind a tool window: progress and cancel through the busy dialog, the overwrite
// question through the overwrite dialog, with the busy dialog hidden while the question shows.
#include "common/batch/BatchHost.h"

namespace kx::common {

class ConfimOverwriteDlg;
class ProcessHintDialog;

class TDialogBatchHost : public IBatchHost {
public:
    TDialogBatchHost(ProcessHintDialog& busy, ConfimOverwriteDlg& question) : m_busy(busy), m_question(question) {}

    void BeginRun(const QString& caption, int fileCount) override;
    bool IsCancelled() override;
    void ReportFile(int position, const QString& fileName) override;
    OverwriteAnswer AskOverwrite(const QString& message) override;
    void EndRun() override;

private:
    ProcessHintDialog& m_busy;
    ConfimOverwriteDlg& m_question;
};

} // namespace kx::common
