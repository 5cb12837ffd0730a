/*
 * Holds the static rules that turn standard TIFF and Exif tags into numbered items with display
 * texts. Each rule links a tag to its item, to another item for later IFDs when one is set, a
 * StdKind, a rational mode, a number format, an enumeration table, a default text and a suffix.
 * Each enumeration table pairs a numeric value with an English and a Chinese text; a nullptr
 * Chinese text means no Chinese entry is given. FindIfdRule and FindExifIfdRule binary-search the
 * two rule tables, so every table must stay ascending by tag with no duplicate tags. Three of the
 * enumeration tables are given external linkage for use elsewhere.
 */
#include "exif/ExifStandardTags.h"

#include <algorithm>
#include <iterator>

namespace kx::exif {

namespace {

// Used by the Compression rule, whose default "JPEG compression" is the English text of value 6 in
// this table.
const EnumText kCompression[] = {{1, "no compression", "无压缩"}, {6, "JPEG compression", "JPEG压缩"}};
// RGB and YCbCr carry no Chinese text.
const EnumText kPhotometric[] = {{1, "monochrome", "单色"}, {2, "RGB", nullptr}, {6, "YCbCr", nullptr}};
const EnumText kYCbCrPositioning[] = {{1, "the center of pixel array", "像素阵列中心"}, {2, "datum point", "基准点"}};

} // namespace

// Shared with the reader, which needs the orientation and Olympus texts.
extern const EnumText kOrientationTexts[8];
// The values are 1 to 8 in order, so the entry for value v sits at index v - 1.
const EnumText kOrientationTexts[8] = {
    {1, "(0,0)->(top,left side)", "(0,0)的位置为(顶部,左边)"},
    {2, "(0,0)->(top,right side)", "(0,0)的位置为(顶部,右边)"},
    {3, "(0,0)->(bottom, right side)", "(0,0)的位置为(底部,右边)"},
    {4, "(0,0)->(bottom,left side)", "(0,0)的位置为(底部,左边)"},
    {5, "(0,0)->(left side,top)", "(0,0)的位置为(左边,顶部)"},
    {6, "(0,0)->(right side,top)", "(0,0)的位置为(右边,顶部)"},
    {7, "(0,0)->(right side,bottom)", "(0,0)的位置为(右边,底部)"},
    {8, "(0,0)->(left side,bottom)", "(0,0)的位置为(左边,底部)"},
};

// A const object at namespace scope has internal linkage by default in C++; declaring it extern
// before the definition makes the definition visible to other files.
extern const EnumText kExposureProgramTexts[9];
// The values run 0 to 8 in order, so the value equals the index.
const EnumText kExposureProgramTexts[9] = {
    {0, "nightshot", "红外拍摄"},
    {1, "manual control", "手动控制"},
    {2, "program normal", "自动编程"},
    {3, "aperture priority", "自动光圈优先"},
    {4, "shutter priority", "自动快门优先"},
    {5, "program creative", "自动慢速编程"},
    {6, "program action", "自动高速编程"},
    {7, "portrait mode", "人像模式"},
    {8, "landscape mode", "风景模式"},
};

namespace {

// The values are sparse (1 to 6, then 255), so a lookup must match the value and cannot index the
// table.
const EnumText kMetering[] = {
    {1, "average", "平均测光"}, {2, "center weighted average", "中央重点测光"}, {3, "spot", "重点测光"},
    {4, "multi-spot", "多点测光"}, {5, "multi-segment", "多段矩阵测光"}, {6, "partial", "局部测光"},
    {255, "other", "其它"},
};
// The values jump (3 to 10, 11 to 17, 22 to 255); D75 has no Chinese text.
const EnumText kLightSource[] = {
    {0, "auto", "自动"}, {1, "daylight", "日光"}, {2, "fluorescent", "荧光灯"}, {3, "tungsten", "白炽灯"},
    {10, "flash", "闪光灯"}, {11, "shadow", "阴影"}, {17, "standard light A", "标准光源A"},
    {18, "standard light B", "标准光源B"}, {19, "standard light C", "标准光源C"}, {20, "D55", "阴天"},
    {21, "D65", "晴天"}, {22, "D75", nullptr}, {255, "other", "其它"},
};
// Flash values are bit combinations, and only the combinations listed here get a text; 1 and 9
// share the same texts, as do 0 and 24.
const EnumText kFlash[] = {
    {0, "flash did not fire", "未闪"},
    {1, "flash fired", "闪光"},
    {5, "flash fired but strobe return light not detected", "闪光但频闪观测器报告未检测到闪光"},
    {7, "flash fired and strobe return light detected", "闪光且频闪观测器报告检测到闪光"},
    {9, "flash fired", "闪光"},
    {15, "NightFraming", "夜景取景"},
    {16, "Not fired, compulsory flash mode, return light not detected", "自动，未闪"},
    {24, "flash did not fire", "未闪"},
    {25, "Flash automatically", "自动闪光"},
    {31, "automatically", "自动闪光"},
    {89, "Fired(Auto/red-eye)", "闪(自动/防红眼)"},
};

} // namespace

// Declared extern for the same reason as kExposureProgramTexts, with values 0 to 3 at their own
// indexes.
extern const EnumText kSceneCaptureTexts[4];
// Scene capture type uses item 19, the same item as ExposureProgram, so both tags can fill that
// item.
const EnumText kSceneCaptureTexts[4] = {
    {0, "Auto", "自动"}, {1, "Landscape scene", "风景模式"}, {2, "portrait mode", "人像模式"}, {3, "Night scene", "夜景模式"},
};

namespace {

// Shared by the three Exif rules for tags 0xA408, 0xA409 and 0xA40A, each with the default
// "normal"; none of them has Chinese text.
const EnumText kContrastLike[] = {{0, "normal", nullptr}, {1, "Soft", nullptr}, {2, "hard", nullptr}};
// Used by the SubjectDistanceRange rule, whose default is "Off".
const EnumText kDistanceRange[] = {{0, "Off", "关闭"}, {1, "On", "打开"}};

using K = StdKind;
// An empty table for rules that look nothing up. In the rule rows below, the fields run tag, item,
// later-IFD item, kind, rational mode, format, table, default and suffix. For example, {0x011A, 5,
// 64, ...} fills item 5 in IFD0 and item 64 in later IFDs. Some items are filled by two tags:
// 0x920B and 0xA20B both give item 96, and 0x9214 and 0xA214 both give item 102.
constexpr std::span<const EnumText> none{};

// IFD0 / IFD1, ascending by tag.
const StdTagRule kIfdRules[] = {
    {0x00FE, 74, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x00FF, 75, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0100, 55, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0101, 56, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0102, 57, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0103, 58, 0, K::Enum, 2, "0", kCompression, "JPEG compression", nullptr},
    {0x0106, 59, 0, K::Enum, 2, "0", kPhotometric, nullptr, nullptr},
    {0x010E, 1, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x010F, 2, 0, K::Make, 2, "0", none, nullptr, nullptr},
    {0x0110, 3, 0, K::Model, 2, "0", none, nullptr, nullptr},
    {0x0111, 60, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0112, 4, 0, K::Orientation, 2, "0", kOrientationTexts, nullptr, nullptr},
    {0x0115, 61, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0116, 62, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0117, 63, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x011A, 5, 64, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x011B, 6, 65, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x011C, 66, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0128, 7, 67, K::Unit, 2, "0", none, nullptr, nullptr},
    {0x012D, 76, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0131, 8, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0132, 9, 0, K::Date, 2, "0", none, nullptr, nullptr},
    {0x013B, 77, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x013D, 78, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x013E, 10, 0, K::Plain, 4, "0", none, nullptr, nullptr},
    {0x013F, 11, 0, K::Plain, 4, "0", none, nullptr, nullptr},
    {0x0142, 79, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0143, 80, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0144, 81, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0145, 82, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x014A, 83, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x015B, 84, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0201, 68, 0, K::Hex, 2, "0", none, nullptr, nullptr},
    {0x0202, 69, 0, K::Hex, 2, "0", none, nullptr, nullptr},
    {0x0211, 12, 70, K::Plain, 2, "0.###", none, nullptr, nullptr},
    {0x0212, 71, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x0213, 13, 72, K::Enum, 2, "0", kYCbCrPositioning, nullptr, nullptr},
    {0x0214, 14, 73, K::Plain, 4, "0", none, nullptr, nullptr},
    {0x828D, 85, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x828E, 86, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x828F, 87, 0, K::Plain, 2, "0.###", none, nullptr, nullptr},
    {0x8298, 15, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x83BB, 88, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x8769, 16, 0, K::ExifPointer, 2, "0", none, nullptr, nullptr},
    {0x8773, 89, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x8824, 90, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x8825, 91, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x8828, 92, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x8829, 93, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x882A, 94, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x882B, 95, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x920B, 96, 0, K::Plain, 2, "0.###", none, nullptr, nullptr},
    {0x920C, 97, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x920D, 98, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x9211, 99, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x9212, 100, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x9213, 101, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x9214, 102, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x9215, 103, 0, K::Plain, 2, "0.###", none, nullptr, nullptr},
    {0x9216, 104, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0xA20B, 96, 0, K::Plain, 2, "0.###", none, nullptr, nullptr},
    {0xA20C, 97, 0, K::Plain, 2, "0.###", none, nullptr, nullptr},
    {0xA214, 102, 0, K::Plain, 2, "0.###", none, nullptr, nullptr},
};

// Exif sub-IFD, ascending by tag.
const StdTagRule kExifIfdRules[] = {
    {0x829A, 17, 0, K::ExposureTime, 1, "0.#", none, nullptr, nullptr},
    {0x829D, 18, 0, K::FNumber, 2, "0.0", none, nullptr, nullptr},
    {0x8822, 19, 0, K::ExposureProgram, 2, "0", kExposureProgramTexts, "program normal", nullptr},
    {0x8827, 20, 0, K::IsoSpeed, 2, "0", none, "100", nullptr},
    {0x9000, 21, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x9003, 22, 0, K::Date, 2, "0", none, nullptr, nullptr},
    {0x9004, 23, 0, K::Date, 2, "0", none, nullptr, nullptr},
    {0x9101, 24, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x9102, 25, 0, K::Plain, 3, "0.#", none, nullptr, nullptr},
    {0x9201, 26, 0, K::ShutterSpeed, 2, "0", none, nullptr, nullptr},
    {0x9202, 27, 0, K::Aperture, 2, "0.##", none, nullptr, " APEX"},
    {0x9203, 28, 0, K::Suffixed, 2, "0.##", none, nullptr, " APEX"},
    {0x9204, 29, 0, K::Suffixed, 2, "0.##", none, "0 EV", " EV"},
    {0x9205, 30, 0, K::MaxAperture, 2, "0", none, nullptr, nullptr},
    {0x9206, 31, 0, K::Suffixed, 2, "0.###", none, nullptr, " m"},
    {0x9207, 32, 0, K::Enum, 2, "0", kMetering, "multi-segment", nullptr},
    {0x9208, 33, 0, K::Enum, 2, "0", kLightSource, "auto", nullptr},
    {0x9209, 34, 0, K::Enum, 2, "0", kFlash, "flash did not fire", nullptr},
    {0x920A, 35, 0, K::Suffixed, 2, "0.0#", none, nullptr, " mm"},
    {0x927C, 36, 0, K::MakerNote, 2, "0", none, nullptr, nullptr},
    {0x9286, 37, 0, K::UserComment, 2, "0", none, nullptr, nullptr},
    {0x9290, 38, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x9291, 39, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0x9292, 40, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0xA000, 41, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0xA001, 42, 0, K::ColorSpace, 2, "0", none, nullptr, nullptr},
    {0xA002, 43, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0xA003, 44, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0xA004, 45, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0xA005, 46, 0, K::SubIfdPointer, 2, "0", none, nullptr, nullptr},
    {0xA20E, 47, 0, K::Plain, 2, "0.###", none, nullptr, nullptr},
    {0xA20F, 48, 0, K::Plain, 2, "0.###", none, nullptr, nullptr},
    {0xA210, 49, 0, K::Unit, 2, "0", none, nullptr, nullptr},
    {0xA215, 50, 0, K::ExposureIndex, 2, "0", none, nullptr, nullptr},
    {0xA217, 51, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0xA300, 52, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0xA301, 53, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0xA302, 54, 0, K::Plain, 2, "0", none, nullptr, nullptr},
    {0xA404, 110, 0, K::Plain, 4, "0", none, "0", nullptr},
    {0xA406, 19, 0, K::SceneCaptureType, 2, "0", kSceneCaptureTexts, "Auto", nullptr},
    {0xA408, 111, 0, K::Enum, 2, "0", kContrastLike, "normal", nullptr},
    {0xA409, 112, 0, K::Enum, 2, "0", kContrastLike, "normal", nullptr},
    {0xA40A, 113, 0, K::Enum, 2, "0", kContrastLike, "normal", nullptr},
    {0xA40C, 105, 0, K::SubjectDistanceRange, 2, "0", kDistanceRange, "Off", nullptr},
};

// std::lower_bound needs rules ascending by tag, and a row out of order makes lookups near it
// miss. For kIfdRules, tag 0x0112 lands on the Orientation rule. Tag 0x0104 lands on 0x0106, which
// does not match, so the result is nullptr. A tag above the last row reaches end() and also gives
// nullptr.
const StdTagRule* findIn(std::span<const StdTagRule> rules, std::uint16_t tag)
{
    auto it = std::lower_bound(rules.begin(), rules.end(), tag,
                               [](const StdTagRule& r, std::uint16_t t) { return r.tag < t; });
    // The pointer refers to a static table, so it stays valid for the whole program run.
    return (it != rules.end() && it->tag == tag) ? &*it : nullptr;
}

} // namespace

// IFD0 and the later IFDs share one table; the caller chooses between item and itemIfd1.
const StdTagRule* FindIfdRule(std::uint16_t tag)
{
    return findIn(kIfdRules, tag);
}

// Sub-IFD tags such as 0x829A are only here; a tag in the wrong table gives nullptr.
const StdTagRule* FindExifIfdRule(std::uint16_t tag)
{
    return findIn(kExifIfdRules, tag);
}

} // namespace kx::exif
