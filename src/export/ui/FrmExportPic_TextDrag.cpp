// The print and video export windows: the mouse on the preview. A press on a stamped text drags
// it to a new place inside the crop area; any other press is the view's crop band.
#include "export/ui/FrmExportPic.h"

#include "imaging/ImageView.h"

#include <QMouseEvent>

namespace kx::exporter::ui {

// The block rectangles are the layout offset by the area's top-left. The date is tested first, so
// where the two overlap the date is taken; memo is written only on a hit.
bool TFrmExportPic::blockAt(const QPointF& pos, bool& memo) const
{
    const QRect area = m_view->selection();
    const auto rectOf = [&](const TDateDispText& b) {
        return QRect(area.left() + b.BlockX, area.top() + b.BlockY, b.BlockWidth, b.BlockHeight);
    };
    if (m_blocks.hasDate && rectOf(m_blocks.date).contains(pos.toPoint())) {
        memo = false;
        return true;
    }
    if (m_blocks.hasMemo && rectOf(m_blocks.memo).contains(pos.toPoint())) {
        memo = true;
        return true;
    }
    return false;
}

// The dragged top-left is made relative to the area again, and turned into a position and two edge
// distances at the layout's scale and units. These replace those in the entry's memo or date
// effect, and the redraw lays the blocks out from them.
void TFrmExportPic::finishTextDrag()
{
    m_textDragging = false;
    if (m_row < 0)
        return;
    TExportFileSet& e = Entry(m_row);
    const QRect area = m_view->selection();
    const TDateDispText& block = m_dragMemo ? m_blocks.memo : m_blocks.date;
    const TDropPlacement p =
        PlacementFromDrop(m_dragRect.left() - area.left(), m_dragRect.top() - area.top(), area.size(),
                          QSize(block.BlockWidth, block.BlockHeight), m_blocks.scale, units());
    TTextEffectSet& effect = m_dragMemo ? e.MemoEffect : e.DateEffect;
    effect.DispPos = p.DispPos;
    effect.EdgeDist1 = p.EdgeDist1;
    effect.EdgeDist2 = p.EdgeDist2;
    redrawStamps();
}

// Returning true keeps the event from the view; false lets the view use it for its band.
bool TFrmExportPic::viewMouseEvent(QMouseEvent* mouse)
{
    const QPointF at = m_view->viewToBitmap(mouse->position());
    switch (mouse->type()) {
    case QEvent::MouseButtonPress: {
        if (mouse->button() != Qt::LeftButton || !m_loaded)
            return false;
        // While a batch setting runs, a press pauses it and goes no further.
        if (m_batchSetting && !m_batchPaused) {
            setPaused(true);
            return true;
        }
        // In crop preview, presses are taken and ignored, so neither a drag nor a band starts.
        if (m_cropPreview)
            return true;
        bool memo = false;
        if (blockAt(at, memo)) {
            const TDateDispText& b = memo ? m_blocks.memo : m_blocks.date;
            const QRect area = m_view->selection();
            m_dragRect = QRect(area.left() + b.BlockX, area.top() + b.BlockY, b.BlockWidth, b.BlockHeight);
            // The offset keeps the grab point under the mouse while the block moves.
            m_dragOffset = at.toPoint() - m_dragRect.topLeft();
            m_dragMemo = memo;
            m_textDragging = true;
            m_view->viewport()->update();
            return true;
        }
        // The press goes on to the view as a band; the flag makes refits wait until it is
        // released.
        m_bandDragging = true;
        return false;
    }
    case QEvent::MouseMove:
        if (m_textDragging) {
            // The block stays inside the crop area.
            const QRect area = m_view->selection();
            QPoint tl = at.toPoint() - m_dragOffset;
            // Example: area x 100 to 299, block width 50: left edge stays in 100..250. If the
            // block is wider than the area, the upper bound becomes the area's left, so the block
            // is pinned there.
            tl.setX(std::clamp(tl.x(), area.left(), std::max(area.left(), area.right() + 1 - m_dragRect.width())));
            tl.setY(std::clamp(tl.y(), area.top(), std::max(area.top(), area.bottom() + 1 - m_dragRect.height())));
            m_dragRect.moveTopLeft(tl);
            m_view->viewport()->update();
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (m_textDragging) {
            finishTextDrag();
            return true;
        }
        if (m_bandDragging) {
            // The view finishes its band first; the area settles once afterwards.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_bandDragging = false;
                    if (m_row >= 0 && m_loaded && Entry(m_row).HasSelection)
                        areaSettled(!m_batchSetting);
                },
                Qt::QueuedConnection);
        }
        return false;
    default: return false;
    }
}

} // namespace kx::exporter::ui
