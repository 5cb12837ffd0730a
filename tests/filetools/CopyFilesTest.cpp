// The copy/move engine: destination set-up, the overwrite rule over pictures and info files.
#include "PictureFixtures.h"

#include "common/base/AtomicReplace.h"
#include "common/batch/FileOperation.h"
#include "common/batch/UnattendedBatchHost.h"
#include "filetools/CopyFiles.h"
#include "filetools/RenameFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>


using namespace kx::filetools;
using kx::common::OverwriteAnswer;
using kx::test::ReadText;
using kx::test::WriteText;

namespace {

// Answers the questions from a script and records them.
class ScriptedHost : public kx::common::TUnattendedBatchHost {
public:
    // AskOverwrite records every message and hands out the scripted answers in order. Once the
    // script runs out, it returns Closed.
    explicit ScriptedHost(std::vector<OverwriteAnswer> answers) : m_answers(std::move(answers)) {}
    OverwriteAnswer AskOverwrite(const QString& message) override
    {
        questions << message;
        const OverwriteAnswer a = m_answers.empty() ? OverwriteAnswer::Closed : m_answers.front();
        if (!m_answers.empty())
            m_answers.erase(m_answers.begin());
        return a;
    }
    QStringList questions;

private:
    std::vector<OverwriteAnswer> m_answers;
};

// Each test gets a fresh temporary folder and fills rows through add. The same op is passed to
// every Run call.
class CopyTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    std::vector<TCopyRow> rows;
    kx::common::TFileOperation op;

    QString src() const { return tmp.path() + QStringLiteral("/src/"); }
    QString dst() const { return tmp.path() + QStringLiteral("/dst/"); }
    // An info file is written to InfoFilePath only when info is non-empty. Each call appends a row
    // made of the source folder and the name.
    void add(const QString& name, const QByteArray& content, const QByteArray& info = {})
    {
        WriteText(src() + name, content);
        if (!info.isEmpty())
            WriteText(InfoFilePath(src(), name), info);
        rows.push_back({src(), name});
    }
};

} // namespace

// When the destination is the source folder, every row gets kStatusSameFolder and nothing counts
// as done.
TEST_F(CopyTest, CopyIntoTheSourceFolderMarksEveryRow)
{
    add(QStringLiteral("a.jpg"), "a");
    add(QStringLiteral("b.jpg"), "b");
    kx::common::TUnattendedBatchHost host;
    // A missing trailing separator or a link to it does not hide the same folder.
    ASSERT_TRUE(QFile::link(src(), tmp.path() + "/link"));
    // The folder is given once without its trailing slash and once through a link to it. Both
    // spellings must be recognized as the source folder.
    for (const QString& folder : {tmp.path() + "/src", tmp.path() + "/link"}) {
        const TCopyResult same = CCopyFiles::Run(CopyMode::Copy, rows, folder, false, host, op);
        EXPECT_EQ(same.status, (std::vector<QString>{kStatusSameFolder, kStatusSameFolder})) << folder.toStdString();
        EXPECT_FALSE(same.AllDone());
    }
}

// On a case-sensitive file system "SRC" is a new folder, so the copy goes ahead with status "v"
// and the source stays as it was.
TEST_F(CopyTest, FoldersThatDifferOnlyInLetterCaseAreTwoFolders)
{
    add(QStringLiteral("a.jpg"), "a");
    kx::common::TUnattendedBatchHost host;
    const TCopyResult r = CCopyFiles::Run(CopyMode::Copy, rows, tmp.path() + "/SRC", false, host, op);
    EXPECT_EQ(r.status, std::vector<QString>{"v"});
    EXPECT_EQ(ReadText(tmp.path() + "/SRC/a.jpg"), QByteArray("a"));
    EXPECT_EQ(ReadText(src() + "a.jpg"), QByteArray("a"));
}

TEST_F(CopyTest, MovingOntoAHardLinkOfTheSourceIsNoSuccess)
{
    add(QStringLiteral("a.jpg"), "a");
    QDir().mkpath(dst());
    // ::link makes dst/a.jpg a hard link to the source file; it returns 0 on success.
    ASSERT_EQ(::link(QFile::encodeName(src() + "a.jpg").constData(), QFile::encodeName(dst() + "a.jpg").constData()), 0);
    kx::common::TUnattendedBatchHost host(OverwriteAnswer::YesToAll);
    // Even with YesToAll, the row must get a non-empty status other than "v", and the source file
    // must still exist.
    const TCopyResult r = CCopyFiles::Run(CopyMode::Move, rows, dst(), false, host, op);
    ASSERT_EQ(r.status.size(), 1u);
    EXPECT_NE(r.status[0], QStringLiteral("v"));
    EXPECT_FALSE(r.status[0].isEmpty());
    EXPECT_TRUE(QFileInfo::exists(src() + "a.jpg"));
}

