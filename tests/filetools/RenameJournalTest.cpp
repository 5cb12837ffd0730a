// The rename journal: a run put back, and what an undo must leave alone.
#include "PictureFixtures.h"

#include "common/batch/FileOperation.h"
#include "common/batch/UnattendedBatchHost.h"
#include "filetools/RenameFiles.h"
#include "filetools/RenameJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kx::filetools;
using kx::test::ReadText;
using kx::test::WriteText;

namespace {

// tmp holds the renamed files and data holds the journal, so the journal file never appears among
// them.
class JournalTest : public ::testing::Test {
protected:
    QTemporaryDir tmp, data;
    std::vector<TRenameRow> rows;
    QString dir() const { return tmp.path() + QLatin1Char('/'); }

    // Rows carry an empty record, because these tests use only names and contents.
    void add(const QString& name, const QByteArray& content)
    {
        WriteText(dir() + name, content);
        rows.push_back({dir(), name, {}});
    }
    // Each call is one journaled run. The rows are cleared so that the next add starts the next
    // run's list.
    void rename(const QStringList& newNames, TRenameJournal& journal)
    {
        kx::common::TUnattendedBatchHost host;
        kx::common::TFileOperation op;
        CRenameFiles::Run(rows, newNames, host, op, &journal);
        rows.clear();
    }
};

} // namespace

TEST_F(JournalTest, UndoPutsBackTheLastRunOnlyAndUnwindsChains)
{
    TRenameJournal journal(data.path());
    add("x.jpg", "x");
    // First run: x.jpg becomes first.jpg. The later checks show this run survives while only the
    // newest run is undone.
    rename({"first.jpg"}, journal);
    // Second run: b moves away, then a takes b's old name.
    add("b.jpg", "b");
    add("a.jpg", "a");
    WriteText(InfoFilePath(dir(), "a.jpg"), "info-a");
    // b.jpg must become c.jpg before a.jpg can take b.jpg, so undo has to put a.jpg back before
    // c.jpg can return to b.jpg.
    rename({"c.jpg", "b.jpg"}, journal);
    ASSERT_EQ(ReadText(dir() + "b.jpg"), QByteArray("a"));

    // Only the newest run is undone, and its chain comes apart fully: a.jpg, b.jpg and a's info
    // file are back, and c.jpg is gone.
    const auto u = journal.UndoLast();
    EXPECT_TRUE(u.hadRun);
    EXPECT_TRUE(u.skipped.isEmpty()) << u.skipped.join('\n').toStdString();
    EXPECT_EQ(ReadText(dir() + "a.jpg"), QByteArray("a"));
    EXPECT_EQ(ReadText(dir() + "b.jpg"), QByteArray("b"));
    EXPECT_EQ(ReadText(InfoFilePath(dir(), "a.jpg")), QByteArray("info-a"));
    EXPECT_FALSE(QFileInfo::exists(dir() + "c.jpg"));
    // The first run is still there and comes next.
    EXPECT_TRUE(QFileInfo::exists(dir() + "first.jpg"));
    ASSERT_EQ(journal.Runs().size(), 1u);
    EXPECT_TRUE(journal.UndoLast().hadRun);
    EXPECT_EQ(ReadText(dir() + "x.jpg"), QByteArray("x"));
    // With both runs undone the journal has nothing left, which hadRun reports as false.
    EXPECT_FALSE(journal.UndoLast().hadRun);
}

