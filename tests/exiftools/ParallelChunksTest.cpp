#include "exiftools/ExifToolsCli.h"

#include <gtest/gtest.h>

#include <QThread>
#include <mutex>
#include <set>

using namespace kx::exiftools;

namespace {

QStringList names(int n, const QString& stem = QStringLiteral("/tmp/kx-par-%1.jpg"))
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << stem.arg(i);
    return out;
}

// A chunk runner that answers "v" for every file except the ones named in `fail`, and records
// which threads ran.
struct Recorder {
    std::mutex lock;
    std::set<Qt::HANDLE> threads;
    int stopAt = -1;  // global index after which a chunk stops early
    QStringList all;

    BatchReport run(const QStringList& chunk)
    {
        {
            std::lock_guard<std::mutex> g(lock);
            threads.insert(QThread::currentThreadId());
        }
        BatchReport r;
        for (const QString& f : chunk) {
            const int global = int(all.indexOf(f));
            r.results.push_back(global % 7 == 3 ? QStringLiteral("失败 %1").arg(global) : QStringLiteral("v"));
            ++r.processed;
            if (global == stopAt) {
                r.cancelled = true;
                break;
            }
        }
        r.results.resize(size_t(chunk.size()));
        return r;
    }
};

} // namespace

TEST(ParallelChunks, ResultsStayInFileOrderAcrossThreads)
{
    Recorder rec;
    rec.all = names(100);
    const BatchReport r = RunChunksInParallel(rec.all, [&](const QStringList& c) { return rec.run(c); });
    ASSERT_EQ(r.results.size(), 100u);
    EXPECT_EQ(r.processed, 100);
    EXPECT_FALSE(r.cancelled);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(r.results[size_t(i)], i % 7 == 3 ? QStringLiteral("失败 %1").arg(i) : QStringLiteral("v")) << i;
    EXPECT_GT(rec.threads.size(), 1u);
}

TEST(ParallelChunks, ShortListsAndRepeatedFilesRunOnOneThread)
{
    QStringList repeated = names(60);
    repeated[40] = repeated[2];  // the same file twice must never be edited by two threads at once
    for (const QStringList& files : {names(12), repeated}) {
        Recorder rec;
        rec.all = files;
        const BatchReport r = RunChunksInParallel(files, [&](const QStringList& c) { return rec.run(c); });
        EXPECT_EQ(rec.threads.size(), 1u);
        EXPECT_EQ(r.results.size(), size_t(files.size()));
    }
}

TEST(ParallelChunks, AChunkThatStopsEarlyEndsTheReachedFilesThere)
{
    Recorder rec;
    rec.all = names(100);
    rec.stopAt = 10;  // inside the first chunk
    const BatchReport r = RunChunksInParallel(rec.all, [&](const QStringList& c) { return rec.run(c); });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.processed, 11);
}
