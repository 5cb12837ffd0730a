/*
 * Turns, mirrors and crops 24-bit bitmaps, each into a newly made bitmap while the source is left
 * as it is; a null result means an invalid source, an empty crop or a failed allocation. Quarter
 * turns walk the source in 128-pixel tiles. For large pictures they split the source rows into
 * bands of whole tiles, one per thread. TurnUpright maps orientation values 2 to 8 onto one or two
 * of these turns.
 */
#include "imaging/Transforms.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace kx::imaging {

namespace {

// Tile edge in pixels; band boundaries in quarterTurn fall on multiples of it too.
constexpr int kBlock = 128;

// Copies the three bytes of one pixel.
inline void copyPixel(uint8_t* d, const uint8_t* s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}

// Quarter turns, walked in square tiles so both the rows read and the rows written stay in
// cache. clockwise: source (x, y) -> target (h - 1 - y, x); otherwise -> (y, w - 1 - x).
void quarterTurnRows(const uint8_t* sBits, qsizetype sStride, uint8_t* dBits, qsizetype dStride, int w, int h,
                     bool clockwise, int rowBegin, int rowEnd)
{
    // Only source rows rowBegin..rowEnd are read, and they land in target columns no other band
    // writes, so bands can run at once on one target.
    for (int by = rowBegin; by < rowEnd; by += kBlock) {
        const int yEnd = std::min(rowEnd, by + kBlock);
        for (int bx = 0; bx < w; bx += kBlock) {
            const int xEnd = std::min(w, bx + kBlock);
            for (int x = bx; x < xEnd; ++x) {
                // One target row per source column of the tile.
                const int ty = clockwise ? x : w - 1 - x;
                uint8_t* drow = dBits + ty * dStride;
                const uint8_t* s = sBits + by * sStride + x * 3;
                if (clockwise) {
                    // Clockwise, source row y goes to target column h - 1 - y, so d steps
                    // backwards as y grows.
                    uint8_t* d = drow + (h - 1 - by) * 3;
                    int y = by;
                    // Four source rows at a time become 12 consecutive target bytes.
                    for (; y + 4 <= yEnd; y += 4, s += 4 * sStride, d -= 12) {
                        uint8_t quad[12];
                        const uint8_t* s1 = s + sStride;
                        const uint8_t* s2 = s1 + sStride;
                        const uint8_t* s3 = s2 + sStride;
                        quad[0] = s3[0], quad[1] = s3[1], quad[2] = s3[2];
                        quad[3] = s2[0], quad[4] = s2[1], quad[5] = s2[2];
                        quad[6] = s1[0], quad[7] = s1[1], quad[8] = s1[2];
                        quad[9] = s[0], quad[10] = s[1], quad[11] = s[2];
                        // The quad fills target columns h - 4 - y through h - 1 - y from the
                        // lowest: with h = 10 and y = 0, d sits at byte 27 and the quad covers
                        // bytes 18 to 29.
                        std::memcpy(d - 9, quad, 12);
                    }
                    // Rows of the tile left over after the groups of four.
                    for (; y < yEnd; ++y, s += sStride, d -= 3)
                        copyPixel(d, s);
                } else {
                    // Counterclockwise, source row y goes to target column y, so d steps forwards.
                    uint8_t* d = drow + by * 3;
                    int y = by;
                    for (; y + 4 <= yEnd; y += 4, s += 4 * sStride, d += 12) {
                        uint8_t quad[12];
                        const uint8_t* s1 = s + sStride;
                        const uint8_t* s2 = s1 + sStride;
                        const uint8_t* s3 = s2 + sStride;
                        quad[0] = s[0], quad[1] = s[1], quad[2] = s[2];
                        quad[3] = s1[0], quad[4] = s1[1], quad[5] = s1[2];
                        quad[6] = s2[0], quad[7] = s2[1], quad[8] = s2[2];
                        quad[9] = s3[0], quad[10] = s3[1], quad[11] = s3[2];
                        std::memcpy(d, quad, 12);
                    }
                    for (; y < yEnd; ++y, s += sStride, d += 3)
                        copyPixel(d, s);
                }
            }
        }
    }
}

Bitmap quarterTurn(const Bitmap& src, bool clockwise)
{
    const int w = src.width(), h = src.height();
    // Width and height swap.
    Bitmap dst = makeBitmap(h, w);
    if (dst.isNull())
        return dst;
    const uint8_t* sBits = src.constBits();
    const qsizetype sStride = src.bytesPerLine();
    uint8_t* dBits = dst.bits();
    const qsizetype dStride = dst.bytesPerLine();
    // Large pictures are split into bands of whole tiles, one per core: the walk waits on
    // memory, not on arithmetic.
    const int bands = int(std::clamp<qint64>(qint64(w) * h / (1 << 20), 1, pixelLoopThreads()));
    if (bands <= 1) {
        quarterTurnRows(sBits, sStride, dBits, dStride, w, h, clockwise, 0, h);
        return dst;
    }
    const int tiles = (h + kBlock - 1) / kBlock;
    std::vector<std::thread> workers;
    for (int i = 1; i < bands; ++i) {
        // Bounds are computed in whole tiles and then scaled, and the last one is cut at h: h =
        // 1000 (8 tiles) in 3 bands gives rows 0-256, 256-640 and 640-1000.
        const int a = std::min(h, tiles * i / bands * kBlock), b = std::min(h, tiles * (i + 1) / bands * kBlock);
        // A band can be empty when there are more bands than tiles; it then starts no thread.
        if (a < b)
            workers.emplace_back(quarterTurnRows, sBits, sStride, dBits, dStride, w, h, clockwise, a, b);
    }
    // Band 0 runs on the calling thread while the others work.
    quarterTurnRows(sBits, sStride, dBits, dStride, w, h, clockwise, 0, std::min(h, tiles / bands * kBlock));
    // Every thread writes into dst, so all are joined before it is returned.
    for (auto& t : workers)
        t.join();
    return dst;
}

Bitmap halfTurn(const Bitmap& src)
{
    const int w = src.width(), h = src.height();
    Bitmap dst = makeBitmap(w, h);
    if (dst.isNull())
        return dst;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src.constScanLine(y);
        // Source row y fills target row h - 1 - y from its right end.
        uint8_t* d = dst.scanLine(h - 1 - y) + (w - 1) * 3;
        for (int x = 0; x < w; ++x, s += 3, d -= 3)
            copyPixel(d, s);
    }
    return dst;
}

