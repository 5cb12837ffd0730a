#pragma once
// The EXIF block of pictures that are not JPEG files but carry a JPEG's EXIF data: HEIF (HEIC,
// AVIF: an item of type "Exif", wherever in the file its data lie) and WebP (the "EXIF" chunk).
// The block is handed to the EXIF engine as if it were a JPEG's APP1 segment, so its item table,
// maker notes and quick queries read these files unchanged. Writing stays JPEG-only.
#include "exif/JpegSource.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kx::exif {

class CExifInfo;

enum class ExifContainer { None, Heif, Webp };

// The container a file name's extension names (any letter case): .heic .heif .hif .avif -> Heif,
// .webp -> Webp.
ExifContainer ContainerOfName(std::string_view fileName);

struct ContainerExif {
    // 0 found; -1 damaged (the block is named but lies outside the file or has no TIFF header);
    // -2 no EXIF block; -3 the bytes are not this container.
    int status = -2;
    std::vector<std::uint8_t> tiff;  // from the TIFF header on, at most kMaxContainerTiffBytes
    // Where `tiff` starts in the file when the block is stored in one piece; 0 otherwise.
    std::uint64_t tiffFilePos = 0;
};

// As much TIFF data as a JPEG's APP1 segment holds (its length field, "Exif\0\0" and the
// length field itself taken away): what the engine's segment buffer keeps.
inline constexpr std::size_t kMaxContainerTiffBytes = 65535 - 2 - 6;

// `size` is the length of the data behind `src`. Every offset is checked against it; reads are
// bounded (a box or chunk claiming more than the file holds is damaged, not followed).
ContainerExif ReadHeifExif(JpegSource& src, std::uint64_t size);
ContainerExif ReadWebpExif(JpegSource& src, std::uint64_t size);

// Loads the EXIF block of a HEIF or WebP file into the engine's segment buffer as an APP1
// segment (the engine's LoadExifSegment results: size > 0, -1 damaged, -2 none, -3 not this
// container). A HEIF block marks the engine's result as already turned upright.
int LoadContainerExifSegment(CExifInfo& engine, JpegSource& src, std::uint64_t size, ExifContainer container);

} // namespace kx::exif
