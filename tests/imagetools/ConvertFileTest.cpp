// The convert engine: the alternating preselection, extension case, the emptying of the output
// folder before the run (and the question for the browsing folder), results per file.
#include "RecordingHost.h"

#include "common/batch/FileOperation.h"
#include "imagetools/ConvertFile.h"
#include "imagetools/ImageOutput.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "support/TestImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace kx::imagetools;
using kx::common::OverwriteAnswer;

namespace {

// The expected targets do not follow the parity of the argument (1 gives Jpeg, 7 gives Bmp), so
// the alternation is checked by feeding a returned target back in as the next argument, as the
// nested call below does.
TEST(ConvertFile, PreselectionAlternatesAndExtensionsFollowTheCase)
{
    EXPECT_EQ(PreselectedTarget(0), ConvertTarget::Bmp);
    EXPECT_EQ(PreselectedTarget(1), ConvertTarget::Jpeg);
    EXPECT_EQ(PreselectedTarget(7), ConvertTarget::Bmp);
    // Opening twice without a change alternates.
    EXPECT_EQ(PreselectedTarget(int(PreselectedTarget(int(ConvertTarget::Bmp)))), ConvertTarget::Bmp);
    // The flag picks lower case: false gives ".BMP" and true gives ".bmp". The Jpeg extension is
    // the three-letter ".jpg", not ".jpeg".
    EXPECT_EQ(ConvertExtension(ConvertTarget::Bmp, false), QStringLiteral(".BMP"));
    EXPECT_EQ(ConvertExtension(ConvertTarget::Bmp, true), QStringLiteral(".bmp"));
    EXPECT_EQ(ConvertExtension(ConvertTarget::Jpeg, true), QStringLiteral(".jpg"));
    // The caption names the target type in upper case, so it changes with the chosen target.
    EXPECT_EQ(DeleteOptionCaption(ConvertTarget::Jpeg), QStringLiteral("操作前删除目的路径下的所有JPEG文件"));
}

// DeleteNeedsQuestion compares the output folder with the browsing folder as the file system
// resolves them. A trailing slash makes no difference, and a symbolic link to the same folder
// counts as the same folder. "work" is created beside "Work", so the test expects them to be
// distinct folders that differ only in case.
TEST(ConvertFile, TheBrowsingFolderIsRecognisedAsTheFileSystemSeesIt)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Work/");
    QDir().mkpath(folder);
    QDir().mkpath(dir.path() + QStringLiteral("/work"));
    // On Unix QFile::link makes a symbolic link, so "link/" resolves to "Work/".
    ASSERT_TRUE(QFile::link(folder, dir.path() + QStringLiteral("/link")));
    EXPECT_TRUE(DeleteNeedsQuestion(folder, dir.path() + QStringLiteral("/Work")));
    EXPECT_TRUE(DeleteNeedsQuestion(folder, dir.path() + QStringLiteral("/link/")));  // the same folder
    EXPECT_FALSE(DeleteNeedsQuestion(folder, dir.path() + QStringLiteral("/work/")));  // another folder here
    EXPECT_FALSE(DeleteNeedsQuestion(folder, dir.path()));
    // An empty browsing folder never leads to a question.
    EXPECT_FALSE(DeleteNeedsQuestion(folder, QString()));
}

// Each row gives the options, whether a question is expected, and whether that question is the
// fixed browsing-folder text.
TEST(ConvertFile, EveryPermanentDeletionIsAskedAboutNotOnlyInTheBrowsingFolder)
{
    QTemporaryDir dir;
    const QString browsing = dir.path() + QStringLiteral("/browse/");
    const QString other = dir.path() + QStringLiteral("/other/");
    QDir().mkpath(browsing);
    QDir().mkpath(other);
    struct Case {
        QString folder;
        bool deleteSameType;
        bool toTrash;
        bool asks;
        bool browsingText;
    } cases[] = {
        {browsing, true, false, true, true},
        {browsing, true, true, true, true},
        {other, true, false, true, false},  // deleted for good: asked wherever it is
        {other, true, true, false, false},  // to the trash: nothing lost, nothing asked
        {other, false, false, false, false},
    };
    for (const Case& c : cases) {
        TConvertOptions o;
        o.target = ConvertTarget::Bmp;
        o.folder = c.folder;
        o.deleteSameType = c.deleteSameType;
        o.toTrash = c.toTrash;
        // DeleteQuestion returns an empty string when nothing needs asking. Otherwise it returns
        // either kMsgDeleteInBrowsingFolder or a text naming the target type and the folder.
        const QString q = DeleteQuestion(o, browsing);
        EXPECT_EQ(!q.isEmpty(), c.asks) << c.folder.toStdString() << c.toTrash;
        if (c.asks)
            EXPECT_EQ(q == kMsgDeleteInBrowsingFolder, c.browsingText) << q.toStdString();
        // The other-folder text must mention both the type ("BMP") and the folder ("other"), so
        // the user sees what will be lost.
        if (c.asks && !c.browsingText)
            EXPECT_TRUE(q.contains(QStringLiteral("BMP")) && q.contains(QStringLiteral("other"))) << q.toStdString();
    }
}

class ConvertRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash on "out/" lets the tests build paths by plain concatenation, such as
        // out + "a.BMP".
        out = dir.filePath(QStringLiteral("out/"));
        QDir().mkpath(out);
    }
    QString picture(const QString& name)
    {
        const QString path = dir.filePath(name);
        // Writes a 32×24 test pattern to the path and expects no encoding error, so the file is a
        // readable source picture.
        EXPECT_EQ(kx::imaging::encodeFile(path, kx::imaging::test::patternBitmap(32, 24)), kx::imaging::ImageError::None);
        return path;
    }
    // Writes the three bytes "old", which are not a picture. These files serve as stale targets,
    // as targets to be preserved, and as a damaged source.
    void plain(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QTemporaryDir dir;
    QString out;
};

// With deleteSameType set, PrepareFolder removes files of the target type in either case (a.BMP,
// stale.bmp) and leaves keep.jpg. The run then replaces any same-named target without a question,
// even one that appears afterwards, and never falls back to a numbered name.
TEST_F(ConvertRun, DeletingTheTypeFirstMeansNoQuestionAndOtherFilesStay)
{
    const QString a = picture(QStringLiteral("a.jpg"));
    const QString b = picture(QStringLiteral("b.JPG"));
    plain(out + QStringLiteral("a.BMP"));
    plain(out + QStringLiteral("stale.bmp"));
    plain(out + QStringLiteral("keep.jpg"));
    TConvertOptions o;
    o.target = ConvertTarget::Bmp;
    o.folder = out;
    o.deleteSameType = true;
    CConvertFile converter(o);
    kx::common::TFileOperation op;
    ASSERT_TRUE(converter.PrepareFolder(op, {a, b}));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("stale.bmp")));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("keep.jpg")));
    plain(out + QStringLiteral("b.BMP"));  // appears after the deletion: replaced without a question
    kx::test::RecordingHost host;
    const auto report = converter.Run({a, b}, host);
    EXPECT_EQ(report.results[0], QStringLiteral("v"));
    EXPECT_EQ(report.results[1], QStringLiteral("v"));
    EXPECT_TRUE(host.questions.isEmpty());
    EXPECT_TRUE(kx::imaging::probeFile(out + QStringLiteral("b.BMP")).ok());
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("b_(001).BMP")));
}

// Without the deletion option, an existing a.jpg (lower case because lowerCase is set) raises one
// question. The answer No keeps the old file, and the picture is written as a_(001).jpg, yet the
// result is still "v".
TEST_F(ConvertRun, WithoutDeletionExistingTargetsAreAskedFor)
{
    const QString a = picture(QStringLiteral("a.png"));
    plain(out + QStringLiteral("a.jpg"));
    TConvertOptions o;
    o.target = ConvertTarget::Jpeg;
    o.lowerCase = true;
    o.folder = out;
    CConvertFile converter(o);
    kx::common::TFileOperation op;
    ASSERT_TRUE(converter.PrepareFolder(op, {a}));
    kx::test::RecordingHost host({OverwriteAnswer::No});
    // The missing second source gets kResultReadFailed and raises no question, which is why the
    // host records exactly one question.
    const auto report = converter.Run({a, dir.filePath(QStringLiteral("missing.png"))}, host);
    EXPECT_EQ(host.questions, QStringList{QStringLiteral("文件[a.jpg]已经存在, 是否覆盖?")});
    EXPECT_EQ(report.results[0], QStringLiteral("v"));
    EXPECT_EQ(report.results[1], kResultReadFailed);
    EXPECT_TRUE(kx::imaging::probeFile(out + QStringLiteral("a_(001).jpg")).ok());
}

