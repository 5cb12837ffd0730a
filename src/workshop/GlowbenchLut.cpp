/*
 * Remaps the bytes of a 24-bit bitmap through 256-entry tables. ApplyTables uses one table per
 * channel, and ApplyTableToByte uses one table for a single byte of every pixel. Both hand row
 * ranges to RunRowPass, whose work lambdas may run on several threads at once, each on its own
 * rows.
 */
#include "workshop/GlowbenchLut.h"

#include "workshop/GlowbenchParallel.h"

namespace kx::workshop {

void ApplyTables(QImage& bitmap, const ByteTable& red, const ByteTable& green, const ByteTable& blue,
                 TGlowbench_Progress* progress)
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();
    const uint8_t* const tr = red.data();
    const uint8_t* const tg = green.data();
    const uint8_t* const tb = blue.data();
    RunRowPass(h, static_cast<long long>(w) * h, progress, [=](int y0, int y1) {
        // the loop reads its inputs from locals: byte stores could alias the closure
        [](int y0, int y1, uchar* bits, qsizetype bpl, int w, const uint8_t* tr, const uint8_t* tg, const uint8_t* tb) {
            for (int y = y0; y < y1; ++y) {
                uint8_t* p = bits + y * bpl;
                // Only the 3·w pixel bytes are walked; any padding up to bytesPerLine stays
                // untouched.
                uint8_t* const end = p + 3 * static_cast<qsizetype>(w);
                for (; p != end; p += 3) {
                    // In this layout byte 0 is blue, 1 green and 2 red, so the red table goes to
                    // p[2].
                    p[0] = tb[p[0]];
                    p[1] = tg[p[1]];
                    p[2] = tr[p[2]];
                }
            }
        }(y0, y1, bits, bpl, w, tr, tg, tb);
    });
}

void ApplyTableToByte(QImage& bitmap, int byteOffset, const ByteTable& table, TGlowbench_Progress* progress)
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();
    const uint8_t* const t = table.data();
    RunRowPass(h, static_cast<long long>(w) * h, progress, [=](int y0, int y1) {
        // the loop reads its inputs from locals: byte stores could alias the closure
        [](int y0, int y1, uchar* bits, qsizetype bpl, int w, int byteOffset, const uint8_t* t) {
            for (int y = y0; y < y1; ++y) {
                // The offset picks one byte of each pixel and the stride of 3 keeps to it: offset
                // 2 visits only red.
                uint8_t* p = bits + y * bpl + byteOffset;
                uint8_t* const end = p + 3 * static_cast<qsizetype>(w);
                for (; p != end; p += 3)
                    *p = t[*p];
            }
        }(y0, y1, bits, bpl, w, byteOffset, t);
    });
}

} // namespace kx::workshop
