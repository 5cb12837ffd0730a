// The kernel's directory watch: what each kind of watch reports, and that a directory watched
// before, or one that went, reports nothing more.
#include "platform/DirectoryNotifier.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <functional>
#include <memory>

namespace {

using kx::platform::TDirectoryEvents;
using kx::platform::TDirectoryNotifier;

// ASSERT_TRUE here returns only from this helper, not from the calling test. The QFile closes when
// it goes out of scope, so the bytes are on disk before the helper returns.
void writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile f(path);
    ASSERT_TRUE(f.open(mode));
    f.write(bytes);
}

// name becomes the test's name in the instantiation below. events is the kind of watch set up, and
// change acts on the watched directory's path, which ends in a slash.
struct ChangeCase {
    const char* name;
    TDirectoryEvents events;
    std::function<void(const QString& dir)> change;
};

class DirectoryNotifierTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(DirectoryNotifierTest, ReportsTheChange)
{
    QTemporaryDir dir;
    // a.jpg and the folder sub exist before the watch, so the remove, rename, move-out and touch
    // cases have something to act on; sub is where AFileMovedOut puts the file.
    writeFile(dir.filePath("a.jpg"), "a");
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    TDirectoryNotifier notifier;
    ASSERT_TRUE(notifier.Watch(dir.path() + "/", GetParam().events));
    // Directory() returns the path exactly as it was passed, trailing slash included.
    EXPECT_EQ(notifier.Directory(), dir.path() + "/");
    // The spy is made after all setup, so only signals caused by the change count.
    QSignalSpy spy(&notifier, &TDirectoryNotifier::changed);
    GetParam().change(dir.path() + "/");
    // At least one changed signal must arrive within five seconds; how many arrive is not checked.
    EXPECT_TRUE(spy.wait(5000));
}

