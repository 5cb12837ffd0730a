/*
 * Passes the batch engine's progress, cancel checks and overwrite questions to the busy dialog and
 * the overwrite dialog. Events are pumped so that the busy dialog's clicks and repaints get
 * through between files.
 */
#include "common/ui/DialogBatchHost.h"

#include "common/ui/ConfimOverwriteDlg.h"
#include "common/ui/ProcessHintDialog.h"

#include <QCoreApplication>

namespace kx::common {

void TDialogBatchHost::BeginRun(const QString& caption, int fileCount)
{
    m_busy.Start(caption, fileCount);
}

bool TDialogBatchHost::IsCancelled()
{
    // Let a pending click on the cancel button arrive before the next file starts.
    QCoreApplication::processEvents();
    return m_busy.Cancelled();
}

void TDialogBatchHost::ReportFile(int position, const QString& fileName)
{
    m_busy.SetProgress(position, fileName);
    QCoreApplication::processEvents();
}

OverwriteAnswer TDialogBatchHost::AskOverwrite(const QString& message)
{
    // The busy dialog steps aside while the question is modal, and comes back after any answer,
    // Closed included.
    m_busy.HideForQuestion();
    const OverwriteAnswer a = m_question.Ask(message);
    m_busy.ShowAfterQuestion();
    return a;
}

void TDialogBatchHost::EndRun()
{
    m_busy.Finish();
}

} // namespace kx::common
