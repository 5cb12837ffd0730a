#pragma once
// Layout and drawing of a stamped text block (memo or date) on a picture, character by character
// with the Latin font below code 256 and the Chinese font from code 256 on. Needs a QGuiApplication.
#include "export/ExportUnits.h"
#include "export/TextEffectSet.h"
#include "imaging/Bitmap.h"

namespace kx::exporter {

// Fills the lines' sizes and the block's size and place for a picture of width x height pixels;
// scale is the factor from output pixels to pixels of the bitmap drawn on (1 for output files).
void LayoutTextBlock(TDateDispText& block, const TTextEffectSet& effect, int width, int height, double scale,
                     const TStampUnits& units);

// Result of DrawTextBlock.
enum DrawTextResult : int { kDrawDone = 0, kDrawBlendFailed = 1 };

// Draws a laid-out block: background, frame, shadow pass, text pass.
int DrawTextBlock(imaging::Bitmap& bitmap, const TDateDispText& block, const TTextEffectSet& effect,
                  const TStampUnits& units);

// The constant alpha of a semi-transparent background: round((100 - transparency) x 255 / 100).
int BackgroundAlpha(int transparency);

} // namespace kx::exporter
