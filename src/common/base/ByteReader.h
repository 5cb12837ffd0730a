#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kx::base {

// The one way to read numbers from untrusted bytes (EXIF blocks, picture headers): every read is
// checked against the size of the data, offsets are 64-bit so that offset + length never wraps,
// and the byte order is applied with shifts. A read that does not fit returns nothing. read16 and
// read32 follow the reader's byte order; the LE/BE reads ignore it (formats with a fixed order).
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const std::uint8_t* data, std::size_t size, bool bigEndian = false)
        : data_(data), size_(size), bigEndian_(bigEndian) {}

    std::size_t size() const { return size_; }
    const std::uint8_t* data() const { return data_; }
    bool bigEndian() const { return bigEndian_; }
    void setBigEndian(bool big) { bigEndian_ = big; }

    // True when [offset, offset + length) lies inside the data.
    bool contains(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= size_ && length <= size_ - offset;
    }

    std::optional<std::uint8_t> read8(std::uint64_t offset) const
    {
        if (!contains(offset, 1))
            return std::nullopt;
        return data_[offset];
    }

    std::optional<std::uint16_t> read16(std::uint64_t offset) const { return fixed16(offset, bigEndian_); }
    std::optional<std::uint32_t> read32(std::uint64_t offset) const { return fixed32(offset, bigEndian_); }

    std::optional<std::int16_t> readS16(std::uint64_t offset) const
    {
        auto v = read16(offset);
        if (!v)
            return std::nullopt;
        return std::int16_t(*v);
    }

    std::optional<std::int32_t> readS32(std::uint64_t offset) const
    {
        auto v = read32(offset);
        if (!v)
            return std::nullopt;
        return std::int32_t(*v);
    }

    // A view of `length` bytes at `offset`, or nothing when they do not all fit.
    std::optional<std::span<const std::uint8_t>> bytes(std::uint64_t offset, std::uint64_t length) const
    {
        if (!contains(offset, length))
            return std::nullopt;
        return std::span<const std::uint8_t>(data_ + offset, std::size_t(length));
    }

    // Reads in a fixed order regardless of the reader's (JPEG marker lengths, BMP headers ...).
    std::optional<std::uint16_t> readBE16(std::uint64_t offset) const { return fixed16(offset, true); }
    std::optional<std::uint16_t> readLE16(std::uint64_t offset) const { return fixed16(offset, false); }
    std::optional<std::uint32_t> readBE32(std::uint64_t offset) const { return fixed32(offset, true); }
    std::optional<std::uint32_t> readLE32(std::uint64_t offset) const { return fixed32(offset, false); }

private:
    std::optional<std::uint16_t> fixed16(std::uint64_t offset, bool big) const
    {
        if (!contains(offset, 2))
            return std::nullopt;
        const std::uint8_t* p = data_ + offset;
        return big ? std::uint16_t((p[0] << 8) | p[1]) : std::uint16_t((p[1] << 8) | p[0]);
    }
    std::optional<std::uint32_t> fixed32(std::uint64_t offset, bool big) const
    {
        if (!contains(offset, 4))
            return std::nullopt;
        const std::uint8_t* p = data_ + offset;
        if (big)
            return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
        return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool bigEndian_ = false;
};

// Writes with the same checks; used by the code that edits a segment in place.
class ByteWriter {
public:
    ByteWriter(std::uint8_t* data, std::size_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian) {}

    bool contains(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= size_ && length <= size_ - offset;
    }

    bool write8(std::uint64_t offset, std::uint8_t v)
    {
        if (!contains(offset, 1))
            return false;
        data_[offset] = v;
        return true;
    }

    bool write16(std::uint64_t offset, std::uint16_t v)
    {
        if (!contains(offset, 2))
            return false;
        std::uint8_t* p = data_ + offset;
        if (bigEndian_) {
            p[0] = std::uint8_t(v >> 8);
            p[1] = std::uint8_t(v);
        } else {
            p[0] = std::uint8_t(v);
            p[1] = std::uint8_t(v >> 8);
        }
        return true;
    }

    bool write32(std::uint64_t offset, std::uint32_t v)
    {
        if (!contains(offset, 4))
            return false;
        std::uint8_t* p = data_ + offset;
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian_ ? 24 - 8 * i : 8 * i;
            p[i] = std::uint8_t(v >> shift);
        }
        return true;
    }

private:
    std::uint8_t* data_;
    std::size_t size_;
    bool bigEndian_;
};

} // namespace kx::base
