// The rename engine: new names, the preview's checks, and the run with the info files.
#include "PictureFixtures.h"

#include "common/base/AtomicReplace.h"
#include "common/batch/FileOperation.h"
#include "common/batch/UnattendedBatchHost.h"
#include "exif/ExifInfo.h"
#include "filetools/RenameFiles.h"
#include "filetools/RenameJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kx::filetools;
using kx::test::PictureTags;

namespace {

// Each test gets its own temporary folder. A row holds the folder with a trailing slash, the file
// name and the record the quick scan read, which is what Preview and Run work from.
class RenameTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    kx::exif::CExifInfo engine;
    std::vector<TRenameRow> rows;

    QString folder() const { return tmp.path() + QLatin1Char('/'); }
    // Writes a picture and adds its row with the record the quick scan reads.
    void add(const QString& name, const PictureTags& tags = {})
    {
        kx::test::WritePicture(folder() + name, tags);
        rows.push_back({folder(), name, TOneFileInfoInRenameOperate::Read(engine, folder() + name)});
    }
    // The options are taken by value, so setting the pattern here leaves the caller's options as
    // they were.
    TRenamePreview preview(const QString& pattern, TRenameOptions o = {})
    {
        o.pattern = pattern;
        return CRenameFiles::Preview(rows, o);
    }
};

} // namespace

TEST_F(RenameTest, QuickScanFillsTheRecord)
{
    // The date is stored with colons and comes back with slashes between its date parts. The
    // spaces around the maker text are trimmed.
    add(QStringLiteral("a.jpg"), {"2004:05:06 07:08:09", "  Canon ", "EOS 10D"});
    add(QStringLiteral("b.jpg"));
    EXPECT_EQ(rows[0].info.shotTime, QStringLiteral("2004/05/06 07:08:09"));
    EXPECT_EQ(rows[0].info.maker, QStringLiteral("Canon"));
    EXPECT_EQ(rows[0].info.model, QStringLiteral("EOS 10D"));
    // A picture without an EXIF block gives an empty date and maker instead of a failed scan.
    EXPECT_TRUE(rows[1].info.shotTime.isEmpty());
    EXPECT_TRUE(rows[1].info.maker.isEmpty());
}

TEST_F(RenameTest, ResetByDateRestartsTheCounterAtEveryNewDayIncludingTheFirst)
{
    add(QStringLiteral("p1.JPG"), kx::test::Dated("2004:05:06 10:00:00"));
    add(QStringLiteral("p2.JPG"), kx::test::Dated("2004:05:06 11:00:00"));
    add(QStringLiteral("p3.JPG"), kx::test::Dated("2004:05:07 09:00:00"));
    // Year, month and day, then a counter that begins at 5, steps by 1 and is padded to three
    // digits.
    const QString pattern = QStringLiteral("<Y:4><M><D>_<C5+1:3>");
    TRenameOptions on;
    on.resetByDate = true;
    on.valueAfterReset = 1;
    // With the reset on, even the first row counts from valueAfterReset (1) instead of 5. The new
    // day 2004:05:07 starts at 1 again.
    const TRenamePreview withReset = preview(pattern, on);
    EXPECT_TRUE(withReset.Clean());
    EXPECT_EQ(withReset.newNames,
              (QStringList{"20040506_001.JPG", "20040506_002.JPG", "20040507_001.JPG"}));
    // Without the reset the counter runs on across days from its begin value: 5, 6, 7.
    const TRenamePreview without = preview(pattern);
    EXPECT_EQ(without.newNames, (QStringList{"20040506_005.JPG", "20040506_006.JPG", "20040507_007.JPG"}));
}

TEST_F(RenameTest, ResetByMakerNeedsTheMakerFieldAndSkipsTheFirstMaker)
{
    add(QStringLiteral("a.jpg"), {"", "Canon", "X"});
    add(QStringLiteral("b.jpg"), {"", "Canon", "X"});
    add(QStringLiteral("c.jpg"), {"", "Nikon", "X"});
    TRenameOptions o;
    o.resetByMaker = true;
    o.valueAfterReset = 9;
    // The first maker's rows count from the begin value 1, not from 9. Only the change to the
    // second maker resets to valueAfterReset: 01, 02, then 09.
    EXPECT_EQ(preview(QStringLiteral("<F>_<C1+1:2>"), o).newNames,
              (QStringList{"Canon_01.jpg", "Canon_02.jpg", "Nikon_09.jpg"}));
    // Without the maker field the option does nothing.
    EXPECT_EQ(preview(QStringLiteral("<C1+1:2>"), o).newNames, (QStringList{"01.jpg", "02.jpg", "03.jpg"}));
}

