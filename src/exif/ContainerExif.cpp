#include "exif/ContainerExif.h"

#include "common/base/ByteReader.h"
#include "exif/ExifInfo.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace kx::exif {

namespace {

constexpr std::uint32_t FourCc(const char (&s)[5])
{
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16)
        | (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

// The description of a HEIF file's items sits in one box; phones write a few kilobytes, tiled
// pictures a few hundred. Anything far beyond is no picture we could show anyway.
constexpr std::uint64_t kMaxMetaBytes = 16u << 20;
// Top-level boxes looked at before the meta box: ftyp, a few free or mdat boxes in practice.
constexpr int kMaxTopLevelBoxes = 1024;
// The Exif item: its 4-byte offset field, what the offset skips ("Exif\0\0" in practice), the
// TIFF data. Extents are read no further than this.
constexpr std::uint64_t kMaxExifItemBytes = 4 + 4096 + kMaxContainerTiffBytes;
// How far into the item a TIFF header is looked for when the offset field does not lead to one.
constexpr std::uint64_t kTiffHeaderSearch = 64;
// WebP chunks looked at before EXIF (an animation has one per frame).
constexpr int kMaxWebpChunks = 1 << 20;

struct BoxHead {
    std::uint32_t type = 0;
    std::uint64_t payload = 0;  // first byte after the header
    std::uint64_t end = 0;      // first byte after the box
};

// The box at `pos` of `r`, which must end by `limit`; nothing when its header or size is wrong.
std::optional<BoxHead> ParseBoxHead(const base::ByteReader& r, std::uint64_t pos, std::uint64_t limit)
{
    const auto size32 = r.readBE32(pos);
    const auto type = r.readBE32(pos + 4);
    if (!size32 || !type || pos > limit)
        return std::nullopt;
    std::uint64_t size = *size32, header = 8;
    if (size == 1) {
        const auto hi = r.readBE32(pos + 8), lo = r.readBE32(pos + 12);
        if (!hi || !lo)
            return std::nullopt;
        size = (std::uint64_t(*hi) << 32) | *lo;
        header = 16;
    } else if (size == 0) {
        size = limit - pos;  // to the end of what encloses it
    }
    if (size < header || size > limit - pos)
        return std::nullopt;
    return BoxHead{*type, pos + header, pos + size};
}

// The same for a box read from the file.
std::optional<BoxHead> ReadBoxHead(JpegSource& src, std::uint64_t pos, std::uint64_t size)
{
    std::uint8_t head[16];
    const std::size_t got = src.readAt(pos, head, sizeof head);
    const base::ByteReader r(head, got, true);
    const auto box = ParseBoxHead(r, 0, size - pos);
    if (!box)
        return std::nullopt;
    return BoxHead{box->type, pos + box->payload, pos + box->end};
}

std::optional<std::uint64_t> ReadSized(const base::ByteReader& r, std::uint64_t pos, int bytes)
{
    switch (bytes) {
    case 0: return 0;
    case 4: {
        const auto v = r.readBE32(pos);
        return v ? std::optional<std::uint64_t>(*v) : std::nullopt;
    }
    case 8: {
        const auto hi = r.readBE32(pos), lo = r.readBE32(pos + 4);
        if (!hi || !lo)
            return std::nullopt;
        return (std::uint64_t(*hi) << 32) | *lo;
    }
    default: return std::nullopt;
    }
}

// A 16- or 32-bit big-endian number (item IDs and counts grow with the box version).
std::optional<std::uint32_t> ReadNumber(const base::ByteReader& r, std::uint64_t pos, bool wide)
{
    if (wide)
        return r.readBE32(pos);
    const auto v = r.readBE16(pos);
    return v ? std::optional<std::uint32_t>(*v) : std::nullopt;
}

bool IsTiffHeader(const base::ByteReader& r, std::uint64_t pos)
{
    const auto a = r.readBE32(pos);
    return a && (*a == 0x49492A00u || *a == 0x4D4D002Au);
}

struct Extent {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;  // 0: to the end of the file or of the idat box
};

struct ItemLocation {
    bool found = false;
    int method = 0;  // 0 file offsets, 1 inside the meta box's idat
    std::uint64_t base = 0;
    std::vector<Extent> extents;
};

// The IDs of the items of type "Exif" listed in an iinf box.
bool ReadExifItemIds(const base::ByteReader& r, const BoxHead& iinf, std::vector<std::uint32_t>& ids)
{
    const auto version = r.read8(iinf.payload);
    if (!version)
        return false;
    std::uint64_t pos = iinf.payload + 4 + (*version == 0 ? 2 : 4);
    while (pos + 8 <= iinf.end) {
        const auto box = ParseBoxHead(r, pos, iinf.end);
        if (!box)
            return false;
        if (box->type == FourCc("infe")) {
            const auto v = r.read8(box->payload);
            if (v && *v >= 2) {
                const std::uint64_t idPos = box->payload + 4;
                const auto id = ReadNumber(r, idPos, *v != 2);
                const auto type = r.readBE32(idPos + (*v == 2 ? 2 : 4) + 2);
                if (id && type && *type == FourCc("Exif"))
                    ids.push_back(*id);
            }
        }
        pos = box->end;
    }
    return true;
}

// Where the item `wanted` lies, from an iloc box (versions 0 to 2).
bool ReadItemLocation(const base::ByteReader& r, const BoxHead& iloc, std::uint32_t wanted, ItemLocation& out)
{
    const auto version = r.read8(iloc.payload);
    const auto sizes = r.read8(iloc.payload + 4);
    const auto sizes2 = r.read8(iloc.payload + 5);
    if (!version || !sizes || !sizes2 || *version > 2)
        return false;
    const int v = *version;
    const int offsetSize = *sizes >> 4, lengthSize = *sizes & 15, baseSize = *sizes2 >> 4;
    const int indexSize = (v == 1 || v == 2) ? (*sizes2 & 15) : 0;
    std::uint64_t pos = iloc.payload + 6;
    const auto count = ReadNumber(r, pos, v >= 2);
    if (!count)
        return false;
    pos += v < 2 ? 2 : 4;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto id = ReadNumber(r, pos, v >= 2);
        if (!id)
            return false;
        pos += v < 2 ? 2 : 4;
        int method = 0;
        if (v == 1 || v == 2) {
            const auto m = r.readBE16(pos);
            if (!m)
                return false;
            method = *m & 15;
            pos += 2;
        }
        pos += 2;  // data reference index
        const auto base = ReadSized(r, pos, baseSize);
        if (!base)
            return false;
        pos += std::uint64_t(baseSize);
        const auto extents = r.readBE16(pos);
        if (!extents)
            return false;
        pos += 2;
        ItemLocation location{true, method, *base, {}};
        for (std::uint32_t e = 0; e < *extents; ++e) {
            if (indexSize > 0 && !ReadSized(r, pos, indexSize))
                return false;
            pos += std::uint64_t(indexSize);
            const auto offset = ReadSized(r, pos, offsetSize);
            pos += std::uint64_t(offsetSize);
            const auto length = ReadSized(r, pos, lengthSize);
            pos += std::uint64_t(lengthSize);
            if (!offset || !length)
                return false;
            location.extents.push_back({*offset, *length});
        }
        if (*id == wanted) {
            out = std::move(location);
            return true;
        }
    }
    return true;
}

// The TIFF data inside an Exif item's bytes (its offset field first).
ContainerExif TiffFromItem(const std::vector<std::uint8_t>& item, std::uint64_t itemFilePos)
{
    ContainerExif result;
    const base::ByteReader r(item.data(), item.size(), true);
    const auto skip = r.readBE32(0);
    std::uint64_t start = 0;
    bool found = false;
    if (skip && IsTiffHeader(r, 4 + std::uint64_t(*skip))) {
        start = 4 + std::uint64_t(*skip);
        found = true;
    } else {
        // Some writers leave the offset at 0 in front of "Exif\0\0", or leave the field out.
        for (std::uint64_t p = 0; p < kTiffHeaderSearch && !found; ++p) {
            if (IsTiffHeader(r, p)) {
                start = p;
                found = true;
            }
        }
    }
    if (!found) {
        result.status = -1;
        return result;
    }
    const std::uint64_t length = std::min<std::uint64_t>(item.size() - start, kMaxContainerTiffBytes);
    result.tiff.assign(item.begin() + std::ptrdiff_t(start), item.begin() + std::ptrdiff_t(start + length));
    result.tiffFilePos = itemFilePos ? itemFilePos + start : 0;
    result.status = 0;
    return result;
}

bool StartsWithFtyp(JpegSource& src)
{
    std::uint8_t head[8];
    return src.readAt(0, head, sizeof head) == sizeof head && std::memcmp(head + 4, "ftyp", 4) == 0;
}

} // namespace

