/*
 * Holds CExifInfo's shared helpers: the constructor, typed-size lookup, byte-order detection, item
 * value accessors and text helpers that clean, trim, upper-case, hex-format and date-format raw
 * EXIF text. Item accessors accept numbers 1 to kExifItemCount and read or write the slot of the
 * value set chosen by SetIndex(). ItemValue hands back a shared empty string when nothing is
 * stored. DetectMaker reads Make and may rewrite Model, so it needs both already set.
 */
#include "exif/ExifInfo.h"

#include <algorithm>
#include <cstdio>

namespace kx::exif {

namespace {
// ItemValue returns this by reference for absent items, so it must outlive every caller's use; a
// namespace-scope object does.
const std::string kEmpty;
}

// The segment buffer starts zero-filled at its full size, and the dictionary texts are built
// before any load.
CExifInfo::CExifInfo()
    : Segment(kSegmentBufferSize, 0)
{
    BuildDictionary();
}

int CExifInfo::TypeSize(std::uint16_t type)
{
    // Byte sizes of TIFF types 1 to 12, indexed by type. Type 0 and unknown types give 0, so any
    // size computed from them is 0.
    static constexpr int sizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type <= 12 ? sizes[type] : 0;
}

void CExifInfo::SetByteOrderFromSegment()
{
    // Offset 10 is where the TIFF header starts, after the APP1 marker, the length field and
    // "Exif\0\0". 0x4D4D means big-endian. Anything else, or a failed read of a short segment,
    // gives 0x4949.
    const auto order = base::ByteReader(Segment.data(), LoadedSize, false).read16(10);
    ByteOrder = (order && *order == 0x4D4D) ? 0x4D4D : 0x4949;
}

bool CExifInfo::ItemHasValue(int item) const
{
    // Item 0 and any number above kExifItemCount report no value.
    return item >= 1 && item <= kExifItemCount && Items[size_t(item)].HasValue[SetIndex()];
}

const std::string& CExifInfo::ItemValue(int item, int lang) const
{
    // lang must be 0 or 1; any other value, or an absent item, gives the shared empty string.
    if (!ItemHasValue(item) || lang < 0 || lang > 1)
        return kEmpty;
    return Items[size_t(item)].Value[SetIndex()][lang];
}

void CExifInfo::SetItemValue(int item, std::string english, std::string chinese)
{
    if (item < 1 || item > kExifItemCount)
        return;
    ExifItem& it = Items[size_t(item)];
    // Marks the item present only in the current value set.
    it.HasValue[SetIndex()] = true;
    it.Value[SetIndex()][kLangEnglish] = std::move(english);
    it.Value[SetIndex()][kLangChinese] = std::move(chinese);
}

void CExifInfo::SetItemDefault(int item, const std::string& first, const std::string& second)
{
    if (item < 1 || item > kExifItemCount)
        return;
    // Defaults are not kept per value set, so they apply whichever set is current.
    Items[size_t(item)].DefaultValue[0] = first;
    Items[size_t(item)].DefaultValue[1] = second;
}

std::string CExifInfo::PrintableText(std::span<const std::uint8_t> raw)
{
    std::string bytes;
    bytes.reserve(raw.size());
    // Bytes 0 to 31 are dropped, so NUL padding and control codes vanish: "AB\0\0" becomes "AB".
    for (std::uint8_t c : raw) {
        if (c > 31)
            bytes += char(c);
    }
    if (ExifTextCodec::isValidUtf8(bytes))
        return bytes;   // ASCII or UTF-8 already: no copy through the codec
    // Bytes that are not valid UTF-8 are converted by TextCodec.
    return TextCodec.toUtf8(bytes);
}

std::string CExifInfo::Trim(std::string_view s)
{
    size_t b = 0;
    size_t e = s.size();
    // Any byte at or below space, control bytes included, counts as blank at either end.
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(b, e - b));
}

std::string CExifInfo::UpperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return out;
}

