#pragma once
#include "exif/ExifEnum.h"

#include <cstdint>
#include <span>

namespace kx::exif {

// How the text of a standard tag is formed.
enum class StdKind : std::uint8_t {
    Plain,            // decoded text (rational mode / format of the rule), trimmed
    Hex,              // "0x" + hexadecimal of the value
    Date,             // date text rule
    Enum,             // value rounded and looked up in the rule's table
    Unit,             // 2 inch, 3 cm, anything else empty texts
    Orientation,      // enumeration, also kept as OrientationValue
    Make,
    Model,
    ExifPointer,      // hex, then the Exif sub-IFD is walked
    SubIfdPointer,    // hex of a directory that is shown only (interoperability, GPS)
    ExposureTime,
    FNumber,
    ShutterSpeed,
    Aperture,
    Suffixed,         // text of the rule's format + suffix
    MaxAperture,
    MakerNote,
    UserComment,
    ExposureIndex,
    ExposureProgram,
    SceneCaptureType,
    SubjectDistanceRange,
    ColorSpace,
    IsoSpeed,
};

struct StdTagRule {
    std::uint16_t tag;
    std::uint8_t item;       // item in IFD0 and in the Exif sub-IFD
    std::uint8_t itemIfd1;   // item in later IFDs (0 = same as item)
    StdKind kind;
    std::uint8_t rationalMode;
    const char* format;
    std::span<const EnumText> table;
    const char* defaultValue; // nullptr: the tag sets no default
    const char* suffix;       // for Suffixed
};

// Rules of IFD0/IFD1 and of the Exif sub-IFD; nullptr when the tag is not read there.
const StdTagRule* FindIfdRule(std::uint16_t tag);
const StdTagRule* FindExifIfdRule(std::uint16_t tag);

} // namespace kx::exif
