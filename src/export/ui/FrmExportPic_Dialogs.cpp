// The print and video export windows: the dialogs they open for the selected picture (the text
// effects, the defaults through "修缺") and the defaults dialog's "载入设置" from that picture.
#include "export/ui/FrmExportPic.h"

#include "export/ExportPicAndVideoBase.h"
#include "export/ui/ExportEntryControls.h"
#include "export/ui/ExportMessages.h"
#include "export/ui/ExportStampingPanel.h"
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"
#include "export/ui/FrmExportPic_PreProcess.h"
#include "export/ui/FrmExportVideo_PreProcess.h"

namespace kx::exporter::ui {

namespace {
const QString kMsgLoadFirst = QStringLiteral("请先载入图片再进行该项操作!");
const QString kMsgAreaFirst = QStringLiteral("请先选定裁剪区域!");
} // namespace

void TFrmExportPic::connectDialogs(TExportStampingPanel* defaultsStamping)
{
    // The dialog's preview writes its effects straight into the current picture. editEffects puts
    // the saved ones back if the dialog is cancelled.
    connect(&m_effectDialog, &TFrmExportPicAndVideo_TextEffectSet::previewRequested, this, [this] {
        if (m_row < 0)
            return;
        TExportFileSet& e = Entry(m_row);
        e.MemoEffect = m_effectDialog.MemoEffect();
        e.DateEffect = m_effectDialog.DateEffect();
        redrawStamps();
    });
    connect(defaultsStamping, &TExportStampingPanel::loadFromPictureRequested, this,
            [this, defaultsStamping](int slot, bool look) {
                if (m_row < 0 || !m_loaded)
                    return;
                const TExportFileSet& e = Entry(m_row);
                // Memo slots (HM, SM) load from the picture's memo effect, and the other slots
                // from its date effect.
                const TTextEffectSet& source = (slot == kSlotHM || slot == kSlotSM) ? e.MemoEffect : e.DateEffect;
                TTextEffectSet& target = m_stamping.Slots[size_t(slot)];
                if (look) {
                    // With look set, the whole effect is copied through CopyEffect. Otherwise only
                    // the position is taken: direction, position and the two edge distances.
                    CExportPicAndVideoBase::CopyEffect(target, source, true);
                } else {
                    target.DispDirect = source.DispDirect;
                    target.DispPos = source.DispPos;
                    target.EdgeDist1 = source.EdgeDist1;
                    target.EdgeDist2 = source.EdgeDist2;
                }
                defaultsStamping->RefreshSlots();
                ShowExportMessage(defaultsStamping->window(), kCaptionHintSpaced,
                                  look ? QStringLiteral("效果设置载入成功!") : QStringLiteral("文本位置设置载入成功!"),
                                  QMessageBox::Information);
            });
}

void TFrmExportPic::editEffects()
{
    if (!m_loaded) {
        ShowExportMessage(this, kCaptionHintSpaced, kMsgLoadFirst, QMessageBox::Critical);
        return;
    }
    TExportFileSet& e = Entry(m_row);
    // The effects need a crop area, unless the crop preview is on.
    if (!e.HasSelection && !m_cropPreview) {
        ShowExportMessage(this, kCaptionError, kMsgAreaFirst);
        return;
    }
    // Copies taken before the dialog opens, because the live preview changes the entry while it
    // runs.
    const TTextEffectSet memo = e.MemoEffect, date = e.DateEffect;
    m_effectDialog.SetEffects(memo, date);
    m_effectDialog.ShowGroups(true, true);
    // The dialog opens at the window's left edge, level with the effect button.
    m_effectDialog.move(x(), m_controls->EffectButtonPos().y());
    if (m_effectDialog.exec() == QDialog::Accepted) {
        e.MemoEffect = m_effectDialog.MemoEffect();
        e.DateEffect = m_effectDialog.DateEffect();
    } else {
        e.MemoEffect = memo;
        e.DateEffect = date;
    }
    redrawStamps();
}

void TFrmExportPic::modifyDefaults()
{
    if (!m_loaded) {
        ShowExportMessage(this, kCaptionHintSpaced, kMsgLoadFirst, QMessageBox::Critical);
        return;
    }
    if (!Entry(m_row).HasSelection) {
        ShowExportMessage(this, kCaptionError, kMsgAreaFirst);
        return;
    }
    // The defaults dialog's stamping panel edits m_stamping.Slots directly, for example through
    // the load-from-picture handler, so cancelling has to put the saved slots back.
    const auto savedSlots = m_stamping.Slots;
    bool accepted = false;
    if (m_videoDialog) {
        m_videoDialog->SetDefaults(m_videoDefaults);
        m_videoDialog->ConfigureForWindow();
        accepted = m_videoDialog->exec() == QDialog::Accepted;
        if (accepted)
            m_videoDefaults = m_videoDialog->Defaults();
    } else {
        m_printDialog->SetDefaults(m_defaults);
        m_printDialog->ConfigureForWindow(m_defaults.TwoInOne);
        accepted = m_printDialog->exec() == QDialog::Accepted;
        if (accepted)
            m_defaults = m_printDialog->Defaults();
    }
    if (!accepted) {
        m_stamping.Slots = savedSlots;
        return;
    }
    // The render is rebuilt from the new defaults before any picture is set again.
    makeRender();
    if (AskExportYesNo(this, kCaptionHint, QStringLiteral("是否将新设置应用到当前照片？   ")))
        resetEntry();
}

void TFrmExportPic::resetEntry()
{
    if (m_row < 0)
        return;
    TExportFileSet& e = Entry(m_row);
    // Clearing both flags makes SelectEntry set the picture up again from the current defaults,
    // with a new area.
    e.Initialized = false;
    e.HasSelection = false;
    SelectEntry(m_row);
}

} // namespace kx::exporter::ui
