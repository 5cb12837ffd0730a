#pragma once
// EXIF info side files (".DEI"): the 25-byte text "Kaleidopix Exif Info File", a version byte 1,
// then one complete EXIF APP1 segment as stored in the picture.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kx::exif {

class CExifInfo;

// The text is an array of its own so that every view of it points at the same bytes (a view of a
// literal may point at a different copy of the literal each time it is evaluated).
inline constexpr char kInfoFileMagicText[] = "Kaleidopix Exif Info File";
inline constexpr std::string_view kInfoFileMagic{kInfoFileMagicText, sizeof kInfoFileMagicText - 1};
inline constexpr std::uint8_t kInfoFileVersion = 1;
inline constexpr std::string_view kInfoFileExtension = ".DEI";
inline constexpr std::string_view kInfoFileFolder = "Exif Info";

// SaveInfoFile's results.
enum InfoFileSaveResult : int {
    kInfoFileSaved = 0,
    kInfoFilePictureNotOpened = 1,
    kInfoFilePictureNotRead = 2,
    kInfoFileNoExif = 3,        // no EXIF segment, or not a JPEG
    kInfoFileNotCreated = 4,    // also: the finished file could not replace the old one
    kInfoFileNotWritten = 5,
};
// What LoadInfoFile returns when it loaded nothing (a loaded segment gives its size).
namespace infoload {
inline constexpr int kCannotOpen = -1;
inline constexpr int kTooShort = -2;  // fewer bytes than the magic text
inline constexpr int kInvalid = -3;
} // namespace infoload

// Saves the EXIF segment of `pictureFile` into `infoFile` (an existing file is replaced; the
// write is atomic). Uses the engine's segment buffer.
InfoFileSaveResult SaveInfoFile(CExifInfo& engine, const std::string& pictureFile, const std::string& infoFile);

// Loads the segment of `infoFile` into `buffer` (at least kSegmentBufferSize bytes: every segment
// SaveInfoFile writes loads again). Returns the segment size (> 0) or an infoload:: code; an
// invalid format includes a payload that is no EXIF block (an XMP packet, a damaged TIFF
// header, an IFD0 outside the block): it would replace the picture's EXIF with something no
// reader understands.
int LoadInfoFile(std::span<std::uint8_t> buffer, const std::string& infoFile);

// True for a whole EXIF APP1 segment: FF E1, its length matching the size, "Exif\0\0", a TIFF
// header of either byte order and an IFD0 whose entries lie inside the block.
bool IsExifApp1Segment(std::span<const std::uint8_t> segment);

// The info file name of a picture: the picture's file name with ".DEI" appended.
std::string InfoFileNameOf(std::string_view pictureFile);

} // namespace kx::exif
