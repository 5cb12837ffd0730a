#pragma once
// The levels dialog's slider over 0..255 with two thumbs (low, high) or three (low, middle,
// high). Thumbs never pass each other: low and high keep `gap` apart, the middle stays between.
#include <QWidget>
#include <vector>

namespace kx::workshop {

class TGlowbench_LevelSlider : public QWidget {
    Q_OBJECT
public:
    TGlowbench_LevelSlider(int thumbs, int gap, QWidget* parent = nullptr);

    int thumbCount() const { return int(m_values.size()); }
    int value(int thumb) const { return m_values[size_t(thumb)]; }
    // Sets without emitting thumbMoved.
    void setValue(int thumb, int value);
    QSize sizeHint() const override { return {276, 18}; }
    // Where a thumb can go, given the others.
    int lowestFor(int thumb) const;
    int highestFor(int thumb) const;
    // Moves a thumb as a drag would (limited, and reported when it moved).
    void dragTo(int thumb, int value);

signals:
    void thumbMoved(int thumb, int value);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent*) override { m_dragging = -1; }

private:
    int xOf(int value) const;
    int valueAt(int x) const;

    std::vector<int> m_values;
    int m_gap;
    int m_dragging = -1;
};

} // namespace kx::workshop
