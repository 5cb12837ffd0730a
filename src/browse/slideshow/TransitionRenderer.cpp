/*
 * Builds transition frames from two same-size RGB32 pictures. Begin converts the pictures, decodes
 * the effect number and, for mask families, computes one 16-bit order value per pixel. Frame then
 * uses one of three routes. Mask families pick each pixel from the old or new picture by comparing
 * its order with a threshold. Fades mix the two pictures arithmetically. Moving and scaling
 * families repaint whole pictures with QPainter. All frames are drawn into one reused frame_, so
 * the reference Frame returns changes with the next call.
 */
#include "browse/slideshow/TransitionRenderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace kx::slideshow {

namespace {

constexpr double kPi = std::numbers::pi;

// A fixed pseudo-random value in [0, 1) per key, so a transition looks the same each time it is
// drawn and frames can be rendered out of order.
double Hash01(uint32_t key)
{
    uint32_t x = key * 0x9E3779B1u + 0x7F4A7C15u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    // Multiply and xor-shift rounds mix the key's bits. The top 24 bits, divided by 2^24, give a
    // value in [0, 1).
    return (x >> 8) * (1.0 / 16777216.0);
}

QPointF AnchorPoint(int anchor, double w, double h)
{
    switch (anchor) {
    case TopLeft: return {0, 0};
    case TopRight: return {w, 0};
    case BottomLeft: return {0, h};
    case BottomRight: return {w, h};
    case TopMiddle: return {w / 2, 0};
    case BottomMiddle: return {w / 2, h};
    case MiddleLeft: return {0, h / 2};
    case MiddleRight: return {w, h / 2};
    // Centre and any number outside the named anchors give the middle.
    default: return {w / 2, h / 2};
    }
}

// The cell grid of the cell-order effects: `across` columns and rows in proportion.
struct Grid {
    int cols, rows;
};
Grid CellGrid(int across, int w, int h)
{
    const int cols = std::max(1, across);
    // Rows follow the picture's aspect ratio: with across 8 on 800×600, rows = round(8·600/800) =
    // 6. Both counts are at least 1, and a zero width counts as 1.
    const int rows = std::max(1, int(std::lround(double(cols) * h / std::max(1, w))));
    return {cols, rows};
}

// Rank of each cell when walked as a clockwise spiral from the top-left corner inwards.
std::vector<int> SpiralRanks(Grid g)
{
    std::vector<int> rank(size_t(g.cols) * g.rows, 0);
    int top = 0, bottom = g.rows - 1, left = 0, right = g.cols - 1, r = 0;
    // Each round ranks the border of the shrinking rectangle. The two inner checks stop a single
    // remaining row or column from being ranked twice. For 3×2 cells: top row 0,1,2, right column
    // 3, bottom row 4 (middle) and 5 (left).
    while (top <= bottom && left <= right) {
        for (int c = left; c <= right; ++c) rank[size_t(top) * g.cols + c] = r++;
        for (int y = top + 1; y <= bottom; ++y) rank[size_t(y) * g.cols + right] = r++;
        if (top < bottom)
            for (int c = right - 1; c >= left; --c) rank[size_t(bottom) * g.cols + c] = r++;
        if (left < right)
            for (int y = bottom - 1; y > top; --y) rank[size_t(y) * g.cols + left] = r++;
        ++top, --bottom, ++left, --right;
    }
    return rank;
}

QImage ToCanvas(const QImage& image, QSize size)
{
    QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // A picture of the right size is returned as converted. Otherwise it is centred on black, and
    // a larger picture is cropped evenly through the negative offsets.
    if (rgb.size() == size)
        return rgb;
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    p.drawImage((size.width() - rgb.width()) / 2, (size.height() - rgb.height()) / 2, rgb);
    return canvas;
}

} // namespace