TEST_F(ConvertRun, AFailureCarriesItsReason)
{
    const QString damaged = dir.filePath(QStringLiteral("damaged.jpg"));
    plain(damaged);
    TConvertOptions o;
    o.target = ConvertTarget::Bmp;
    o.folder = out;
    CConvertFile converter(o);
    kx::test::RecordingHost host;
    // Neither source can be read: one does not exist and the other holds no picture. Both still
    // count in processed, and each gets a non-empty reason beside kResultReadFailed.
    const auto report = converter.Run({dir.filePath(QStringLiteral("missing.png")), damaged}, host);
    ASSERT_EQ(report.processed, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(report.results[size_t(i)], kResultReadFailed);
        EXPECT_FALSE(report.reasons[size_t(i)].isEmpty()) << i;
    }
}

// Here the output folder is also the folder holding the sources. Emptying it of BMP files must
// spare a, b and b-again.bmp, which shares b's file on disk, while stale.bmp is still removed.
TEST_F(ConvertRun, EmptyingTheOutputFolderNeverDeletesASourceOfTheRun)
{
    // Pictures converted in the folder they are in, plus a second name (hard link) of one of them.
    const QString a = out + QStringLiteral("a.BMP");
    const QString b = out + QStringLiteral("b.bmp");
    ASSERT_EQ(kx::imaging::encodeFile(a, kx::imaging::test::patternBitmap(32, 24)), kx::imaging::ImageError::None);
    ASSERT_EQ(kx::imaging::encodeFile(b, kx::imaging::test::patternBitmap(16, 12)), kx::imaging::ImageError::None);
    // ::link makes a hard link and returns 0 on success, so b-again.bmp is a second name for b's
    // data rather than a copy.
    ASSERT_EQ(::link(QFile::encodeName(b).constData(), QFile::encodeName(out + QStringLiteral("b-again.bmp")).constData()), 0);
    plain(out + QStringLiteral("stale.bmp"));
    TConvertOptions o;
    o.target = ConvertTarget::Bmp;
    o.folder = out;
    o.deleteSameType = true;
    CConvertFile converter(o);
    kx::common::TFileOperation op;
    EXPECT_TRUE(converter.PrepareFolder(op, {a, b}));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("stale.bmp")));
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("b-again.bmp")));
    kx::test::RecordingHost host;
    const auto report = converter.Run({a, b}, host);
    EXPECT_EQ(report.results[0], QStringLiteral("v"));
    EXPECT_EQ(report.results[1], QStringLiteral("v"));
    // FolderHoldsSource matches the output folder with or without a trailing slash, but not its
    // parent folder.
    EXPECT_TRUE(FolderHoldsSource(out, {a}));
    EXPECT_TRUE(FolderHoldsSource(dir.path() + QStringLiteral("/out"), {a}));
    EXPECT_FALSE(FolderHoldsSource(dir.path(), {a}));
}

TEST_F(ConvertRun, CancelDuringTheQuestionEndsTheRun)
{
    const QString a = picture(QStringLiteral("a.png"));
    const QString b = picture(QStringLiteral("b.png"));
    // lowerCase is left unset, and the earlier BMP test shows this gives an upper-case extension,
    // so the target name a.JPG collides with this file.
    plain(out + QStringLiteral("a.JPG"));
    TConvertOptions o;
    o.target = ConvertTarget::Jpeg;
    o.folder = out;
    CConvertFile converter(o);
    kx::test::RecordingHost host({OverwriteAnswer::Yes});
    host.cancelAfter = 1;  // cancelled while the first file's question was shown
    const auto report = converter.Run({a, b}, host);
    // Although the question was answered Yes, the cancel wins. The first file gets no result,
    // b.JPG is never written, and a.JPG keeps its old bytes.
    EXPECT_TRUE(report.results[0].isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("b.JPG")));
    QFile f(out + QStringLiteral("a.JPG"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

} // namespace
