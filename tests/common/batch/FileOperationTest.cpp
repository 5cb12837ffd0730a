/*
 * Exercises TFileOperation's copy, move, delete and rename on real files in a temporary folder. It
 * covers per-entry failures, collision options, the trash, wildcards, symbolic and hard links, and
 * free names. A fixture gives each test a private HOME and XDG data folder, so the trash lives in
 * the temporary folder, and restores both afterwards. Entries come as a list with a target folder,
 * as source=destination lines, or as pairs. The tests check that one failed entry does not stop
 * the rest, and how Errors() and LastError() report it.
 */
#include "common/batch/FileOperation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using kx::common::TFileOperation;

namespace {

// Creates missing parent folders, then writes. True only if every byte was written.
bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

QByteArray readText(const QString& path)
{
    QFile f(path);
    // A missing file reads as "<missing>", so it never matches expected content or an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A private HOME (and data folder) so trash operations never touch the user's trash.
class FileOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The old values are saved for TearDown. An unset XDG_DATA_HOME reads as empty and is
        // unset again there.
        oldHome = qgetenv("HOME");
        oldData = qgetenv("XDG_DATA_HOME");
        home = tmp.filePath(QStringLiteral("home"));
        QDir().mkpath(home + QStringLiteral("/.local/share"));
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
        work = tmp.filePath(QStringLiteral("work"));
        QDir().mkpath(work);
    }
    void TearDown() override
    {
        qputenv("HOME", oldHome);
        if (oldData.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldData);
    }
    QString w(const QString& rel) const { return work + QLatin1Char('/') + rel; }
    // Names of the files in the private trash. The list is empty if the trash folder was never
    // made.
    QStringList trashedNames() const
    {
        QStringList names;
        QDirIterator it(home + QStringLiteral("/.local/share/Trash/files"), QDir::Files);
        while (it.hasNext()) {
            it.next();
            names << it.fileName();
        }
        return names;
    }

    QTemporaryDir tmp;
    QByteArray oldHome, oldData;
    QString home, work;
};

} // namespace