TEST_F(RenameTest, OldNameFieldsAndExtensionCase)
{
    add(QStringLiteral("IMG_0001.JPG"));
    struct Case {
        const char* pattern;
        ExtCase ext;
        const char* expected;
    } cases[] = {
        {"<N>_s", ExtCase::Upper, "IMG_0001_s.JPG"},
        {"<LN>_s", ExtCase::Lower, "img_0001_s.jpg"},
        {"<UN>", ExtCase::Keep, "IMG_0001.JPG"},
        {"x<ln>", ExtCase::Lower, "ximg_0001.jpg"},
    };
    // Only the extension's case follows extCase. <N> keeps the old name as it was, <LN> lowers it
    // and <UN> raises it. Field letters may also be written in lower case, as in <ln>.
    for (const Case& c : cases) {
        TRenameOptions o;
        o.extCase = c.ext;
        EXPECT_EQ(preview(QString::fromUtf8(c.pattern), o).newNames, QStringList{QString::fromUtf8(c.expected)}) << c.pattern;
    }
}

TEST_F(RenameTest, MissingDataFailsOnlyPatternsThatNeedIt)
{
    add(QStringLiteral("dated.jpg"), {"2004:05:06 07:08:09", "Canon", ""});
    add(QStringLiteral("undated.jpg"));
    // <Y:2> gives the year's last two digits, so 2004 becomes 04. The undated row gets an empty
    // name, and the missing-data message appears only once.
    const TRenamePreview byDate = preview(QStringLiteral("<Y:2><M><D>_<H><I><S>"));
    EXPECT_TRUE(byDate.missingData);
    EXPECT_EQ(byDate.newNames, (QStringList{"040506_070809.jpg", ""}));
    EXPECT_EQ(byDate.Messages(), QStringList{kMsgNoShotTime});
    // A missing model counts as missing data too.
    EXPECT_TRUE(preview(QStringLiteral("<E>")).missingData);
    // A counter and the old name need no EXIF values, so here the undated picture causes no
    // problem.
    const TRenamePreview plain = preview(QStringLiteral("<C1+1:3>_<N>"));
    EXPECT_TRUE(plain.Clean());
    EXPECT_EQ(plain.newNames, (QStringList{"001_dated.jpg", "002_undated.jpg"}));
}

TEST_F(RenameTest, TwoRowsWithTheSameNewNameLeaveTheSecondEmpty)
{
    add(QStringLiteral("a.jpg"), kx::test::Dated("2004:05:06 07:08:09"));
    add(QStringLiteral("b.jpg"), kx::test::Dated("2004:05:06 07:08:09"));
    // Both dates give 20040506.jpg. The first row keeps that name; the second is left empty and
    // sets the duplicate flag, not the exists flag.
    const TRenamePreview p = preview(QStringLiteral("<Y:4><M><D>"));
    EXPECT_TRUE(p.duplicate);
    EXPECT_FALSE(p.exists);
    EXPECT_EQ(p.newNames, (QStringList{"20040506.jpg", ""}));
    EXPECT_EQ(p.Messages(), QStringList{kMsgNameDuplicate});
}

TEST_F(RenameTest, TakingTheNameOfAnEarlierRowIsAllowedButNotOfALaterOne)
{
    // The row whose file holds the wanted name comes first and is renamed away first.
    add(QStringLiteral("1.jpg"));  // -> 0.jpg
    add(QStringLiteral("b.jpg"));  // -> 1.jpg
    // The counter begins at 0, so 1.jpg becomes 0.jpg and b.jpg becomes 1.jpg. That name is free
    // by the time b.jpg's row is renamed.
    TRenamePreview p = preview(QStringLiteral("<C0+1:1>"));
    EXPECT_TRUE(p.Clean());
    EXPECT_EQ(p.newNames, (QStringList{"0.jpg", "1.jpg"}));

    kx::common::TUnattendedBatchHost host;
    kx::common::TFileOperation op;
    const QByteArray oldOne = kx::test::ReadText(folder() + "1.jpg");
    const QByteArray oldB = kx::test::ReadText(folder() + "b.jpg");
    // Rows are renamed in list order, so 1.jpg is already 0.jpg when b.jpg moves onto 1.jpg. Each
    // success reports "v", and the contents prove which file went where.
    const TRenameRunResult r = CRenameFiles::Run(rows, p.newNames, host, op, nullptr);
    EXPECT_EQ(r.status, (std::vector<QString>{"v", "v"}));
    EXPECT_EQ(kx::test::ReadText(folder() + "0.jpg"), oldOne);
    EXPECT_EQ(kx::test::ReadText(folder() + "1.jpg"), oldB);
    EXPECT_FALSE(QFileInfo::exists(folder() + "b.jpg"));

    // The row whose file holds the wanted name comes later: refused.
    rows.clear();
    add(QStringLiteral("a.jpg"));  // -> 1.jpg, held by the next row's file
    add(QStringLiteral("1.jpg"));  // -> 2.jpg
    // a.jpg would become 1.jpg while the later row's file still holds that name, so its name is
    // refused as existing. The second row still gets 2.jpg.
    p = preview(QStringLiteral("<C1+1:1>"));
    EXPECT_TRUE(p.exists);
    EXPECT_FALSE(p.duplicate);
    EXPECT_EQ(p.newNames, (QStringList{"", "2.jpg"}));
    EXPECT_EQ(p.Messages(), QStringList{kMsgNameExists});
}

