// The print and video export windows: the batch setting, which walks the pictures without
// settings and gives each its defaults with the largest area, keeping each on screen for a delay.
#include "export/ui/FrmExportPic.h"

#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "export/ui/ExportEntryControls.h"
#include "export/ui/ExportMessages.h"
#include "export/ui/FrmExportPicAndVideo_BatchProcOptions.h"
#include "imaging/ImageView.h"

#include <QPushButton>
#include <QTreeView>

namespace kx::exporter::ui {

// Called once the picture of a row is on screen. Both the elapsed clock and the timer start then,
// so loading time does not eat into the delay.
void TFrmExportPic::batchPictureShown(int row)
{
    // The batch setting keeps each picture on screen for its delay from when it is shown.
    if (m_batchSetting && row == m_batchPos) {
        m_batchShown.start();
        m_batchTimer.start(m_batchDelay);
    }
}

void TFrmExportPic::setBatchControls(bool batch)
{
    // During a batch the file panel, Start and Exit are disabled, so the list and the row order
    // cannot change under it.
    m_panel->setEnabled(!batch);
    m_controls->SetBatchSetting(batch);
    m_start->setEnabled(!batch);
    m_exit->setEnabled(!batch);
    setPerPictureEnabled(m_loaded);
}

void TFrmExportPic::setPaused(bool paused)
{
    m_batchPaused = paused;
    m_controls->SetPauseShown(paused);
    setPerPictureEnabled(m_loaded);
    // Resuming with no timer running calls batchTimeout at once. That call either moves on or
    // waits only for what is left of the delay.
    if (!paused && m_batchSetting && !m_batchTimer.isActive())
        batchTimeout();
}

void TFrmExportPic::startBatch()
{
    if (m_list.Count() == 0) {
        ShowExportMessage(this, kCaptionHintSpaced, QStringLiteral("请先载入图片再进行该项操作!"), QMessageBox::Critical);
        return;
    }
    // The options dialog supplies the delay; cancelling it leaves everything unchanged.
    TFrmExportPicAndVideo_BatchProcOptions options(m_services.store, section(), this);
    if (options.exec() != QDialog::Accepted)
        return;
    m_batchDelay = options.DelayMs();
    // The area type and row from before the batch are kept, so endBatch can restore them.
    m_batchAreaType = m_controls->AreaType();
    m_batchReturnRow = m_row;
    m_batchSetting = true;
    m_batchPaused = false;
    // -1 makes batchNext start its search at row 0.
    m_batchPos = -1;
    setBatchControls(true);
    setFocus();
    batchNext();
}

void TFrmExportPic::batchNext()
{
    // Rows that already have settings and an area are skipped, so a batch fills in only what is
    // missing.
    for (int row = m_batchPos + 1; row < m_list.Count(); ++row) {
        const TExportFileSet& e = Entry(row);
        if (e.Initialized && e.HasSelection)
            continue;
        m_batchPos = row;
        m_panel->SelectRow(row);
        if (m_row != row)
            SelectEntry(row);
        m_panel->View()->scrollTo(m_list.index(row, 0));
        // If the picture is still loading, batchPictureShown is called later, when it appears.
        // Otherwise the delay starts now.
        if (!m_picturePending)
            batchPictureShown(row);
        return;
    }
    endBatch(false);
}

void TFrmExportPic::batchTimeout()
{
    if (!m_batchSetting || m_batchPaused)
        return;
    // A timeout that comes early, e.g. after a resume, waits for the rest of the delay. Example: a
    // delay of 2000 ms with 1500 ms elapsed restarts the timer for 500 ms.
    if (m_batchShown.isValid() && m_batchShown.elapsed() < m_batchDelay) {
        m_batchTimer.start(int(m_batchDelay - m_batchShown.elapsed()));
        return;
    }
    batchNext();
}

void TFrmExportPic::cancelBatchEntry()
{
    if (!m_batchSetting || m_row < 0)
        return;
    TExportFileSet& e = Entry(m_row);
    // The picture is marked as not set. endBatch counts it as such, and a later batch visits it
    // again.
    e.Initialized = false;
    e.HasSelection = false;
    m_updating = true;
    // The view is cleared under m_updating, so viewSelectionChanged does not react to it.
    m_view->clearSelection();
    m_updating = false;
    refreshSizeColumn(m_row);
    m_batchTimer.stop();
    m_batchPaused = false;
    m_controls->SetPauseShown(false);
    batchNext();
}

void TFrmExportPic::endBatch(bool aborted)
{
    Q_UNUSED(aborted);
    m_batchTimer.stop();
    m_batchSetting = false;
    m_batchPaused = false;
    m_controls->SetPauseShown(false);
    int notSet = 0;
    for (int row = 0; row < m_list.Count(); ++row) {
        const TExportFileSet& e = Entry(row);
        // A picture counts as set only when it is both initialised and has an area.
        notSet += (e.Initialized && e.HasSelection) ? 0 : 1;
    }
    setBatchControls(false);
    // The user comes back to the picture and the area type of before the batch, with its area.
    m_controls->SetAreaType(m_batchAreaType);
    if (m_batchReturnRow >= 0 && m_batchReturnRow < m_list.Count() && m_batchReturnRow != m_row)
        m_panel->SelectRow(m_batchReturnRow);
    if (notSet != 0)
        ShowExportMessage(this, kCaptionHintSpaced, QStringLiteral("共有 [%1] 个文件未进行设置!").arg(notSet),
                          QMessageBox::Information);
    emit batchSettingFinished(notSet);
}

} // namespace kx::exporter::ui
