/*
 * Keeps one integer value shared by a slider, which holds it raw, and a number box, which shows it
 * divided by 10^decimals. A user change from either control goes through take, which clamps it,
 * ignores a repeat of the current value, updates both controls through setValue and then emits
 * valueChanged. While setValue updates the controls, m_guard is set, so their own change signals
 * are ignored.
 */
#include "workshop/ui/GlowbenchSliderBox.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <cmath>

namespace kx::workshop {

TGlowbench_SliderBox::TGlowbench_SliderBox(const QString& label, int minimum, int maximum, int decimals, QWidget* parent)
    : QWidget(parent), m_min(minimum), m_max(maximum), m_decimals(decimals)
{
    m_label = new QLabel(label, this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(minimum, maximum);
    m_box = new QDoubleSpinBox(this);
    // With decimals 2 the scale is 100: a range of 0..500 shows in the box as 0.00..5.00 with
    // steps of 0.01.
    const double scale = std::pow(10.0, decimals);
    m_box->setDecimals(decimals);
    m_box->setRange(minimum / scale, maximum / scale);
    m_box->setSingleStep(1 / scale);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_label, 0, 0);
    grid->addWidget(m_box, 0, 1, Qt::AlignRight);
    grid->addWidget(m_slider, 1, 0, 1, 2);
    m_value = minimum;
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        if (!m_guard)
            take(v);
    });
    connect(m_box, &QDoubleSpinBox::valueChanged, this, [this, scale](double v) {
        // Rounding rather than truncating matters here: 1.23 * 100 can come out as 122.999...,
        // which nearbyint turns into 123.
        if (!m_guard)
            take(int(std::nearbyint(v * scale)));
    });
}

void TGlowbench_SliderBox::setValue(int value)
{
    // The guard makes the slider's and box's own change signals, raised by the two setValue calls
    // below, skip take, so no second emit follows.
    m_guard = true;
    m_value = std::clamp(value, m_min, m_max);
    m_slider->setValue(m_value);
    m_box->setValue(m_value / std::pow(10.0, m_decimals));
    m_guard = false;
}

void TGlowbench_SliderBox::take(int value)
{
    const int v = std::clamp(value, m_min, m_max);
    // A value equal to the current one, such as an echo after clamping, emits nothing.
    if (v == m_value)
        return;
    setValue(v);
    emit valueChanged(v);
}

} // namespace kx::workshop