TEST_F(JournalTest, FilesChangedRemovedOrDisplacedSinceAreSkippedAndListed)
{
    TRenameJournal journal(data.path());
    add("changed.jpg", "c");
    add("removed.jpg", "r");
    add("blocked.jpg", "b");
    add("fine.jpg", "f");
    // After the run each file is disturbed in its own way: c2 gets longer contents, r2 is deleted,
    // and a new file takes the name blocked.jpg.
    rename({"c2.jpg", "r2.jpg", "b2.jpg", "f2.jpg"}, journal);
    WriteText(dir() + "c2.jpg", "edited since, longer");
    QFile::remove(dir() + "r2.jpg");
    WriteText(dir() + "blocked.jpg", "a new file under the old name");

    // Only fine.jpg is restored. Each skipped line names the new name its file was found under.
    const auto u = journal.UndoLast();
    EXPECT_EQ(u.restored.size(), 1);
    ASSERT_EQ(u.skipped.size(), 3);
    EXPECT_TRUE(u.skipped.filter("c2.jpg").size() == 1);
    EXPECT_TRUE(u.skipped.filter("r2.jpg").size() == 1);
    EXPECT_TRUE(u.skipped.filter("b2.jpg").size() == 1);
    EXPECT_EQ(ReadText(dir() + "fine.jpg"), QByteArray("f"));
    // Nothing in the way is overwritten: the newcomer at blocked.jpg stays, b2.jpg keeps its name
    // and the edited c2.jpg keeps its contents.
    EXPECT_EQ(ReadText(dir() + "blocked.jpg"), QByteArray("a new file under the old name"));
    EXPECT_EQ(ReadText(dir() + "b2.jpg"), QByteArray("b"));
    EXPECT_EQ(ReadText(dir() + "c2.jpg"), QByteArray("edited since, longer"));
    EXPECT_FALSE(QFileInfo::exists(dir() + "changed.jpg"));
}

TEST_F(JournalTest, DefaultsToTheDataFolderAndStartsAfreshFromADamagedJournal)
{
    // qputenv changes the environment of the whole process, so the test removes the variable again
    // at its end.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    TRenameJournal journal;
    EXPECT_EQ(journal.FilePath(), data.path() + "/kaleidopix/rename-journal.json");
    // A damaged journal makes undo report journalError. The next run then writes a fresh journal
    // that holds just that run.
    WriteText(journal.FilePath(), "{ not json");
    EXPECT_TRUE(journal.UndoLast().journalError);
    add("a.jpg", "a");
    rename({"b.jpg"}, journal);
    EXPECT_EQ(journal.Runs().size(), 1u);
    qunsetenv("XDG_DATA_HOME");
}

TEST_F(JournalTest, OldRunsAreDroppedBeyondTheLimitsButTheNewestStays)
{
    TRenameJournal journal(data.path());
    std::vector<TRenameJournal::Entry> one{TRenameJournal::MakeEntry("/x/a", "/x/b")};
    // Three runs past kMaxRuns: the oldest are dropped until kMaxRuns remain.
    for (int i = 0; i < TRenameJournal::kMaxRuns + 3; ++i)
        ASSERT_TRUE(journal.AppendRun(one));
    EXPECT_EQ(journal.Runs().size(), size_t(TRenameJournal::kMaxRuns));
    // A single run longer than kMaxEntries drops every older run, but the run itself is kept whole
    // even though it alone exceeds the limit.
    std::vector<TRenameJournal::Entry> huge(size_t(TRenameJournal::kMaxEntries) + 1, one.front());
    ASSERT_TRUE(journal.AppendRun(huge));
    const auto runs = journal.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].size(), huge.size());
}