TEST_F(RenameTest, MessagesComeInTheirOrder)
{
    // undated.jpg lacks a date. a.jpg would land on 20040506_07.jpg, a file outside the list. b
    // and c both give 20040506_08.jpg. Each kind of problem yields one message, in the order
    // asserted below.
    add(QStringLiteral("undated.jpg"));
    add(QStringLiteral("a.jpg"), kx::test::Dated("2004:05:06 07:08:09"));
    kx::test::WritePicture(folder() + "20040506_07.jpg");
    add(QStringLiteral("b.jpg"), kx::test::Dated("2004:05:06 08:00:00"));
    add(QStringLiteral("c.jpg"), kx::test::Dated("2004:05:06 08:30:00"));
    const TRenamePreview p = preview(QStringLiteral("<Y:4><M><D>_<H>"));
    EXPECT_EQ(p.Messages(), (QStringList{kMsgNoShotTime, kMsgNameExists, kMsgNameDuplicate}));
    // A pattern the parser refuses gives the pattern message alone.
    EXPECT_EQ(preview(QStringLiteral("a<b")).Messages(), QStringList{kPatternMessage});
}

TEST_F(RenameTest, RunRenamesPicturesMovesTheirInfoFilesAndJournalsBoth)
{
    add(QStringLiteral("IMG_1.JPG"));
    add(QStringLiteral("IMG_2.JPG"));
    // InfoFilePath names where a picture's info file lives. Writing one only for IMG_1.JPG lets
    // the test watch it follow its picture.
    kx::test::WriteText(InfoFilePath(folder(), "IMG_1.JPG"), "info1");
    // A stale info file under the new name is replaced by the one that follows its picture.
    kx::test::WriteText(InfoFilePath(folder(), "new_1.JPG"), "stale");
    const TRenamePreview p = preview(QStringLiteral("new_<C1+1:1>"));
    ASSERT_TRUE(p.Clean());
    QTemporaryDir journalDir;
    TRenameJournal journal(journalDir.path());
    kx::common::TUnattendedBatchHost host;
    kx::common::TFileOperation op;
    // The journal takes every move as one run: two pictures plus the single info file that
    // existed.
    const TRenameRunResult r = CRenameFiles::Run(rows, p.newNames, host, op, &journal);
    EXPECT_EQ(r.status, (std::vector<QString>{"v", "v"}));
    // The unattended host still receives the rename caption, so the caption can be checked without
    // a window.
    EXPECT_EQ(host.caption(), kRenameCaption);
    EXPECT_TRUE(QFileInfo::exists(folder() + "new_1.JPG"));
    EXPECT_TRUE(QFileInfo::exists(folder() + "new_2.JPG"));
    EXPECT_EQ(kx::test::ReadText(InfoFilePath(folder(), "new_1.JPG")), QByteArray("info1"));
    EXPECT_FALSE(QFileInfo::exists(InfoFilePath(folder(), "IMG_1.JPG")));
    const auto runs = journal.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].size(), 3u);  // two pictures and one info file
}

TEST_F(RenameTest, AFileThatAppearedAfterThePreviewIsNeverReplaced)
{
    add(QStringLiteral("a.jpg"));
    // The pattern has no extension part, yet the new name keeps the old extension: b.jpg.
    const TRenamePreview p = preview(QStringLiteral("b"));
    ASSERT_TRUE(p.Clean());
    // This file is written after the clean preview, so only Run can meet it. The expected failure
    // shows Run does not replace it.
    kx::test::WriteText(folder() + "b.jpg", "keep me");
    kx::common::TUnattendedBatchHost host;
    kx::common::TFileOperation op;
    const TRenameRunResult r = CRenameFiles::Run(rows, p.newNames, host, op, nullptr);
    EXPECT_EQ(r.status, std::vector<QString>{kRenameFailed});
    EXPECT_EQ(kx::test::ReadText(folder() + "b.jpg"), QByteArray("keep me"));
    EXPECT_TRUE(QFileInfo::exists(folder() + "a.jpg"));
}

