// The folder tree's model: which folders a level shows and in what order, nodes made at once for
// a folder gone to, names changed on disk followed, renaming in place, and a reading taken before
// a folder was revealed leaving it in. Every test ends with a check that each node below the test's
// folder knows its row and its parent (Qt's model tester cannot be used: it opens every level it
// finds, the whole file system from "/").
#include "support/WaitFor.h"
#include "common/FolderNames.h"
#include "common/ui/FolderTreeModel.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace {

using kx::common::TFolderTreeModel;

class FolderTreeModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path();
    }
    void TearDown() override { checkBelow(model.index(root)); }
    void checkBelow(const QModelIndex& level) const
    {
        if (!level.isValid())
            return;
        for (int row = 0; row < model.rowCount(level); ++row) {
            const QModelIndex child = model.index(row, 0, level);
            ASSERT_TRUE(child.isValid());
            EXPECT_EQ(child.row(), row);
            EXPECT_EQ(child.parent(), level);
            EXPECT_EQ(model.index(model.filePath(child)), child);
            checkBelow(child);
        }
    }
    void mkdir(const QString& relative) { ASSERT_TRUE(QDir(root).mkpath(relative)); }
    // The names of the level's nodes, in their order.
    QStringList namesIn(const QString& path) const
    {
        QStringList names;
        const QModelIndex level = model.index(path);
        for (int row = 0; row < model.rowCount(level); ++row)
            names << model.index(row, 0, level).data().toString();
        return names;
    }
    // Reads the level (as the view does when it is opened) and waits until it is in.
    void readLevel(const QString& path)
    {
        const QModelIndex level = model.Reveal(path);
        ASSERT_TRUE(level.isValid());
        ASSERT_TRUE(model.canFetchMore(level));
        QSignalSpy loaded(&model, &TFolderTreeModel::directoryLoaded);
        model.fetchMore(level);
        KX_WAIT_TRUE(loaded.contains(QVariantList{path}), 5000);
    }
    // Rows removed from the level's node since the spy began.
    static int removedUnder(const QSignalSpy& removed, const QModelIndex& level)
    {
        int count = 0;
        for (const QList<QVariant>& signal : removed)
            count += signal.at(0).value<QModelIndex>() == level;
        return count;
    }

    // The order of names is the locale's; the tests' is fixed, whatever the machine's.
    struct EnglishNames {
        EnglishNames() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
        ~EnglishNames() { QLocale::setDefault(QLocale::system()); }
    } english;
    QTemporaryDir dir;
    QString root;
    TFolderTreeModel model;
};

