/*
 * A small tool window that stays above its parent and paints one histogram box. Its position is
 * read from the registry section when it is built and written back only in the destructor, so
 * moves made while it is merely hidden are kept in memory until the window is destroyed.
 */
#include "workshop/ui/FrmGlowbench_HistogramView.h"

#include "settings/VxRegistryControl.h"

#include <QKeyEvent>
#include <QPainter>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\HistView");
constexpr int kBoxLeft = 5, kBoxTop = 5, kBoxWidth = 256, kBoxHeight = 90;
constexpr int kSumHistogram = 0;
}

TFrmGlowbench_HistogramView::TFrmGlowbench_HistogramView(kx::settings::TVxRegistryControl& registry, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_registry(registry)
{
    setWindowTitle(QStringLiteral("曝光直方图"));
    // It comes up after every load: the keys stay with the workshop (Escape, a close mid-load).
    setAttribute(Qt::WA_ShowWithoutActivating);
    // 266 by 100 is the 256 by 90 box plus the 5-pixel margin on each side.
    setFixedSize(266, 100);
    move(registry.ReadInteger(kSection, QStringLiteral("WinLeft"), 20), registry.ReadInteger(kSection, QStringLiteral("WinTop"), 40));
}

TFrmGlowbench_HistogramView::~TFrmGlowbench_HistogramView()
{
    m_registry.WriteInteger(kSection, QStringLiteral("WinLeft"), x());
    m_registry.WriteInteger(kSection, QStringLiteral("WinTop"), y());
}

void TFrmGlowbench_HistogramView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.translate(kBoxLeft, kBoxTop);
    p.setClipRect(0, 0, kBoxWidth, kBoxHeight);
    p.fillRect(0, 0, kBoxWidth, kBoxHeight, Qt::white);
    m_histogram.Draw(p, kBoxHeight, kSumHistogram, false, Qt::black);
}

void TFrmGlowbench_HistogramView::keyPressEvent(QKeyEvent* e)
{
    // Escape only hides the window, so it can be shown again with its histogram still loaded.
    if (e->key() == Qt::Key_Escape)
        hide();
    else
        QWidget::keyPressEvent(e);
}

} // namespace kx::workshop