bool TTransitionRenderer::UsesMask(EffectFamily family)
{
    // Families answered false are blended or drawn whole each frame. Every other family goes
    // through the per-pixel order mask.
    switch (family) {
    case EffectFamily::None:
    case EffectFamily::CrossFade:
    case EffectFamily::FadeThroughBlack:
    case EffectFamily::SlideIn:
    case EffectFamily::SlideOut:
    case EffectFamily::Push:
    case EffectFamily::ZoomIn:
    case EffectFamily::ZoomOut:
    case EffectFamily::Comb:
    case EffectFamily::Stretch:
    case EffectFamily::Squeeze:
        return false;
    default:
        return true;
    }
}

void TTransitionRenderer::Begin(const QImage& from, const QImage& to, int effectNumber)
{
    // from_ fixes the frame size, and the new picture is fitted to it. order_ is cleared so that a
    // family without a mask never keeps a previous effect's values.
    from_ = from.convertToFormat(QImage::Format_RGB32);
    to_ = ToCanvas(to, from_.size());
    frame_ = QImage(from_.size(), QImage::Format_RGB32);
    effect_ = EffectOf(effectNumber);
    order_.clear();
    if (UsesMask(effect_.family))
        BuildMask();
}

const QImage& TTransitionRenderer::Frame(double progress)
{
    // Clamping means any progress outside 0..1 gives an end frame. A null from_ returns frame_
    // untouched. None switches at any progress above 0.
    progress = std::clamp(progress, 0.0, 1.0);
    if (from_.isNull())
        return frame_;
    if (effect_.family == EffectFamily::None) {
        frame_ = progress > 0 ? to_.copy() : from_.copy();
        return frame_;
    }
    if (UsesMask(effect_.family))
        RenderMask(progress);
    else if (effect_.family == EffectFamily::CrossFade || effect_.family == EffectFamily::FadeThroughBlack)
        RenderBlend(progress);
    else
        RenderDrawn(progress);
    return frame_;
}

