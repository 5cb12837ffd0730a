// The workshop's edits: the undo and redo history, turns, and the adjustments with the dialogs
// that preview them on the window's picture (the workbench side of the window).
#include "workshop/ui/FrmGlowbench_Main.h"

#include "imaging/ImageView.h"
#include "imaging/Resample.h"
#include "workshop/Glowbench_LabPlanes.h"
#include "workshop/ui/FrmGlowbench_HistogramView.h"
#include "workshop/ui/FrmGlowbench_OptionsBase.h"
#include "workshop/ui/GlowbenchAdjustmentDialogs.h"
#include "workshop/ui/GlowbenchOrientation.h"

#include <QMessageBox>
#include <QTimer>

namespace kx::workshop {

namespace {
const QString kNoMemory = QStringLiteral("申请内存失败, 请重新启动系统后再试!");
constexpr int kAutoClip = 5;
constexpr int kPreviewDelayMs = 500;

// Reduced copy for previews; the full picture when it already fits or memory runs short.
QImage reducedCopy(const QImage& picture, QSize size)
{
    if (size == picture.size())
        return picture;
    return kx::imaging::resampled(picture, size.width(), size.height(), kx::imaging::ResampleFilter::Lanczos3);
}
} // namespace

// Edit history: the pictures share their pixels, so every step is an exchange, never a copy.

void TFrmGlowbench_Main::RecordUndo() { m_undo = m_picture; }

void TFrmGlowbench_Main::Modified()
{
    m_counter = std::min(m_counter + 1, kMaxModifications);
    UpdateStatus();
    emit pictureChanged();
}

void TFrmGlowbench_Main::Undo()
{
    if (!CanUndo())
        return;
    m_redo = std::exchange(m_picture, std::exchange(m_undo, QImage()));
    if (m_counter == 1)
        m_counter = 0;
    ApplyZoom();
    UpdateStatus();
    emit pictureChanged();
}

void TFrmGlowbench_Main::Redo()
{
    if (!CanRedo())
        return;
    m_undo = std::exchange(m_picture, std::exchange(m_redo, QImage()));
    ApplyZoom();
    Modified();
}

// Rotation

void TFrmGlowbench_Main::Rotate(kx::imaging::Turn turn)
{
    if (!Ready())
        return;
    QImage turned = kx::imaging::turned(m_picture, turn);
    if (turned.isNull())
        return;
    m_redo = QImage();
    RecordUndo();
    m_picture = turned;
    ResetGlowbenchOrientation(m_markers);
    Modified();
    ApplyZoom();
    m_histogram->Compute(m_picture);
}

// Adjustments

QImage& TFrmGlowbench_Main::RestoreFullAndRecordUndo()
{
    m_picture = m_backup;
    m_undo = m_backup;
    m_reduction = 1;
    return m_picture;
}

void TFrmGlowbench_Main::UndoPreview()
{
    if (!m_undo.isNull())
        m_picture = m_undo;
}

void TFrmGlowbench_Main::RepaintView()
{
    m_view->setBitmap(m_picture);
    m_view->viewport()->repaint();
}

bool TFrmGlowbench_Main::RunAdjustment(Adjustment adjustment)
{
    if (!Ready())
        return false;
    QTimer timer;
    m_previewTimer = &timer;
    timer.setInterval(kPreviewDelayMs);
    m_redo = QImage();
    bool ok = false;
    if (adjustment == Adjustment::AutoWhiteBalance || adjustment == Adjustment::AutoExposure) {
        RecordUndo();
        if (adjustment == Adjustment::AutoWhiteBalance)
            m_module.AutoWhiteBalance(m_picture, kAutoClip);
        else
            m_module.AutoExposure(m_picture, kAutoClip);
        ok = true;
    } else {
        ok = RunDialog(adjustment);
    }
    m_previewTimer = nullptr;
    m_backup = QImage();
    m_reduction = 1;
    ApplyZoom();
    if (ok) {
        Modified();
        m_histogram->Compute(m_picture);
        if (adjustment != Adjustment::Levels)
            m_histogram->show();
    }
    m_statusBar->SetMeter(0);
    return ok;
}

bool TFrmGlowbench_Main::RunDialog(Adjustment adjustment)
{
    const bool ownView = adjustment == Adjustment::WhiteBalanceByPoint || adjustment == Adjustment::Sharpen;
    const QImage keptUndo = m_undo;
    TGlowbench_LabPlanes planes;
    if (ownView) {
        if (adjustment == Adjustment::Sharpen && !planes.Allocate(m_picture.width(), m_picture.height())) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), kNoMemory, QMessageBox::Ok, this);
            box.exec();
            return false;
        }
        RecordUndo();
        m_reduction = 1;
    } else {
        m_backup = m_picture;
        const auto reduction = GlowbenchReducedSize(m_view->viewport()->size(), m_picture.size());
        QImage working = reducedCopy(m_picture, reduction.size);
        if (!working.isNull() && working.size() != m_picture.size()) {
            m_picture = working;
            m_reduction = reduction.factor;
        } else {
            m_reduction = 1;
        }
        RecordUndo();
        // The reduced copy is made to fit the view: at the picture's own zoom it would show at
        // another size than the picture it stands for.
        ApplyZoom();
        if (m_reduction != 1) {
            m_view->setZoom(GlowbenchFitPercent(m_view->viewport()->size(), m_picture.size(), false));
            UpdateStatus();
        }
    }

    std::unique_ptr<TFrmGlowbench_OptionsBase> dialog = MakeGlowbenchAdjustmentDialog(adjustment, *this, planes, this);
    emit dialogOpened(dialog.get());
    // OK that left the picture as it was is no change: nothing to undo, nothing to save.
    const bool ok = dialog->exec() == QDialog::Accepted && dialog->PictureChanged();
    dialog.reset();
    if (!ok) {
        if (ownView)
            UndoPreview();
        else
            m_picture = m_backup;
        m_undo = keptUndo;
    }
    return ok;
}

} // namespace kx::workshop