// Names cases add, remove, rename and move a file into a subfolder. NamesAndContents cases append
// to a file, touch it (utime with nullptr sets both times to now), and check that an added file is
// still reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryNotifierTest,
    ::testing::Values(
        ChangeCase{"AFileAdded", TDirectoryEvents::Names, [](const QString& d) { writeFile(d + "b.jpg", "b"); }},
        ChangeCase{"AFileRemoved", TDirectoryEvents::Names, [](const QString& d) { QFile::remove(d + "a.jpg"); }},
        ChangeCase{"AFileRenamed", TDirectoryEvents::Names,
                   [](const QString& d) { QFile::rename(d + "a.jpg", d + "c.jpg"); }},
        ChangeCase{"AFileMovedOut", TDirectoryEvents::Names,
                   [](const QString& d) { QFile::rename(d + "a.jpg", d + "sub/a.jpg"); }},
        ChangeCase{"AFileWrittenInPlace", TDirectoryEvents::NamesAndContents,
                   [](const QString& d) { writeFile(d + "a.jpg", "longer", QIODevice::Append); }},
        ChangeCase{"AFileTouched", TDirectoryEvents::NamesAndContents,
                   [](const QString& d) { ASSERT_EQ(::utime(QFile::encodeName(d + "a.jpg").constData(), nullptr), 0); }},
        ChangeCase{"AFileAddedUnderAContentsWatch", TDirectoryEvents::NamesAndContents,
                   [](const QString& d) { writeFile(d + "b.jpg", "b"); }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Widening the watch of the directory watched keeps it: the names are still reported, and a
// write in place now is.
TEST(DirectoryNotifier, WideningKeepsTheWatchAndAddsTheContents)
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    writeFile(d + "a.jpg", "a");
    TDirectoryNotifier notifier;
    ASSERT_TRUE(notifier.Watch(d, TDirectoryEvents::Names));
    ASSERT_TRUE(notifier.Watch(d, TDirectoryEvents::NamesAndContents));
    // Events() reports the wider kind after the second Watch of the same path.
    EXPECT_EQ(notifier.Events(), TDirectoryEvents::NamesAndContents);
    QSignalSpy spy(&notifier, &TDirectoryNotifier::changed);
    writeFile(d + "a.jpg", "more", QIODevice::Append);
    // The append is reported, which needs the contents watch; after clearing the spy, an added
    // file shows that the name events were kept.
    ASSERT_TRUE(spy.wait(5000));
    spy.clear();
    writeFile(d + "b.jpg", "b");
    EXPECT_TRUE(spy.wait(5000));
}

// A directory watched before says nothing once another is watched, even for events the kernel
// had already queued; the new one reports its own.
TEST(DirectoryNotifier, TheDirectoryLeftIsSilent)
{
    QTemporaryDir first, second;
    TDirectoryNotifier notifier;
    ASSERT_TRUE(notifier.Watch(first.path() + "/", TDirectoryEvents::Names));
    // The event for queued.jpg is raised before the switch but read after it, so it must not be
    // reported either.
    writeFile(first.filePath("queued.jpg"), "q");  // queued, not yet read
    ASSERT_TRUE(notifier.Watch(second.path() + "/", TDirectoryEvents::Names));
    QSignalSpy spy(&notifier, &TDirectoryNotifier::changed);
    writeFile(first.filePath("late.jpg"), "l");
    // Reported within a millisecond when it is reported at all.
    EXPECT_FALSE(spy.wait(300));
    // The new directory's own changes are still reported after the silent period.
    writeFile(second.filePath("b.jpg"), "b");
    EXPECT_TRUE(spy.wait(5000));
    EXPECT_EQ(notifier.Directory(), second.path() + "/");
}

TEST(DirectoryNotifier, ADirectoryThatGoesEndsTheWatch)
{
    // Held in a unique_ptr so that reset() deletes the directory in the middle of the test;
    // QTemporaryDir removes its folder when destroyed.
    auto dir = std::make_unique<QTemporaryDir>();
    const QString d = dir->path() + "/";
    TDirectoryNotifier notifier;
    ASSERT_TRUE(notifier.Watch(d, TDirectoryEvents::Names));
    QSignalSpy spy(&notifier, &TDirectoryNotifier::changed);
    dir.reset();
    ASSERT_TRUE(spy.wait(5000));
    // Directory() may become empty after the signal has fired, so the test waits for it rather
    // than checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return notifier.Directory().isEmpty(); }, 5000));
}

// Without the kernel's watch the names are still seen, by looking at the directory, and a
// directory that goes ends the watch as before.
TEST(DirectoryNotifier, WithoutTheKernelsWatchTheNamesAreStillSeen)
{
    auto dir = std::make_unique<QTemporaryDir>();
    const QString d = dir->path() + "/";
    // PollingOnly finds changes by looking at the directory, with no kernel watch.
    TDirectoryNotifier notifier(nullptr, kx::platform::TDirectorySource::PollingOnly);
    ASSERT_TRUE(notifier.Watch(d, TDirectoryEvents::Names));
    ASSERT_TRUE(notifier.Watch(d, TDirectoryEvents::NamesAndContents));
    // Asking for contents is accepted, yet the events stay Names, since looking at the directory
    // shows only names.
    EXPECT_EQ(notifier.Events(), TDirectoryEvents::Names);
    QSignalSpy spy(&notifier, &TDirectoryNotifier::changed);
    writeFile(d + "b.jpg", "b");
    ASSERT_TRUE(spy.wait(5000));
    spy.clear();
    QFile::remove(d + "b.jpg");
    ASSERT_TRUE(spy.wait(5000));
    spy.clear();
    dir.reset();
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_TRUE(notifier.Directory().isEmpty());
    // Once the directory has gone, watching its path again fails.
    EXPECT_FALSE(notifier.Watch(d, TDirectoryEvents::Names));
}

TEST(DirectoryNotifier, WhatCannotBeWatchedLeavesNothingWatched)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.jpg"), "a");
    TDirectoryNotifier notifier;
    ASSERT_TRUE(notifier.Watch(dir.path() + "/", TDirectoryEvents::Names));
    EXPECT_FALSE(notifier.Watch(dir.filePath("missing"), TDirectoryEvents::Names));
    // The failed Watch also drops the watch that was already in place.
    EXPECT_TRUE(notifier.Directory().isEmpty());
    EXPECT_FALSE(notifier.Watch(dir.filePath("a.jpg"), TDirectoryEvents::Names));  // not a directory
    EXPECT_FALSE(notifier.Watch(QString(), TDirectoryEvents::Names));
    EXPECT_TRUE(notifier.Directory().isEmpty());
}

// Many directories watched at once, for their names, by the kernel or by looking at them.
class DirectorySetNotifierTest : public ::testing::TestWithParam<kx::platform::TDirectorySource> {};

