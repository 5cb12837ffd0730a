/*
 * Builds 256-entry tone curves from control points with a Catmull-Rom spline and folds them into
 * per-channel lookup tables. AddPoint and ClearPoints edit a curve's slots. CalculateCurve turns
 * the used slots into values unless the curve is marked free. Prepare calculates all curves and
 * composes each colour curve with the master into the three tables. Apply only reads those tables,
 * so edits reach a picture after the next Prepare.
 */
#include "workshop/Glowbench_CurveClass.h"

#include "workshop/GlowbenchLut.h"
#include "workshop/GlowbenchPixel.h"

#include <cmath>

namespace kx::workshop {

namespace {

using Matrix = float[4][4];

// Products kept in single precision, as the stepping constants were tuned with them.
void multiply(const Matrix a, const Matrix b, Matrix out)
{
    // out must not alias a or b, because out is written while they are still being read.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a[i][k] * b[k][j];
            out[i][j] = s;
        }
}

inline double throughCurve(const std::array<uint8_t, 256>& c, double f)
{
    // Linear interpolation of a curve at f in 0..1, with values outside that range clamped to the
    // end cells. Example f = 0.5: x = 127.5, k = 127, t = 0.5, giving the mean of c[127] and
    // c[128] divided by 255.
    if (f < 0)
        return c[0] / 255.0;
    if (f >= 1)
        return c[255] / 255.0;
    const double x = 255.0 * f;
    const int k = static_cast<int>(std::floor(x));
    if (k >= 255)   // 255 * f may round up to 255 for f just below 1
        return c[255] / 255.0;
    const double t = x - k;
    return ((1.0 - t) * c[static_cast<size_t>(k)] + t * c[static_cast<size_t>(k + 1)]) / 255.0;
}

} // namespace

// m_basis is the Catmull-Rom basis matrix, with its usual factor 1/2 folded in.
TGlowbench_CurveClass::TGlowbench_CurveClass()
    : m_basis{{-0.5f, 1.5f, -1.5f, 0.5f}, {1.0f, -2.5f, 2.0f, -0.5f}, {-0.5f, 0.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}}
{
    Reset();
}