TEST_F(FileOperationTest, CopyToFolderContinuesAfterAFailedEntryAndKeepsTheLastErrorText)
{
    ASSERT_TRUE(writeText(w("a.jpg"), "A"));
    ASSERT_TRUE(writeText(w("c.jpg"), "C"));
    TFileOperation op;
    op.options = TFileOperation::NoConfirmation | TFileOperation::NoConfirmMkDir | TFileOperation::AllowUndo |
                 TFileOperation::FilesOnly;
    const bool ok = op.Copy({w("a.jpg"), w("missing.jpg"), w("c.jpg")}, w("out"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(readText(w("out/a.jpg")), "A");
    EXPECT_EQ(readText(w("out/c.jpg")), "C") << "the entry after the failure must still be copied";
    // Errors() holds one entry for the one failed entry.
    ASSERT_EQ(op.Errors().size(), 1);
    EXPECT_TRUE(op.LastError().contains(QStringLiteral("missing.jpg")));
    EXPECT_EQ(readText(w("a.jpg")), "A");

    // A later successful call keeps the last error text until it is cleared.
    EXPECT_TRUE(op.Copy({w("a.jpg")}, w("out2")));
    EXPECT_FALSE(op.LastError().isEmpty());
    // A successful call leaves Errors() empty, while LastError() still holds the old text.
    EXPECT_TRUE(op.Errors().isEmpty());
    op.ClearLastError();
    EXPECT_TRUE(op.LastError().isEmpty());
}

TEST_F(FileOperationTest, PairLinesGiveEachEntryItsOwnDestination)
{
    ASSERT_TRUE(writeText(w("x.jpg"), "X"));
    ASSERT_TRUE(writeText(w("a=b.jpg"), "E")); // '=' inside a real file name
    TFileOperation op;
    // A '=' inside a source name does not break the pairing, and the missing folders d1 and d2 are
    // created.
    EXPECT_TRUE(op.Copy({w("x.jpg") + "=" + w("d1/new.jpg"), w("a=b.jpg") + "=" + w("d2/e.jpg")}));
    EXPECT_EQ(readText(w("d1/new.jpg")), "X");
    EXPECT_EQ(readText(w("d2/e.jpg")), "E");
}

TEST_F(FileOperationTest, ExistingDestinationFollowsTheOptions)
{
    struct Case {
        unsigned options;
        bool ok;
        QByteArray destAfter;
        bool freeNameWritten;
    };
    // With no options, an existing destination is refused and the call fails. NoConfirmation
    // replaces it. RenameOnCollision leaves it and writes the copy under the first free name.
    const Case cases[] = {
        {TFileOperation::NoConfirmation, true, "NEW", false},
        {0, false, "OLD", false},
        {TFileOperation::RenameOnCollision, true, "OLD", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, so one case's files cannot affect the next.
        const QString dir = w(QStringLiteral("case%1").arg(n++));
        ASSERT_TRUE(writeText(dir + "/src/p.jpg", "NEW"));
        ASSERT_TRUE(writeText(dir + "/dst/p.jpg", "OLD"));
        TFileOperation op;
        op.options = c.options;
        EXPECT_EQ(op.Copy({dir + "/src/p.jpg"}, dir + "/dst"), c.ok);
        EXPECT_EQ(readText(dir + "/dst/p.jpg"), c.destAfter);
        EXPECT_EQ(QFileInfo::exists(dir + "/dst/p_(001).jpg"), c.freeNameWritten);
    }
}

TEST_F(FileOperationTest, MoveRemovesTheSourceAndReportsFailuresPerEntry)
{
    ASSERT_TRUE(writeText(w("m1.jpg"), "1"));
    ASSERT_TRUE(writeText(w("m2.jpg"), "2"));
    ASSERT_TRUE(writeText(w("dst/m2.jpg"), "old"));
    TFileOperation op;
    op.options = TFileOperation::FilesOnly; // no replacement without confirmation
    // m1 moves. m2 is refused because dst/m2.jpg exists, so the call returns false.
    EXPECT_FALSE(op.Move({w("m1.jpg"), w("m2.jpg")}, w("dst")));
    EXPECT_FALSE(QFileInfo::exists(w("m1.jpg")));
    EXPECT_EQ(readText(w("dst/m1.jpg")), "1");
    EXPECT_TRUE(QFileInfo::exists(w("m2.jpg"))) << "a refused move keeps the source";
    EXPECT_EQ(readText(w("dst/m2.jpg")), "old");
    EXPECT_TRUE(op.LastError().contains(QStringLiteral("m2.jpg")));
}

TEST_F(FileOperationTest, DeleteGoesToTheTrashUnlessPermanentIsAsked)
{
    ASSERT_TRUE(writeText(w("t.jpg"), "T"));
    ASSERT_TRUE(writeText(w("p.jpg"), "P"));
    TFileOperation op;
    op.options = TFileOperation::kDeleteOptions; // without Shift
    EXPECT_TRUE(op.Delete({w("t.jpg")})) << op.LastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(w("t.jpg")));
    EXPECT_EQ(trashedNames(), QStringList{QStringLiteral("t.jpg")});

    op.options = TFileOperation::FilesOnly; // Shift held: permanent
    EXPECT_TRUE(op.Delete({w("p.jpg")}));
    EXPECT_FALSE(QFileInfo::exists(w("p.jpg")));
    // The trash still holds only t.jpg, so p.jpg was removed without passing through it.
    EXPECT_EQ(trashedNames(), QStringList{QStringLiteral("t.jpg")});
}

TEST_F(FileOperationTest, DeleteWithWildcardMatchesFilesIgnoringCaseAndContinuesOnError)
{
    ASSERT_TRUE(writeText(w("w/a.JPG"), "a"));
    ASSERT_TRUE(writeText(w("w/b.jpg"), "b"));
    ASSERT_TRUE(writeText(w("w/c.bmp"), "c"));
    QDir().mkpath(w("w/sub.jpg"));
    TFileOperation op;
    op.options = TFileOperation::FilesOnly;
    // The missing gone.jpg gives the single error, and the wildcard entry after it still runs.
    EXPECT_FALSE(op.Delete({w("gone.jpg"), w("w/*.jpg")}));
    EXPECT_FALSE(QFileInfo::exists(w("w/a.JPG")));
    EXPECT_FALSE(QFileInfo::exists(w("w/b.jpg")));
    EXPECT_TRUE(QFileInfo::exists(w("w/c.bmp")));
    EXPECT_TRUE(QFileInfo::exists(w("w/sub.jpg"))) << "files only: folders are not matched";
    EXPECT_EQ(op.Errors().size(), 1);
}

TEST_F(FileOperationTest, RenamePairsInPlaceAndRefusesToReplace)
{
    ASSERT_TRUE(writeText(w("r/one.jpg"), "1"));
    ASSERT_TRUE(writeText(w("r/two.jpg"), "2"));
    ASSERT_TRUE(writeText(w("r/three.jpg"), "3"));
    TFileOperation op;
    // Entries run in order. uno.jpg is a bare name, placed in the source's folder. two onto three
    // is refused because three.jpg still exists then. three to tres then succeeds.
    EXPECT_FALSE(op.Rename({w("r/one.jpg") + "=uno.jpg", w("r/two.jpg") + "=" + w("r/three.jpg"),
                            w("r/three.jpg") + "=" + w("r/tres.jpg")}));
    EXPECT_EQ(readText(w("r/uno.jpg")), "1");
    EXPECT_EQ(readText(w("r/two.jpg")), "2");
    EXPECT_EQ(readText(w("r/tres.jpg")), "3");
    EXPECT_TRUE(op.LastError().contains(QStringLiteral("three.jpg")));
}

TEST_F(FileOperationTest, CopyKeepsTheModificationTime)
{
    ASSERT_TRUE(writeText(w("old.jpg"), "O"));
    QFile f(w("old.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime when = QDateTime::fromString(QStringLiteral("2004-05-06T07:08:09"), Qt::ISODate);
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    f.close();
    TFileOperation op;
    EXPECT_TRUE(op.Copy({w("old.jpg")}, w("copy")));
    // The copy keeps the time set on the source, to the second.
    EXPECT_EQ(QFileInfo(w("copy/old.jpg")).lastModified(), when);
}

namespace {

bool makeLink(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool makeHardLink(const QString& existing, const QString& name)
{
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(name).constData()) == 0;
}

bool isLink(const QString& path)
{
    struct stat st {};
    // lstat does not follow the link, so this tells whether the path itself is a link.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

TEST_F(FileOperationTest, ALinkAtTheDestinationNameIsReplacedNeverTheFileItPointsTo)
{
    ASSERT_TRUE(writeText(w("src/a.jpg"), "new"));
    ASSERT_TRUE(writeText(w("elsewhere/third.jpg"), "third"));
    QDir().mkpath(w("dst"));
    ASSERT_TRUE(makeLink(w("elsewhere/third.jpg"), w("dst/a.jpg")));
    TFileOperation op;
    op.options |= TFileOperation::NoConfirmation;
    // The pair form takes an exact destination name. With NoConfirmation, the link there is
    // replaced by a real file.
    EXPECT_TRUE(op.CopyPairs({{w("src/a.jpg"), w("dst/a.jpg")}})) << op.LastError().toStdString();
    EXPECT_FALSE(isLink(w("dst/a.jpg")));
    EXPECT_EQ(readText(w("dst/a.jpg")), "new");
    EXPECT_EQ(readText(w("elsewhere/third.jpg")), "third");

    // A link to a folder at the destination name is replaced too, not entered.
    QDir().mkpath(w("elsewhere/folder"));
    ASSERT_TRUE(makeLink(w("elsewhere/folder"), w("dst/b.jpg")));
    EXPECT_TRUE(op.CopyPairs({{w("src/a.jpg"), w("dst/b.jpg")}})) << op.LastError().toStdString();
    EXPECT_EQ(readText(w("dst/b.jpg")), "new");
    // The folder the link pointed to stays empty, so nothing was written through the link.
    EXPECT_TRUE(QDir(w("elsewhere/folder")).isEmpty());
}

TEST_F(FileOperationTest, AMoveAcrossFileSystemsReplacesALinkAtTheDestinationAsARenameDoes)
{
    // Mounting a second file system needs root. Without it the test is skipped, not failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a second file system";
    const QString mountPoint = w("other-fs");
    QDir().mkpath(mountPoint);
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Declared only after a successful mount. Its destructor detaches the mount whenever the scope
    // ends, including through a failed ASSERT.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(mountPoint)};

    ASSERT_TRUE(writeText(mountPoint + "/a.jpg", "moved"));
    ASSERT_TRUE(writeText(w("elsewhere/third.jpg"), "third"));
    QDir().mkpath(w("dst"));
    ASSERT_TRUE(makeLink(w("elsewhere/third.jpg"), w("dst/a.jpg")));
    TFileOperation op;
    op.options |= TFileOperation::NoConfirmation;
    // Across file systems the source cannot simply be renamed, yet the result must match a rename:
    // the link is replaced and the source removed.
    EXPECT_TRUE(op.MovePairs({{mountPoint + "/a.jpg", w("dst/a.jpg")}})) << op.LastError().toStdString();
    EXPECT_FALSE(isLink(w("dst/a.jpg")));
    EXPECT_EQ(readText(w("dst/a.jpg")), "moved");
    EXPECT_EQ(readText(w("elsewhere/third.jpg")), "third");
    EXPECT_FALSE(QFileInfo::exists(mountPoint + "/a.jpg"));
}

TEST_F(FileOperationTest, AHardLinkOfTheSourceIsTheSourceItself)
{
    ASSERT_TRUE(writeText(w("src/a.jpg"), "a"));
    QDir().mkpath(w("dst"));
    // Both names now reach one file, so the destination is the source itself.
    ASSERT_TRUE(makeHardLink(w("src/a.jpg"), w("dst/a.jpg")));
    TFileOperation op;
    op.options |= TFileOperation::NoConfirmation;
    // A rename onto another name of the same file does nothing at all: it must not count as done.
    EXPECT_FALSE(op.MovePairs({{w("src/a.jpg"), w("dst/a.jpg")}}));
    EXPECT_TRUE(QFileInfo::exists(w("src/a.jpg")));
    // Copying a file onto another of its own names fails as well.
    EXPECT_FALSE(op.CopyPairs({{w("src/a.jpg"), w("dst/a.jpg")}}));
    ASSERT_TRUE(makeHardLink(w("src/a.jpg"), w("src/c.jpg")));
    // The same holds for a rename between two names of one file in one folder.
    EXPECT_FALSE(op.RenamePairs({{w("src/a.jpg"), w("src/c.jpg")}}));
}

TEST_F(FileOperationTest, FreeNamesGoOnFromTheLastOneFoundAndStartOverWhenItIsGone)
{
    ASSERT_TRUE(writeText(w("src/a.jpg"), "a"));
    ASSERT_TRUE(writeText(w("dst/a.jpg"), "taken"));
    TFileOperation op;
    op.options |= TFileOperation::RenameOnCollision;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(op.CopyPairs({{w("src/a.jpg"), w("dst/a.jpg")}})) << op.LastError().toStdString();
    for (const char* n : {"a_(001).jpg", "a_(002).jpg", "a_(003).jpg"})
        EXPECT_EQ(readText(w("dst/") + n), "a") << n;
    // The names handed out were removed: the lowest free one is found again.
    for (const char* n : {"a_(001).jpg", "a_(002).jpg", "a_(003).jpg"})
        QFile::remove(w("dst/") + n);
    // Once those are removed, the next free name is _(001) again, not _(004).
    ASSERT_TRUE(op.CopyPairs({{w("src/a.jpg"), w("dst/a.jpg")}}));
    EXPECT_TRUE(QFileInfo::exists(w("dst/a_(001).jpg")));
}
