#include "common/base/NumberFormat.h"
#include "exif/ExifInfo.h"
#include "exif/ExifStandardTags.h"
#include "exif/IfdChain.h"
#include "exif/MakerNote.h"
#include "exif/TiffFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kx::exif {

extern const EnumText kSceneCaptureTexts[4];

namespace {

// Half away from zero is used for the displayed shutter and f-numbers, while roundedValue uses
// half-to-even for table lookups.
constexpr auto kAway = base::RoundMode::HalfAwayFromZero;

// Restores the byte order of the caller when a walk returns.
struct ByteOrderGuard {
    CExifInfo& x;
    std::uint16_t saved;
    explicit ByteOrderGuard(CExifInfo& e) : x(e), saved(e.ByteOrder) {}
    ~ByteOrderGuard() { x.ByteOrder = saved; }
};

std::int64_t roundedValue(double v)
{
    // Half-to-even rounding, so 2.5 gives 2 and 3.5 gives 4 before an enum lookup.
    return base::RoundToInt(v, base::RoundMode::HalfEven);
}

} // namespace

void CExifInfo::BeginFullRead()
{
    PrevHasExif = HasExif;
    MakerCode = kMakerNone;
    // Alternates 1 and 2, so the previous picture's values stay intact in the other set.
    CurrentSet = CurrentSet == 1 ? 2 : 1;
    for (ExifItem& it : Items) {
        // Only the new set's values are cleared, while the defaults are shared by both sets and
        // are cleared outright.
        it.HasValue[SetIndex()] = false;
        it.Value[SetIndex()][0].clear();
        it.Value[SetIndex()][1].clear();
        it.DefaultValue[0].clear();
        it.DefaultValue[1].clear();
    }
    HasExif = false;
    OrientationValue = 0;
    // Resetting ExifIfdPos re-arms WalkExifSubIfd's once-per-picture test.
    Ifd0Pos = Ifd1Pos = ExifIfdPos = InteropIfdPos = GpsIfdPos = MakerNotePos = MakerNoteLength = 0;
    OwnRecordSize = 0;
}

void CExifInfo::ReadExifInfo(const std::string& fileName)
{
    BeginFullRead();
    // A load failure arrives as a non-positive size, which leaves the table cleared and HasExif
    // false.
    DecodeLoadedSegment(LoadExifSegment(fileName));
}

void CExifInfo::ReadExifInfoFromMemory(std::span<const std::uint8_t> jpeg)
{
    BeginFullRead();
    DecodeLoadedSegment(LoadExifSegmentFromMemory(jpeg));
}

void CExifInfo::DecodeLoadedSegment(int size)
{
    if (size <= 0)
        return;
    SegmentSize = std::uint32_t(size);
    ByteOrderGuard guard(*this);
    SetByteOrderFromSegment();
    WalkIfd0Chain();
    // Runs after the walk so that the record's texts replace those taken from the directories.
    ApplyOwnRecordOverride();
    HasExif = true;
}

void CExifInfo::WalkIfd0Chain()
{
    const base::ByteReader r = Reader();
    const std::vector<std::uint64_t> chain = IfdChain(r);
    // Only the first two directories are recorded; every directory after IFD0 decodes with inIfd0
    // false and so uses the rules' IFD1 items.
    for (size_t index = 0; index < chain.size(); ++index) {
        const std::uint64_t pos = chain[index];
        if (index == 0)
            Ifd0Pos = std::uint32_t(pos);
        else if (index == 1)
            Ifd1Pos = std::uint32_t(pos);
        const std::uint32_t count = IfdEntryCount(r, pos);
        for (std::uint32_t i = 0; i < count; ++i)
            DecodeStandardEntry(pos + 2 + std::uint64_t(i) * 12, index == 0, false);
    }
}

void CExifInfo::WalkExifSubIfd(std::uint64_t pos)
{
    // The sub-IFD is read once per picture, even when several pointers lead to it.
    if (ExifIfdPos != 0)
        return;
    const base::ByteReader r = Reader();
    // When the count word lies outside the loaded bytes, ExifIfdPos stays 0 and nothing is
    // decoded.
    if (!r.read16(pos))
        return;
    ExifIfdPos = std::uint32_t(pos);
    const std::uint32_t count = IfdEntryCount(r, pos);
    for (std::uint32_t i = 0; i < count; ++i)
        DecodeStandardEntry(pos + 2 + std::uint64_t(i) * 12, false, true);
}

