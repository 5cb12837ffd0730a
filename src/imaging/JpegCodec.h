#pragma once
#include "imaging/CodecTypes.h"

#include <cstddef>
#include <cstdint>

namespace kx::imaging {

// Decodes JPEG bytes into a 24-bit bitmap at 1/1, 1/2, 1/4 or 1/8 scale (DCT scaling).
// Grey and CMYK pictures come out as BGR too. Damaged data never crashes: it ends with
// Corrupt, or, when rows could be produced (a truncated file), with the bitmap and damaged set.
// A frame header claiming more pixels than the file could code ends with Truncated before
// anything is allocated. With options.keepMarkers the APPn and COM segments an encode would
// write back (all but the JFIF header) are kept in file order, the first 1000 up to 32 MB.
// A file of more scans than this is refused before decoding: every scan of a progressive file
// passes over the whole picture, so a few hundred bytes repeated make minutes of work. Real files
// have about ten; libjpeg-turbo guards its own tools with the same number.
inline constexpr int kMaxJpegScans = 500;

// What a walk over the markers of a JPEG finds, before anything is decoded.
struct JpegStreamFacts {
    int scans = 0;           // start-of-scan markers, counted to kMaxJpegScans + 1 at most
    bool arithmetic = false; // an arithmetic-coded frame (no one-bit-per-block floor)
    bool lossless = false;   // a lossless (predictive) frame
    int precision = 0;       // bits per sample of the frame, 0 before a frame header
    // What the 8-bit DCT decoder cannot read although the file is sound.
    bool unsupported() const { return lossless || (precision != 0 && precision != 8); }
};
JpegStreamFacts walkJpegStream(const uint8_t* data, size_t size);

// Whether `size` bytes of JPEG can code a width x height frame: a Huffman-coded scan spends at
// least one bit on every block of every component.
bool jpegDataCanHold(size_t size, quint64 width, quint64 height, bool arithmetic);

// A multi-scan (progressive) file stops being read at the first sign of damage: the picture is
// built from the scans read so far and reported damaged, so repeated or bogus scans cost nothing.
DecodeResult decodeJpeg(const uint8_t* data, size_t size, const DecodeOptions& options = {});

// Encodes a bitmap as a baseline YCbCr JFIF JPEG with the given quality and density (none, only
// a 1:1 aspect, when either is 0); the kept markers follow the JFIF header (a kept JFIF segment is
// dropped, ours replaces it).
ImageError encodeJpeg(const Bitmap& bitmap, const EncodeOptions& options, QByteArray& out);

// A resolution in dots per inch; 0 when none is stated.
struct JpegResolution {
    int xDpi = 0, yDpi = 0;
    bool stated() const { return xDpi > 0 && yDpi > 0; }
};
// The resolution the EXIF block among the kept markers states in its first directory
// (XResolution and YResolution, read as inches unless ResolutionUnit says centimetres; a unit
// of "none" states nothing); nothing when there is no readable EXIF block.
JpegResolution exifResolution(const JpegMarkers& markers);

} // namespace kx::imaging