TEST_F(RenameTest, CancelLeavesLaterRowsUnrenamedWithAnEmptyStatus)
{
    for (int i = 0; i < 4; ++i)
        add(QStringLiteral("f%1.jpg").arg(i));
    const TRenamePreview p = preview(QStringLiteral("g<C1+1:1>"));
    ASSERT_TRUE(p.Clean());
    kx::common::TUnattendedBatchHost* hostPtr = nullptr;
    // hostPtr cannot point at the host while the host is still being built. The callback therefore
    // reads hostPtr by reference when it is called, by which time it is set. NoToAll answers any
    // overwrite question.
    kx::common::TUnattendedBatchHost host(kx::common::OverwriteAnswer::NoToAll, [&](int position, int, const QString&) {
        if (position == 2)
            hostPtr->RequestCancel();
    });
    hostPtr = &host;
    kx::common::TFileOperation op;
    const TRenameRunResult r = CRenameFiles::Run(rows, p.newNames, host, op, nullptr);
    EXPECT_TRUE(r.cancelled);
    // The cancel request at position 2 leaves f0 and f1 renamed, while f2 and f3 keep their names
    // and get an empty status.
    EXPECT_EQ(r.status, (std::vector<QString>{"v", "v", "", ""}));
    EXPECT_TRUE(QFileInfo::exists(folder() + "g2.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder() + "f2.jpg"));
    EXPECT_TRUE(QFileInfo::exists(folder() + "f3.jpg"));
}

TEST_F(RenameTest, MakerAndModelTextsNeverLeadOutOfTheFolder)
{
    // Maker and model hold slashes and dot-dot parts. The preview turns each slash into an
    // underscore, and the dots stay as plain characters within one name.
    add(QStringLiteral("a.jpg"), {"", "../../ESC", "sub/dir"});
    TRenamePreview p = preview(QStringLiteral("<F>"));
    ASSERT_TRUE(p.Clean()) << p.Messages().join(' ').toStdString();
    EXPECT_EQ(p.newNames, QStringList{".._.._ESC.jpg"});
    p = preview(QStringLiteral("<E>-<F>"));
    EXPECT_EQ(p.newNames, QStringList{"sub_dir-.._.._ESC.jpg"});

    kx::common::TUnattendedBatchHost host;
    kx::common::TFileOperation op;
    EXPECT_EQ(CRenameFiles::Run(rows, p.newNames, host, op, nullptr).status, std::vector<QString>{"v"});
    EXPECT_TRUE(QFileInfo::exists(folder() + "sub_dir-.._.._ESC.jpg"));
    // The folder holds exactly one entry, so no subfolder was made.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"sub_dir-.._.._ESC.jpg"});
}

TEST_F(RenameTest, ThePreviewRefusesEveryNameTheRunWouldRefuse)
{
    // Each case: the files, the pattern, the names the preview gives, the message it shows.
    struct Case {
        const char* what;
        // Files to create in the case's own folder, each with the tags written into it.
        std::vector<std::pair<QString, PictureTags>> files;
        std::vector<int> rowsOf;  // rows by file index (a file may be listed twice)
        QString pattern;
        QStringList names;
        QString message;
    };
    // Files without an extension: the maker alone is the whole name. The record is given as the
    // quick scan would fill it.
    const PictureTags dotMaker{"", ".", ""};
    const PictureTags dotDotMaker{"", "..", ""};
    const QString longName = QString(120, QChar(u'图'));  // 360 bytes in UTF-8
    // 250 x's plus a.jpg make 255 bytes, which is accepted. The 120 three-byte characters of
    // longName already pass that limit before <N> is added.
    const Case cases[] = {
        {"over 255 bytes", {{"a.jpg", {}}}, {0}, longName + "<N>", {""}, kMsgNameInvalid},
        {"exactly 255 bytes", {{"a.jpg", {}}}, {0}, QString(250, QChar('x')) + "<N>", {QString(250, QChar('x')) + "a.jpg"}, {}},
        {"case-only onto another file", {{"a.jpg", {}}, {"A.jpg", {}}}, {0}, "<UN>", {""}, kMsgNameExists},
        {"the same file twice", {{"a.jpg", {}}}, {0, 0}, "x<C1+1:1>", {"x1.jpg", ""}, kMsgFileListedTwice},
        {"name \".\"", {{"noext", dotMaker}}, {0}, "<F>", {""}, kMsgNameInvalid},
        {"name \"..\"", {{"noext", dotDotMaker}}, {0}, "<F>", {""}, kMsgNameInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, so the files of one case cannot hold names that another
        // case asks for.
        QTemporaryDir dir;
        const QString f = dir.path() + QLatin1Char('/');
        rows.clear();
        for (const auto& [name, tags] : c.files)
            kx::test::WritePicture(f + name, tags);
        // rowsOf may repeat an index, which lists one file as two rows.
        for (int i : c.rowsOf) {
            const QString name = c.files[size_t(i)].first;
            rows.push_back({f, name, TOneFileInfoInRenameOperate::Read(engine, f + name)});
            // Where the scan left the maker empty, the text from the tags is set into the record,
            // so the "." and ".." cases reach the name check.
            if (rows.back().info.maker.isEmpty())
                rows.back().info.maker = QString::fromStdString(c.files[size_t(i)].second.make);
        }
        const TRenamePreview p = preview(c.pattern);
        EXPECT_EQ(p.newNames, c.names);
        EXPECT_EQ(p.Messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // Each case expects Clean() to agree with whether a message was shown.
        EXPECT_EQ(p.Clean(), c.message.isEmpty());
    }
}

TEST_F(RenameTest, ACaseOnlyRenameIsAllowedWhereNoOtherFileHoldsTheName)
{
    add(QStringLiteral("img_1.jpg"));
    // Only img_1.jpg itself holds the name when case is ignored, so turning it into IMG_1.jpg with
    // <UN> is accepted. Run then performs the rename; the extension keeps its case.
    const TRenamePreview p = preview(QStringLiteral("<UN>"));
    ASSERT_TRUE(p.Clean());
    kx::common::TUnattendedBatchHost host;
    kx::common::TFileOperation op;
    EXPECT_EQ(CRenameFiles::Run(rows, p.newNames, host, op, nullptr).status, std::vector<QString>{"v"});
    EXPECT_TRUE(QFileInfo::exists(folder() + "IMG_1.jpg"));
}

TEST_F(RenameTest, AnInterruptFinishesTheFileInHandJournalsWhatWasDoneAndKeepsInfoFilesWithPictures)
{
    for (int i = 0; i < 4; ++i) {
        add(QStringLiteral("f%1.jpg").arg(i));
        kx::test::WriteText(InfoFilePath(folder(), QStringLiteral("f%1.jpg").arg(i)), "info");
    }
    const TRenamePreview p = preview(QStringLiteral("g<C1+1:1>"));
    ASSERT_TRUE(p.Clean());
    // The interrupt is set through a free function rather than the host, so the lambda captures
    // nothing. It is switched off right after Run so that later tests are not interrupted.
    kx::common::TUnattendedBatchHost host(kx::common::OverwriteAnswer::NoToAll, [](int position, int, const QString&) {
        if (position == 2)
            kx::base::RequestInterruptForTesting(true);
    });
    QTemporaryDir journalDir;
    TRenameJournal journal(journalDir.path());
    kx::common::TFileOperation op;
    const TRenameRunResult r = CRenameFiles::Run(rows, p.newNames, host, op, &journal);
    kx::base::RequestInterruptForTesting(false);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.status, (std::vector<QString>{"v", "v", "", ""}));
    // f1's info file went with it to g2's name, while f2 and its info file keep their old names.
    for (const char* n : {"g1.jpg", "g2.jpg"})
        EXPECT_TRUE(QFileInfo::exists(InfoFilePath(folder(), n))) << n;
    EXPECT_TRUE(QFileInfo::exists(InfoFilePath(folder(), "f2.jpg")));
    // The partial run is still journaled as one run.
    const auto runs = journal.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].size(), 4u);  // two pictures and their info files

    // Undoing the partial run brings f0 and f1 back with their info files. f2 and f3 were never
    // moved, so nothing is skipped.
    const TRenameJournal::UndoResult undo = journal.UndoLast();
    EXPECT_TRUE(undo.skipped.isEmpty()) << undo.skipped.join('\n').toStdString();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("f%1.jpg").arg(i))) << i;
        EXPECT_TRUE(QFileInfo::exists(InfoFilePath(folder(), QStringLiteral("f%1.jpg").arg(i)))) << i;
    }
}
