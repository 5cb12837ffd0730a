/*
 * Reads Olympus maker notes. olympusLayout checks the "OLYMP" header, settles the directory's byte
 * order and finds the value base. The generic walker then applies kOlympusRules, using a custom
 * function for the digital zoom ratio.
 */
#include "common/base/NumberFormat.h"
#include "exif/ExifInfo.h"
#include "exif/MakerNote.h"

namespace kx::exif {

namespace {

const EnumText kQuality[] = {{1, "SQ", nullptr}, {2, "HQ", nullptr}, {3, "SHQ", nullptr}, {5, "SHQ", nullptr}};
const EnumText kMacro[] = {{0, "Normal", "正常"}, {1, "Macro", "微距"}, {2, "Super Macro Mode", "超级微距模式"}};

// A zoom ratio of 1 means no digital zoom and reads "0 x".
void digitalZoom(CExifInfo& x, std::uint64_t entry, std::int64_t base, const MakerTagRule& rule)
{
    x.GetEntryValue(entry, 2, base, "0.##");
    if (!x.ValuePresent)
        return;
    std::string t = CExifInfo::Trim(x.ValueText);
    // Any ratio that rounds to 1, such as 1.2, also reads "0 x", while 2 reads "2 x".
    if (base::RoundToInt(x.ValueNumber) == 1)
        t.assign(1, '0');
    if (!t.empty())
        t += " x";
    ApplyMakerText(x, rule, t, t);
}

const MakerTagRule kOlympusRules[] = {
    {0x0201, 106, MakerKind::Enum, Precedence::Overwrite, kQuality, "HQ"},
    {0x0202, 105, MakerKind::Enum, Precedence::Overwrite, kMacro, "Normal"},
    {0x0204, 110, MakerKind::Custom, Precedence::Overwrite, {}, nullptr, nullptr, "0.##", "", digitalZoom},
    {0x0207, 8, MakerKind::Plain},
    {0x0209, 120, MakerKind::Plain},
};

// "OLYMP" + 3 bytes, then the directory. Values count from the main TIFF header, unless the
// picture-information text shows that the maker note was moved (its entry points at it).
MakerLayout olympusLayout(CExifInfo& x, std::uint64_t pos)
{
    MakerLayout l;
    const auto head = x.Reader().bytes(pos, 5);
    if (!head || CExifInfo::UpperAscii(CExifInfo::Trim(std::string(head->begin(), head->end()))) != "OLYMP")
        return l;
    l.ifdPos = pos + 8;
    l.byteOrder = x.ByteOrder;
    const auto count = x.Reader().read16(l.ifdPos);
    if (!count)
        return l;
    // A count of 256 or more is taken as the wrong order. If the other order still gives 256 or
    // more, or the count cannot be read, the layout stays not ok.
    if (*count >= 256) {
        x.ByteOrder = x.ByteOrder == 0x4D4D ? 0x4949 : 0x4D4D;
        if (x.Reader().read16(l.ifdPos).value_or(256) >= 256)
            return l;
        l.byteOrder = x.ByteOrder;
    }
    l.valueBase = 10;
    const std::uint64_t entry = FindMakerEntry(x, l.ifdPos, 0x0208);
    if (entry != 0) {
        const std::uint32_t b = x.GetLong(entry + 8);
        if (b != 0) {
            const std::int64_t p = x.FindInSegment("[pictureInfo]", 0, x.LoadedSize);
            if (p >= 0)
                l.valueBase = p - std::int64_t(b);
        }
    }
    l.rules = kOlympusRules;
    l.ok = true;
    return l;
}

} // namespace

const MakerNoteFormat kOlympusMakerNote{kMakerOlympus, olympusLayout};

} // namespace kx::exif