ExifContainer ContainerOfName(std::string_view fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    if (dot == std::string_view::npos)
        return ExifContainer::None;
    const std::string ext = CExifInfo::UpperAscii(base.substr(dot));
    if (ext == ".HEIC" || ext == ".HEIF" || ext == ".HIF" || ext == ".AVIF")
        return ExifContainer::Heif;
    if (ext == ".WEBP")
        return ExifContainer::Webp;
    return ExifContainer::None;
}

ContainerExif ReadHeifExif(JpegSource& src, std::uint64_t size)
{
    ContainerExif result;
    if (!StartsWithFtyp(src)) {
        result.status = -3;
        return result;
    }
    // 1. The meta box among the top-level boxes.
    std::optional<BoxHead> meta;
    std::uint64_t pos = 0;
    for (int i = 0; i < kMaxTopLevelBoxes && pos + 8 <= size; ++i) {
        const auto box = ReadBoxHead(src, pos, size);
        if (!box) {
            result.status = -1;
            return result;
        }
        if (box->type == FourCc("meta")) {
            meta = box;
            break;
        }
        pos = box->end;
    }
    if (!meta)
        return result;
    if (meta->end - meta->payload > kMaxMetaBytes) {
        result.status = -1;
        return result;
    }
    std::vector<std::uint8_t> metaBytes(std::size_t(meta->end - meta->payload));
    if (src.readAt(meta->payload, metaBytes.data(), metaBytes.size()) != metaBytes.size()) {
        result.status = -1;
        return result;
    }
    const base::ByteReader r(metaBytes.data(), metaBytes.size(), true);
    // 2. Its iinf, iloc and idat boxes (after the full box's version and flags).
    std::optional<BoxHead> iinf, iloc, idat;
    for (std::uint64_t p = 4; p + 8 <= metaBytes.size();) {
        const auto box = ParseBoxHead(r, p, metaBytes.size());
        if (!box) {
            result.status = -1;
            return result;
        }
        if (box->type == FourCc("iinf"))
            iinf = box;
        else if (box->type == FourCc("iloc"))
            iloc = box;
        else if (box->type == FourCc("idat"))
            idat = box;
        p = box->end;
    }
    if (!iinf || !iloc)
        return result;
    std::vector<std::uint32_t> ids;
    if (!ReadExifItemIds(r, *iinf, ids)) {
        result.status = -1;
        return result;
    }
    if (ids.empty())
        return result;
    ItemLocation location;
    if (!ReadItemLocation(r, *iloc, ids.front(), location) || !location.found || location.extents.empty()
        || location.method > 1 || (location.method == 1 && !idat)) {
        result.status = -1;
        return result;
    }
    // 3. The item's bytes, from the file or from idat, extent by extent.
    const std::uint64_t areaStart = location.method == 0 ? 0 : meta->payload + idat->payload;
    const std::uint64_t areaSize = location.method == 0 ? size : idat->end - idat->payload;
    std::vector<std::uint8_t> item;
    std::uint64_t firstFilePos = 0;
    for (const Extent& e : location.extents) {
        if (item.size() >= kMaxExifItemBytes)
            break;
        const std::uint64_t at = location.base + e.offset;
        if (at < location.base || at > areaSize) {
            result.status = -1;
            return result;
        }
        const std::uint64_t length = e.length == 0 ? areaSize - at : e.length;
        if (length > areaSize - at) {
            result.status = -1;
            return result;
        }
        const std::uint64_t take = std::min<std::uint64_t>(length, kMaxExifItemBytes - item.size());
        if (item.empty())
            firstFilePos = areaStart + at;
        const std::size_t old = item.size();
        item.resize(old + std::size_t(take));
        if (src.readAt(areaStart + at, item.data() + old, std::size_t(take)) != take) {
            result.status = -1;
            return result;
        }
    }
    return TiffFromItem(item, location.extents.size() == 1 ? firstFilePos : 0);
}