// Two rows with the same name go into one folder. In both modes the first file lands and the
// second row gets kStatusSameNameInRun, even though YesToAll was given.
TEST_F(CopyTest, ASecondSourceOfTheSameNameNeverReplacesTheFirst)
{
    add(QStringLiteral("a.jpg"), "first");
    WriteText(tmp.path() + "/other/a.jpg", "second");
    rows.push_back({tmp.path() + "/other/", QStringLiteral("a.jpg")});
    for (const CopyMode mode : {CopyMode::Copy, CopyMode::Move}) {
        // The destination is emptied before each mode, so that both modes start from the same
        // state.
        QDir(dst()).removeRecursively();
        kx::common::TUnattendedBatchHost host(OverwriteAnswer::YesToAll);
        const TCopyResult r = CCopyFiles::Run(mode, rows, dst(), false, host, op);
        EXPECT_EQ(r.status, (std::vector<QString>{"v", kStatusSameNameInRun}));
        EXPECT_EQ(ReadText(dst() + "a.jpg"), QByteArray("first"));
        EXPECT_EQ(ReadText(tmp.path() + "/other/a.jpg"), QByteArray("second"));
        if (mode == CopyMode::Move)
            WriteText(src() + "a.jpg", "first");
    }
}

TEST_F(CopyTest, AnInfoFileKeptOutByTheAnswerSaysThePictureWent)
{
    add(QStringLiteral("a.jpg"), "new-a", "new-info-a");
    WriteText(dst() + "Exif Info/a.jpg.DEI", "old-info-a");
    ScriptedHost host({OverwriteAnswer::No});
    // The No answer applies only to the existing info file: the picture is still moved, and the
    // row's status is the Move variant of InfoFileNotOverwrittenStatus.
    const TCopyResult r = CCopyFiles::Run(CopyMode::Move, rows, dst(), true, host, op);
    EXPECT_EQ(r.status, std::vector<QString>{CCopyFiles::InfoFileNotOverwrittenStatus(CopyMode::Move)});
    EXPECT_TRUE(r.status[0].contains(QStringLiteral("已移动")));
    EXPECT_EQ(ReadText(dst() + "a.jpg"), QByteArray("new-a"));
    EXPECT_FALSE(QFileInfo::exists(src() + "a.jpg"));
    EXPECT_EQ(ReadText(dst() + "Exif Info/a.jpg.DEI"), QByteArray("old-info-a"));
}

TEST_F(CopyTest, AnInterruptFinishesTheFileInHandAndItsInfoFileThenStops)
{
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"})
        add(QString::fromLatin1(n), n, QByteArray("info-") + n);
    // The progress callback sets the interrupt flag when it reports position 2. The run still
    // finishes that file and its info file, then stops, leaving c's status empty and its files in
    // the source.
    kx::common::TUnattendedBatchHost host(OverwriteAnswer::NoToAll, [](int position, int, const QString&) {
        if (position == 2)
            kx::base::RequestInterruptForTesting(true);
    });
    const TCopyResult r = CCopyFiles::Run(CopyMode::Move, rows, dst(), true, host, op);
    // The interrupt flag is global, so it is cleared here to keep later runs from stopping at
    // once.
    kx::base::RequestInterruptForTesting(false);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.status, (std::vector<QString>{"v", "v", QString()}));
    for (const char* n : {"a.jpg", "b.jpg"}) {
        EXPECT_EQ(ReadText(dst() + n), QByteArray(n));
        EXPECT_EQ(ReadText(dst() + "Exif Info/" + n + ".DEI"), QByteArray("info-") + n);
    }
    EXPECT_EQ(ReadText(src() + "c.jpg"), QByteArray("c.jpg"));
    EXPECT_TRUE(QFileInfo::exists(src() + "Exif Info/c.jpg.DEI"));
}

