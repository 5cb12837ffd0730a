#pragma once
#include <QImage>
#include <array>
#include <cstdint>

namespace kx::workshop {

class TGlowbench_Progress;

// Tone curves through up to 17 control points; curve 0 is the master, 1..3 red, green, blue,
// and 4 a fifth curve that is reset with the others but never applied.
class TGlowbench_CurveClass {
public:
    static constexpr int kPoints = 17;
    static constexpr int kCurves = 5;

    struct Point {
        int32_t x = -1;   // -1 marks an empty slot
        int32_t y = -1;
    };
    struct Curve {
        uint8_t type = 0;   // 0 smooth (computed from the points), 1 free (left as drawn)
        std::array<Point, kPoints> points{};
        std::array<uint8_t, 256> values{};
    };

    TGlowbench_CurveClass();

    // Every curve smooth with the points (0,0) and (255,255) and the identity values.
    void Reset();
    // Recomputes a smooth curve from its used points, in slot order.
    void CalculateCurve(int index);
    // Calculates all five curves and builds the lookup tables.
    void Prepare();
    // Maps every pixel through the tables built by the last Prepare.
    void Apply(QImage& bitmap, TGlowbench_Progress* progress = nullptr);

    // Puts a point into the first free slot keeping the used slots in ascending x (a point with an
    // x already used replaces that point's y). False when x is outside 0..255 or no slot is free.
    bool AddPoint(int curve, int x, int y);
    // Empties every slot of a curve.
    void ClearPoints(int curve);

    Curve& curve(int index) { return m_curves[static_cast<size_t>(index)]; }
    const Curve& curve(int index) const { return m_curves[static_cast<size_t>(index)]; }
    const std::array<uint8_t, 256>& table(int channel) const { return m_tables[static_cast<size_t>(channel % 3)]; }

private:
    void plotSegment(Curve& c, const Point& p1, const Point& p2, const Point& p3, const Point& p4) const;

    std::array<Curve, kCurves> m_curves{};
    float m_basis[4][4];
    std::array<std::array<uint8_t, 256>, 3> m_tables{};
};

} // namespace kx::workshop
