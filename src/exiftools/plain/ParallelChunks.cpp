/*
 * Splits a file list into consecutive chunks run on separate threads, each through the caller's
 * runChunk, and merges the chunk reports back in file order. Short lists, and lists naming one
 * file twice, run as one chunk on the calling thread. The merge keeps every chunk's results,
 * reasons and reached flags. It counts processed only up to the first chunk that stopped early.
 */
#include "exiftools/plain/ParallelChunks.h"

#include <algorithm>
#include <climits>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kx::exiftools {

namespace {

// The absolute spelling with "." , ".." and repeated slashes taken out.
std::string cleanAbsolute(const std::string& path)
{
    // Relative paths are joined to the working directory. For example, "a/./b/../c" in "/x" gives
    // "/x/a/c", and ".." at the root stays at the root.
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[PATH_MAX];
        full = std::string(::getcwd(cwd, sizeof cwd) ? cwd : "") + "/" + path;
    }
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < full.size()) {
        const std::size_t j = std::min(full.find('/', i), full.size());
        const std::string part = full.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

bool allDistinct(const std::vector<std::string>& files)
{
    std::set<std::pair<dev_t, ino_t>> ids;
    std::set<std::string> names;
    for (const std::string& f : files) {
        struct stat st {};
        // Files that stat are compared by device and inode, which catches links to one file; the
        // others fall back to their cleaned absolute spelling.
        const bool fresh = ::stat(f.c_str(), &st) == 0 ? ids.insert({st.st_dev, st.st_ino}).second
                                                       : names.insert(cleanAbsolute(f)).second;
        if (!fresh)
            return false;
    }
    return true;
}

} // namespace

ChunkReport RunChunksInParallel(const std::vector<std::string>& files,
                                const std::function<ChunkReport(std::span<const std::string>)>& runChunk)
{
    constexpr std::size_t kFilesPerThread = 8;
    constexpr std::size_t kMaxThreads = 8;
    // Each thread needs eight files, with at most eight threads, so fewer than 16 files run as one
    // chunk. For example, 100 files give 8 threads: seven chunks of 13 and a last one of 9.
    const std::size_t threads = std::min(kMaxThreads, files.size() / kFilesPerThread);
    if (threads < 2 || !allDistinct(files)) {
        ChunkReport one = runChunk(std::span<const std::string>(files));
        // In the single run, reached marks the first `processed` files.
        one.reached.assign(files.size(), false);
        for (int i = 0; i < one.processed && i < int(files.size()); ++i)
            one.reached[size_t(i)] = true;
        return one;
    }

    const std::size_t per = (files.size() + threads - 1) / threads;
    std::vector<std::span<const std::string>> chunks;
    for (std::size_t begin = 0; begin < files.size(); begin += per)
        chunks.emplace_back(files.data() + begin, std::min(per, files.size() - begin));
    std::vector<ChunkReport> reports(chunks.size());
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < chunks.size(); ++t)
        workers.emplace_back([&, t] { reports[t] = runChunk(chunks[t]); });
    for (std::thread& w : workers)
        w.join();

    ChunkReport all;
    all.results.resize(files.size());
    all.reasons.resize(files.size());
    all.reached.assign(files.size(), false);
    bool gap = false;  // after a chunk that stopped early, later results are not reported as reached
    std::size_t base = 0;
    for (std::size_t t = 0; t < chunks.size(); ++t) {
        ChunkReport& r = reports[t];
        for (std::size_t i = 0; i < r.results.size() && base + i < files.size(); ++i)
            all.results[base + i] = std::move(r.results[i]);
        for (std::size_t i = 0; i < r.reasons.size() && base + i < files.size(); ++i)
            all.reasons[base + i] = std::move(r.reasons[i]);
        for (int i = 0; i < r.processed && base + std::size_t(i) < files.size(); ++i)
            all.reached[base + std::size_t(i)] = true;
        // processed stops growing at the first short chunk. With two chunks of 10 where the first
        // stops after 4, it stays 4 even if the second finishes.
        if (!gap)
            all.processed = int(base) + r.processed;
        gap = gap || std::size_t(r.processed) < chunks[t].size();
        all.cancelled = all.cancelled || r.cancelled;
        base += chunks[t].size();
    }
    return all;
}

} // namespace kx::exiftools