// Every curve gets the two end points, empty slots between them and identity values, and the
// tables become identity. Apply therefore leaves a picture unchanged until points are added and
// Prepare is run.
void TGlowbench_CurveClass::Reset()
{
    for (Curve& c : m_curves) {
        c.type = 0;
        c.points.fill(Point{});
        c.points[0] = {0, 0};
        c.points[kPoints - 1] = {255, 255};
        for (int i = 0; i < 256; ++i)
            c.values[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    }
    for (auto& t : m_tables)
        for (int i = 0; i < 256; ++i)
            t[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
}

// This also removes the end points, so CalculateCurve then finds no points and leaves the curve's
// values as they were.
void TGlowbench_CurveClass::ClearPoints(int index)
{
    if (index >= 0 && index < kCurves)
        m_curves[static_cast<size_t>(index)].points.fill(Point{});
}

bool TGlowbench_CurveClass::AddPoint(int index, int x, int y)
{
    if (index < 0 || index >= kCurves || x < 0 || x > 255)
        return false;
    auto& pts = m_curves[static_cast<size_t>(index)].points;
    // Used slots are first packed into used in slot order, so any gaps are closed when the slots
    // are written back.
    std::array<Point, kPoints> used{};
    int n = 0;
    for (const Point& p : pts)
        if (p.x != -1)
            used[static_cast<size_t>(n++)] = p;
    for (int i = 0; i < n; ++i)
        if (used[static_cast<size_t>(i)].x == x) {
            used[static_cast<size_t>(i)].y = y;
            pts.fill(Point{});
            for (int j = 0; j < n; ++j)
                pts[static_cast<size_t>(j)] = used[static_cast<size_t>(j)];
            return true;
        }
    if (n == kPoints)
        return false;
    int at = n;
    // This is one insertion-sort step: entries with a larger x shift up one place. Example: slots
    // x = {0, 255} and new x = 128 give at = 1 and {0, 128, 255}. The order holds only if the used
    // slots were already ascending, and y is stored unchecked.
    while (at > 0 && used[static_cast<size_t>(at - 1)].x > x) {
        used[static_cast<size_t>(at)] = used[static_cast<size_t>(at - 1)];
        --at;
    }
    used[static_cast<size_t>(at)] = {x, y};
    pts.fill(Point{});
    for (int j = 0; j <= n; ++j)
        pts[static_cast<size_t>(j)] = used[static_cast<size_t>(j)];
    return true;
}

void TGlowbench_CurveClass::plotSegment(Curve& c, const Point& p1, const Point& p2, const Point& p3,
                                        const Point& p4) const
{
    // Column 0 holds the four points' x and column 1 their y. Basis times geometry gives the
    // cubic's coefficients in t for x and for y.
    Matrix geometry = {{static_cast<float>(p1.x), static_cast<float>(p1.y), 0, 0},
                       {static_cast<float>(p2.x), static_cast<float>(p2.y), 0, 0},
                       {static_cast<float>(p3.x), static_cast<float>(p3.y), 0, 0},
                       {static_cast<float>(p4.x), static_cast<float>(p4.y), 0, 0}};
    // Forward differencing over 1000 steps of t. The stepping matrix turns the coefficients into
    // the value at t = 0 and its first, second and third differences, so each step costs three
    // additions per axis instead of evaluating the cubic.
    const double d = 1.0 / 1000.0;
    const double d2 = d * d;
    const double d3 = d * d * d;
    Matrix stepping = {{0, 0, 0, 1},
                       {static_cast<float>(d3), static_cast<float>(d2), static_cast<float>(d), 0},
                       {static_cast<float>(6 * d3), static_cast<float>(2 * d2), 0, 0},
                       {static_cast<float>(6 * d3), 0, 0, 0}};
    Matrix bg;
    Matrix deltas;
    multiply(m_basis, geometry, bg);
    multiply(stepping, bg, deltas);

    double x = deltas[0][0], dx = deltas[1][0], dx2 = deltas[2][0];
    const double dx3 = deltas[3][0];
    double y = deltas[0][1], dy = deltas[1][1], dy2 = deltas[2][1];
    const double dy3 = deltas[3][1];

    // The segment starts at p2. A cell is written only when the rounded point changes, and a later
    // step with the same x overwrites an earlier one.
    int lastx = ClampRound(x, 0, 255);
    int lasty = ClampRound(y, 0, 255);
    c.values[static_cast<size_t>(lastx)] = static_cast<uint8_t>(lasty);
    for (int i = 0; i < 1000; ++i) {
        x += dx;
        dx += dx2;
        dx2 += dx3;
        y += dy;
        dy += dy2;
        dy2 += dy3;
        const int nx = ClampRound(x, 0, 255);
        const int ny = ClampRound(y, 0, 255);
        if (nx != lastx || ny != lasty)
            c.values[static_cast<size_t>(nx)] = static_cast<uint8_t>(ny);
        lastx = nx;
        lasty = ny;
    }
}

void TGlowbench_CurveClass::CalculateCurve(int index)
{
    if (index < 0 || index >= kCurves)
        return;
    Curve& c = m_curves[static_cast<size_t>(index)];
    // Free curves keep the values drawn into them.
    if (c.type == 1)
        return;
    std::array<Point, kPoints> p{};
    int n = 0;
    for (const Point& q : c.points)
        if (q.x != -1)
            p[static_cast<size_t>(n++)] = q;
    if (n == 0)
        return;

    // Values left of the first point and right of the last point are held flat at those points' y.
    const int firstX = p[0].x;
    const uint8_t firstY = ClampByteInt(p[0].y);
    for (int j = 0; j < firstX && j < 256; ++j)
        c.values[static_cast<size_t>(j)] = firstY;
    const uint8_t lastY = ClampByteInt(p[static_cast<size_t>(n - 1)].y);
    for (int j = std::max(0, p[static_cast<size_t>(n - 1)].x); j < 256; ++j)
        c.values[static_cast<size_t>(j)] = lastY;

    for (int i = 0; i + 1 < n; ++i) {
        // The first and last segments repeat their end point as the missing outer neighbour.
        // Points are taken in slot order and are not sorted here.
        const Point& p1 = p[static_cast<size_t>(i == 0 ? 0 : i - 1)];
        const Point& p4 = p[static_cast<size_t>(i == n - 2 ? n - 1 : i + 2)];
        plotSegment(c, p1, p[static_cast<size_t>(i)], p[static_cast<size_t>(i + 1)], p4);
    }

    // The control points themselves are always hit exactly; points off the 0..255 grid have no cell.
    for (int i = 0; i < n; ++i) {
        const Point& q = p[static_cast<size_t>(i)];
        if (q.x >= 0 && q.x <= 255)
            c.values[static_cast<size_t>(q.x)] = ClampByteInt(q.y);
    }
}

void TGlowbench_CurveClass::Prepare()
{
    for (int i = 0; i < kCurves; ++i)
        CalculateCurve(i);
    // Each table entry applies the channel's own curve first and then the master, both
    // interpolated at v / 255. Curve 4 is calculated but is not part of any table.
    const auto& master = m_curves[0].values;
    for (int ch = 0; ch < 3; ++ch) {
        const auto& own = m_curves[static_cast<size_t>(ch + 1)].values;
        for (int v = 0; v < 256; ++v) {
            double f = v / 255.0;
            f = throughCurve(own, f);
            f = throughCurve(master, f);
            m_tables[static_cast<size_t>(ch)][static_cast<size_t>(v)] = ClampRoundByte(255.0 * f);
        }
    }
}

void TGlowbench_CurveClass::Apply(QImage& bitmap, TGlowbench_Progress* progress)
{
    // When Ensure24 reports false the picture is left as it is.
    if (!Ensure24(bitmap))
        return;
    ApplyTables(bitmap, m_tables[0], m_tables[1], m_tables[2], progress);
}

} // namespace kx::workshop
