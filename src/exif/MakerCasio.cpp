/*
 * Maps the Casio maker note's tags to items. casioLayout places the directory at the start of the
 * maker note and counts value offsets from the TIFF header. kCasioRules turns each tag's value
 * into text, through an enum table or, for the focal length, as a number followed by " mm". Tags
 * 0x0001 and 0x0004 are marked IfUnset, while the rest overwrite.
 */
#include "exif/ExifInfo.h"
#include "exif/MakerNote.h"

namespace kx::exif {

namespace {

const EnumText kRecordingMode[] = {
    {1, "Macro Mode", "微距模式"}, {2, "Panorama Mode", "全景模式"}, {3, "Night scene Mode", "夜景模式"},
    {4, "Portrait Mode", "肖像模式"}, {5, "Landscape Mode", "风景模式"}, {10, "Infinity Mode", "无穷远模式"},
    {15, "aperture priority", "自动光圈优先"},
};
const EnumText kQuality[] = {{1, "Economy", "经济"}, {2, "Normal", "正常"}, {3, "Fine", "精细"}};
const EnumText kFocusMode[] = {
    {2, "Macro", "微距"}, {3, "Auto Focus", "自动对焦"}, {4, "Manual Focus", "手动对焦"}, {5, "Infinity", "远景模式"},
};
const EnumText kFlash[] = {{1, "Auto", "自动"}, {2, "On", "打开"}, {3, "Off", "关闭"}, {4, "Red Eye Reduction", "防红眼"}};
// The values 11 and 12 both read as "Weak".
const EnumText kFlashIntensity[] = {{11, "Weak", "弱"}, {12, "Weak", "弱"}, {13, "Normal", "正常"}, {15, "Strong", "强"}};
const EnumText kWhiteBalance[] = {
    {1, "Auto", "自动"}, {2, "Tungsten", "白炽灯"}, {3, "Daylight", "日光"}, {4, "Fluorescent", "荧光灯"},
    {5, "Shade", "阴暗处"}, {129, "Manual", "手动控制"},
};
const EnumText kDigitalZoom[] = {{65536, "Off", "无"}, {65537, "2 x", nullptr}};
const EnumText kSharpness[] = {{0, "Normal", "正常"}, {1, "Soft", "柔化"}, {2, "Hard", "锐化"}};
const EnumText kLevel[] = {{0, "Normal", "正常"}, {1, "Low", "低"}, {2, "High", "高"}};

// Short aliases that keep the rule rows on one line.
constexpr auto E = MakerKind::Enum;
constexpr auto O = Precedence::Overwrite;

const MakerTagRule kCasioRules[] = {
    {0x0001, 19, E, Precedence::IfUnset, kRecordingMode},
    {0x0002, 106, E, O, kQuality, "Normal"},
    {0x0003, 108, E, O, kFocusMode, "Auto Focus"},
    {0x0004, 34, E, Precedence::IfUnset, kFlash, "Auto", "Off"},
    {0x0005, 117, E, O, kFlashIntensity, "Normal"},
    {0x0006, 31, MakerKind::Suffixed, O, {}, nullptr, nullptr, "0", " mm"},
    {0x0007, 33, E, O, kWhiteBalance, "Auto"},
    {0x000A, 110, E, O, kDigitalZoom, "Off"},
    {0x000B, 113, E, O, kSharpness, "Normal"},
    {0x000C, 111, E, O, kLevel, "Normal"},
    {0x000D, 112, E, O, kLevel, "Normal"},
};

// No header: the directory starts at the maker note, values count from the main TIFF header.
MakerLayout casioLayout(CExifInfo& x, std::uint64_t pos)
{
    MakerLayout l;
    l.ifdPos = pos;
    // Position 10 is where the TIFF header starts in the segment: after FF E1, the 2-byte length
    // and "Exif" with its two zero bytes.
    l.valueBase = 10;
    l.byteOrder = x.ByteOrder;
    l.swapWhenCountLarge = true;
    l.giveUpWhenStillLarge = true;
    l.rules = kCasioRules;
    l.ok = true;
    return l;
}

} // namespace

// Pairs the Casio maker id with casioLayout.
const MakerNoteFormat kCasioMakerNote{kMakerCasio, casioLayout};

} // namespace kx::exif
