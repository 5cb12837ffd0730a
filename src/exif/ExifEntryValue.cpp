/*
 * Decodes one TIFF directory entry found in the engine's loaded segment into ValueText,
 * ValueNumber and ValuePresent, and returns how many components the entry holds. GetEntryValue
 * reads the entry's type, count and four-byte field. It takes the data from the field itself when
 * they fit in four bytes, and from tiffBase plus the field otherwise. Integers and rationals are
 * formatted one by one through base::FormatFloat and joined by commas. Each call resets the three
 * members first, and callers read them afterwards.
 */
#include "common/base/NumberFormat.h"
#include "exif/ExifInfo.h"
#include "exif/TiffFormat.h"

#include <algorithm>

namespace kx::exif {

namespace {

// A value exactly halfway between two outputs is rounded to the one farther from zero, for
// negative values as well.
constexpr auto kAway = base::RoundMode::HalfAwayFromZero;

// A null numberFormat uses the format "0".
std::string fmt(const char* numberFormat, double v)
{
    return base::FormatFloat(numberFormat ? numberFormat : "0", v, kAway);
}

} // namespace

int CExifInfo::GetEntryValue(std::uint64_t entryPos, int rationalMode, std::int64_t tiffBase, const char* numberFormat)
{
    ValueText.clear();
    ValueNumber = 0;
    ValuePresent = false;
    const base::ByteReader r = Reader();
    const auto type = r.read16(entryPos + 2);
    const auto count = r.read32(entryPos + 4);
    const auto field = r.read32(entryPos + 8);
    // A failed read of type, count or field, or a type of 0 or above kLastKnownType, gives 0 with
    // ValuePresent false.
    if (!type || !count || !field || *type == 0 || *type > kLastKnownType)
        return 0;
    // Float and double entries count as present but get no text or number. The count is capped to
    // fit an int: 0xFFFFFFFF gives 0x7FFFFFFF.
    if (*type == kTypeFloat || *type == kTypeDouble) {
        ValuePresent = true;
        return int(std::min<std::uint32_t>(*count, 0x7FFFFFFF));
    }

    // Three SHORTs take 6 bytes, more than the field holds, so they are read at tiffBase+field;
    // two SHORTs (4 bytes) are read inside the entry at entryPos+8. The 64-bit product cannot
    // overflow for any 32-bit count.
    const std::uint64_t size = std::uint64_t(*count) * std::uint64_t(TypeSize(*type));
    std::uint64_t dataPos = entryPos + 8;
    if (size > 4) {
        const std::int64_t p = tiffBase + std::int64_t(*field);
        if (p < 0)
            return 0;
        dataPos = std::uint64_t(p);
    }
    if (!r.contains(dataPos, size))
        return 0;  // what lies outside the segment is absent
    ValuePresent = true;
    const int components = int(*count);

    switch (*type) {
    case kTypeAscii:
    case kTypeUndefined: {
        // For text types, ValueNumber is the raw field: either the data bytes stored in the entry
        // or their offset.
        ValueNumber = double(*field);
        // UNDEFINED data longer than 80 bytes count as present but are given no text.
        if (*type == kTypeUndefined && size > 80)
            return components;
        ValueText = PrintableText(*r.bytes(dataPos, size));
        return components;
    }
    case kTypeByte:
    case kTypeSByte:
    case kTypeShort:
    case kTypeSShort:
    case kTypeLong:
    case kTypeSLong: {
        const int width = TypeSize(*type);
        std::string text;
        text.reserve(std::size_t(size) * 2);
        // The first component goes to ValueNumber, and every component is formatted and joined by
        // commas, so SHORTs 1 and 2 give "1,2".
        for (std::uint32_t i = 0; i < *count; ++i) {
            const std::uint64_t at = dataPos + std::uint64_t(i) * std::uint64_t(width);
            double v = 0;
            switch (*type) {
            case kTypeByte: v = *r.read8(at); break;
            case kTypeSByte: v = std::int8_t(*r.read8(at)); break;
            case kTypeShort: v = *r.read16(at); break;
            case kTypeSShort: v = *r.readS16(at); break;
            case kTypeLong: v = *r.read32(at); break;
            default: v = *r.readS32(at); break;
            }
            if (i == 0)
                ValueNumber = v;
            else
                text += ',';
            text += fmt(numberFormat, v);
        }
        ValueText = std::move(text);
        return components;
    }
    default: { // kTypeRational, kTypeSRational
        const bool isSigned = *type == kTypeSRational;
        std::string text;
        for (std::uint32_t i = 0; i < *count; ++i) {
            const std::uint64_t at = dataPos + std::uint64_t(i) * 8;
            double num, den;
            if (isSigned) {
                num = *r.readS32(at);
                den = *r.readS32(at + 4);
            } else {
                num = *r.read32(at);
                den = *r.read32(at + 4);
            }
            // A zero numerator or denominator in any component replaces all text built so far with
            // one formatted 0 and ends the loop. ValueNumber keeps an earlier component's value,
            // or stays 0.
            if (num == 0 || den == 0) {
                text = fmt(numberFormat, 0);
                break;
            }
            const double value = num / den;
            if (i == 0)
                ValueNumber = value;
            else
                text += ',';
            // Mode 1 with an unsigned 1/250 gives "1/250" and with 10/1 gives "10". Mode 3 gives
            // "num:den", mode 4 gives "num/den", mode 5 gives "1/" followed by the quotient, and
            // any other mode gives the quotient alone.
            switch (rationalMode) {
            case 1:
                if (!isSigned && num >= den)
                    text += fmt(numberFormat, value);
                else
                    text += "1/" + fmt(numberFormat, den / num);
                break;
            case 3:
                text += fmt(numberFormat, num) + ":" + fmt(numberFormat, den);
                break;
            case 4:
                text += fmt(numberFormat, num) + "/" + fmt(numberFormat, den);
                break;
            case 5:
                text += "1/" + fmt(numberFormat, value);
                break;
            default:
                text += fmt(numberFormat, value);
                break;
            }
        }
        ValueText = std::move(text);
        return components;
    }
    }
}

} // namespace kx::exif
