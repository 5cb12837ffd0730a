#pragma once
#include <cstdint>
#include <string>

namespace kx::exif {

inline constexpr int kExifItemCount = 141;     // items 1..141; 1..131 are defined
inline constexpr int kExifDefinedItems = 131;
inline constexpr std::size_t kSegmentBufferSize = 2 + 65535;  // marker + the largest APP1 length

// Value languages as array indexes (the settings' NameLang / ValueLang 1 and 2 map to 0 and 1).
inline constexpr int kLangEnglish = 0;
inline constexpr int kLangChinese = 1;

// Camera brands (MakerCode).
enum MakerCodes : std::uint16_t {
    kMakerNone = 0,
    kMakerNikon = 1,
    kMakerCanon = 101,
    kMakerFujifilm = 201,
    kMakerOlympus = 301,
    kMakerKodak = 401,
    kMakerCasio = 501,
};

// One numbered EXIF item: dictionary texts, the values of both value sets, the defaults of the
// current picture and the display-configuration links.
struct ExifItem {
    std::string KeyName;         // English title, also the item's key
    std::string ChineseTitle;
    std::string Description[2];  // [kLangEnglish], [kLangChinese]
    bool HasValue[2] = {false, false};  // per value set (index = set number - 1)
    std::string Value[2][2];     // [set][language]
    std::string DefaultValue[2]; // English texts that count as normal in the current picture
    // Display configuration (panel): -1 when unset.
    std::int32_t Group = -1;
    std::int32_t PrevInAll = -1;    // chain of group 0
    std::int32_t NextInAll = -1;
    std::int32_t PrevInGroup = -1;  // chain of its group 1..9
    std::int32_t NextInGroup = -1;
};

// The program's own record at the end of the APP1 segment (shooting date/time, comment,
// copyright). Texts are UTF-8; a length of -1 means the text is absent.
struct ZomaRecord {
    std::string DateText;              // "YYYY/MM/DD HH:MM:SS" once read (positions 5 and 8 become "/")
    std::int32_t CommentLength = -1;   // byte length as stored, -1 = absent
    std::string Comment;
    std::int32_t CopyrightLength = -1;
    std::string Copyright;
};

// Where the thumbnail directory and the embedded thumbnail are; all zero when absent.
struct ThumbnailLocation {
    std::uint16_t LinkPos = 0;      // buffer position of IFD0's next-IFD field
    std::uint16_t Ifd1Count = 0;    // entries of IFD1 (0 when there is no IFD1)
    std::uint16_t Ifd1Pos = 0;      // buffer position of IFD1 (TIFF offset + 10)
    std::uint16_t ThumbPos = 0;     // buffer position of the JPEG thumbnail, 0 when none
    std::uint16_t ThumbLength = 0;  // JPEGInterchangeFormatLength
    std::uint32_t Ifd1Next = 0;     // IFD1's next-IFD value
};

} // namespace kx::exif
