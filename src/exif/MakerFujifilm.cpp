/*
 * Reads the maker note of Fujifilm pictures. fujifilmLayout checks the eight-byte header, finds
 * the directory from the offset after it and hands back a layout that points the generic walker at
 * kFujifilmRules. Most rules map a rounded number through one of the tables here to an English and
 * a Chinese text, and supply a default text. The exposure entry is printed as a number with an EV
 * suffix, and the first two entries are copied as plain text.
 */
#include "exif/ExifInfo.h"
#include "exif/MakerNote.h"

namespace kx::exif {

namespace {

// Several values map to the same text, so the text alone does not tell which of them was stored.
const EnumText kSharpness[] = {
    {1, "Soft", nullptr}, {2, "Soft", nullptr}, {3, "normal", nullptr}, {4, "hard", nullptr}, {5, "hard", nullptr},
};
const EnumText kWhiteBalance[] = {
    {0, "Auto", "自动"}, {256, "Daylight", "日光"}, {512, "Cloudy", "多云"},
    {768, "DaylightColor-fluorescence", "冷白荧光灯"}, {769, "DaywhiteColor-fluorescencey", "暖白荧光灯"},
    {770, "White-fluorescence", "白色荧光灯"}, {1024, "Incandenscense", "白炽灯"},
    {3840, "Custom white balance", "用户自定义白平衡"}, {3841, "Custom white balance2", "用户自定义白平衡2"},
};
// Shared by two rules, tags 0x1003 and 0x1004.
const EnumText kLevel[] = {{0, "normal", nullptr}, {256, "hight", nullptr}, {512, "low", nullptr}};
const EnumText kFlash[] = {
    {0, "Auto", "自动"}, {1, "On", "强制打开"}, {2, "Off", "关闭"}, {3, "Red-eye red", "去红眼"},
    {4, "external flash", "外接闪光灯"},
};
const EnumText kOffOn[] = {{0, "Off", "关闭"}, {1, "On", "打开"}};
const EnumText kFocusMode[] = {{0, "Auto Focus", "自动对焦"}, {1, "Manual Focus", "手动对焦"}};
const EnumText kPictureMode[] = {
    {0, "Auto", "自动"}, {1, "Portrait scene", "肖像模式"}, {2, "Landscape scene", "风景模式"},
    {4, "Sports scene", "运动模式"}, {5, "Night scene", "夜景模式"}, {6, "Program AE", "程序自动曝光模式"},
    {256, "Aperture prior AE", "自动光圈优先模式"}, {512, "Shutter prior AE", "自动快门优先模式"},
    {768, "Manual exposure", "手动曝光模式"},
};
const EnumText kBlur[] = {{0, "No blur warning", "无模糊告警"}, {1, "Blur warning", "模糊告警"}};
const EnumText kFocusWarning[] = {{0, "Auto Focus good", "自动聚焦良好"}, {1, "Out of focus", "失焦"}};
const EnumText kAeWarning[] = {{0, "AE good", "自动曝光良好"}, {1, "Over exposure ", "超出曝光范围"}};

// Short names that keep the rule table below to one line per tag.
constexpr auto E = MakerKind::Enum;
constexpr auto O = Precedence::Overwrite;

// Entries whose tags are not listed here are skipped by the walker; a rule's item number picks the
// picture item that receives the text.
const MakerTagRule kFujifilmRules[] = {
    {0x0000, 122, MakerKind::Plain},
    {0x1000, 106, MakerKind::Plain},
    {0x1001, 113, E, O, kSharpness, "normal"},
    {0x1002, 33, E, O, kWhiteBalance, "Auto"},
    {0x1003, 112, E, O, kLevel, "normal"},
    {0x1004, 111, E, O, kLevel, "normal"},
    {0x1010, 34, E, O, kFlash, "Auto"},
    {0x1011, 117, MakerKind::Suffixed, O, {}, nullptr, nullptr, "0.##", " EV"},
    {0x1020, 105, E, O, kOffOn, "Off"},
    {0x1021, 108, E, O, kFocusMode, "Auto Focus"},
    {0x1030, 123, E, O, kOffOn, "Off"},
    {0x1031, 19, E, O, kPictureMode, "Auto"},
    {0x1300, 124, E, O, kBlur, "No blur warning"},
    {0x1301, 125, E, O, kFocusWarning, "Auto Focus good"},
    {0x1302, 126, E, O, kAeWarning, "AE good"},
};

// "FUJIFILM" + a little-endian directory offset; the directory and its values count from the
// start of the maker note and are little-endian whatever the file's order.
MakerLayout fujifilmLayout(CExifInfo& x, std::uint64_t pos)
{
    MakerLayout l;
    // Reads the note little-endian whatever the picture's byte order, as the fixed third argument
    // asks. The header may be padded or in any letter case, since it is trimmed and upper-cased
    // before the compare.
    const base::ByteReader le(x.Segment.data(), x.LoadedSize, false);
    const auto head = le.bytes(pos, 8);
    if (!head || CExifInfo::UpperAscii(CExifInfo::Trim(std::string(head->begin(), head->end()))) != "FUJIFILM")
        return l;
    const auto off = le.read32(pos + 8);
    if (!off)
        return l;
    l.byteOrder = 0x4949;
    // The offset counts from the note's first byte: a note at 1000 with offset 12 puts the entry
    // count at 1012.
    l.ifdPos = pos + *off;
    l.valueBase = std::int64_t(pos);
    l.rules = kFujifilmRules;
    l.ok = true;
    return l;
}

} // namespace

const MakerNoteFormat kFujifilmMakerNote{kMakerFujifilm, fujifilmLayout};

} // namespace kx::exif