// Copying onto a symbolic link replaces the link with a regular file and leaves the file it
// pointed to unchanged.
TEST_F(CopyTest, CopyOntoALinkReplacesTheLinkNotTheFileItNames)
{
    add(QStringLiteral("a.jpg"), "new");
    WriteText(tmp.path() + "/elsewhere/third.jpg", "third");
    QDir().mkpath(dst());
    ASSERT_TRUE(QFile::link(tmp.path() + "/elsewhere/third.jpg", dst() + "a.jpg"));
    kx::common::TUnattendedBatchHost host(OverwriteAnswer::YesToAll);
    const TCopyResult r = CCopyFiles::Run(CopyMode::Copy, rows, dst(), false, host, op);
    EXPECT_EQ(r.status, std::vector<QString>{"v"});
    EXPECT_FALSE(QFileInfo(dst() + "a.jpg").isSymLink());
    EXPECT_EQ(ReadText(dst() + "a.jpg"), QByteArray("new"));
    EXPECT_EQ(ReadText(tmp.path() + "/elsewhere/third.jpg"), QByteArray("third"));
}

TEST_F(CopyTest, MissingDestinationIsCreatedWithItsParentsAndInfoFolder)
{
    add(QStringLiteral("a.jpg"), "a", "info-a");
    kx::common::TUnattendedBatchHost host;
    const QString deep = tmp.path() + "/x/y/z";
    // The destination is trimmed of surrounding spaces and created with all its parents. The
    // returned destination ends in a slash, and the info folder is created when info files are
    // wanted.
    const TCopyResult r = CCopyFiles::Run(CopyMode::Copy, rows, "  " + deep + "  ", true, host, op);
    ASSERT_EQ(r.setup, CopySetup::Ready);
    EXPECT_EQ(r.destination, deep + "/");
    EXPECT_TRUE(r.AllDone());
    EXPECT_EQ(ReadText(deep + "/a.jpg"), QByteArray("a"));
    EXPECT_EQ(ReadText(deep + "/Exif Info/a.jpg.DEI"), QByteArray("info-a"));
    EXPECT_EQ(ReadText(src() + "a.jpg"), QByteArray("a"));
    EXPECT_EQ(host.caption(), QStringLiteral("复制文件"));
}

// With info files turned off, no info folder is made, even though the source has an info file.
TEST_F(CopyTest, OptOutCreatesNoInfoFolder)
{
    add(QStringLiteral("a.jpg"), "a", "info-a");
    kx::common::TUnattendedBatchHost host;
    const TCopyResult r = CCopyFiles::Run(CopyMode::Copy, rows, dst(), false, host, op);
    EXPECT_TRUE(r.AllDone());
    EXPECT_FALSE(QFileInfo::exists(dst() + "Exif Info"));
}

// The setup checks run in this order: empty list, blank destination, destination that cannot be
// created (a path under a plain file), and info folder that cannot be created (a plain file in its
// place). Each one returns its code before any file is touched.
TEST_F(CopyTest, SetupFailuresStopBeforeAnyFile)
{
    kx::common::TUnattendedBatchHost host;
    EXPECT_EQ(CCopyFiles::Run(CopyMode::Copy, rows, dst(), false, host, op).setup, CopySetup::EmptyList);
    add(QStringLiteral("a.jpg"), "a");
    EXPECT_EQ(CCopyFiles::Run(CopyMode::Copy, rows, "   ", false, host, op).setup, CopySetup::EmptyDestination);
    WriteText(tmp.path() + "/plainfile", "x");
    EXPECT_EQ(CCopyFiles::Run(CopyMode::Copy, rows, tmp.path() + "/plainfile/sub", false, host, op).setup,
              CopySetup::CreateDestinationFailed);
    QDir().mkpath(dst());
    WriteText(dst() + "Exif Info", "a file where the folder should be");
    EXPECT_EQ(CCopyFiles::Run(CopyMode::Copy, rows, dst(), true, host, op).setup, CopySetup::CreateInfoFolderFailed);
    EXPECT_EQ(CCopyFiles::SetupMessage(CopySetup::CreateInfoFolderFailed), kMsgCreateInfoFolderFailed);
}

// What the remembered answer does to every later existing picture and info file.
struct OverwriteCase {
    const char* name;
    OverwriteAnswer answer;
    bool overwritten;
};

class CopyOverwriteTest : public CopyTest, public ::testing::WithParamInterface<OverwriteCase> {};

