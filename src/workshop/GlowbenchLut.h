#pragma once
#include <QImage>
#include <array>
#include <cstdint>

namespace kx::workshop {

class TGlowbench_Progress;

using ByteTable = std::array<uint8_t, 256>;

// Maps every pixel through one table per channel (red, green, blue); the bitmap must be 24-bit.
void ApplyTables(QImage& bitmap, const ByteTable& red, const ByteTable& green, const ByteTable& blue,
                 TGlowbench_Progress* progress);

// Maps one channel (byte offset 0 blue, 1 green, 2 red) through a table.
void ApplyTableToByte(QImage& bitmap, int byteOffset, const ByteTable& table, TGlowbench_Progress* progress);

} // namespace kx::workshop