std::string CExifInfo::HexText(std::uint32_t v)
{
    // "0x" and at least four upper-case hex digits, as printf's "0x%04X" writes them.
    static const char kHex[] = "0123456789ABCDEF";
    char buf[10];
    int n = 0;
    // The do-while writes at least one digit and pads to four: 0x1A gives "0x001A", 0x12345 gives
    // "0x12345". Ten bytes hold the eight digits a 32-bit value can need.
    do {
        buf[9 - n++] = kHex[v & 0xF];
        v >>= 4;
    } while (v != 0 || n < 4);
    std::string out("0x");
    out.append(buf + 10 - n, size_t(n));
    return out;
}

std::string CExifInfo::DateText(std::string_view raw)
{
    std::string t = Trim(raw);
    if (t.size() < 10)
        return {};
    // A date of blanks and separators only ("    :  :     :  :  ") is no date; trimming
    // would otherwise turn it into a text of 13 characters that looks like one.
    if (t.find_first_of("0123456789") == std::string::npos)
        return {};
    // Positions 4 and 7 are the colons of "YYYY:MM:DD", so the date part becomes "YYYY/MM/DD"
    // while the time keeps its colons.
    t[4] = '/';
    t[7] = '/';
    if (t == "0000/00/00 00:00:00" || t == "    /  /     :  :  ")
        return {};
    return t;
}

std::int64_t CExifInfo::FindInSegment(std::string_view pattern, std::uint64_t from, std::uint64_t to) const
{
    to = std::min<std::uint64_t>(to, LoadedSize);
    // The end is clamped to LoadedSize, and the pattern must be strictly shorter than the range.
    // The result is an offset from the start of Segment, not from `from`.
    if (pattern.empty() || from >= to || pattern.size() >= to - from)
        return -1;
    const auto* begin = Segment.data() + from;
    const auto* end = Segment.data() + to;
    const auto* hit = std::search(begin, end, pattern.begin(), pattern.end(),
                                  [](std::uint8_t a, char b) { return a == std::uint8_t(b); });
    return hit == end ? -1 : std::int64_t(hit - Segment.data());
}

std::uint16_t CExifInfo::MakerCodeFor(std::string_view make)
{
    const std::string m = UpperAscii(Trim(make));
    if (m.starts_with("NIKON"))
        return kMakerNikon;
    if (m.starts_with("CANON"))
        return kMakerCanon;
    if (m.starts_with("FUJIFILM"))
        return kMakerFujifilm;
    if (m.starts_with("OLYMPUS"))
        return kMakerOlympus;
    // KODAK is matched anywhere in the make text; the other names only at its start.
    if (m.find("KODAK") != std::string::npos)
        return kMakerKodak;
    if (m.starts_with("CASIO"))
        return kMakerCasio;
    return kMakerNone;
}

void CExifInfo::DetectMaker()
{
    const std::uint16_t code = MakerCodeFor(ItemValue(item::kMake, kLangEnglish));
    if (code == kMakerNone)
        return;
    MakerCode = code;
    if (!ItemHasValue(item::kModel))
        return;
    const std::string model = Trim(ItemValue(item::kModel, kLangEnglish));
    const std::string upper = UpperAscii(model);
    // Only these three brands, all five letters long, get the leading brand and one separator cut
    // from Model. "NIKON X" becomes "X", and a model of six characters or fewer becomes empty.
    const char* brand = code == kMakerNikon ? "NIKON" : code == kMakerCanon ? "CANON" : code == kMakerKodak ? "KODAK" : nullptr;
    if (brand && upper.starts_with(brand)) {
        const std::string shortened = model.size() > 6 ? Trim(std::string_view(model).substr(6)) : std::string();
        SetItemValue(item::kModel, shortened);
    }
}

void CExifInfo::GetPictureDateText(std::string& result) const
{
    const int lang = LangFromSetting(ValueLang);
    // kPictureDateItems gives the order of preference. The first one with a non-empty value in the
    // display language wins; if none has one, the result is cleared.
    for (int number : item::kPictureDateItems) {
        if (ItemHasValue(number) && !ItemValue(number, lang).empty()) {
            result = ItemValue(number, lang);
            return;
        }
    }
    result.clear();
}

int CExifInfo::GetCurrentOrientation() const
{
    // Gives 1 (upright) when there is no Orientation item, or when the container already turned
    // the pixels, as LoadContainerExifSegment marks for HEIF.
    return ItemHasValue(item::kOrientation) && !ContainerTurnsPixels ? OrientationValue : 1;
}

} // namespace kx::exif
