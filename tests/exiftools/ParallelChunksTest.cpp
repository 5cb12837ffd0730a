/*
 * Checks RunChunksInParallel, which hands chunks of a file list to a runner and merges the
 * ChunkReports into one. The Recorder runner gives a fixed result per file from its index, notes
 * which threads called it and can cancel at a chosen file, so the tests can see result order,
 * thread use, the merged processed count and cancellation. Lists that are short or name one file
 * twice, by repetition, by another spelling or through a link, must stay on one thread.
 */
#include "exiftools/plain/ParallelChunks.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

using namespace kx::exiftools;

namespace {

// Names only: nothing here creates these files.
std::vector<std::string> names(int n, const std::string& stem = "/tmp/kx-par-")
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(stem + std::to_string(i) + ".jpg");
    return out;
}

// A chunk runner that answers "v" for every file except every seventh, and records which
// threads ran.
struct Recorder {
    std::mutex lock;
    std::set<std::thread::id> threads;
    int stopAt = -1;  // global index after which a chunk stops early
    std::vector<std::string> all;

    // Called from several threads at once, so only the thread set is guarded; `all` is only read.
    // A file's index is its first position in `all`, so a repeated name reports the index of its
    // first entry.
    ChunkReport run(std::span<const std::string> chunk)
    {
        {
            std::lock_guard<std::mutex> g(lock);
            threads.insert(std::this_thread::get_id());
        }
        ChunkReport r;
        for (const std::string& f : chunk) {
            const int global = int(std::find(all.begin(), all.end(), f) - all.begin());
            // Indices 3, 10, 17 and so on fail with a text carrying the index, so a result merged
            // out of place shows up in the comparison.
            r.results.push_back(global % 7 == 3 ? "失败 " + std::to_string(global) : std::string("v"));
            ++r.processed;
            if (global == stopAt) {
                r.cancelled = true;
                break;
            }
        }
        // After an early stop the unreached files get empty results, keeping one result per file
        // in the chunk.
        r.results.resize(chunk.size());
        return r;
    }
};

} // namespace

TEST(ParallelChunks, ResultsStayInFileOrderAcrossThreads)
{
    Recorder rec;
    rec.all = names(100);
    const ChunkReport r = RunChunksInParallel(rec.all, [&](std::span<const std::string> c) { return rec.run(c); });
    ASSERT_EQ(r.results.size(), 100u);
    EXPECT_EQ(r.processed, 100);
    EXPECT_FALSE(r.cancelled);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(r.results[size_t(i)], i % 7 == 3 ? "失败 " + std::to_string(i) : std::string("v")) << i;
    // With 100 files the work must be spread over more than one thread.
    EXPECT_GT(rec.threads.size(), 1u);
}

TEST(ParallelChunks, ShortListsAndRepeatedFilesRunOnOneThread)
{
    std::vector<std::string> repeated = names(60);
    repeated[40] = repeated[2];  // the same file twice must never be edited by two threads at once
    std::vector<std::string> respelled = names(60);
    // Both respell earlier entries, kx-par-3 and kx-par-5, only in their path text; nothing here
    // creates /tmp/x or these files, so the match cannot rest on finding them on disk.
    respelled[41] = "/tmp/./kx-par-3.jpg";
    respelled[42] = "/tmp//x/../kx-par-5.jpg";
    for (const std::vector<std::string>& files : {names(12), repeated, respelled}) {
        Recorder rec;
        rec.all = files;
        const ChunkReport r = RunChunksInParallel(files, [&](std::span<const std::string> c) { return rec.run(c); });
        EXPECT_EQ(rec.threads.size(), 1u);
        EXPECT_EQ(r.results.size(), files.size());
    }
}

TEST(ParallelChunks, AFileNamedThroughALinkCountsAsTheSameFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = dir.path().toStdString() + "/f";
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i) {
        files.push_back(base + std::to_string(i) + ".jpg");
        std::ofstream(files.back()) << "x";
    }
    const std::string link = dir.path().toStdString() + "/link.jpg";
    // The link names files[5], so the list reaches that file twice.
    ASSERT_EQ(::symlink(files[5].c_str(), link.c_str()), 0);
    files.push_back(link);
    Recorder rec;
    rec.all = files;
    RunChunksInParallel(files, [&](std::span<const std::string> c) { return rec.run(c); });
    EXPECT_EQ(rec.threads.size(), 1u);
}

TEST(ParallelChunks, AChunkThatStopsEarlyEndsTheReachedFilesThere)
{
    Recorder rec;
    rec.all = names(100);
    rec.stopAt = 10;  // inside the first chunk
    const ChunkReport r = RunChunksInParallel(rec.all, [&](std::span<const std::string> c) { return rec.run(c); });
    EXPECT_TRUE(r.cancelled);
    // Files 0 to 10 were processed before the stop, 11 in all; work of other chunks is not added
    // to the merged count.
    EXPECT_EQ(r.processed, 11);
}