TEST_F(FolderTreeModel, ALevelShowsItsFoldersInTheTreesOrderAndNothingElse)
{
    for (const char* name : {"b", "A", "10", "2", ".hidden"})
        mkdir(name);
    for (int i = 0; i < 500; ++i) {
        QFile file(root + QStringLiteral("/p%1.jpg").arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(root + "/b", root + "/link"));
    ASSERT_TRUE(QFile::link(root + "/p1.jpg", root + "/filelink"));
    readLevel(root);
    EXPECT_EQ(namesIn(root), (QStringList{"2", "10", "A", "b", "link"}));
    EXPECT_EQ(kx::common::ListSubfolders(root, kx::common::TSubfolders::Visible), (QStringList{"2", "10", "A", "b", "link"}));
    EXPECT_EQ(model.filePath(model.index(root + "/A")), root + "/A");
    EXPECT_EQ(model.index(0, 0).data().toString(), "/");
    EXPECT_EQ(model.filePath(model.index(0, 0)), "/");
    // A level read and found empty can no longer be opened.
    readLevel(root + "/A");
    EXPECT_FALSE(model.hasChildren(model.index(root + "/A")));
}

TEST_F(FolderTreeModel, AFolderGoneToIsThereAtOnceAndItsLevelsFillIn)
{
    mkdir("x/y");
    mkdir("w");
    mkdir(".h/z");
    const QModelIndex deep = model.Reveal(root + "/x/y");
    ASSERT_TRUE(deep.isValid());
    EXPECT_EQ(model.filePath(deep), root + "/x/y");
    EXPECT_EQ(model.index(root + "/x/y"), deep);
    // A hidden folder gone to by its path is shown, and stays when its level is read.
    ASSERT_TRUE(model.Reveal(root + "/.h/z").isValid());
    EXPECT_FALSE(model.Reveal(root + "/missing").isValid());
    EXPECT_FALSE(model.index(root + "/missing").isValid());
    KX_WAIT_EQ(namesIn(root), (QStringList{".h", "w", "x"}), 5000);
    EXPECT_TRUE(model.index(root + "/.h/z").isValid());
}

TEST_F(FolderTreeModel, NamesChangedOnDiskAreFollowed)
{
    for (const char* name : {"a", "b"})
        mkdir(name);
    readLevel(root);
    const QPersistentModelIndex b = model.index(root + "/b");
    mkdir("c");
    KX_WAIT_EQ(namesIn(root), (QStringList{"a", "b", "c"}), 5000);
    ASSERT_TRUE(QDir(root).rmdir("a"));
    KX_WAIT_EQ(namesIn(root), (QStringList{"b", "c"}), 5000);
    EXPECT_EQ(model.filePath(b), root + "/b");
    ASSERT_TRUE(QDir(root).rename("c", "0"));
    KX_WAIT_EQ(namesIn(root), (QStringList{"0", "b"}), 5000);
    // A folder of a level read goes with its own levels below.
    readLevel(root + "/b");
    mkdir("b/inner");
    KX_WAIT_EQ(namesIn(root + "/b"), QStringList{"inner"}, 5000);
    ASSERT_TRUE(QDir(root + "/b").removeRecursively());
    KX_WAIT_EQ(namesIn(root), QStringList{"0"}, 5000);
    EXPECT_FALSE(b.isValid());
}

TEST_F(FolderTreeModel, RenamingANodeRenamesTheFolderAndTheNodeFollows)
{
    for (const char* name : {"a", "m", "z"})
        mkdir(name);
    mkdir("a/inner");
    readLevel(root);
    readLevel(root + "/a");
    const QPersistentModelIndex a = model.index(root + "/a");
    EXPECT_FALSE(model.flags(a) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(a, "q", Qt::EditRole));
    model.setReadOnly(false);
    EXPECT_TRUE(model.flags(a) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);  // "/" itself
    // Never over another folder, and never to a name that is no name.
    for (const QString& refused : {QString("m"), QString(), QString("x/y"), QString("..")}) {
        EXPECT_FALSE(model.setData(a, refused, Qt::EditRole)) << refused.toStdString();
        EXPECT_TRUE(QDir(root + "/a").exists());
    }
    EXPECT_TRUE(QDir(root + "/m").exists());
    QSignalSpy loaded(&model, &TFolderTreeModel::directoryLoaded);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    ASSERT_TRUE(model.setData(a, "q", Qt::EditRole));
    EXPECT_TRUE(QDir(root + "/q/inner").exists());
    EXPECT_FALSE(QDir(root + "/a").exists());
    EXPECT_EQ(namesIn(root), (QStringList{"m", "q", "z"}));
    EXPECT_EQ(model.filePath(a), root + "/q");
    EXPECT_EQ(model.filePath(model.index(0, 0, a)), root + "/q/inner");
    // The folder below is still followed under its new path.
    mkdir("q/more");
    KX_WAIT_EQ(namesIn(root + "/q"), (QStringList{"inner", "more"}), 5000);
    // The level's watch sees the rename too and reads it again; the node stays as it is.
    KX_WAIT_TRUE(loaded.contains(QVariantList{root}), 5000);
    EXPECT_EQ(namesIn(root), (QStringList{"m", "q", "z"}));
    EXPECT_EQ(removedUnder(removed, model.index(root)), 0);
    EXPECT_EQ(model.filePath(a), root + "/q");
}

// The level's reading is done, its answer still on its way, when a new folder is made and gone
// to: the answer, which lacks the folder, leaves the node in; the change itself brings the level
// up to date.
TEST_F(FolderTreeModel, AReadingTakenBeforeAFolderWasGoneToLeavesItIn)
{
    mkdir("a");
    ASSERT_TRUE(model.Reveal(root + "/a").isValid());
    kx::common::FolderWorkPool().waitForDone();
    mkdir("new");
    const QPersistentModelIndex made = model.Reveal(root + "/new");
    ASSERT_TRUE(made.isValid());
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy loaded(&model, &TFolderTreeModel::directoryLoaded);
    KX_WAIT_TRUE(loaded.contains(QVariantList{root}), 5000);
    EXPECT_TRUE(made.isValid());
    EXPECT_EQ(removedUnder(removed, model.index(root)), 0);
    EXPECT_EQ(namesIn(root), (QStringList{"a", "new"}));
}

// A level that is there but can no longer be read (its read permission taken away) keeps its nodes
// rather than losing them, the current folder among them.
TEST_F(FolderTreeModel, ALevelThatCannotBeReadKeepsItsNodes)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    mkdir("locked/a");
    QSignalSpy loaded(&model, &TFolderTreeModel::directoryLoaded);
    const QPersistentModelIndex a = model.Reveal(root + "/locked/a");
    KX_WAIT_TRUE(loaded.contains(QVariantList{root + "/locked"}), 5000);
    ASSERT_TRUE(QFile::setPermissions(root + "/locked", QFile::WriteOwner | QFile::ExeOwner));
    loaded.clear();
    mkdir("locked/b");
    KX_WAIT_TRUE(loaded.contains(QVariantList{root + "/locked"}), 5000);
    EXPECT_TRUE(a.isValid());
    EXPECT_EQ(model.filePath(a), root + "/locked/a");
    ASSERT_TRUE(QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

TEST_F(FolderTreeModel, ReloadForgetsEveryLevelAndReadsTheTopAgain)
{
    mkdir("a");
    readLevel(root);
    model.Reload();
    EXPECT_FALSE(model.index(root + "/a").isValid());
    EXPECT_EQ(model.rowCount(), 1);
    ASSERT_TRUE(model.Reveal(root + "/a").isValid());
}

// Nodes made before their level is read sit where the reading puts them, whatever the locale's
// idea of letter case: each one is found again by its path.
TEST(FolderTreeModelLocale, NodesGoneToAndNodesReadKeepOneOrder)
{
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        QTemporaryDir dir;
        for (const char* name : {"a", "b", "C", "D", "kx-Ab", "kx-aC"})
            ASSERT_TRUE(QDir(dir.path()).mkdir(name));
        TFolderTreeModel model;
        for (const char* name : {"D", "b", "kx-aC"})
            ASSERT_TRUE(model.Reveal(dir.path() + "/" + name).isValid());
        const QModelIndex level = model.Reveal(dir.path());
        QSignalSpy loaded(&model, &TFolderTreeModel::directoryLoaded);
        model.fetchMore(level);
        KX_WAIT_TRUE(loaded.contains(QVariantList{dir.path()}), 5000);
        EXPECT_EQ(model.rowCount(level), 6) << locale.name().toStdString();
        for (int row = 0; row < model.rowCount(level); ++row) {
            const QModelIndex child = model.index(row, 0, level);
            EXPECT_EQ(model.index(model.filePath(child)), child) << model.filePath(child).toStdString();
        }
    }
    QLocale::setDefault(QLocale::system());
}

} // namespace