TEST_F(JournalTest, AnInfoFileStaysWithAPictureThatUndoLeavesAlone)
{
    TRenameJournal journal(data.path());
    add("a.jpg", "a");
    add("b.jpg", "b");
    WriteText(InfoFilePath(dir(), "a.jpg"), "info-a");
    WriteText(InfoFilePath(dir(), "b.jpg"), "info-b");
    rename({"a2.jpg", "b2.jpg"}, journal);
    // Four entries: the two pictures and their info files.
    ASSERT_EQ(journal.Runs().at(0).size(), 4u);
    WriteText(dir() + "a2.jpg", "edited since the rename");

    // a2.jpg was edited, so both it and its info file are skipped. The second skipped line names
    // the info file, a2.jpg.DEI.
    const auto u = journal.UndoLast();
    // b and its info file go back; a2 was changed, so it and its info file keep their names.
    EXPECT_EQ(ReadText(dir() + "b.jpg"), QByteArray("b"));
    EXPECT_EQ(ReadText(InfoFilePath(dir(), "b.jpg")), QByteArray("info-b"));
    EXPECT_EQ(ReadText(dir() + "a2.jpg"), QByteArray("edited since the rename"));
    EXPECT_EQ(ReadText(InfoFilePath(dir(), "a2.jpg")), QByteArray("info-a"));
    EXPECT_FALSE(QFileInfo::exists(InfoFilePath(dir(), "a.jpg")));
    EXPECT_EQ(u.skipped.size(), 2);
    EXPECT_EQ(u.skipped.filter("a2.jpg.DEI").size(), 1);
}

TEST_F(JournalTest, AnEditedEntryThatWouldMoveAFileToAnotherFolderIsLeftAlone)
{
    add("a.jpg", "a");
    QDir().mkpath(dir() + "sub");
    // Written by hand: the old name in another folder than the new one, and a relative path.
    std::vector<TRenameJournal::Entry> run{TRenameJournal::MakeEntry(dir() + "sub/a.jpg", dir() + "a.jpg"),
                                           TRenameJournal::MakeEntry("a.jpg", "b.jpg")};
    // The first entry's old path lies in sub/, a different folder from its new path, and the
    // second uses relative paths. Undo refuses both and moves nothing.
    const QByteArray bytes = TRenameJournal::Serialize({run});
    // This is the file name that a journal built on data.path() reads.
    WriteText(data.path() + "/rename-journal.json", bytes);
    TRenameJournal journal(data.path());
    const auto u = journal.UndoLast();
    EXPECT_TRUE(u.restored.isEmpty());
    EXPECT_EQ(u.skipped.size(), 2);
    EXPECT_EQ(ReadText(dir() + "a.jpg"), QByteArray("a"));
    EXPECT_FALSE(QFileInfo::exists(dir() + "sub/a.jpg"));
}

TEST(RenameJournalBytes, WhatIsWrittenReadsBackAndDamageIsReported)
{
    TRenameJournal::Entry e;
    e.oldPath = QStringLiteral("/p/a.jpg");
    e.newPath = QStringLiteral("/p/图 b.jpg");
    e.size = 12;
    e.modifiedNs = 1234567890123456789;
    e.inode = 99;
    // Two runs, the first with two entries. modifiedNs is larger than 2^53, the point where a
    // double stops holding every integer exactly, so the equality below checks that the full value
    // comes back.
    std::vector<std::vector<TRenameJournal::Entry>> runs{{e, e}, {e}}, back;
    ASSERT_TRUE(TRenameJournal::ParseRuns(TRenameJournal::Serialize(runs), back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].size(), 2u);
    EXPECT_EQ(back[1][0].newPath, e.newPath);
    EXPECT_EQ(back[1][0].modifiedNs, e.modifiedNs);
    EXPECT_TRUE(TRenameJournal::IsSound(back[1][0]));
    QString why;
    // A truncated document fails and fills why. A top-level array instead of an object fails as
    // well.
    EXPECT_FALSE(TRenameJournal::ParseRuns("{\"runs\": [", back, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(TRenameJournal::ParseRuns("[1, 2]", back));
    // Odd values where entries belong are read as unsound entries, never trusted.
    ASSERT_TRUE(TRenameJournal::ParseRuns("{\"runs\": [{\"entries\": [7, {\"old\": \"/p/..\", \"new\": \"/p/x\"}]}, 3]}", back));
    // The stray 3 at run level still counts, which makes two runs.
    ASSERT_EQ(back.size(), 2u);
    for (const auto& entry : back[0])
        EXPECT_FALSE(TRenameJournal::IsSound(entry));
}
