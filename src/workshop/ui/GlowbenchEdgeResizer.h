#pragma once
// Lets the user resize a panel that lives inside the workshop window by dragging its right or
// bottom edge, within limits (the panels are child widgets, so the window manager cannot).
#include <QObject>
#include <QPoint>
#include <QSize>

class QWidget;

namespace kx::workshop {

class TGlowbench_EdgeResizer : public QObject {
    Q_OBJECT
public:
    TGlowbench_EdgeResizer(QWidget* target, Qt::Edges edges, QSize minimum, QSize maximum);
    void SetLimits(QSize minimum, QSize maximum);
    // The size a drag to `size` ends at.
    QSize Limited(QSize size) const { return size.expandedTo(m_min).boundedTo(m_max); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Edges EdgesAt(QPoint pos) const;

    QWidget* m_target;
    Qt::Edges m_edges;
    QSize m_min, m_max;
    Qt::Edges m_dragging;
    QPoint m_start;
    QSize m_startSize;
};

} // namespace kx::workshop
