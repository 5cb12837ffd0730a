/*
 * Decodes the Canon maker note. canonLayout finds the directory and the base that its value
 * offsets count from, then hands over kCanonRules, which binds each tag to a handler. Each handler
 * checks the entry's type and count, reads the value through the CExifInfo reader and turns it
 * into text for an item with ApplyMakerEnum or ApplyMakerText. Tags 0x0001 and 0x0004 hold SHORT
 * arrays whose elements are spread over several items by kSettings and shotInfo. The other tags
 * are ASCII texts or single LONGs formatted as numbers.
 */
#include "exif/ExifInfo.h"
#include "exif/MakerNote.h"

#include <cstdio>

namespace kx::exif {

namespace {

const EnumText kMacro[] = {{1, "Macro", "微距"}, {2, "Normal", "正常"}};
const EnumText kQuality[] = {{2, "normal", nullptr}, {3, "fine", nullptr}, {5, "super fine", nullptr}};
const EnumText kFlash[] = {
    {0, "flash did not fire", "未闪"}, {1, "auto", "自动"}, {2, "on", "开"}, {3, "red-eye reduction", "防红眼"},
    {4, "slow synchro", "慢同步"}, {5, "auto + red-eye reduction", "自动+防红眼"},
    {6, "on + red-eye reduction", "开+防红眼"}, {16, "external flash", "外接闪光灯"},
};
const EnumText kDrive[] = {{0, "single or timer", nullptr}, {1, "continuous", nullptr}};
const EnumText kFocusMode[] = {
    {0, "One-Shot", nullptr}, {1, "AI Servo", nullptr}, {2, "AI Focus", nullptr}, {3, "MF", nullptr},
    {4, "Single", nullptr}, {5, "Continuous", "continuous"}, {6, "MF", nullptr},
};
const EnumText kImageSize[] = {{0, "large", nullptr}, {1, "medium", nullptr}, {2, "small", nullptr}};
// A stored 0xFFFF comes back as -1 through the signed element read in cameraSettings, which is the
// value of the "low" row.
const EnumText kLevel[] = {{0, "normal", nullptr}, {1, "high", nullptr}, {-1, "low", nullptr}};
const EnumText kIso[] = {
    {0, "100", nullptr}, {1, "200", nullptr}, {2, "400", nullptr}, {15, "auto", "自动"},
    {16, "50", nullptr}, {17, "100", nullptr}, {18, "200", nullptr}, {19, "400", nullptr},
};
const EnumText kMetering[] = {{3, "Evaluative", nullptr}, {4, "Partial", nullptr}, {5, "Center-weighted", nullptr}};
const EnumText kFocusType[] = {
    {0, "manual", nullptr}, {1, "auto", nullptr}, {3, "close-up (macro)", nullptr}, {8, "locked (pan mode)", nullptr},
};
const EnumText kAfPoint[] = {
    {0x3000, "none (MF)", nullptr}, {0x3001, "auto-selected", nullptr}, {0x3002, "right", nullptr},
    {0x3003, "center", nullptr}, {0x3004, "left", nullptr},
};
const EnumText kEasyMode[] = {
    {0, "Full Auto", "全自动"}, {1, "Manual", "手动"}, {2, "Landscape", "风景"}, {3, "Fast Shutter", "快速快门"},
    {4, "Slow Shutter", "慢速快门"}, {5, "Night", "夜景"}, {6, "B&W", "黑/白"}, {7, "Sepia", "怀旧"},
    {8, "Portrait", "肖像"}, {9, "Sports", "运动"}, {10, "Macro / Close-Up", nullptr}, {11, "Pan Focus", "泛焦"},
};
const EnumText kExposureMode[] = {
    {1, "Program", "程序设定"}, {2, "Tv-priority", "快门优先"}, {3, "Av-priority", "光圈优先"},
    {4, "Manual", "手动"}, {5, "A-DEP", nullptr},
};
const EnumText kFlashActivity[] = {{0, "did not fire", "未闪"}, {1, "fired", "闪"}};
const EnumText kWhiteBalance[] = {
    {0, "auto", "自动"}, {1, "Sunny", "晴天"}, {2, "Cloudy", "多云"}, {3, "Tungsten", "白炽灯"},
    {4, "fluorescence", "荧光灯"}, {5, "Flash", "闪光灯"}, {6, "Custom", "用户自定义"},
};
const EnumText kFlashBias[] = {
    {0, "0 EV", nullptr}, {12, "0.33 EV", nullptr}, {16, "0.50 EV", nullptr}, {20, "0.67 EV", nullptr},
    {32, "1 EV", nullptr}, {44, "1.33 EV", nullptr}, {48, "1.50 EV", nullptr}, {52, "1.67 EV", nullptr},
    {64, "2 EV", nullptr}, {-12, "-0.33 EV", nullptr}, {-16, "-0.50 EV", nullptr}, {-20, "-0.67 EV", nullptr},
    {-32, "-1 EV", nullptr}, {-44, "-1.33 EV", nullptr}, {-48, "-1.50 EV", nullptr}, {-52, "-1.67 EV", nullptr},
    {-64, "-2 EV", nullptr},
};

// One element of a camera-settings style array: item, its table, precedence and defaults.
struct ArrayField {
    // Element number in the SHORT array, counting from 0 at the array's first word.
    int index;
    MakerTagRule rule;
};

// Rows must stay in ascending index order, because cameraSettings stops at the first index that
// the array's count does not reach.
const ArrayField kSettings[] = {
    {1, {0, 105, MakerKind::Enum, Precedence::Overwrite, kMacro, "normal"}},
    {3, {0, 106, MakerKind::Enum, Precedence::Overwrite, kQuality, "fine"}},
    {4, {0, 34, MakerKind::Enum, Precedence::Overwrite, kFlash, "auto", "flash did not fire"}},
    {5, {0, 107, MakerKind::Enum, Precedence::Overwrite, kDrive}},
    {7, {0, 108, MakerKind::Enum, Precedence::Overwrite, kFocusMode}},
    {10, {0, 109, MakerKind::Enum, Precedence::Overwrite, kImageSize}},
    {12, {0, 110, MakerKind::Custom}},
    {13, {0, 111, MakerKind::Enum, Precedence::Overwrite, kLevel, "normal"}},
    {14, {0, 112, MakerKind::Enum, Precedence::Overwrite, kLevel, "normal"}},
    {15, {0, 113, MakerKind::Enum, Precedence::Overwrite, kLevel, "normal"}},
    {16, {0, 20, MakerKind::Enum, Precedence::IfUnset, kIso, "auto", "100"}},
    {17, {0, 32, MakerKind::Enum, Precedence::IfUnset, kMetering}},
    {18, {0, 114, MakerKind::Enum, Precedence::Overwrite, kFocusType, "auto"}},
    {19, {0, 115, MakerKind::Custom, Precedence::Overwrite, kAfPoint, "auto-selected"}},
    {20, {0, 19, MakerKind::Custom, Precedence::Overwrite, kExposureMode, "Program", "Full Auto"}},
    {28, {0, 116, MakerKind::Custom, Precedence::Overwrite, kFlashActivity, "did not fire"}},
};

// Position of a SHORT array's data, or 0 when the entry is not a SHORT array above minCount.
std::uint64_t shortArray(const CExifInfo& x, std::uint64_t entry, std::int64_t base, std::uint32_t minCount,
                         std::uint32_t& count)
{
    const base::ByteReader r = x.Reader();
    // Type 3 is SHORT.
    if (r.read16(entry + 2).value_or(0) != 3)
        return 0;
    count = r.read32(entry + 4).value_or(0);
    // Only counts above minCount pass. Because of this, callers may read elements 0 to minCount
    // without further checks. Every accepted array is also longer than 4 bytes, so its data always
    // sit at base plus the entry's offset and never inside the entry itself.
    if (count <= minCount)
        return 0;
    const std::int64_t at = base + std::int64_t(r.read32(entry + 8).value_or(0));
    // A negative position (base may be negative) or an array running past the data gives 0, which
    // also stands for "no array".
    if (at < 0 || !r.contains(std::uint64_t(at), std::uint64_t(count) * 2))
        return 0;
    return std::uint64_t(at);
}

void cameraSettings(CExifInfo& x, std::uint64_t entry, std::int64_t base, const MakerTagRule&)
{
    std::uint32_t count = 0;
    // More than 16 elements are required, so indices up to 16 are always inside the array,
    // including element 11, which is read for the easy mode.
    const std::uint64_t data = shortArray(x, entry, base, 16, count);
    if (data == 0)
        return;
    // Each element is read as a signed 16-bit value, so 0xFFFF gives -1.
    auto element = [&](int index) { return std::int64_t(std::int16_t(x.GetWord(data + 2 * std::uint64_t(index)))); };
    for (const ArrayField& f : kSettings) {
        if (std::uint32_t(f.index) >= count)
            return;  // elements are read in order; the first one the count does not reach ends it
        const std::int64_t v = element(f.index);
        const MakerTagRule& rule = f.rule;
        if (rule.kind == MakerKind::Enum) {
            ApplyMakerEnum(x, rule, v);
        } else if (rule.item == item::kDigitalZoom) {
            const std::string t = std::to_string(v * 2) + " x";
            ApplyMakerText(x, rule, t, t);
        } else if (rule.item == item::kExposureProgram && v == 0) {
            std::string en, zh;
            LookupEnum(kEasyMode, element(11), en, zh);
            ApplyMakerText(x, rule, en, zh);
        } else if ((rule.item == item::kAfPointSelected && v == 0) || (rule.item == item::kFlashActivity && v == -1)) {
            ApplyMakerText(x, rule, "", "");
        } else {
            ApplyMakerEnum(x, rule, v);
        }
    }
}

void shotInfo(CExifInfo& x, std::uint64_t entry, std::int64_t base, const MakerTagRule&)
{
    std::uint32_t count = 0;
    const std::uint64_t data = shortArray(x, entry, base, 7, count);
    if (data == 0)
        return;
    // White balance is element 7 (byte 14), which any accepted array of more than 7 elements
    // contains. Flash bias is element 15 (byte 30) and is applied only when there are at least 16
    // elements.
    const MakerTagRule white{0, 33, MakerKind::Enum, Precedence::Overwrite, kWhiteBalance, "auto"};
    ApplyMakerEnum(x, white, std::int16_t(x.GetWord(data + 14)));
    if (count >= 16) {
        const MakerTagRule bias{0, 117, MakerKind::Enum, Precedence::Overwrite, kFlashBias, "0 EV"};
        ApplyMakerEnum(x, bias, std::int16_t(x.GetWord(data + 30)));
    }
}

// ASCII entries: the printable bytes of the whole count.
bool asciiText(CExifInfo& x, std::uint64_t entry, std::int64_t base, std::uint32_t minCount, std::string& text)
{
    const base::ByteReader r = x.Reader();
    if (r.read16(entry + 2).value_or(0) != 2)
        return false;
    const std::uint32_t count = r.read32(entry + 4).value_or(0);
    if (count < minCount)
        return false;
    // Texts of up to four bytes sit in the entry's own value field at entry + 8; longer texts sit
    // at base plus the offset.
    const std::int64_t at = count > 4 ? base + std::int64_t(r.read32(entry + 8).value_or(0)) : std::int64_t(entry + 8);
    if (at < 0)
        return false;
    const auto raw = r.bytes(std::uint64_t(at), count);
    // A text that does not lie wholly inside the data leaves the item untouched.
    if (!raw)
        return false;
    text = x.PrintableText(*raw);
    return true;
}

void imageType(CExifInfo& x, std::uint64_t entry, std::int64_t base, const MakerTagRule& rule)
{
    std::string t;
    // Serves both tags 0x0006 and 0x0009, with surrounding blanks trimmed.
    if (asciiText(x, entry, base, 0, t))
        ApplyMakerText(x, rule, CExifInfo::Trim(t), CExifInfo::Trim(t));
}

void firmware(CExifInfo& x, std::uint64_t entry, std::int64_t base, const MakerTagRule& rule)
{
    std::string t;
    // Needs at least 24 bytes. The first 17 printable bytes are skipped and the rest is trimmed,
    // so 17 printable bytes or fewer give an empty value.
    if (asciiText(x, entry, base, 24, t)) {
        const std::string v = t.size() > 17 ? CExifInfo::Trim(std::string_view(t).substr(17)) : std::string();
        ApplyMakerText(x, rule, v, v);
    }
}

bool singleLong(const CExifInfo& x, std::uint64_t entry, std::uint32_t& v)
{
    const base::ByteReader r = x.Reader();
    // A single LONG (type 4, count 1) keeps its value inside the entry at +8, so no base is
    // needed.
    if (r.read16(entry + 2).value_or(0) != 4 || r.read32(entry + 4).value_or(0) != 1)
        return false;
    v = r.read32(entry + 8).value_or(0);
    return true;
}

void imageNumber(CExifInfo& x, std::uint64_t entry, std::int64_t, const MakerTagRule& rule)
{
    std::uint32_t v = 0;
    if (!singleLong(x, entry, v))
        return;
    char buf[32];
    // The thousands part is cut to 16 bits and then to three digits: 1234567 gives "234-0567".
    std::snprintf(buf, sizeof buf, "%03u-%04u", unsigned(std::uint16_t(v / 1000) % 1000), unsigned(v % 1000));
    ApplyMakerText(x, rule, buf, buf);
}

void serialNumber(CExifInfo& x, std::uint64_t entry, std::int64_t, const MakerTagRule& rule)
{
    std::uint32_t v = 0;
    if (!singleLong(x, entry, v))
        return;
    char buf[32];
    // The high 16 bits are printed as four hex digits and the low 16 bits as five decimals:
    // 0x01230045 gives "0123-00069".
    std::snprintf(buf, sizeof buf, "%04X-%05u", unsigned(v >> 16), unsigned(v & 0xFFFF));
    ApplyMakerText(x, rule, buf, buf);
}

const MakerTagRule kCanonRules[] = {
    {0x0001, 0, MakerKind::Custom, Precedence::Overwrite, {}, nullptr, nullptr, "0", "", cameraSettings},
    {0x0004, 0, MakerKind::Custom, Precedence::Overwrite, {}, nullptr, nullptr, "0", "", shotInfo},
    {0x0006, 118, MakerKind::Custom, Precedence::Overwrite, {}, nullptr, nullptr, "0", "", imageType},
    {0x0007, 8, MakerKind::Custom, Precedence::Overwrite, {}, nullptr, nullptr, "0", "", firmware},
    {0x0008, 119, MakerKind::Custom, Precedence::Overwrite, {}, nullptr, nullptr, "0", "", imageNumber},
    {0x0009, 120, MakerKind::Custom, Precedence::Overwrite, {}, nullptr, nullptr, "0", "", imageType},
    {0x000C, 121, MakerKind::Custom, Precedence::Overwrite, {}, nullptr, nullptr, "0", "", serialNumber},
};

// No header: the directory starts at the maker note. Some cameras (and editors) moved the
// maker note without fixing its offsets, so the position of the "Firmware Version" text,
// which entry 7 points at, gives the real base.
MakerLayout canonLayout(CExifInfo& x, std::uint64_t pos)
{
    MakerLayout l;
    l.byteOrder = x.ByteOrder;
    const std::uint64_t entry = FindMakerEntry(x, pos, 0x0007);
    if (entry == 0)
        return l;
    const std::uint32_t firmwareOffset = x.GetLong(entry + 8);
    if (firmwareOffset == 0)
        return l;
    // The first match in the whole loaded segment is taken.
    const std::int64_t p = x.FindInSegment("Firmware Version", 0, x.LoadedSize);
    if (p < 0)
        return l;
    l.ifdPos = pos;
    // The base is chosen so that base plus entry 7's offset lands on the found text. For example,
    // text at 900 with an offset of 700 gives a base of 200, and every other offset in the note is
    // shifted the same way.
    l.valueBase = p - std::int64_t(firmwareOffset);
    l.rules = kCanonRules;
    l.ok = true;
    return l;
}

} // namespace

const MakerNoteFormat kCanonMakerNote{kMakerCanon, canonLayout};

} // namespace kx::exif
