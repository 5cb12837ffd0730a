/*
 * Reads bytes, 16-bit and 32-bit values in either byte order from a borrowed buffer at given
 * offsets. Each read first asks has, and yields an empty optional when the bytes are not all
 * inside.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kx::imaging {

// Bounds-checked reads from untrusted bytes; every read returns nothing when out of range.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    size_t size() const { return m_size; }
    const uint8_t* data() const { return m_data; }
    // Compares against size minus offset after checking offset, so offset+count is never formed
    // and cannot overflow; has(size, 0) is true.
    bool has(uint64_t offset, uint64_t count) const { return offset <= m_size && count <= m_size - offset; }

    std::optional<uint8_t> u8(uint64_t off) const
    {
        if (!has(off, 1))
            return std::nullopt;
        return m_data[off];
    }
    std::optional<uint16_t> le16(uint64_t off) const
    {
        if (!has(off, 2))
            return std::nullopt;
        // Bytes 0x34, 0x12 read as 0x1234; be16 would read 0x3412.
        return uint16_t(m_data[off] | (m_data[off + 1] << 8));
    }
    std::optional<uint16_t> be16(uint64_t off) const
    {
        if (!has(off, 2))
            return std::nullopt;
        return uint16_t((m_data[off] << 8) | m_data[off + 1]);
    }
    std::optional<uint32_t> le32(uint64_t off) const
    {
        if (!has(off, 4))
            return std::nullopt;
        return uint32_t(m_data[off]) | (uint32_t(m_data[off + 1]) << 8) | (uint32_t(m_data[off + 2]) << 16)
               | (uint32_t(m_data[off + 3]) << 24);
    }
    std::optional<uint32_t> be32(uint64_t off) const
    {
        if (!has(off, 4))
            return std::nullopt;
        return (uint32_t(m_data[off]) << 24) | (uint32_t(m_data[off + 1]) << 16) | (uint32_t(m_data[off + 2]) << 8)
               | uint32_t(m_data[off + 3]);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

} // namespace kx::imaging
