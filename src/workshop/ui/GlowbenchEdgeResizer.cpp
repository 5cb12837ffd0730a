/*
 * An event filter that lets the user resize a child widget by dragging its right or bottom edge.
 * It is parented to the target, so it lives as long as the target does. A left press within kGrip
 * pixels of an allowed edge starts a drag. Each move adds the global mouse offset since the press
 * to the starting size, limited by Limited. Release ends the drag. With no drag in progress, moves
 * only change the cursor to show which edges are under it.
 */
#include "workshop/ui/GlowbenchEdgeResizer.h"

#include <QMouseEvent>
#include <QWidget>

namespace kx::workshop {

namespace {
constexpr int kGrip = 5;   // pixels along an edge that start a drag
}

TGlowbench_EdgeResizer::TGlowbench_EdgeResizer(QWidget* target, Qt::Edges edges, QSize minimum, QSize maximum)
    : QObject(target), m_target(target), m_edges(edges), m_min(minimum), m_max(maximum)
{
    // Tracking delivers moves with no button held, so the cursor shape can follow the pointer.
    target->setMouseTracking(true);
    target->installEventFilter(this);
}

void TGlowbench_EdgeResizer::SetLimits(QSize minimum, QSize maximum)
{
    m_min = minimum;
    // Raising the maximum to the minimum keeps Limited at or above the minimum. With minimum
    // 200x100 and maximum 150x300, the maximum becomes 200x300.
    m_max = maximum.expandedTo(minimum);
}

Qt::Edges TGlowbench_EdgeResizer::EdgesAt(QPoint pos) const
{
    Qt::Edges e;
    if ((m_edges & Qt::RightEdge) && pos.x() >= m_target->width() - kGrip)
        e |= Qt::RightEdge;
    if ((m_edges & Qt::BottomEdge) && pos.y() >= m_target->height() - kGrip)
        e |= Qt::BottomEdge;
    return e;
}

bool TGlowbench_EdgeResizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A press with another button, or away from a grip, yields no edges and is not consumed.
        m_dragging = me->button() == Qt::LeftButton ? EdgesAt(me->position().toPoint()) : Qt::Edges();
        m_start = me->globalPosition().toPoint();
        m_startSize = m_target->size();
        return bool(m_dragging);
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!m_dragging) {
            const Qt::Edges e = EdgesAt(me->position().toPoint());
            m_target->setCursor(e == (Qt::RightEdge | Qt::BottomEdge) ? Qt::SizeFDiagCursor
                                : e & Qt::RightEdge                  ? Qt::SizeHorCursor
                                : e & Qt::BottomEdge                 ? Qt::SizeVerCursor
                                                                     : Qt::ArrowCursor);
            return false;
        }
        // With a drag start of 300x200 and a pointer that moved (+40, -10), a right-edge drag asks
        // for 340x200.
        const QPoint d = me->globalPosition().toPoint() - m_start;
        QSize s = m_startSize;
        if (m_dragging & Qt::RightEdge)
            s.rwidth() += d.x();
        if (m_dragging & Qt::BottomEdge)
            s.rheight() += d.y();
        m_target->resize(Limited(s));
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            // Only a release that ends a drag is consumed.
            m_dragging = {};
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace kx::workshop
