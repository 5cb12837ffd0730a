#pragma once
#include <array>

namespace kx::slideshow {

// The families of transition effects. Each numbered effect is one family with its direction or
// variant; the catalogue fixes the numbering so that a saved or logged number always means the
// same effect.
enum class EffectFamily {
    None,          // the new picture replaces the old one at once
    CrossFade,
    FadeThroughBlack,
    Wipe,          // a straight edge sweeps across: 8 directions
    BarnDoor,      // two edges open from or close to the middle
    SlideIn,       // the new picture slides over the old one
    SlideOut,      // the old picture slides away, uncovering the new one
    Push,          // the new picture pushes the old one out
    Blinds,        // bands that each wipe across
    Checkerboard,  // staggered cells that each wipe across
    Iris,          // a growing or shrinking shape around a point
    ClockWipe,     // a radius sweeps round the middle
    Fan,           // two radii sweep apart from one edge's middle
    Dissolve,      // random grains of a given size
    RandomLines,   // random rows or columns
    ZoomIn,        // the new picture grows from an anchor point
    ZoomOut,       // the old picture shrinks to an anchor point
    Spiral,        // cells in spiral order
    Snake,         // cells row by row (or column by column), turning at each end
    Comb,          // interleaved strips slide in from both sides
    Staircase,     // cells along diagonals from a corner
    Stretch,       // the new picture stretches out from one edge
    Squeeze,       // the old picture is squeezed towards one edge while the new one stretches
    Rain,          // columns drip down (or up) at random speeds
    Wave,          // a wavy edge sweeps across
    Zigzag,        // strips wipe in alternating directions
    Quadrants,     // four boxes open from or close to the middle
    DiagonalSplit, // two diagonals open from the middle
};

// Directions and anchors used by the families' variant numbers.
enum Direction { Right = 0, Left, Down, Up, DownRight, DownLeft, UpRight, UpLeft };
enum Anchor { Centre = 0, TopLeft, TopRight, BottomLeft, BottomRight, TopMiddle, BottomMiddle, MiddleLeft, MiddleRight };
enum IrisShape { Circle = 0, Rectangle, Diamond, Cross };

struct Effect {
    EffectFamily family = EffectFamily::None;
    int variant = 0;   // direction, anchor or sweep start, by family
    int param = 0;     // band count, cell count, grain size, by family
    bool reverse = false;  // closing instead of opening, inward instead of outward, counter-clockwise
};

inline constexpr int kEffectCount = 150;

// The effect of number n (1..kEffectCount); number 0 and numbers out of range are no effect.
Effect EffectOf(int number);
const char* FamilyName(EffectFamily family);

} // namespace kx::slideshow
