/*
 * Writes and reads the info side files. SaveInfoFile has the engine load a picture's EXIF segment
 * into its buffer, then writes the magic text, the version byte and that segment to a temporary
 * file that replaces the target only after a successful flush and rename. LoadInfoFile reads the
 * same layout back into a caller's buffer and accepts the payload only when IsExifApp1Segment
 * finds one whole EXIF segment. InfoFileNameOf derives the side file's name, and readAll gathers
 * partial reads.
 */
#include "exif/ExifInfoFile.h"

#include "exif/ExifInfo.h"
#include "common/base/Helpers.h"
#include "common/base/ByteReader.h"
#include "exif/ExifTypes.h"
#include "exif/ExifWriterSupport.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::exif {

namespace {

// Loops until n bytes have arrived, retrying reads interrupted by a signal; end of file or an
// error stops it, so a count below n tells the caller the read fell short.
std::size_t readAll(int fd, std::uint8_t* p, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, p + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += std::size_t(r);
    }
    return done;
}

} // namespace

std::string InfoFileNameOf(std::string_view pictureFile)
{
    // Only the part after the last '/' is kept, so "pics/a.jpg" gives "a.jpg.DEI"; a name without
    // a slash is used whole.
    const std::size_t slash = pictureFile.find_last_of('/');
    return std::string(slash == std::string_view::npos ? pictureFile : pictureFile.substr(slash + 1))
        + std::string(kInfoFileExtension);
}

InfoFileSaveResult SaveInfoFile(CExifInfo& engine, const std::string& pictureFile, const std::string& infoFile)
{
    // A positive result is the segment's size, with its bytes left in engine.Segment for the write
    // below; any other result that is not positive counts as no EXIF.
    const int size = engine.LoadExifSegment(pictureFile);
    if (size == load::kShortRead)
        return kInfoFilePictureNotRead;
    if (size == load::kCannotOpen)
        return kInfoFilePictureNotOpened;
    if (size <= 0)
        return kInfoFileNoExif;

    // A half-written info file never replaces a good one.
    base::AtomicReplace file(infoFile);
    // Cleared first so that a successful save reports no reason left over from an earlier write.
    engine.LastWriteReason.clear();
    if (!file.Begin()) {
        engine.LastWriteReason = file.Reason();
        return kInfoFileNotCreated;
    }
    // The && chain stops at the first failed write; only size bytes of the buffer are copied, the
    // loaded segment and nothing after it.
    const bool written = base::WriteAll(file.Fd(), kInfoFileMagic.data(), kInfoFileMagic.size())
                         && base::WriteAll(file.Fd(), &kInfoFileVersion, 1)
                         && base::WriteAll(file.Fd(), engine.Segment.data(), std::size_t(size));
    // Hands over errno from the failed write so that Reason() can describe it.
    if (!written)
        file.SetWriteFailed(errno);
    if (!written || !file.Flush()) {
        engine.LastWriteReason = file.Reason();
        return kInfoFileNotWritten;
    }
    if (!file.Rename()) {
        engine.LastWriteReason = file.Reason();
        return kInfoFileNotCreated;
    }
    return kInfoFileSaved;
}

bool IsExifApp1Segment(std::span<const std::uint8_t> segment)
{
    // 10 bytes of marker, length and "Exif\0\0" plus an 8-byte TIFF header are the minimum; the
    // big-endian length counts itself but not the marker, so a length of 0x1000 needs a span of
    // exactly 4098 bytes.
    if (segment.size() < 10 + 8 || segment[0] != 0xFF || segment[1] != 0xE1
        || std::size_t((segment[2] << 8) | segment[3]) + 2 != segment.size())
        return false;
    static constexpr std::uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (!std::equal(kExifHeader, kExifHeader + 6, segment.begin() + 4))
        return false;
    const std::span<const std::uint8_t> tiff = segment.subspan(10);
    bool bigEndian;
    // The byte-order mark and the number 42 stored in that order decide the reader's endianness;
    // any other header is refused.
    if (tiff[0] == 'I' && tiff[1] == 'I' && tiff[2] == 42 && tiff[3] == 0)
        bigEndian = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M' && tiff[2] == 0 && tiff[3] == 42)
        bigEndian = true;
    else
        return false;
    const base::ByteReader reader(tiff.data(), tiff.size(), bigEndian);
    const std::uint32_t ifd0 = reader.read32(4).value_or(0);
    // The IFD0 offset counts from the TIFF start, and below 8 it would overlap the header.
    if (ifd0 < 8)
        return false;
    const auto count = reader.read16(ifd0);
    // IFD0 needs at least one entry, and the count word plus all 12-byte entries must fit: at
    // offset 8 with 3 entries that is 8 + 2 + 36 = 46 TIFF bytes.
    return count && *count > 0 && std::uint64_t(ifd0) + 2 + 12ull * *count <= tiff.size();
}

int LoadInfoFile(std::span<std::uint8_t> buffer, const std::string& infoFile)
{
    const int fd = base::OpenRegularFileForRead(infoFile);
    if (fd < 0)
        return infoload::kCannotOpen;
    // Closes the descriptor on every return path below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    char magic[25];
    if (readAll(fd, reinterpret_cast<std::uint8_t*>(magic), sizeof magic) != sizeof magic)
        return infoload::kTooShort;
    if (std::string_view(magic, sizeof magic) != kInfoFileMagic)
        return infoload::kInvalid;
    std::uint8_t version = 0;
    if (readAll(fd, &version, 1) != 1 || version != kInfoFileVersion)
        return infoload::kInvalid;
    // The buffer is checked before the read so that the payload read can ask for a full
    // kSegmentBufferSize bytes.
    if (buffer.size() < kSegmentBufferSize)
        return infoload::kInvalid;
    const std::size_t got = readAll(fd, buffer.data(), kSegmentBufferSize);
    std::uint8_t extra;
    // Only a file that filled the buffer exactly is probed for one more byte.
    if (got == kSegmentBufferSize && readAll(fd, &extra, 1) != 0)
        return infoload::kInvalid;  // more than any segment: not a file of ours
    // The length check inside requires the payload to be exactly one segment, so trailing bytes or
    // a truncated payload are refused as well.
    if (!IsExifApp1Segment(buffer.first(got)))
        return infoload::kInvalid;
    return int(got);
}

} // namespace kx::exif
