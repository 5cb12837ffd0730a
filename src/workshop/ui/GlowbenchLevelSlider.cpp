/*
 * A levels slider over 0..255 that maps values to pixels with a kMargin border at each end. A
 * press picks the nearest thumb and drags it to the press point; moves keep dragging until
 * release. dragTo clamps a thumb between the limits set by the others and emits thumbMoved only
 * when the value changed. setValue keeps only the 0..255 range and emits nothing.
 */
#include "workshop/ui/GlowbenchLevelSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace kx::workshop {

namespace {
constexpr int kMax = 255;
constexpr int kMargin = 10;   // room for half a thumb at each end
}

TGlowbench_LevelSlider::TGlowbench_LevelSlider(int thumbs, int gap, QWidget* parent)
    : QWidget(parent), m_gap(gap)
{
    // Three thumbs start at 0, 128 and 255; any other count gives two thumbs at 0 and 255.
    m_values = thumbs == 3 ? std::vector<int>{0, 128, kMax} : std::vector<int>{0, kMax};
    setMinimumSize(sizeHint());
}

void TGlowbench_LevelSlider::setValue(int thumb, int value)
{
    m_values[size_t(thumb)] = std::clamp(value, 0, kMax);
    update();
}

int TGlowbench_LevelSlider::lowestFor(int thumb) const
{
    const int last = thumbCount() - 1;
    if (thumb == 0)
        return 0;
    // The high thumb stays `gap` above the low one: with gap 2 and low 10 it can go no lower than
    // 12.
    if (thumb == last)
        return m_values[0] + m_gap;
    // The middle thumb stays strictly between low and high.
    return m_values[0] + 1;   // the middle thumb
}

int TGlowbench_LevelSlider::highestFor(int thumb) const
{
    const int last = thumbCount() - 1;
    if (thumb == last)
        return kMax;
    if (thumb == 0)
        return m_values[size_t(last)] - m_gap;
    return m_values[size_t(last)] - 1;
}

void TGlowbench_LevelSlider::dragTo(int thumb, int value)
{
    const int v = std::clamp(value, lowestFor(thumb), highestFor(thumb));
    if (v == m_values[size_t(thumb)])
        return;
    m_values[size_t(thumb)] = v;
    update();
    emit thumbMoved(thumb, v);
}

int TGlowbench_LevelSlider::xOf(int value) const
{
    // At the hint width 276 the span is 255 pixels: value 0 sits at x 10 and value 255 at x 265.
    return kMargin + int(std::lround(double(value) * (width() - 2 * kMargin - 1) / kMax));
}

int TGlowbench_LevelSlider::valueAt(int x) const
{
    // The max with 1 keeps a widget narrower than its margins from dividing by zero or by a
    // negative span.
    return int(std::lround(double(x - kMargin) * kMax / std::max(1, width() - 2 * kMargin - 1)));
}

void TGlowbench_LevelSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(kMargin, 0, width() - kMargin, 0);
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, Qt::white);
    p.fillRect(QRect(kMargin, 2, width() - 2 * kMargin, 5), g);
    const QColor fills[3] = {Qt::black, Qt::gray, Qt::white};
    for (int i = 0; i < thumbCount(); ++i) {
        const int x = xOf(m_values[size_t(i)]);
        const QPoint tri[3] = {{x, 8}, {x - 5, 16}, {x + 5, 16}};
        p.setPen(Qt::black);
        // Two thumbs take black and white; three take black, gray and white.
        p.setBrush(thumbCount() == 2 ? fills[i * 2] : fills[i]);
        p.drawPolygon(tri, 3);
    }
}

void TGlowbench_LevelSlider::mousePressEvent(QMouseEvent* e)
{
    const int v = valueAt(int(e->position().x()));
    int best = 0;
    for (int i = 1; i < thumbCount(); ++i)
        if (std::abs(m_values[size_t(i)] - v) <= std::abs(m_values[size_t(best)] - v))
            best = i;
    m_dragging = best;
    // The press itself moves the chosen thumb to the clicked value.
    dragTo(best, v);
}

void TGlowbench_LevelSlider::mouseMoveEvent(QMouseEvent* e)
{
    // m_dragging is -1 outside a press, so moves without a press do nothing.
    if (m_dragging >= 0)
        dragTo(m_dragging, valueAt(int(e->position().x())));
}

} // namespace kx::workshop