ContainerExif ReadWebpExif(JpegSource& src, std::uint64_t size)
{
    ContainerExif result;
    std::uint8_t head[12];
    if (src.readAt(0, head, sizeof head) != sizeof head || std::memcmp(head, "RIFF", 4) != 0
        || std::memcmp(head + 8, "WEBP", 4) != 0) {
        result.status = -3;
        return result;
    }
    const std::uint64_t riffEnd = std::min<std::uint64_t>(size, 8 + std::uint64_t(base::ByteReader(head, 12).readLE32(4).value_or(0)));
    std::uint64_t pos = 12;
    for (int i = 0; i < kMaxWebpChunks && pos + 8 <= riffEnd; ++i) {
        std::uint8_t chunk[8];
        if (src.readAt(pos, chunk, sizeof chunk) != sizeof chunk) {
            result.status = -1;
            return result;
        }
        const base::ByteReader c(chunk, sizeof chunk);
        const std::uint64_t length = *c.readLE32(4);
        const std::uint64_t payload = pos + 8;
        if (length > riffEnd - payload) {
            result.status = -1;
            return result;
        }
        if (std::memcmp(chunk, "EXIF", 4) == 0) {
            // Some writers put "Exif\0\0" in front of the TIFF data, as in a JPEG.
            const std::uint64_t take = std::min<std::uint64_t>(length, 6 + kMaxContainerTiffBytes);
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(take));
            if (src.readAt(payload, bytes.data(), bytes.size()) != bytes.size()) {
                result.status = -1;
                return result;
            }
            const base::ByteReader r(bytes.data(), bytes.size(), true);
            std::uint64_t start = 0;
            if (!IsTiffHeader(r, 0)) {
                if (bytes.size() >= 6 && std::memcmp(bytes.data(), "Exif\0\0", 6) == 0 && IsTiffHeader(r, 6)) {
                    start = 6;
                } else {
                    result.status = -1;
                    return result;
                }
            }
            const std::uint64_t n = std::min<std::uint64_t>(bytes.size() - start, kMaxContainerTiffBytes);
            result.tiff.assign(bytes.begin() + std::ptrdiff_t(start), bytes.begin() + std::ptrdiff_t(start + n));
            result.tiffFilePos = payload + start;
            result.status = 0;
            return result;
        }
        pos = payload + length + (length & 1);
    }
    return result;
}

