#pragma once
#include <QColor>
#include <QImage>
#include <array>
#include <cstdint>

class QPainter;

namespace kx::workshop {

// Histograms of a picture: 0 the sum of the three channels, 1 red, 2 green, 3 blue.
class TGlowbench_HistogramBase {
public:
    struct Histogram {
        std::array<int32_t, 256> counts{};
        int32_t largest = 0;
        double mean = 0.0;
    };

    TGlowbench_HistogramBase() { Clear(); }

    void Clear();
    void Compute(const QImage& bitmap);
    // Draws histogram `index` (0..3) as bars into a paint box of `boxHeight` pixels whose top-left
    // corner is the painter's origin; bars taller than the box are cut off.
    void Draw(QPainter& painter, int boxHeight, int index, bool highlight, const QColor& pen) const;

    const Histogram& histogram(int index) const { return m_hist[static_cast<size_t>(index & 3)]; }

private:
    std::array<Histogram, 4> m_hist{};
};

} // namespace kx::workshop
