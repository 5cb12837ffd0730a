// The folder watcher on its own: a change on disk refreshes the host at once when it is free,
// waits as pending while it is not, and a touch that changes nothing is not a change.
#include "browse/FolderWatcher.h"
#include "platform/DirectoryNotifier.h"
#include "support/WaitFor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using kx::browse::TFolderRefreshHost;
using kx::browse::TFolderWatcher;

class RecordingHost final : public TFolderRefreshHost {
public:
    bool CanRefreshNow() const override { return free; }
    void RefreshKeepingSelection() override { ++refreshes; }
    bool free = true;
    int refreshes = 0;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class FolderWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path() + "/";
        writeFile(folder + "a.jpg", "a");
    }
    QTemporaryDir dir;
    QString folder;
    RecordingHost host;
    bool pending = false;
};

TEST_F(FolderWatcherTest, IsNamedAsTheWindowsWatcherAndWatchesOneFolder)
{
    TFolderWatcher watcher(host, pending);
    EXPECT_EQ(watcher.objectName(), QStringLiteral("RxFolderMonitor1"));
    // The watch is added off the calling thread.
    EXPECT_EQ(watcher.findChild<kx::platform::TDirectoryNotifier*>(), nullptr);
    watcher.Watch(folder);
    KX_WAIT_TRUE(watcher.WatchedDirectories() == QStringList{folder}, 5000);
    watcher.Watch(QString());
    KX_WAIT_TRUE(watcher.WatchedDirectories().isEmpty(), 5000);
    EXPECT_TRUE(watcher.Watched().isEmpty());
}

TEST_F(FolderWatcherTest, ANewFileRefreshesTheHost)
{
    TFolderWatcher watcher(host, pending);
    // Written at once: the watch may not be in place yet, and the file must still count.
    watcher.Watch(folder);
    writeFile(folder + "b.jpg", "b");
    KX_WAIT_TRUE(host.refreshes >= 1, 5000);
    EXPECT_FALSE(pending);
}

// Entering a folder watches its names at once; its contents only once it is listed and a while
// has passed. From then on a file written in place is a change.
TEST_F(FolderWatcherTest, NamesAreWatchedAtOnceAndContentsOnceTheFolderIsListed)
{
    TFolderWatcher watcher(host, pending);
    watcher.Watch(folder);
    KX_WAIT_TRUE(watcher.WatchedDirectories() == QStringList{folder}, 5000);
    EXPECT_TRUE(watcher.ContentWatchedDirectories().isEmpty());
    watcher.FolderListed();
    KX_WAIT_TRUE(watcher.ContentWatchedDirectories() == QStringList{folder}, 5000);
    const int before = host.refreshes;
    {
        QFile f(folder + "a.jpg");
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("longer");
    }
    KX_WAIT_TRUE(host.refreshes > before, 5000);
    // Another folder starts with its names only again.
    QTemporaryDir other;
    watcher.Watch(other.path() + "/");
    KX_WAIT_TRUE(watcher.WatchedDirectories() == QStringList{other.path() + "/"}, 5000);
    EXPECT_TRUE(watcher.ContentWatchedDirectories().isEmpty());
}

// The first snapshot comes a while after the listing; a change in that while has nothing to be
// compared with and is served.
TEST_F(FolderWatcherTest, AChangeBeforeTheFirstSnapshotIsServed)
{
    TFolderWatcher watcher(host, pending);
    watcher.Watch(folder);
    watcher.FolderListed();
    KX_WAIT_TRUE(watcher.WatchedDirectories() == QStringList{folder}, 5000);
    writeFile(folder + "b.jpg", "b");
    KX_WAIT_TRUE(host.refreshes >= 1, 5000);
}

TEST_F(FolderWatcherTest, AChangeWhileTheHostIsBusyWaitsUntilItIsFree)
{
    TFolderWatcher watcher(host, pending);
    watcher.Watch(folder);
    host.free = false;
    writeFile(folder + "b.jpg", "b");
    KX_WAIT_TRUE(pending, 5000);
    EXPECT_EQ(host.refreshes, 0);
    watcher.ServePending();  // still busy: nothing
    EXPECT_EQ(host.refreshes, 0);
    EXPECT_TRUE(pending);
    host.free = true;
    watcher.ServePending();
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_FALSE(pending);
    watcher.ServePending();  // served once only
    EXPECT_EQ(host.refreshes, 1);
}

