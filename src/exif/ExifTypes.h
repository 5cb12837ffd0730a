#pragma once
#include <cstdint>
#include <string>

namespace kx::exif {

inline constexpr int kExifItemCount = 141;     // items 1..141; 1..131 are defined
inline constexpr int kExifDefinedItems = 131;
inline constexpr std::size_t kSegmentBufferSize = 2 + 65535;  // marker + the largest APP1 length

// The language index: every piece of code that picks a title or value text speaks of kLangEnglish
// and kLangChinese (the indexes of the item's text arrays). Only the settings "NameLang" and
// "ValueLang" (and the engine's fields that mirror them) keep 1 for English and 2 for Chinese;
// they are converted where they are read and written, and nowhere else.
inline constexpr int kLangEnglish = 0;
inline constexpr int kLangChinese = 1;
inline constexpr int kLangSettingEnglish = 1;
inline constexpr int kLangSettingChinese = 2;
// A stored language; anything but English reads as Chinese.
constexpr int LangFromSetting(int stored) { return stored == kLangSettingEnglish ? kLangEnglish : kLangChinese; }
constexpr int LangSetting(int lang) { return lang == kLangEnglish ? kLangSettingEnglish : kLangSettingChinese; }

// Item numbers of the item table that code refers to by themselves (the numbering is fixed: the
// settings of section "ExifInfo" store chains of these numbers).
namespace item {
inline constexpr int kMake = 2;
inline constexpr int kModel = 3;
inline constexpr int kOrientation = 4;
inline constexpr int kDateTime = 9;
inline constexpr int kCopyright = 15;
inline constexpr int kFNumber = 18;
inline constexpr int kExposureProgram = 19;
inline constexpr int kIsoSpeed = 20;
inline constexpr int kDateTimeOriginal = 22;
inline constexpr int kDateTimeDigitized = 23;
inline constexpr int kShutterSpeed = 26;
inline constexpr int kUserComment = 37;
inline constexpr int kSubsecTime = 38;
inline constexpr int kSubsecTimeOriginal = 39;
inline constexpr int kSubsecTimeDigitized = 40;
inline constexpr int kMacroMode = 105;          // maker notes
inline constexpr int kDigitalZoom = 110;        // maker notes
inline constexpr int kMakerNoteVersion = 122;   // maker notes
inline constexpr int kAfPointSelected = 115;    // maker notes
inline constexpr int kFlashActivity = 116;      // maker notes
// Where the picture's date comes from, first found first: shot, else modified, else digitized.
inline constexpr int kPictureDateItems[] = {kDateTimeOriginal, kDateTime, kDateTimeDigitized};
// The time stamps, which differ from picture to picture by nature.
inline constexpr int kTimeStampItems[] = {kDateTime,   kDateTimeOriginal,   kDateTimeDigitized,
                                          kSubsecTime, kSubsecTimeOriginal, kSubsecTimeDigitized};
} // namespace item

// What LoadExifSegment returns when it loaded no segment (a loaded segment gives its size).
namespace load {
inline constexpr int kShortRead = -1;      // the segment ends before its length says
inline constexpr int kNoExifSegment = -2;
inline constexpr int kNotJpeg = -3;        // by extension or by the first two bytes
inline constexpr int kCannotOpen = -4;
} // namespace load

// SetDateTimeOriginal's results.
enum DateFieldResult : int {
    kDateFieldWritten = 0,
    kNoDateField = 1,       // no DateTimeOriginal entry as ASCII with its value in the segment
    kDateFieldMismatch = 2, // the text or the entry is not a 19/20-byte date
};

// RebuildThumbnail's results (the thumbnail tool has a text for each).
enum ThumbnailRebuildResult : int {
    kThumbnailRebuilt = 0,
    kThumbnailUnsupportedFile = 1,
    kThumbnailPictureNotLoaded = 2,
    kThumbnailNotEncoded = 3,
    kThumbnailUnsupportedExif = 4,  // no IFD0, or an IFD1 the directory cannot be put in
    kThumbnailNoRoom = 5,           // the segment would outgrow 64 KB
    kThumbnailNotWritten = 6,
};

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
