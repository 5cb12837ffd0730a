/*
 * Loads a picture's APP1 Exif segment into the CExifInfo buffer Segment, from a file or from
 * memory, and records where the marker sat and how many bytes were loaded. Both entry points reset
 * the load state, wrap their input as a JpegSource and pass it to loadFrom. loadFrom lets
 * ScanForExifSegment find the marker and fill the first ten bytes, then reads the rest of the
 * segment in place. Each load returns either the loaded size or a negative load code, and keeps
 * that value in LoadResult. Non-JPEG names of a known container go to LoadContainerExifSegment,
 * and a non-empty write group may commit before a JPEG file is read.
 */
#include "exif/ExifInfo.h"
#include "exif/ContainerExif.h"
#include "exif/JpegSource.h"

#include <cstring>

namespace kx::exif {

namespace {

// head receives the marker, the two length bytes and the six "Exif\0\0" bytes; the length counts
// itself, so 8 of its bytes are already in head. For a length of 1000, 10 bytes are copied, 992
// are read from markerPos + 10, and 1002 is returned.
int loadFrom(CExifInfo& x, JpegSource& src)
{
    std::uint8_t head[10];
    const ExifSegmentScan scan = ScanForExifSegment(src, head);
    // This is cleared before the first failure return, so no failed load leaves a size behind.
    x.LoadedSize = 0;
    if (scan.status != 0)
        return scan.status;
    // A length that cannot even hold "Exif\0\0" is a segment that ends too early.
    if (scan.length < 8)
        return load::kShortRead;
    std::memcpy(x.Segment.data(), head, 10);
    const std::size_t rest = std::size_t(scan.length) - 8;
    // Segment must hold length + 2 bytes from position 0.
    if (src.readAt(scan.markerPos + 10, x.Segment.data() + 10, rest) != rest)
        return load::kShortRead;
    // The check comes after the read, so a marker this far out still fails even though its bytes
    // were read.
    if (scan.markerPos > 0xFFFFFFFFu)
        return load::kShortRead;  // beyond what the 32-bit file positions of the results can say
    x.SegmentFilePos = std::uint32_t(scan.markerPos);
    // The + 2 counts the marker bytes that the length leaves out.
    x.LoadedSize = std::uint32_t(scan.length) + 2;
    return int(x.LoadedSize);
}

} // namespace

// UpperAscii makes the match case-insensitive, and a missing dot is added, so "jpg", ".jpg" and
// ".JPE" all match; an empty extension becomes "." and fails.
bool CExifInfo::IsJpegExt(std::string_view ext)
{
    std::string e = UpperAscii(ext);
    if (e.empty() || e[0] != '.')
        e.insert(e.begin(), '.');
    return e == ".JPG" || e == ".JPEG" || e == ".JPE";
}

bool CExifInfo::IsJpegFileName(std::string_view fileName)
{
    // Only '/' separates directories, and the base name is taken first, so a dot in a directory
    // name never counts: "a.b/file" gives false.
    const size_t slash = fileName.find_last_of('/');
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot == std::string_view::npos)
        return false;
    return IsJpegExt(base.substr(dot));
}

// Only scans for the marker; Segment and the load fields are left untouched.
bool CExifInfo::HasExifSegment(const std::string& fileName)
{
    if (!IsJpegFileName(fileName))
        return false;
    FileJpegSource src(fileName);
    if (!src.isOpen())
        return false;
    std::uint8_t head[10];
    return ScanForExifSegment(src, head).status == 0;
}

int CExifInfo::LoadExifSegment(const std::string& fileName)
{
    // Every field a successful load sets is reset first, so an early return leaves no earlier
    // picture's path, identity or position.
    SegmentFilePos = 0;
    LoadedSize = 0;
    LoadedPath.clear();
    LoadedIdentity = {};
    ContainerTurnsPixels = false;
    // A container is looked up only for names that are not JPEG names.
    const ExifContainer container = IsJpegFileName(fileName) ? ExifContainer::None : ContainerOfName(fileName);
    if (!IsJpegFileName(fileName) && container == ExifContainer::None)
        return LoadResult = load::kNotJpeg;
    FileJpegSource src(fileName);
    if (!src.isOpen())
        return LoadResult = load::kCannotOpen;
    // The identity comes from the opened descriptor, so it describes the file that is actually
    // read.
    LoadedIdentity = base::IdentityOfFd(src.fd());
    if (container != ExifContainer::None) {
        // Read only: every writer asks for a JPEG name first.
        LoadedPath = fileName;
        // An invalid identity passes a size of 0.
        const std::uint64_t size = LoadedIdentity.valid ? std::uint64_t(LoadedIdentity.size) : 0;
        return LoadResult = LoadContainerExifSegment(*this, src, size, container);
    }
    if (!Group.pending.empty()) {
        // Its new content may still be waiting in the write group: that is what must be read.
        const std::size_t waiting = Group.pending.size();
        // If the commit shrank the pending list, the file may have changed under the source opened
        // above, so the whole load starts again with a fresh open. The recursion stops once a
        // commit removes nothing or the list is empty.
        CommitIfPending(LoadedIdentity);
        if (Group.pending.size() != waiting)
            return LoadExifSegment(fileName);
    }
    LoadedPath = fileName;
    return LoadResult = loadFrom(*this, src);
}

int CExifInfo::LoadExifSegmentFromMemory(std::span<const std::uint8_t> jpeg)
{
    SegmentFilePos = 0;
    ContainerTurnsPixels = false;
    MemoryJpegSource src(jpeg);
    return LoadResult = loadFrom(*this, src);
}

} // namespace kx::exif