int LoadContainerExifSegment(CExifInfo& engine, JpegSource& src, std::uint64_t size, ExifContainer container)
{
    engine.LoadedSize = 0;
    engine.SegmentFilePos = 0;
    if (container == ExifContainer::None)
        return -3;
    const ContainerExif found = container == ExifContainer::Heif ? ReadHeifExif(src, size) : ReadWebpExif(src, size);
    if (found.status != 0)
        return found.status;
    const std::size_t n = std::min(found.tiff.size(), kMaxContainerTiffBytes);
    if (engine.Segment.size() < n + 10)
        return -1;
    std::uint8_t* s = engine.Segment.data();
    const std::size_t length = n + 8;  // the APP1 length counts itself and "Exif\0\0"
    s[0] = 0xFF;
    s[1] = 0xE1;
    s[2] = std::uint8_t(length >> 8);
    s[3] = std::uint8_t(length & 0xFF);
    std::memcpy(s + 4, "Exif\0\0", 6);
    std::memcpy(s + 10, found.tiff.data(), n);
    // Positions the engine reports in the file (the thumbnail's) count from a segment start 10
    // bytes before the TIFF data; a block in pieces has no such place.
    if (found.tiffFilePos >= 10 && found.tiffFilePos - 10 <= 0xFFFFFFFFu)
        engine.SegmentFilePos = std::uint32_t(found.tiffFilePos - 10);
    engine.LoadedSize = std::uint32_t(n + 10);
    engine.ContainerTurnsPixels = container == ExifContainer::Heif;
    return int(engine.LoadedSize);
}

} // namespace kx::exif
