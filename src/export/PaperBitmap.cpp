/*
 * Makes solid-colour bitmaps of three bytes per pixel and copies pictures onto them row by row.
 * The first byte of each pixel comes from bits 16 to 23 of the colour.
 */
#include "export/PaperBitmap.h"

#include <QRect>
#include <cstring>

namespace kx::exporter {

imaging::Bitmap FilledPaper(int width, int height, std::uint32_t colour)
{
    imaging::Bitmap paper = imaging::makeBitmap(width, height);
    if (paper.isNull())
        return paper;
    const uchar pixel[3] = {uchar(colour >> 16), uchar(colour >> 8), uchar(colour)};
    uchar* row0 = paper.scanLine(0);
    // Only the first row is filled pixel by pixel; every later row is copied whole from it.
    for (int x = 0; x < width; ++x)
        std::memcpy(row0 + 3 * x, pixel, 3);
    for (int y = 1; y < height; ++y)
        std::memcpy(paper.scanLine(y), row0, size_t(3) * size_t(width));
    return paper;
}

void DrawOnPaper(imaging::Bitmap& paper, const imaging::Bitmap& picture, int x, int y)
{
    // Clipping to the sheet first lets x or y be negative or run past the edge. The source row is
    // row - y and the source column is placed.left - x, so the part that was cut off is skipped.
    const QRect placed = QRect(x, y, picture.width(), picture.height()).intersected(paper.rect());
    if (placed.isEmpty())
        return;
    const size_t bytes = size_t(3) * size_t(placed.width());
    for (int row = placed.top(); row <= placed.bottom(); ++row)
        std::memcpy(paper.scanLine(row) + 3 * placed.left(),
                    picture.constScanLine(row - y) + 3 * (placed.left() - x), bytes);
}

} // namespace kx::exporter
