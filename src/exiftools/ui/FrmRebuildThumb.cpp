/*
 * Runs the tool that rebuilds the embedded EXIF thumbnail of each listed picture through
 * CRebuildThumb, then refreshes the preview of the current row.
 */
#include "exiftools/ui/FrmRebuildThumb.h"

#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exiftools/RebuildThumb.h"

namespace kx::exiftools {

TFrmRebuildThumb::TFrmRebuildThumb(kx::common::TBatchToolServices& services, QWidget* parent)
    : TExifToolWindow(QStringLiteral("FrmRebuildThumb"), QStringLiteral("重建缩略图"), QStringLiteral("RebuildThumb"),
                      services, parent)
{
}

int TFrmRebuildThumb::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services)
{
    TFrmRebuildThumb window(services, parent);
    window.List().AddRows(files, false);
    return window.exec();
}

void TFrmRebuildThumb::StartOperate()
{
    if (!m_panel->CheckStart())
        return;
    m_list.ClearResults();
    RunReport([files = m_list.FullPaths()](kx::common::IBatchHost& host, kx::exif::CExifInfo& engine) {
        return CRebuildThumb(engine).Run(files, host);
    });
    // A new thumbnail is what the preview shows.
    const int row = m_panel->CurrentRow();
    // Clearing the selection and then selecting the same row again makes the panel show that row
    // afresh; with no current row (-1), both calls leave nothing selected.
    m_panel->SelectRow(-1);
    m_panel->SelectRow(row);
}

} // namespace kx::exiftools