using kx::platform::TDirectorySetNotifier;

TEST_P(DirectorySetNotifierTest, EachDirectoryReportsItsOwnChanges)
{
    QTemporaryDir a, b;
    ASSERT_TRUE(QDir(a.path()).mkdir("sub"));
    TDirectorySetNotifier notifier(nullptr, GetParam());
    ASSERT_TRUE(notifier.Watch(a.path()));
    ASSERT_TRUE(notifier.Watch(b.path()));
    // Watching b a second time succeeds without adding a duplicate, so two directories are listed.
    ASSERT_TRUE(notifier.Watch(b.path()));
    EXPECT_EQ(notifier.Directories().size(), 2);
    QSignalSpy spy(&notifier, &TDirectorySetNotifier::changed);
    ASSERT_TRUE(QDir(b.path()).mkdir("new"));
    ASSERT_TRUE(spy.wait(5000));
    // The signal carries the path as passed to Watch, without a trailing slash.
    EXPECT_EQ(spy.takeFirst().at(0).toString(), b.path());
    // Only b's change has been reported; a was not touched.
    EXPECT_TRUE(spy.isEmpty());
    ASSERT_TRUE(QDir(a.path()).rmdir("sub"));
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.takeFirst().at(0).toString(), a.path());
}

TEST_P(DirectorySetNotifierTest, ADirectoryLeftIsSilent)
{
    QTemporaryDir a, b;
    TDirectorySetNotifier notifier(nullptr, GetParam());
    ASSERT_TRUE(notifier.Watch(a.path()));
    ASSERT_TRUE(notifier.Watch(b.path()));
    notifier.Unwatch(a.path());
    // After Unwatch only b is listed.
    EXPECT_EQ(notifier.Directories(), QStringList{b.path()});
    QSignalSpy spy(&notifier, &TDirectorySetNotifier::changed);
    ASSERT_TRUE(QDir(a.path()).mkdir("new"));
    ASSERT_TRUE(QDir(b.path()).mkdir("new"));
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.takeFirst().at(0).toString(), b.path());
    // The folder made in a is never reported, only the one in b.
    EXPECT_TRUE(spy.isEmpty());
}

TEST_P(DirectorySetNotifierTest, ADirectoryThatGoesIsReportedAndNoLongerWatched)
{
    QTemporaryDir root;
    const QString gone = root.filePath("gone");
    ASSERT_TRUE(QDir(root.path()).mkdir("gone"));
    TDirectorySetNotifier notifier(nullptr, GetParam());
    ASSERT_TRUE(notifier.Watch(gone));
    ASSERT_TRUE(notifier.Watch(root.path()));
    QSignalSpy spy(&notifier, &TDirectorySetNotifier::changed);
    ASSERT_TRUE(QDir(root.path()).rmdir("gone"));
    // Removing gone also changes the names in root, so signals for both may arrive; every reported
    // path is collected rather than just the first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notifier.Directories().contains(gone); }, 5000));
    QStringList reported;
    for (const QList<QVariant>& signal : std::as_const(spy))
        reported << signal.at(0).toString();
    EXPECT_TRUE(reported.contains(gone));
    // A directory that has gone cannot be watched again.
    EXPECT_FALSE(notifier.Watch(gone));
}

INSTANTIATE_TEST_SUITE_P(Sources, DirectorySetNotifierTest,
                         ::testing::Values(kx::platform::TDirectorySource::Kernel, kx::platform::TDirectorySource::PollingOnly),
                         [](const auto& info) {
                             // Gives each instantiation a readable name: "Kernel" or
                             // "PollingOnly".
                             return std::string(info.param == kx::platform::TDirectorySource::Kernel ? "Kernel" : "PollingOnly");
                         });

TEST(DirectorySetNotifier, WhatCannotBeWatchedIsNotWatched)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.jpg"), "a");
    TDirectorySetNotifier notifier;
    EXPECT_FALSE(notifier.Watch(dir.filePath("missing")));
    EXPECT_FALSE(notifier.Watch(dir.filePath("a.jpg")));
    EXPECT_FALSE(notifier.Watch(QString()));
    // Each refused path leaves the set empty.
    EXPECT_TRUE(notifier.Directories().isEmpty());
}

} // namespace
