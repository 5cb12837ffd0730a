/*
 * Builds once, on first use, a table indexed by effect number that maps each number to a family
 * plus its variant, parameter and reverse flag, and answers lookups and family names from it.
 * Number 0 and any number outside the table give the default Effect. The order of the add calls
 * fixes the numbering, so inserting or reordering a line renumbers every effect after it.
 */
#include "browse/slideshow/TransitionCatalogue.h"

#include <vector>

namespace kx::slideshow {

namespace {

std::vector<Effect> BuildCatalogue()
{
    std::vector<Effect> c;
    // Reserves room for slot 0 and kEffectCount effects.
    c.reserve(kEffectCount + 1);
    c.push_back({});  // number 0: none
    // Appends the next number; unspecified fields default to 0 or false, and variant holds a
    // direction, axis, anchor or start depending on family.
    auto add = [&c](EffectFamily f, int variant = 0, int param = 0, bool reverse = false) {
        c.push_back({f, variant, param, reverse});
    };
    add(EffectFamily::CrossFade);                                        // 1
    for (int d = Right; d <= UpLeft; ++d) add(EffectFamily::Wipe, d);    // 2..9
    // Loop nesting decides numbering: the outer loop varies slowest, so 10 and 11 are opening
    // doors on axis 0 and 1, and 12 and 13 the closing ones.
    for (bool closing : {false, true})                                   // 10..13
        for (int axis = 0; axis < 2; ++axis) add(EffectFamily::BarnDoor, axis, 0, closing);
    for (int d = Right; d <= UpLeft; ++d) add(EffectFamily::SlideIn, d);   // 14..21
    for (int d = Right; d <= UpLeft; ++d) add(EffectFamily::SlideOut, d);  // 22..29
    for (int d = Right; d <= Up; ++d) add(EffectFamily::Push, d);          // 30..33
    // Worked out, 34 is axis 0 with 6 bands forward and 35 the same reversed; axis 1 starts at 40.
    for (int axis = 0; axis < 2; ++axis)                                   // 34..45
        for (int bands : {6, 12, 24})
            for (bool rev : {false, true}) add(EffectFamily::Blinds, axis, bands, rev);
    for (int cells : {4, 8, 16})                                           // 46..57
        for (int d = Right; d <= Up; ++d) add(EffectFamily::Checkerboard, d, cells);
    // Centred irises take the shape in param and the inward flag in reverse, while 64..71 also put
    // the shape in param and the corner in variant.
    for (int shape : {Circle, Rectangle, Diamond})                         // 58..63
        for (bool in : {false, true}) add(EffectFamily::Iris, Centre, shape, in);
    for (int shape : {Circle, Rectangle})                                  // 64..71
        for (int a = TopLeft; a <= BottomRight; ++a) add(EffectFamily::Iris, a, shape);
    for (int start = 0; start < 4; ++start)                                // 72..79
        for (bool ccw : {false, true}) add(EffectFamily::ClockWipe, start, 0, ccw);
    for (int a : {TopMiddle, BottomMiddle, MiddleLeft, MiddleRight})      // 80..83
        add(EffectFamily::Fan, a);
    for (int grain : {1, 2, 4, 8, 16, 32}) add(EffectFamily::Dissolve, 0, grain);  // 84..89
    for (int axis = 0; axis < 2; ++axis)                                   // 90..93
        for (int thick : {1, 4}) add(EffectFamily::RandomLines, axis, thick);
    for (int a = Centre; a <= MiddleRight; ++a) add(EffectFamily::ZoomIn, a);       // 94..102
    for (int a = Centre; a <= BottomRight; ++a) add(EffectFamily::ZoomOut, a);      // 103..107
    // The spiral's direction goes into variant as 0 or 1 and its outward flag into reverse; 108 is
    // the non-ccw, inward spiral on 8 cells.
    for (int cells : {8, 16})                                              // 108..115
        for (bool ccw : {false, true})
            for (bool outward : {false, true}) add(EffectFamily::Spiral, ccw ? 1 : 0, cells, outward);
    for (int axis = 0; axis < 2; ++axis)                                   // 116..119
        for (bool fromEnd : {false, true}) add(EffectFamily::Snake, axis, 12, fromEnd);
    for (int axis = 0; axis < 2; ++axis)                                   // 120..123
        for (int strips : {8, 16}) add(EffectFamily::Comb, axis, strips);
    for (int a = TopLeft; a <= BottomRight; ++a) add(EffectFamily::Staircase, a, 12);  // 124..127
    for (int d = Right; d <= Up; ++d) add(EffectFamily::Stretch, d);       // 128..131
    for (int d = Right; d <= Up; ++d) add(EffectFamily::Squeeze, d);       // 132..135
    for (bool up : {false, true}) add(EffectFamily::Rain, 0, 0, up);      // 136..137
    // The cross iris reuses the Iris family, so FamilyName reports 138 and 139 as iris.
    for (bool in : {false, true}) add(EffectFamily::Iris, Centre, Cross, in);  // 138..139
    for (int d = Right; d <= Up; ++d) add(EffectFamily::Wave, d);          // 140..143
    for (int axis = 0; axis < 2; ++axis) add(EffectFamily::Zigzag, axis, 10);  // 144..145
    for (bool closing : {false, true}) add(EffectFamily::Quadrants, 0, 0, closing);  // 146..147
    for (bool closing : {false, true}) add(EffectFamily::DiagonalSplit, 0, 0, closing);  // 148..149
    add(EffectFamily::FadeThroughBlack);                                   // 150
    return c;
}

const std::vector<Effect>& Catalogue()
{
    static const std::vector<Effect> catalogue = BuildCatalogue();
    return catalogue;
}

} // namespace

Effect EffectOf(int number)
{
    const auto& c = Catalogue();
    // Out-of-range numbers, including 0 and negatives, yield a default-constructed Effect rather
    // than indexing past the table.
    if (number < 1 || number >= int(c.size()))
        return {};
    return c[number];
}

const char* FamilyName(EffectFamily family)
{
    // Each enumerator listed returns a fixed lowercase name; a value outside the enumeration falls
    // through to the question mark.
    switch (family) {
    case EffectFamily::None: return "none";
    case EffectFamily::CrossFade: return "cross fade";
    case EffectFamily::FadeThroughBlack: return "fade through black";
    case EffectFamily::Wipe: return "wipe";
    case EffectFamily::BarnDoor: return "barn door";
    case EffectFamily::SlideIn: return "slide in";
    case EffectFamily::SlideOut: return "slide out";
    case EffectFamily::Push: return "push";
    case EffectFamily::Blinds: return "blinds";
    case EffectFamily::Checkerboard: return "checkerboard";
    case EffectFamily::Iris: return "iris";
    case EffectFamily::ClockWipe: return "clock wipe";
    case EffectFamily::Fan: return "fan";
    case EffectFamily::Dissolve: return "dissolve";
    case EffectFamily::RandomLines: return "random lines";
    case EffectFamily::ZoomIn: return "zoom in";
    case EffectFamily::ZoomOut: return "zoom out";
    case EffectFamily::Spiral: return "spiral";
    case EffectFamily::Snake: return "snake";
    case EffectFamily::Comb: return "comb";
    case EffectFamily::Staircase: return "staircase";
    case EffectFamily::Stretch: return "stretch";
    case EffectFamily::Squeeze: return "squeeze";
    case EffectFamily::Rain: return "rain";
    case EffectFamily::Wave: return "wave";
    case EffectFamily::Zigzag: return "zigzag";
    case EffectFamily::Quadrants: return "quadrants";
    case EffectFamily::DiagonalSplit: return "diagonal split";
    }
    return "?";
}

} // namespace kx::slideshow
