#pragma once
// A labelled slider with its twin number box: moving either moves the other, and valueChanged
// fires once per change made by the user (not when the program sets the value).
#include <QWidget>

class QLabel;
class QSlider;
class QSpinBox;
class QDoubleSpinBox;

namespace kx::workshop {

class TGlowbench_SliderBox : public QWidget {
    Q_OBJECT
public:
    // decimals > 0 shows value / 10^decimals in the number box (the slider keeps integers).
    TGlowbench_SliderBox(const QString& label, int minimum, int maximum, int decimals = 0, QWidget* parent = nullptr);

    int value() const { return m_value; }
    // Sets without emitting valueChanged.
    void setValue(int value);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    QSlider* slider() const { return m_slider; }
    QDoubleSpinBox* numberBox() const { return m_box; }

signals:
    void valueChanged(int value);

private:
    void take(int value);

    int m_min, m_max, m_decimals;
    int m_value = 0;
    bool m_guard = false;
    QLabel* m_label;
    QSlider* m_slider;
    QDoubleSpinBox* m_box;
};

} // namespace kx::workshop
