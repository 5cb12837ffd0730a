/*
 * Sends a maker note to the brand whose code matches the picture's, then runs the shared directory
 * walk over the layout that brand's header function returns. The walk reads each 12-byte entry,
 * takes the first rule with its tag and turns the value into text according to the rule's kind.
 * ApplyMakerText then writes that text to the picture item, unless the precedence keeps the old
 * value. The picture's byte order is changed during both steps and restored by OrderGuard when
 * DecodeMakerNote returns.
 */
#include "common/base/NumberFormat.h"
#include "exif/ExifInfo.h"
#include "exif/MakerNote.h"
#include "exif/TiffFormat.h"

namespace kx::exif {

namespace {

const MakerNoteFormat* const kFormats[] = {
    &kNikonMakerNote, &kCanonMakerNote, &kFujifilmMakerNote, &kOlympusMakerNote, &kCasioMakerNote,
};

// Restores the picture's byte order on scope exit, since layout functions and the walk both
// overwrite it.
struct OrderGuard {
    CExifInfo& x;
    std::uint16_t saved;
    explicit OrderGuard(CExifInfo& e) : x(e), saved(e.ByteOrder) {}
    ~OrderGuard() { x.ByteOrder = saved; }
};

std::uint16_t otherOrder(std::uint16_t order)
{
    return order == 0x4D4D ? 0x4949 : 0x4D4D;
}

} // namespace

void DecodeMakerNote(CExifInfo& x, std::uint64_t makerPos)
{
    for (const MakerNoteFormat* f : kFormats) {
        if (f->makerCode != x.MakerCode)
            continue;
        OrderGuard guard(x);
        const MakerLayout layout = f->layout(x, makerPos);
        if (layout.ok)
            WalkMakerIfd(x, layout);
        // Only the first format with the brand's code is tried, even when its header check failed.
        return;
    }
}

std::uint64_t FindMakerEntry(const CExifInfo& x, std::uint64_t ifdPos, std::uint16_t tag)
{
    const base::ByteReader r = x.Reader();
    const auto count = r.read16(ifdPos);
    if (!count)
        return 0;
    for (std::uint32_t i = 0; i < *count; ++i) {
        // Entries follow the two-byte count at 12 bytes each, so entry 3 starts at ifdPos + 38.
        const std::uint64_t entry = ifdPos + 2 + std::uint64_t(i) * 12;
        const auto t = r.read16(entry);
        // A truncated directory ends the search and returns 0, as a missing tag does.
        if (!t || !r.contains(entry, 12))
            return 0;
        if (*t == tag)
            return entry;
    }
    return 0;
}

bool ApplyMakerText(CExifInfo& x, const MakerTagRule& rule, const std::string& en, const std::string& zh)
{
    if (x.ItemHasValue(rule.item)) {
        if (rule.precedence == Precedence::IfUnset)
            return false;
        // With IfUnsetOrUnknown, an item that already has a value is replaced only when its
        // English value is exactly "unknown".
        if (rule.precedence == Precedence::IfUnsetOrUnknown && x.ItemValue(rule.item, kLangEnglish) != "unknown")
            return false;
    }
    x.SetItemValue(rule.item, en, zh);
    // Without default1 the item's default is left untouched; with it, a missing default2 becomes
    // an empty text.
    if (rule.default1)
        x.SetItemDefault(rule.item, rule.default1, rule.default2 ? rule.default2 : "");
    return true;
}

void ApplyMakerEnum(CExifInfo& x, const MakerTagRule& rule, std::int64_t value)
{
    std::string en, zh;
    LookupEnum(rule.table, value, en, zh);
    ApplyMakerText(x, rule, en, zh);
}

void WalkMakerIfd(CExifInfo& x, const MakerLayout& layout)
{
    x.ByteOrder = layout.byteOrder;
    auto count = x.Reader().read16(layout.ifdPos);
    if (!count)
        return;
    // The order is swapped only for layouts that ask for it, and the count is then read again in
    // the other order.
    if (*count >= 256 && layout.swapWhenCountLarge) {
        x.ByteOrder = otherOrder(x.ByteOrder);
        count = x.Reader().read16(layout.ifdPos);
        if (*count >= 256 && layout.giveUpWhenStillLarge)
            return;
    }
    const base::ByteReader r = x.Reader();
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::uint64_t entry = layout.ifdPos + 2 + std::uint64_t(i) * 12;
        if (!r.contains(entry, 12))
            return;  // the rest of the directory lies outside the segment
        const std::uint16_t tag = *r.read16(entry);
        for (const MakerTagRule& rule : layout.rules) {
            if (rule.tag != tag)
                continue;
            if (rule.kind == MakerKind::Custom) {
                rule.custom(x, entry, layout.valueBase, rule);
                break;
            }
            if (rule.kind == MakerKind::Version) {
                const auto type = *r.read16(entry + 2);
                const auto n = *r.read32(entry + 4);
                // Bytes 0,2,1,0 give "0210", and bytes above 9 are kept as characters.
                if (type != kTypeUndefined || n != 4)
                    break;
                std::string v;
                for (int k = 0; k < 4; ++k) {
                    const std::uint8_t b = *r.read8(entry + 8 + std::uint64_t(k));
                    v += b <= 9 ? char('0' + b) : char(b);
                }
                const std::string t = CExifInfo::Trim(x.TextCodec.toUtf8(v));
                ApplyMakerText(x, rule, t, t);
                break;
            }
            const bool suffixed = rule.kind == MakerKind::Suffixed;
            // Kinds other than Suffixed decode with format "0", and Enum then rounds the number,
            // so 2.6 is looked up as 3.
            x.GetEntryValue(entry, 2, layout.valueBase, suffixed ? rule.format : "0");
            if (!x.ValuePresent)
                break;
            if (rule.kind == MakerKind::Enum) {
                ApplyMakerEnum(x, rule, base::RoundToInt(x.ValueNumber));
            } else {
                std::string t = CExifInfo::Trim(x.ValueText);
                // An empty text gets no suffix, so "0.33" with " EV" becomes "0.33 EV" while an
                // empty text stays empty.
                if (suffixed && !t.empty())
                    t += rule.suffix;
                ApplyMakerText(x, rule, t, t);
            }
            break;
        }
    }
}

} // namespace kx::exif