// The host records which folder was watched whenever it is asked to refresh.
class FolderRecordingHost final : public TFolderRefreshHost {
public:
    bool CanRefreshNow() const override { return true; }
    void RefreshKeepingSelection() override { refreshedWhileWatching << watcher->Watched(); }
    TFolderWatcher* watcher = nullptr;
    QStringList refreshedWhileWatching;
};

TEST_F(FolderWatcherTest, AChangeOfTheFolderLeftIsNeverServedForTheNextOne)
{
    QTemporaryDir other;
    const QString next = other.path() + "/";
    FolderRecordingHost recorder;
    TFolderWatcher watcher(recorder, pending);
    recorder.watcher = &watcher;
    watcher.Watch(folder);
    KX_WAIT_TRUE(watcher.WatchedDirectories() == QStringList{folder}, 5000);
    writeFile(folder + "b.jpg", "b");
    KX_WAIT_TRUE(watcher.Settling(), 5000);
    // Left while the change still settles: it belongs to the folder left.
    watcher.Watch(next);
    EXPECT_FALSE(watcher.Settling());
    KX_WAIT_TRUE(watcher.WatchedDirectories() == QStringList{next}, 5000);
    writeFile(next + "n.jpg", "n");
    KX_WAIT_TRUE(!recorder.refreshedWhileWatching.isEmpty(), 5000);
    EXPECT_EQ(recorder.refreshedWhileWatching, QStringList{next});
}

TEST_F(FolderWatcherTest, AQuickWalkThroughFoldersWatchesOnlyTheLastOne)
{
    QTemporaryDir second, third;
    TFolderWatcher watcher(host, pending);
    watcher.Watch(folder);
    watcher.Watch(second.path() + "/");
    watcher.Watch(third.path() + "/");
    KX_WAIT_TRUE(watcher.WatchedDirectories() == QStringList{third.path() + "/"}, 5000);
    // Changes in the folders passed through are not the watched folder's.
    writeFile(folder + "b.jpg", "b");
    writeFile(second.path() + "/b.jpg", "b");
    writeFile(third.path() + "/b.jpg", "b");
    KX_WAIT_TRUE(host.refreshes >= 1, 5000);
    EXPECT_EQ(watcher.WatchedDirectories(), QStringList{third.path() + "/"});
}

TEST_F(FolderWatcherTest, SnapshotsChangeWithNamesSizesAndTimesOnly)
{
    writeFile(folder + "b.jpg", "bbb");
    const TFolderWatcher::Snapshot before = TFolderWatcher::TakeSnapshot(folder);
    EXPECT_EQ(before.Files, 2);
    EXPECT_EQ(TFolderWatcher::TakeSnapshot(folder), before);
    // A sub-folder is not a file of the folder.
    ASSERT_TRUE(QDir(folder).mkdir("sub"));
    EXPECT_EQ(TFolderWatcher::TakeSnapshot(folder), before);

    const QString b = folder + "b.jpg";
    const QDateTime time = QFileInfo(b).lastModified();
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const std::vector<Case> cases = {
        {"size", [&] { writeFile(b, "bbbb"); }, [&] { writeFile(b, "bbb"); }},
        {"name", [&] { QFile::rename(b, folder + "c.jpg"); }, [&] { QFile::rename(folder + "c.jpg", b); }},
        {"time", [&] { QFile f(b); f.open(QIODevice::ReadWrite); f.setFileTime(time.addSecs(60), QFileDevice::FileModificationTime); },
         [] {}},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_NE(TFolderWatcher::TakeSnapshot(folder), before) << c.what;
        c.undo();
        QFile f(b);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(time, QFileDevice::FileModificationTime);
        f.close();
        EXPECT_EQ(TFolderWatcher::TakeSnapshot(folder), before) << c.what;
    }
    EXPECT_FALSE(TFolderWatcher::TakeSnapshot(folder + "missing/").Readable);
}

} // namespace
