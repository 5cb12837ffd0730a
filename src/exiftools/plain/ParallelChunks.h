#pragma once
// Runs an in-place edit that asks no questions over the files on a few threads, each chunk of
// consecutive files with its own engine (made by runChunk), so the flush of one file overlaps the
// work on the next. Results stay in file order. A list naming one file twice (by any spelling or
// link) runs on one thread, so two edits of that file never race.
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kx::exiftools {

struct ChunkReport {
    std::vector<std::string> results;  // one per file of the chunk, in order (UTF-8)
    std::vector<std::string> reasons;  // beside a failure, the system's reason (may be missing or empty)
    int processed = 0;                 // files reached before the end or a stop
    // Filled by RunChunksInParallel: which files were reached, also in a chunk after one that
    // stopped early (after an interrupt every finished file is still reported).
    std::vector<bool> reached;
    bool cancelled = false;
};

ChunkReport RunChunksInParallel(const std::vector<std::string>& files,
                                const std::function<ChunkReport(std::span<const std::string>)>& runChunk);

} // namespace kx::exiftools