// Only b's picture prompts a question. The to-all answer then decides c's picture and both info
// files without asking again, and a is new, so its row is "v" in both cases.
TEST_P(CopyOverwriteTest, AnswerToAllCoversLaterPicturesAndInfoFiles)
{
    // a is new; b and c exist in the destination, with their info files.
    add(QStringLiteral("a.jpg"), "new-a");
    add(QStringLiteral("b.jpg"), "new-b", "new-info-b");
    add(QStringLiteral("c.jpg"), "new-c", "new-info-c");
    WriteText(dst() + "b.jpg", "old-b");
    WriteText(dst() + "c.jpg", "old-c");
    WriteText(dst() + "Exif Info/b.jpg.DEI", "old-info-b");
    WriteText(dst() + "Exif Info/c.jpg.DEI", "old-info-c");
    ScriptedHost host({GetParam().answer});
    const TCopyResult r = CCopyFiles::Run(CopyMode::Copy, rows, dst(), true, host, op);
    EXPECT_EQ(host.questions, QStringList{QStringLiteral("文件[b.jpg]已经存在, 是否覆盖?")});
    const bool o = GetParam().overwritten;
    EXPECT_EQ(ReadText(dst() + "c.jpg"), o ? QByteArray("new-c") : QByteArray("old-c"));
    EXPECT_EQ(ReadText(dst() + "Exif Info/b.jpg.DEI"), o ? QByteArray("new-info-b") : QByteArray("old-info-b"));
    EXPECT_EQ(ReadText(dst() + "Exif Info/c.jpg.DEI"), o ? QByteArray("new-info-c") : QByteArray("old-info-c"));
    const QString skipped = kStatusNotOverwritten;
    EXPECT_EQ(r.status, (std::vector<QString>{"v", o ? "v" : skipped, o ? "v" : skipped}));
}

// The name generator labels each instance by its case name, so the runs read YesToAll and NoToAll.
INSTANTIATE_TEST_SUITE_P(Answers, CopyOverwriteTest,
                         ::testing::Values(OverwriteCase{"YesToAll", OverwriteAnswer::YesToAll, true},
                                           OverwriteCase{"NoToAll", OverwriteAnswer::NoToAll, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The existing info file gets its own question, naming the .DEI file. With No, the picture is
// copied and the old info kept, and the row's status is the Copy variant of
// InfoFileNotOverwrittenStatus.
TEST_F(CopyTest, AnExistingInfoFileIsAskedAboutLikeAPicture)
{
    add(QStringLiteral("a.jpg"), "new-a", "new-info-a");
    WriteText(dst() + "Exif Info/a.jpg.DEI", "old-info-a");
    ScriptedHost host({OverwriteAnswer::No});
    const TCopyResult r = CCopyFiles::Run(CopyMode::Copy, rows, dst(), true, host, op);
    EXPECT_EQ(host.questions, QStringList{QStringLiteral("文件[a.jpg.DEI]已经存在, 是否覆盖?")});
    EXPECT_EQ(ReadText(dst() + "a.jpg"), QByteArray("new-a"));
    EXPECT_EQ(ReadText(dst() + "Exif Info/a.jpg.DEI"), QByteArray("old-info-a"));
    EXPECT_EQ(r.status, std::vector<QString>{CCopyFiles::InfoFileNotOverwrittenStatus(CopyMode::Copy)});
}

TEST_F(CopyTest, MoveWhoseInfoFileCannotMoveKeepsThePictureMovedAndMarksTheRow)
{
    add(QStringLiteral("a.jpg"), "a", "info-a");
    add(QStringLiteral("b.jpg"), "b");
    // The info file's place in the destination is taken by folders no file may replace.
    QDir().mkpath(dst() + "Exif Info/a.jpg.DEI/a.jpg.DEI");
    kx::common::TUnattendedBatchHost host(OverwriteAnswer::YesToAll);
    // The picture is moved but its info file stays in the source, so that row gets
    // kInfoFileFailed. The run then goes on with b.
    const TCopyResult r = CCopyFiles::Run(CopyMode::Move, rows, dst(), true, host, op);
    EXPECT_EQ(r.status, (std::vector<QString>{kInfoFileFailed, "v"}));
    EXPECT_FALSE(QFileInfo::exists(src() + "a.jpg"));
    EXPECT_EQ(ReadText(dst() + "a.jpg"), QByteArray("a"));
    EXPECT_EQ(ReadText(src() + "Exif Info/a.jpg.DEI"), QByteArray("info-a"));
    EXPECT_FALSE(r.AllDone());
    EXPECT_EQ(host.caption(), QStringLiteral("移动文件"));
}

// Run may change the options of the shared operation while moving, but the caller's value must be
// back in place when it returns.
TEST_F(CopyTest, TheSharedFileOperationGetsItsOptionsBack)
{
    add(QStringLiteral("a.jpg"), "a");
    op.options = kx::common::TFileOperation::kDeleteOptions;
    kx::common::TUnattendedBatchHost host;
    CCopyFiles::Run(CopyMode::Move, rows, dst(), false, host, op);
    EXPECT_EQ(op.options, kx::common::TFileOperation::kDeleteOptions);
}
