#pragma once
#include "exif/ExifEnum.h"

#include <cstdint>
#include <span>

namespace kx::exif {

class CExifInfo;
struct MakerTagRule;

// How a maker-note entry's text is formed.
enum class MakerKind : std::uint8_t {
    Enum,      // value rounded, looked up in the table
    Plain,     // decoded text (rational mode 2, format "0"), trimmed
    Suffixed,  // decoded text in the rule's format + suffix, when not empty
    Version,   // UNDEFINED count 4 only: version bytes (0..9 as digits), trimmed
    Custom,    // the rule's own function
};

// When an item that already has a value in this picture is changed.
enum class Precedence : std::uint8_t {
    Overwrite,
    IfUnset,           // only when the item has no value yet
    IfUnsetOrUnknown,  // also when its English value is "unknown"
};

using MakerCustomFn = void (*)(CExifInfo& x, std::uint64_t entryPos, std::int64_t valueBase, const MakerTagRule& rule);

struct MakerTagRule {
    std::uint16_t tag;
    std::uint8_t item;
    MakerKind kind;
    Precedence precedence = Precedence::Overwrite;
    std::span<const EnumText> table = {};
    const char* default1 = nullptr;  // set with the value; the second is cleared unless given
    const char* default2 = nullptr;
    const char* format = "0";
    const char* suffix = "";
    MakerCustomFn custom = nullptr;
};

// Where one maker note's directory is and how to read it, found from its header.
struct MakerLayout {
    bool ok = false;
    std::uint64_t ifdPos = 0;            // buffer position of the entry count
    std::int64_t valueBase = 10;         // out-of-line values lie at valueBase + offset
    std::uint16_t byteOrder = 0x4949;    // order of the directory
    bool swapWhenCountLarge = false;     // a count of 256 or more means the other byte order
    bool giveUpWhenStillLarge = false;   // ... and when it stays that large, nothing is read
    std::span<const MakerTagRule> rules;
};

// One brand: its code and the function that reads its header.
struct MakerNoteFormat {
    std::uint16_t makerCode;
    MakerLayout (*layout)(CExifInfo& x, std::uint64_t makerPos);
};

// The brands, one file each.
extern const MakerNoteFormat kNikonMakerNote;
extern const MakerNoteFormat kCanonMakerNote;
extern const MakerNoteFormat kFujifilmMakerNote;
extern const MakerNoteFormat kOlympusMakerNote;
extern const MakerNoteFormat kCasioMakerNote;

// Decodes the maker note at buffer position makerPos with the format of the picture's brand.
void DecodeMakerNote(CExifInfo& x, std::uint64_t makerPos);

// The generic directory walk: every entry whose tag has a rule is decoded and applied.
void WalkMakerIfd(CExifInfo& x, const MakerLayout& layout);

// Applies an enumerated value to the rule's item with its precedence and defaults.
void ApplyMakerEnum(CExifInfo& x, const MakerTagRule& rule, std::int64_t value);
// Sets the rule's item (precedence and defaults applied); false when the precedence kept the old value.
bool ApplyMakerText(CExifInfo& x, const MakerTagRule& rule, const std::string& en, const std::string& zh);

// First directory entry with the tag, as a buffer position; 0 when none.
std::uint64_t FindMakerEntry(const CExifInfo& x, std::uint64_t ifdPos, std::uint16_t tag);

} // namespace kx::exif
