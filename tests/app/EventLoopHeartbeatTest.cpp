// The heartbeat an outside watcher reads to tell a blocked event loop from a live one.
#include "app/EventLoopHeartbeat.h"

#include "support/WaitFor.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using kx::app::TEventLoopHeartbeat;

// The modification time in nanoseconds, or -1 when stat fails, so a missing file never reads as
// newer.
qint64 ModifiedNs(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void SetModifiedToEpoch(const QString& path)
{
    // Both the access and modification times are set to 0, so any later beat makes ModifiedNs
    // positive.
    const struct timespec epoch[2] = {{0, 0}, {0, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), epoch, 0), 0);
}

TEST(EventLoopHeartbeat, NothingStartsWithoutTheVariable)
{
    qunsetenv(TEventLoopHeartbeat::kEnvironmentVariable);
    QObject owner;
    EXPECT_EQ(TEventLoopHeartbeat::StartFromEnvironment(&owner), nullptr);
    EXPECT_TRUE(owner.children().isEmpty());
}

TEST(EventLoopHeartbeat, TheFileKeepsGettingNewerWhileTheLoopRuns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("beat");
    qputenv(TEventLoopHeartbeat::kEnvironmentVariable, QFile::encodeName(path));
    QObject owner;
    auto* beat = TEventLoopHeartbeat::StartFromEnvironment(&owner);
    // Cleared right after the start so the variable does not leak into other tests.
    qunsetenv(TEventLoopHeartbeat::kEnvironmentVariable);
    ASSERT_NE(beat, nullptr);
    ASSERT_TRUE(beat->Beating());
    ASSERT_TRUE(QFileInfo::exists(path));
    // Twice, so one touch at start is not mistaken for a beat.
    for (int round = 0; round < 2; ++round) {
        SetModifiedToEpoch(path);
        // Waits up to 5000 ms for a beat to rewrite the time that was just reset.
        KX_WAIT_TRUE(ModifiedNs(path) > 0, 5000);
    }
}

TEST(EventLoopHeartbeat, AFileThatCannotBeOpenedStartsNoTimer)
{
    // The parent folder does not exist, so the file cannot be created.
    TEventLoopHeartbeat beat(QStringLiteral("/nonexistent-folder/beat"), nullptr);
    EXPECT_FALSE(beat.Beating());
}

} // namespace