Bitmap mirrorLeftRight(const Bitmap& src)
{
    const int w = src.width(), h = src.height();
    Bitmap dst = makeBitmap(w, h);
    if (dst.isNull())
        return dst;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src.constScanLine(y);
        uint8_t* d = dst.scanLine(y) + (w - 1) * 3;
        for (int x = 0; x < w; ++x, s += 3, d -= 3)
            copyPixel(d, s);
    }
    return dst;
}

Bitmap mirrorTopBottom(const Bitmap& src)
{
    const int w = src.width(), h = src.height();
    Bitmap dst = makeBitmap(w, h);
    if (dst.isNull())
        return dst;
    for (int y = 0; y < h; ++y)
        std::memcpy(dst.scanLine(h - 1 - y), src.constScanLine(y), size_t(w) * 3);
    return dst;
}

} // namespace

Bitmap turned(const Bitmap& source, Turn turn)
{
    if (!isBitmap(source))
        return {};
    switch (turn) {
    case Turn::Clockwise90: return quarterTurn(source, true);
    case Turn::CounterClockwise90: return quarterTurn(source, false);
    case Turn::Half: return halfTurn(source);
    case Turn::MirrorLeftRight: return mirrorLeftRight(source);
    case Turn::MirrorTopBottom: return mirrorTopBottom(source);
    }
    // Reached only for a value outside the listed cases.
    return {};
}

bool applyTurn(Bitmap& bitmap, Turn turn)
{
    // On failure bitmap is left as it was.
    Bitmap out = turned(bitmap, turn);
    if (out.isNull())
        return false;
    bitmap = std::move(out);
    return true;
}

Bitmap cropped(const Bitmap& source, const QRect& rect)
{
    if (!isBitmap(source))
        return {};
    // Clipped to the picture, so a rectangle wholly outside it gives a null bitmap.
    const QRect r = rect.intersected(source.rect());
    if (r.isEmpty())
        return {};
    Bitmap dst = makeBitmap(r.width(), r.height());
    if (dst.isNull())
        return dst;
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(dst.scanLine(y), source.constScanLine(r.top() + y) + r.left() * 3, size_t(r.width()) * 3);
    return dst;
}

int TurnUpright(Bitmap& bitmap, int orientation)
{
    // 1 and any value outside 2..8 need no change and return 0.
    if (orientation < 2 || orientation > 8)
        return 0;
    // 1 means failure; bitmap is left unchanged on every failure.
    if (!isBitmap(bitmap))
        return 1;
    Bitmap out;
    switch (orientation) {
    case 2: out = turned(bitmap, Turn::MirrorLeftRight); break;
    case 3: out = turned(bitmap, Turn::Half); break;
    case 4: out = turned(bitmap, Turn::MirrorTopBottom); break;
    // A clockwise quarter turn and then a left-right mirror sends (x, y) to (y, x), a flip across
    // the main diagonal.
    case 5: out = turned(turned(bitmap, Turn::Clockwise90), Turn::MirrorLeftRight); break;
    case 6: out = turned(bitmap, Turn::Clockwise90); break;
    // A counterclockwise quarter turn and then a left-right mirror sends (x, y) to (h - 1 - y, w -
    // 1 - x), a flip across the other diagonal.
    case 7: out = turned(turned(bitmap, Turn::CounterClockwise90), Turn::MirrorLeftRight); break;
    case 8: out = turned(bitmap, Turn::CounterClockwise90); break;
    }
    if (out.isNull())
        return 1;
    bitmap = std::move(out);
    return 0;
}

} // namespace kx::imaging
