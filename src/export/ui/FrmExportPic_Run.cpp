// The print and video export windows: the run ("开始处理") on a worker, and its results.
#include "export/ui/FrmExportPic.h"

#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/WorkerEngine.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicRender.h"
#include "export/PrintExport.h"
#include "export/ui/ExportMessages.h"
#include "export/ui/FrmExportPicAndVideo_ProcessDialog.h"
#include "imaging/ImageView.h"

#include <QPushButton>

namespace kx::exporter::ui {

void TFrmExportPic::startRun()
{
    if (Running())
        return;
    // Ending crop preview puts the full picture and band back before the entries are read.
    endCropPreview();
    // Any row without an area is passed to the start check, which decides whether the run may go
    // on.
    bool anyWithoutArea = false;
    for (int row = 0; row < m_list.Count(); ++row)
        anyWithoutArea = anyWithoutArea || !Entry(row).HasSelection;
    if (!ExportRunMayStart(this, m_list.Count(), anyWithoutArea))
        return;
    TFrmExportPicAndVideo_ProcessDialog process(m_services, section(), m_mode == ExportMode::Video, m_browseFolder,
                                                this);
    // Cancelling the process dialog leaves the entries and the list as they were.
    if (process.exec() != QDialog::Accepted)
        return;
    const TExportProcessOptions options = process.Options();

    // The worker gets its own copies of the entries, moved into the task, so the window's entries
    // are untouched until the results come back.
    std::vector<TExportFileSet> entries;
    entries.reserve(size_t(m_list.Count()));
    for (int row = 0; row < m_list.Count(); ++row)
        entries.push_back(Entry(row));
    // Rows a cancelled run never reaches must not keep an earlier run's "v".
    for (TExportFileSet& e : entries) {
        e.Status.clear();
        e.Reason.clear();
    }
    // The list's result column is cleared, matching the cleared status of every copy.
    m_list.ClearResults();
    m_view->setSelectionAspect(0);
    m_view->hide();
    m_offDuringRun.TurnOff(this, m_exit);
    // The run reads the sizes and the stamping as they are now (every control is off until it
    // ends) through an EXIF engine of its own.
    auto engine = kx::common::WorkerEngineLike(m_services.engine);
    // The stamping and sizes are handed over as pointers captured by value; they must outlive the
    // run, which the turned-off controls protect.
    CExportPicAndVideoBase* stamping = &m_stamping;
    CExportPicSizeDefine* sizes = m_sizes;
    const bool video = m_mode == ExportMode::Video;
    m_run->Start(
        [=, entries = std::move(entries), printDefaults = m_defaults,
         videoDefaults = m_videoDefaults](kx::common::IBatchHost& host) mutable {
            // Video runs through one exporter; print builds a renderer first and hands it to the
            // print exporter with the same sizes, defaults and options.
            if (video) {
                CExportVideo exporter(*stamping, *engine, videoDefaults, options);
                exporter.Run(entries, host);
            } else {
                CExportPicRender render(*sizes, *stamping, *engine, printDefaults, options);
                CPrintExport exporter(render, *sizes, printDefaults, options);
                exporter.Run(entries, host);
            }
            // The entries, with their status and reason set, go back to the finishing callback on
            // the window.
            return std::move(entries);
        },
        [this](std::vector<TExportFileSet> entries) { showRunResults(entries); });
}

void TFrmExportPic::showRunResults(std::vector<TExportFileSet>& entries)
{
    m_offDuringRun.TurnOn();
    bool allDone = true;
    for (int row = 0; row < m_list.Count(); ++row) {
        TExportFileSet& e = Entry(row);
        // Results are copied back row by row; the vector holds one entry per row in list order, as
        // built in startRun.
        e = entries[size_t(row)];
        m_list.SetStatus(row, e.Status);
        refreshSizeColumn(row);
        // One row not done is enough for the failure message.
        allDone = allDone && kx::common::IsResultDone(e.Status);
    }
    m_view->show();
    applyConstraint();
    if (!allDone)
        ShowExportMessage(this, kCaptionHintSpaced, kx::common::kSomeOperationsFailed, QMessageBox::Critical);
    // The entries may have changed, so the stamps are laid out again.
    redrawStamps();
    emit runFinished();
}

} // namespace kx::exporter::ui
