/*
 * Reads Nikon maker notes in three header variants, all told apart in nikonLayout. These are a
 * note with no "NIKON" header, the first-generation header whose seventh byte is 1, and a header
 * with its own TIFF byte-order mark and directory offset. The first generation uses
 * kNikonGen1Rules, whose values are looked up in tables. The other two use kNikonRules, with the
 * value base checked against where the colour-mode text really lies. Byte-order changes made here
 * are undone by the caller's guard after the walk.
 */
#include "common/base/NumberFormat.h"
#include "exif/ExifInfo.h"
#include "exif/MakerNote.h"

#include <cstdlib>

namespace kx::exif {

namespace {

// ISO as "0,200": the number after the first comma, when it is not 0.
void nikonIso(CExifInfo& x, std::uint64_t entry, std::int64_t base, const MakerTagRule& rule)
{
    // The ISO entry is decoded as text like "0,200": the text after the comma gives strtol "200",
    // so 200 is set. "0,0", or a text with no comma, leaves the item as it was.
    x.GetEntryValue(entry, 2, base, "0");
    if (!x.ValuePresent)
        return;
    const size_t comma = x.ValueText.find(',');
    if (comma == std::string::npos)
        return;
    const long iso = std::strtol(x.ValueText.c_str() + comma + 1, nullptr, 10);
    if (iso != 0)
        ApplyMakerText(x, rule, std::to_string(iso), std::to_string(iso));
}

void nikonDigitalZoom(CExifInfo& x, std::uint64_t entry, std::int64_t base, const MakerTagRule& rule)
{
    // A ratio of exactly 1 reads "no", and any other non-empty text gets " x", so "1.5" becomes
    // "1.5 x". An empty text is still applied.
    x.GetEntryValue(entry, 2, base, "0.###");
    if (!x.ValuePresent)
        return;
    std::string t = CExifInfo::Trim(x.ValueText);
    if (x.ValueNumber == 1.0)
        t = "no";
    else if (!t.empty())
        t += " x";
    ApplyMakerText(x, rule, t, t);
}

const EnumText kAfPoint[] = {
    {0x0000, "Center", "中央"}, {0x0100, "Top", "顶部"}, {0x0200, "Bottom", "底部"}, {0x0300, "Left", "左边"},
    {0x0400, "Right", "右边"}, {0x0001, "DynamicAF(center)", nullptr}, {0x1000, "SingleAreaAF(center)", nullptr},
    {0x1010, "SingleAreaAF(center)", nullptr},
};

// The AF point is looked up by its four version-byte characters ("0100" = bytes 0,1,0,0).
void nikonAfPoint(CExifInfo& x, std::uint64_t entry, std::int64_t, const MakerTagRule& rule)
{
    const base::ByteReader r = x.Reader();
    // Only an UNDEFINED entry of four bytes is read; its bytes lie inline at entry + 8.
    if (r.read16(entry + 2).value_or(0) != 7 || r.read32(entry + 4).value_or(0) != 4)
        return;
    std::string v;
    std::int64_t key = 0;
    bool digits = true;
    for (int k = 0; k < 4; ++k) {
        const std::uint8_t b = r.read8(entry + 8 + std::uint64_t(k)).value_or(0);
        v += b <= 9 ? char('0' + b) : char(b);
        digits = digits && b <= 9;
        // Each byte from 0 to 9 becomes a hex digit of the key, so bytes 0,1,0,0 give 0x0100 and
        // "Top". Any other byte makes the result "Unknown".
        key = key * 16 + (b <= 9 ? b : 0);
    }
    std::string en = "Unknown", zh = "未知";
    if (digits) {
        for (const EnumText& e : kAfPoint) {
            if (e.value == key) {
                en = e.en;
                zh = e.zh ? e.zh : e.en;
            }
        }
    }
    ApplyMakerText(x, rule, en, zh);
}

// The white balance entry only fills an unset or "unknown" item, and flash only fills an unset
// one; ISO, digital zoom and AF point go through the custom functions above.
const MakerTagRule kNikonRules[] = {
    {0x0001, 122, MakerKind::Version},
    {0x0002, 20, MakerKind::Custom, Precedence::Overwrite, {}, "100", nullptr, "0", "", nikonIso},
    {0x0003, 127, MakerKind::Plain, Precedence::Overwrite, {}, "COLOR"},
    {0x0004, 106, MakerKind::Plain, Precedence::Overwrite, {}, "FINE"},
    {0x0005, 33, MakerKind::Plain, Precedence::IfUnsetOrUnknown, {}, "AUTO"},
    {0x0006, 113, MakerKind::Plain, Precedence::Overwrite, {}, "AUTO", "NORMAL"},
    {0x0007, 108, MakerKind::Plain},
    {0x0008, 34, MakerKind::Plain, Precedence::IfUnset, {}, "NORMAL"},
    {0x000F, 128, MakerKind::Plain, Precedence::Overwrite, {}, "AUTO"},
    {0x0080, 129, MakerKind::Plain, Precedence::Overwrite, {}, "AUTO", "NORMAL"},
    {0x0082, 130, MakerKind::Plain, Precedence::Overwrite, {}, "OFF"},
    {0x0085, 131, MakerKind::Suffixed, Precedence::Overwrite, {}, nullptr, nullptr, "0.###", " m"},
    {0x0086, 110, MakerKind::Custom, Precedence::Overwrite, {}, "no", nullptr, "0", "", nikonDigitalZoom},
    {0x0088, 115, MakerKind::Custom, Precedence::Overwrite, {}, nullptr, nullptr, "0", "", nikonAfPoint},
};

const EnumText kGen1Quality[] = {
    {1, "VGA Basic", nullptr}, {2, "VGA Normal", nullptr}, {3, "VGA Fine", nullptr},
    {4, "SXGA Basic", nullptr}, {5, "SXGA Normal", nullptr}, {6, "SXGA Fine", nullptr},
    {10, "UVGA Basic", nullptr}, {11, "UVGA Normal", nullptr}, {12, "UVGA Fine", nullptr},
};
const EnumText kGen1Color[] = {{1, "Color", "彩色"}, {2, "B&W", "黑白"}};
const EnumText kGen1Adjust[] = {
    {0, "Normal", "正常"}, {1, "Bright+", "增加亮度"}, {2, "Bright-", "降低亮度"},
    {3, "Contrast+", "增加对比度"}, {4, "Contrast-", "降低对比度"},
};
const EnumText kGen1Iso[] = {{0, "80", nullptr}, {2, "160", nullptr}, {4, "320", nullptr}, {5, "100", nullptr}};
const EnumText kGen1White[] = {
    {0, "Auto", "自动"}, {1, "Preset", "预置"}, {2, "Daylight", "日光"}, {3, "Incandescense", "白炽灯"},
    {4, "Fluorescence", "荧光灯"}, {5, "Cloudy", "多云"}, {6, "SpeedLight", "闪光灯"},
};

// First-generation rules: every value except the zoom ratio is a number looked up in the tables
// above.
const MakerTagRule kNikonGen1Rules[] = {
    {0x0003, 106, MakerKind::Enum, Precedence::Overwrite, kGen1Quality},
    {0x0004, 127, MakerKind::Enum, Precedence::Overwrite, kGen1Color},
    {0x0005, 129, MakerKind::Enum, Precedence::Overwrite, kGen1Adjust, "Normal"},
    {0x0006, 20, MakerKind::Enum, Precedence::Overwrite, kGen1Iso, "100"},
    {0x0007, 33, MakerKind::Enum, Precedence::IfUnset, kGen1White, "Auto"},
    {0x000A, 110, MakerKind::Suffixed, Precedence::Overwrite, {}, nullptr, nullptr, "0.#", " x"},
};

// Count of 256 or more: the directory is in the other byte order.
void settleOrder(CExifInfo& x, std::uint64_t ifdPos)
{
    const auto count = x.Reader().read16(ifdPos);
    // An unreadable count leaves the order unchanged. A directory of 12 entries read in the wrong
    // order shows 0x0C00 = 3072, which swaps the order.
    if (count && *count >= 256)
        x.ByteOrder = x.ByteOrder == 0x4D4D ? 0x4949 : 0x4D4D;
}

// Cameras that got their offsets wrong by a constant: the ColorMode text ("COLOR" or "B&W")
// is where entry 3 points, so its position fixes the base for the whole directory.
std::int64_t correctedBase(CExifInfo& x, std::uint64_t ifdPos, std::int64_t base)
{
    const std::uint64_t entry = FindMakerEntry(x, ifdPos, 0x0003);
    if (entry == 0)
        return base;
    // The entry's value field holds the colour-mode text's offset; zero leaves nothing to correct
    // by.
    const std::uint32_t c = x.GetLong(entry + 8);
    if (c == 0 || base < 0 || x.LoadedSize < 1)
        return base;
    std::int64_t p = x.FindInSegment("COLOR", std::uint64_t(base), x.LoadedSize - 1);
    if (p < 0)
        p = x.FindInSegment("B&W", std::uint64_t(base), x.LoadedSize - 1);
    // If "COLOR" is found at 500 and entry 3 stores 420, values count from 80. When neither text
    // is found, the base is kept.
    return p < 0 ? base : p - std::int64_t(c);
}

MakerLayout nikonLayout(CExifInfo& x, std::uint64_t pos)
{
    MakerLayout l;
    const base::ByteReader r = x.Reader();
    const auto head = r.bytes(pos, 5);
    const std::string name = head ? CExifInfo::UpperAscii(CExifInfo::Trim(std::string(head->begin(), head->end()))) : "";
    if (name != "NIKON") {
        l.ifdPos = pos;
        l.valueBase = 10;
    } else if (r.read8(pos + 6).value_or(0) == 1) {
        l.ifdPos = pos + 8;
        l.valueBase = 10;
        // First-generation notes keep a base of 10 with no correction, and return before the
        // shared end below.
        settleOrder(x, l.ifdPos);
        l.byteOrder = x.ByteOrder;
        l.rules = kNikonGen1Rules;
        l.ok = true;
        return l;
    } else {
        // The two order marks read the same in either byte order, so the reader's current order
        // does not matter here.
        const auto order = r.read16(pos + 10);
        if (!order)
            return l;
        x.ByteOrder = *order == 0x4D4D ? 0x4D4D : 0x4949;
        // A fresh reader, so the offset is read in the order just set.
        const auto off = x.Reader().read32(pos + 14);
        if (!off)
            return l;
        // Both the directory offset and the values count from the embedded header at pos + 10.
        l.ifdPos = pos + 10 + *off;
        l.valueBase = std::int64_t(pos) + 10;
    }
    settleOrder(x, l.ifdPos);
    l.byteOrder = x.ByteOrder;
    l.valueBase = correctedBase(x, l.ifdPos, l.valueBase);
    l.rules = kNikonRules;
    l.ok = true;
    return l;
}

} // namespace

const MakerNoteFormat kNikonMakerNote{kMakerNikon, nikonLayout};

} // namespace kx::exif
