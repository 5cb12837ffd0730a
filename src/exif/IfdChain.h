#pragma once
#include "common/base/ByteReader.h"

#include <cstdint>
#include <vector>

namespace kx::exif {

inline constexpr int kMaxIfdChain = 16;  // IFD0, IFD1 and a few more; a chain that loops ends here

// Buffer positions of the directories of the chain that starts at the IFD0 offset in the TIFF
// header (segment position 14): IFD0 first. Stops at a next-offset of 0, at a directory that
// does not fit, at one already visited, and after kMaxIfdChain directories.
inline std::vector<std::uint64_t> IfdChain(const base::ByteReader& r)
{
    std::vector<std::uint64_t> chain;
    auto first = r.read32(14);
    if (!first)
        return chain;
    std::uint64_t pos = std::uint64_t(*first) + 10;
    while (int(chain.size()) < kMaxIfdChain) {
        for (std::uint64_t seen : chain) {
            if (seen == pos)
                return chain;
        }
        const auto count = r.read16(pos);
        if (!count)
            return chain;
        chain.push_back(pos);
        const auto next = r.read32(pos + 2 + std::uint64_t(*count) * 12);
        if (!next || *next == 0)
            return chain;
        pos = std::uint64_t(*next) + 10;
    }
    return chain;
}

// Number of whole 12-byte entries of the directory at pos that lie inside the data.
inline std::uint32_t IfdEntryCount(const base::ByteReader& r, std::uint64_t pos)
{
    const auto count = r.read16(pos);
    if (!count)
        return 0;
    std::uint32_t n = *count;
    while (n > 0 && !r.contains(pos + 2 + std::uint64_t(n - 1) * 12, 12))
        --n;
    return n;
}

} // namespace kx::exif