void TTransitionRenderer::BuildMask()
{
    // Each pixel centre gets a raw value v that matters only by its order: smaller values turn new
    // sooner. The scales differ by family (fractions of the size, radians, cell ranks). The final
    // spread to 0..65535 removes those differences.
    const int w = from_.width(), h = from_.height();
    const double W = w, H = h;
    std::vector<float> raw(size_t(w) * h);
    const Effect& e = effect_;

    std::vector<int> cellRank;
    Grid grid{1, 1};
    if (e.family == EffectFamily::Spiral || e.family == EffectFamily::Snake || e.family == EffectFamily::Staircase) {
        grid = CellGrid(e.param, w, h);
        cellRank.assign(size_t(grid.cols) * grid.rows, 0);
        if (e.family == EffectFamily::Spiral) {
            cellRank = SpiralRanks(grid);
            // The mirrored walk starts at the top-right corner and runs counter-clockwise.
            if (e.variant == 1) {  // counter-clockwise: the clockwise walk mirrored
                std::vector<int> mirrored(cellRank.size());
                for (int y = 0; y < grid.rows; ++y)
                    for (int c = 0; c < grid.cols; ++c)
                        mirrored[size_t(y) * grid.cols + c] = cellRank[size_t(y) * grid.cols + (grid.cols - 1 - c)];
                cellRank = mirrored;
            }
        } else if (e.family == EffectFamily::Snake) {
            for (int y = 0; y < grid.rows; ++y)
                for (int c = 0; c < grid.cols; ++c) {
                    // Variant 0 ranks by rows and reverses odd rows; other variants rank by
                    // columns and reverse odd columns. With 3 columns, row 1 gets ranks 5, 4, 3
                    // from left to right.
                    const int r = e.variant == 0 ? y * grid.cols + ((y & 1) ? grid.cols - 1 - c : c)
                                                 : c * grid.rows + ((c & 1) ? grid.rows - 1 - y : y);
                    cellRank[size_t(y) * grid.cols + c] = r;
                }
        } else {
            for (int y = 0; y < grid.rows; ++y)
                for (int c = 0; c < grid.cols; ++c) {
                    const int cx = (e.variant == TopRight || e.variant == BottomRight) ? grid.cols - 1 - c : c;
                    const int cy = (e.variant == BottomLeft || e.variant == BottomRight) ? grid.rows - 1 - y : y;
                    // Rank is the cell's diagonal distance from the chosen corner, so a whole
                    // diagonal turns together. From TopLeft, the cell at column 2, row 1 has rank
                    // 3.
                    cellRank[size_t(y) * grid.cols + c] = cx + cy;
                }
        }
    }
    // Iris and Fan measure from this point.
    const QPointF anchor = AnchorPoint(e.variant, W, H);

    for (int y = 0; y < h; ++y) {
        const double py = y + 0.5;
        float* row = raw.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5;
            double v = 0;
            switch (e.family) {
            case EffectFamily::Wipe:
                switch (e.variant) {
                case Right: v = px / W; break;
                case Left: v = 1 - px / W; break;
                case Down: v = py / H; break;
                case Up: v = 1 - py / H; break;
                // Diagonal wipes add two fractions and reach 2. The final spread rescales them
                // like the straight ones.
                case DownRight: v = px / W + py / H; break;
                case DownLeft: v = 1 - px / W + py / H; break;
                case UpRight: v = px / W + 1 - py / H; break;
                default: v = 2 - px / W - py / H; break;
                }
                break;
            case EffectFamily::BarnDoor: {
                // d runs from 0 on the middle line to 0.5 at the edges. Reverse makes the edges
                // turn first.
                const double d = e.variant == 0 ? std::abs(px - W / 2) / W : std::abs(py - H / 2) / H;
                v = e.reverse ? 0.5 - d : d;
                break;
            }
            case EffectFamily::Blinds: {
                // Each of param bands repeats the same 0..1 ramp, so all bands wipe at the same
                // time. Variant 0 cuts the bands along the height.
                const double band = (e.variant == 0 ? H : W) / e.param;
                const double f = std::fmod(e.variant == 0 ? py : px, band) / band;
                v = e.reverse ? 1 - f : f;
                break;
            }
            case EffectFamily::Checkerboard: {
                const double cs = W / e.param;
                const int cx = int(px / cs), cy = int(py / cs);
                double f = (e.variant == Right || e.variant == Left) ? std::fmod(px, cs) / cs : std::fmod(py, cs) / cs;
                if (e.variant == Left || e.variant == Up)
                    f = 1 - f;
                // Cells of odd parity add 1, so they start only after the even cells have
                // finished. A pixel halfway along an odd cell gets 1.5.
                v = f + ((cx + cy) & 1);
                break;
            }
            case EffectFamily::Iris: {
                const double dx = std::abs(px - anchor.x()) / W, dy = std::abs(py - anchor.y()) / H;
                switch (e.param) {
                // Circle uses the true distance over the diagonal. The other shapes combine the
                // two normalised axis distances.
                case Circle: v = std::hypot(dx * W, dy * H) / std::hypot(W, H); break;
                case Rectangle: v = std::max(dx, dy); break;
                case Diamond: v = dx + dy; break;
                default: v = std::min(dx, dy); break;
                }
                if (e.reverse)
                    v = 2 - v;  // closing: the farthest pixels first
                break;
            }
            case EffectFamily::ClockWipe: {
                // Since y grows downwards, atan2(dx, -dy) is 0 at twelve o'clock and grows
                // clockwise. A pixel straight right of the centre gets π/2. Each variant step
                // moves the start a quarter turn, and the +4π before fmod keeps the angle in [0,
                // 2π).
                double a = std::atan2(px - W / 2, H / 2 - py);  // clockwise from twelve o'clock
                a -= e.variant * kPi / 2;
                a = std::fmod(a + 4 * kPi, 2 * kPi);
                v = e.reverse ? 2 * kPi - a : a;
                break;
            }
            case EffectFamily::Fan: {
                QPointF into;
                switch (e.variant) {
                case TopMiddle: into = {0, 1}; break;
                case BottomMiddle: into = {0, -1}; break;
                case MiddleLeft: into = {1, 0}; break;
                default: into = {-1, 0}; break;
                }
                const double dx = px - anchor.x(), dy = py - anchor.y();
                const double len = std::hypot(dx, dy);
                // The angle between the pixel's direction and the inward direction, in 0..π.
                // Pixels straight in front of the anchor turn first, and the anchor pixel itself
                // gets 0.
                v = len > 0 ? std::acos(std::clamp((dx * into.x() + dy * into.y()) / len, -1.0, 1.0)) : 0;
                break;
            }
            case EffectFamily::Dissolve:
                // All pixels of one param×param grain share one key, and so one value.
                v = Hash01(uint32_t(x / e.param) * 73856093u ^ uint32_t(y / e.param) * 19349663u);
                break;
            case EffectFamily::RandomLines:
                // Rows (variant 0) or columns in groups of param share a value.
                v = Hash01(uint32_t((e.variant == 0 ? y : x) / e.param) + 0x51ED27u);
                break;
            case EffectFamily::Spiral:
            case EffectFamily::Snake:
            case EffectFamily::Staircase: {
                // The cell comes from the pixel centre. The min keeps the last pixel inside the
                // grid. Reverse flips Spiral and Snake ranks but not Staircase.
                const int c = std::min(grid.cols - 1, int(px * grid.cols / W));
                const int r = std::min(grid.rows - 1, int(py * grid.rows / H));
                v = cellRank[size_t(r) * grid.cols + c];
                if (e.family != EffectFamily::Staircase && e.reverse)
                    v = double(grid.cols) * grid.rows - 1 - v;
                break;
            }
            case EffectFamily::Rain: {
                const int column = x / 8;
                const double f = e.reverse ? 1 - py / H : py / H;
                // Columns are 8 pixels wide. Position gives 60% of the value and a per-column
                // random offset up to 0.4, so columns drip at different times.
                v = f * 0.6 + Hash01(uint32_t(column) + 0xA11CEu) * 0.4;
                break;
            }
            case EffectFamily::Wave: {
                const bool across = e.variant == Right || e.variant == Left;
                const double along = across ? px / W : py / H;
                const double side = across ? py / H : px / W;
                const double f = (e.variant == Left || e.variant == Up) ? 1 - along : along;
                // The offset runs from 0 to 0.12 and makes three sine periods across the
                // perpendicular side.
                v = f + 0.06 * (1 + std::sin(side * 6 * kPi));
                break;
            }
            case EffectFamily::Zigzag: {
                const int strip = int((e.variant == 0 ? px / W : py / H) * e.param);
                const double f = e.variant == 0 ? py / H : px / W;
                // Odd strips run the opposite way to even ones.
                v = (strip & 1) ? 1 - f : f;
                break;
            }
            case EffectFamily::Quadrants: {
                // d is small only near a corner, so an unreversed effect starts at the four
                // corners; reverse starts from the middle.
                const double d = std::max(std::min(px, W - px) / W, std::min(py, H - py) / H);
                v = e.reverse ? 0.5 - d : d;
                break;
            }
            case EffectFamily::DiagonalSplit: {
                // d is the normalised distance to the nearer of the two diagonals. Unreversed, the
                // diagonals themselves turn first.
                const double d = std::min(std::abs(px / W - py / H), std::abs(px / W + py / H - 1));
                v = e.reverse ? 1 - d : d;
                break;
            }
            default:
                break;
            }
            row[x] = float(v);
        }
    }
    // Spread the values over the full 16-bit range so the first step already shows something
    // and the last one shows everything.
    const auto [lo, hi] = std::minmax_element(raw.begin(), raw.end());
    // The span floor avoids dividing by zero when all raw values are equal; every order is then 0.
    // In a Right wipe on 800 pixels, raw runs from about 0 to 1, so the middle pixel gets about
    // 32767.
    const double low = *lo, span = std::max(1e-9, double(*hi) - low);
    order_.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        order_[i] = uint16_t(std::min(65535.0, (raw[i] - low) / span * 65535.0));
}

