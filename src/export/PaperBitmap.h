#pragma once
// White sheets and placing pictures on them, for prints, video frames and ID-photo sheets.
#include "imaging/Bitmap.h"

#include <cstdint>

namespace kx::exporter {

// A bitmap of w x h filled with one colour (0x00BBGGRR); null when it cannot be made.
imaging::Bitmap FilledPaper(int width, int height, std::uint32_t colour);
inline imaging::Bitmap WhitePaper(int width, int height) { return FilledPaper(width, height, 0xFFFFFF); }

// Copies picture onto paper with its top-left at (x, y); what lies outside the paper is cut off.
void DrawOnPaper(imaging::Bitmap& paper, const imaging::Bitmap& picture, int x, int y);

} // namespace kx::exporter