void CExifInfo::DecodeStandardEntry(std::uint64_t entryPos, bool inIfd0, bool inExifIfd)
{
    const base::ByteReader r = Reader();
    const std::uint16_t tag = *r.read16(entryPos);
    const StdTagRule* rule = nullptr;
    // Inside the sub-IFD its own rules come first and the general directory rules are the
    // fallback.
    if (inExifIfd) {
        rule = FindExifIfdRule(tag);
        if (!rule) {
            rule = FindIfdRule(tag);
            if (rule && rule->kind == StdKind::ExifPointer)
                rule = nullptr;  // no nested walks from inside the sub-IFD
        }
    } else {
        rule = FindIfdRule(tag);
    }
    if (!rule)
        return;
    // Entries outside both IFD0 and the sub-IFD go to the rule's IFD1 item when it has one, so
    // thumbnail values do not overwrite the picture's.
    const int item = (!inIfd0 && !inExifIfd && rule->itemIfd1) ? rule->itemIfd1 : rule->item;
    // Out-of-line offsets count from the TIFF header, which starts at buffer position 10.
    const std::int64_t tiffBase = 10;

    // The first 8 value bytes are skipped as the comment's code prefix; with count 20 at offset
    // 0x40, 12 bytes are read from buffer position 0x40 + 18.
    if (rule->kind == StdKind::UserComment) {
        const auto count = r.read32(entryPos + 4);
        const auto offset = r.read32(entryPos + 8);
        if (!count || !offset || *count < 9)
            return;
        const auto raw = r.bytes(std::uint64_t(*offset) + 10 + 8, std::uint64_t(*count) - 8);
        if (!raw)
            return;
        SetItemValue(item, Trim(PrintableText(*raw)));
        return;
    }

    // Fills ValueText, ValueNumber and ValuePresent for the cases below.
    GetEntryValue(entryPos, rule->rationalMode, tiffBase, rule->format);
    if (!ValuePresent)
        return;  // invalid type, or data outside the segment
    const double v = ValueNumber;
    const std::string text = Trim(ValueText);
    std::string en, zh;
    // Runs after the switch, so a kind that returns early never sets its default.
    auto setDefault = [&] {
        if (rule->defaultValue)
            SetItemDefault(item, rule->defaultValue);
    };

    switch (rule->kind) {
    case StdKind::Plain:
        SetItemValue(item, text);
        // The GPS offset becomes a buffer position by adding 10, and it is recorded only outside
        // IFD1.
        if (tag == tag::kGpsIfdPointer && (inIfd0 || inExifIfd))
            GpsIfdPos = std::uint32_t(std::uint64_t(std::uint32_t(v)) + 10);
        break;
    case StdKind::Hex:
        SetItemValue(item, HexText(std::uint32_t(v)));
        break;
    case StdKind::Date:
        SetItemValue(item, DateText(ValueText));
        break;
    case StdKind::Enum:
        LookupEnum(rule->table, roundedValue(v), en, zh);
        SetItemValue(item, en, zh);
        break;
    case StdKind::Unit: {
        const std::int64_t u = roundedValue(v);
        if (u == 2)
            SetItemValue(item, "inch", "英寸");
        else if (u == 3)
            SetItemValue(item, "cm", "厘米");
        else
            SetItemValue(item, "");
        break;
    }
    case StdKind::Orientation:
        // The thumbnail directory may carry its own Orientation (often 1); the picture's is IFD0's.
        if (!inIfd0 && !inExifIfd && ItemHasValue(item))
            break;
        LookupEnum(rule->table, roundedValue(v), en, zh);
        SetItemValue(item, en, zh);
        // The clamp keeps an out-of-range stored value from overflowing the 32-bit field.
        OrientationValue = std::int32_t(std::clamp<std::int64_t>(roundedValue(v), INT32_MIN, INT32_MAX));
        break;
    case StdKind::Make:
    case StdKind::Model:
        SetItemValue(item, text);
        // Runs again on every Make or Model entry, so the brand settles once both have been read.
        DetectMaker();
        break;
    case StdKind::ExifPointer: {
        SetItemValue(item, HexText(std::uint32_t(v)));
        // Only a number can point at a directory; an editor that stored the pointer as text
        // left nothing to walk.
        if (IsOffsetType(*r.read16(entryPos + 2)))
            WalkExifSubIfd(std::uint64_t(std::uint32_t(v)) + 10);
        break;
    }
    case StdKind::SubIfdPointer:
        SetItemValue(item, HexText(std::uint32_t(v)));
        if (tag == tag::kInteropIfdPointer)
            InteropIfdPos = std::uint32_t(std::uint64_t(std::uint32_t(v)) + 10);
        break;
    case StdKind::ExposureTime:
        SetItemValue(item, text + "s", text + "秒");
        // Whichever arrives first, this or the shutter-speed entry, fills the shutter-speed item;
        // the other then leaves it alone.
        if (!ItemHasValue(item::kShutterSpeed))
            SetItemValue(item::kShutterSpeed, text + "s", text + "秒");
        break;
    case StdKind::FNumber:
        SetItemValue(item, text.empty() ? text : "F" + text);
        break;
    case StdKind::ShutterSpeed: {
        if (ItemHasValue(item))
            break;
        // The shutter value gives t = 2^v: v = 7.9 yields about 238.9, shown as "1/239s", and v =
        // -1 yields 0.5, shown as "2s".
        const double t = std::pow(2.0, v);
        const std::string s = t > 1 ? "1/" + base::FormatFloat("0", t, kAway) : base::FormatFloat("0", 1 / t, kAway);
        SetItemValue(item, s + "s", s + "秒");
        break;
    }
    case StdKind::Aperture: {
        SetItemValue(item, text + rule->suffix);
        // The f-number is 1.4142^v, so v = 5 gives about 5.66, "F5.7", which replaces the FNumber
        // item; a result that rounds to "0.0" is not shown.
        const std::string f = base::FormatFloat("0.0", std::pow(1.4142, v), kAway);
        if (f != "0.0")
            SetItemValue(item::kFNumber, "F" + f);
        break;
    }
    case StdKind::Suffixed:
        SetItemValue(item, text + rule->suffix);
        break;
    case StdKind::MaxAperture: {
        const std::string f = base::FormatFloat("0.0", std::pow(1.4142, v), kAway);
        if (f != "0.0")
            SetItemValue(item, "F" + f);
        break;
    }
    case StdKind::MakerNote: {
        SetItemValue(item, HexText(*r.read32(entryPos + 8)));
        // The item shows the raw offset, but the maker note is decoded only when its start lies
        // inside the loaded bytes.
        const std::uint64_t pos = std::uint64_t(*r.read32(entryPos + 8)) + 10;
        const std::uint32_t count = *r.read32(entryPos + 4);
        if (pos < LoadedSize) {
            MakerNotePos = std::uint32_t(pos);
            MakerNoteLength = count;
            DecodeMakerNote(*this, MakerNotePos);
        }
        break;
    }
    case StdKind::ExposureIndex:
        SetItemValue(item, text);
        if (!ItemHasValue(item::kIsoSpeed))
            SetItemValue(item::kIsoSpeed, text);
        break;
    case StdKind::IsoSpeed:
        SetItemValue(item, text);
        break;
    case StdKind::ExposureProgram:
        // Value 5 gets its own text for brand codes from kMakerOlympus up to but not including
        // kMakerKodak, so Make must already have been decoded.
        if (roundedValue(v) == 5 && MakerCode >= kMakerOlympus && MakerCode < kMakerKodak) {
            en = "Sports scene";
            zh = "运动模式";
        } else {
            LookupEnum(rule->table, roundedValue(v), en, zh);
        }
        SetItemValue(item, en, zh);
        break;
    case StdKind::SceneCaptureType:
        if (roundedValue(v) == 0 && ItemHasValue(item))
            return;  // keeps the exposure program and its default
        LookupEnum(rule->table, roundedValue(v), en, zh);
        SetItemValue(item, en, zh);
        break;
    case StdKind::SubjectDistanceRange:
        LookupEnum(rule->table, roundedValue(v), en, zh);
        SetItemValue(item, en, zh);
        // Relies on the exposure program having been decoded earlier, turning an "Auto" program
        // into macro mode when the distance range is 1.
        if (roundedValue(v) == 1 && ItemHasValue(item::kExposureProgram)
            && ItemValue(item::kExposureProgram, kLangEnglish) == "Auto")
            SetItemValue(item::kExposureProgram, "MacroMode", "特写模式");
        break;
    case StdKind::ColorSpace:
        if (roundedValue(v) == 1)
            SetItemValue(item, "RGB");
        else
            SetItemValue(item, "unknown", "未知");
        break;
    case StdKind::UserComment:
        // UserComment returns before the switch, so this case is never reached.
        break;
    }
    setDefault();
}

void CExifInfo::ApplyOwnRecordOverride()
{
    ZomaRecord rec;
    // The record is looked for in the loaded bytes only.
    OwnRecordSize = std::uint32_t(ReadOwnRecord(rec, std::span<const std::uint8_t>(Segment.data(), LoadedSize), LoadedSize));
    if (OwnRecordSize == 0)
        return;
    // Only a full "YYYY/MM/DD HH:MM:SS" text of 19 characters replaces the original date.
    if (rec.DateText.size() > 18)
        SetItemValue(item::kDateTimeOriginal, rec.DateText);
    // ReadOwnRecord fills the lengths only for texts the record carries, and such a text replaces
    // the item even when it is empty.
    if (rec.CommentLength >= 0)
        SetItemValue(item::kUserComment, rec.Comment);
    if (rec.CopyrightLength >= 0)
        SetItemValue(item::kCopyright, rec.Copyright);
}

} // namespace kx::exif