void TTransitionRenderer::RenderMask(double progress)
{
    // Strict less-than with a threshold up to 65536 gives the exact ends. At progress 0 no order
    // is below 0, and at 1 every order up to 65535 is below 65536.
    const uint32_t threshold = uint32_t(std::lround(progress * 65536.0));
    const int w = from_.width(), h = from_.height();
    for (int y = 0; y < h; ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(from_.constScanLine(y));
        const auto* b = reinterpret_cast<const uint32_t*>(to_.constScanLine(y));
        auto* d = reinterpret_cast<uint32_t*>(frame_.scanLine(y));
        const uint16_t* o = order_.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x)
            d[x] = o[x] < threshold ? b[x] : a[x];
    }
}

void TTransitionRenderer::RenderBlend(double progress)
{
    // Weights in 1/256: 0 is the old picture exactly, 256 the new one exactly.
    const uint32_t* src;
    const int w = from_.width(), h = from_.height();
    uint32_t weight;
    bool toBlack = false;
    if (effect_.family == EffectFamily::FadeThroughBlack) {
        toBlack = progress < 0.5;
        // The first half darkens the old picture and the second half brightens the new one.
        // Progress 0.25 gives the old picture at half brightness, 0.5 gives black and 1 gives the
        // new picture exactly.
        weight = uint32_t(std::lround((toBlack ? progress * 2 : (1 - progress) * 2) * 256));
    } else {
        weight = uint32_t(std::lround(progress * 256));
    }
    for (int y = 0; y < h; ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(from_.constScanLine(y));
        const auto* b = reinterpret_cast<const uint32_t*>(to_.constScanLine(y));
        auto* d = reinterpret_cast<uint32_t*>(frame_.scanLine(y));
        if (effect_.family == EffectFamily::FadeThroughBlack) {
            src = toBlack ? a : b;
            const uint32_t keep = 256 - weight;
            for (int x = 0; x < w; ++x) {
                const uint32_t p = src[x];
                // Red and blue are scaled in one multiply. A keep of at most 256 keeps each
                // product below the next channel's bits, and the mask drops the fraction bits.
                // Alpha is forced opaque.
                const uint32_t rb = ((p & 0xFF00FFu) * keep >> 8) & 0xFF00FFu;
                const uint32_t g = ((p & 0x00FF00u) * keep >> 8) & 0x00FF00u;
                d[x] = 0xFF000000u | rb | g;
            }
        } else {
            const uint32_t keep = 256 - weight;
            for (int x = 0; x < w; ++x) {
                const uint32_t p = a[x], q = b[x];
                // keep and weight add up to 256, so each channel is the weighted mean of the two
                // pictures.
                const uint32_t rb = (((p & 0xFF00FFu) * keep + (q & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
                const uint32_t g = (((p & 0x00FF00u) * keep + (q & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
                d[x] = 0xFF000000u | rb | g;
            }
        }
    }
}

void TTransitionRenderer::RenderDrawn(double progress)
{
    const int w = from_.width(), h = from_.height();
    const Effect& e = effect_;
    // dx and dy are the distances already covered. Source composition makes each draw replace
    // frame_'s pixels outright.
    const int dx = int(std::lround(progress * w)), dy = int(std::lround(progress * h));
    const int rx = w - dx, ry = h - dy;  // what is left to go
    QPainter p(&frame_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    auto offsetOf = [&](int direction, int ox, int oy) -> QPoint {
        switch (direction) {
        case Right: return {ox, 0};
        case Left: return {-ox, 0};
        case Down: return {0, oy};
        case Up: return {0, -oy};
        case DownRight: return {ox, oy};
        case DownLeft: return {-ox, oy};
        case UpRight: return {ox, -oy};
        default: return {-ox, -oy};
        }
    };
    // On 800×600 with anchor BottomRight and scale 0.5: the size is 400×300, left = 800 − 400 =
    // 400 and top = 300, which is the bottom-right quarter.
    auto anchoredRect = [&](int anchor, double scale) -> QRect {
        const int sw = int(std::lround(w * scale)), sh = int(std::lround(h * scale));
        const QPointF a = AnchorPoint(anchor, w, h);
        // The rectangle keeps the anchor at the same relative place inside it.
        const int left = int(std::lround(a.x() - a.x() / w * sw));
        const int top = int(std::lround(a.y() - a.y() / h * sh));
        return {left, top, sw, sh};
    };
    switch (e.family) {
    case EffectFamily::SlideIn:
        p.drawImage(0, 0, from_);
        // The new picture sits off by the remaining distance against the direction and reaches 0,0
        // at progress 1.
        p.drawImage(-offsetOf(e.variant, rx, ry), to_);
        break;
    case EffectFamily::SlideOut:
        p.drawImage(0, 0, to_);
        p.drawImage(offsetOf(e.variant, dx, dy), from_);
        break;
    case EffectFamily::Push: {
        const QPoint moved = offsetOf(e.variant, dx, dy);
        p.drawImage(moved, from_);
        // The new picture stays one full picture behind the old one and enters as the old one
        // leaves.
        p.drawImage(moved - offsetOf(e.variant, w, h), to_);
        break;
    }
    case EffectFamily::ZoomIn: {
        p.drawImage(0, 0, from_);
        const QRect r = anchoredRect(e.variant, progress);
        // At progress 0 the rectangle is empty and only the old picture shows.
        if (!r.isEmpty())
            p.drawImage(r, to_);
        break;
    }
    case EffectFamily::ZoomOut: {
        p.drawImage(0, 0, to_);
        const QRect r = anchoredRect(e.variant, 1 - progress);
        if (!r.isEmpty())
            p.drawImage(r, from_);
        break;
    }
    case EffectFamily::Comb: {
        p.drawImage(0, 0, from_);
        const int n = e.param;
        for (int i = 0; i < n; ++i) {
            // Even strips come from the negative side and odd strips from the positive side; both
            // reach offset 0 at progress 1. Integer strip bounds cover the whole height or width
            // with no gaps.
            const int sign = (i & 1) ? 1 : -1;
            if (e.variant == 0) {
                const int top = i * h / n, bottom = (i + 1) * h / n;
                p.drawImage(QPoint(sign * rx, top), to_, QRect(0, top, w, bottom - top));
            } else {
                const int left = i * w / n, right = (i + 1) * w / n;
                p.drawImage(QPoint(left, sign * ry), to_, QRect(left, 0, right - left, h));
            }
        }
        break;
    }
    case EffectFamily::Stretch:
    case EffectFamily::Squeeze: {
        QRect grown, rest;
        switch (e.variant) {
        case Right: grown = {0, 0, dx, h}; rest = {dx, 0, rx, h}; break;
        case Left: grown = {rx, 0, dx, h}; rest = {0, 0, rx, h}; break;
        case Down: grown = {0, 0, w, dy}; rest = {0, dy, w, ry}; break;
        default: grown = {0, ry, w, dy}; rest = {0, 0, w, ry}; break;
        }
        // Squeeze scales the old picture into the space left, while Stretch keeps it in place
        // beneath the growing new one.
        if (e.family == EffectFamily::Squeeze) {
            if (!rest.isEmpty())
                p.drawImage(rest, from_);
        } else {
            p.drawImage(0, 0, from_);
        }
        if (!grown.isEmpty())
            p.drawImage(grown, to_);
        break;
    }
    default:
        // Any other family shows the new picture.
        p.drawImage(0, 0, to_);
        break;
    }
}

QImage RenderTransition(const QImage& from, const QImage& to, int effectNumber, double progress)
{
    // Each call runs Begin again, including the mask build. The copy keeps the frame alive after
    // the local renderer is gone.
    TTransitionRenderer renderer;
    renderer.Begin(from, to, effectNumber);
    return renderer.Frame(progress).copy();
}

} // namespace kx::slideshow
