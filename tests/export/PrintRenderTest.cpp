// The print pipeline: target sizes, filters, paper with margins, turned portraits, two-in-one
// halves and pairing, output names and the saved EXIF block.
#include "support/ExifFixtures.h"
#include "ExportFixtures.h"
#include "common/batch/UnattendedBatchHost.h"
#include "exif/ExifInfo.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicRender.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ExportSource.h"
#include "export/PrintExport.h"
#include "imaging/ImageCodecs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::exporter;
using kx::imaging::ResampleFilter;
using kx::test::NearColour;
using kx::test::PictureRecipe;
using kx::test::WritePicture;

namespace {

// The white checks pass a tolerance of 0. The coloured ones use NearColour's default tolerance
// unless a tolerance is given.
const QColor kRed(200, 40, 40), kBlue(40, 60, 200), kWhite(255, 255, 255);

// Each test gets a temporary folder with an out/ subfolder as the export destination and a memory
// store. SetUp computes the size pixels at the defaults' DPI before any renderer is built.
class PrintRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        out = dir.filePath("out") + "/";
        ASSERT_TRUE(QDir().mkpath(out));
        sizes.ComputePixels(defaults.ExportDPI);
        process.NewFolder = out;
    }
    // Defaults with the stamps off, so pixel checks see the picture alone.
    TExportFileSet entry(const QString& path, int sizePosition)
    {
        TExportFileSet e;
        e.Path = path;
        renderer().ApplyDefaults(e);
        // SizeIndex and AddDate are set after ApplyDefaults, so the entry holds the test's size
        // and a disabled date stamp whatever the defaults say.
        e.SizeIndex = sizePosition;
        e.AddDate = false;
        return e;
    }
    // Each call recomputes GapPx from BlankBP at the current DPI and builds a fresh renderer.
    // Changes a test makes to defaults therefore take effect only at the next call. The previous
    // renderer is destroyed then, and render-> always refers to the newest one.
    CExportPicRender& renderer()
    {
        defaults.GapPx = TenthMmToPixels(defaults.BlankBP, defaults.ExportDPI);
        render = std::make_unique<CExportPicRender>(sizes, stamping, engine, defaults, process);
        return *render;
    }
    QString picture(const QString& name, const PictureRecipe& recipe) { return WritePicture(dir.filePath(name), recipe); }

    QTemporaryDir dir;
    QString out;
    // Members are initialised in declaration order, so store exists before sizes and stamping,
    // which are both built on *store.
    std::unique_ptr<kx::settings::TVxRegistryControl> store = kx::test::MemoryStore();
    CExportPicSizeDefine sizes{*store};
    CExportPicAndVideoBase stamping{*store, ExportMode::Print};
    kx::exif::CExifInfo engine;
    TExportPicDefaultSet defaults;
    TExportProcessOptions process;
    std::unique_ptr<CExportPicRender> render;
};

// Under the Lanczos3 setting no filter is used when a side's ratio lies from 0.95 up to 1, as with
// 1000 to 970 or exactly 950. The filter is used when both ratios are 1 or both are 0.94. Under
// Auto the listed strong changes (0.1, 0.3, 1.5, 1.2) are filtered and the milder ones (0.6, 1.19)
// are not.
TEST(ExportFilter, ChoiceBySettingAndRatios)
{
    struct Case {
        int setting, w, h, tw, th;
        ResampleFilter expected;
    };
    const Case cases[] = {
        {kResampleNone, 4000, 3000, 100, 75, ResampleFilter::None},
        {kResampleLanczos3, 1000, 1000, 1000, 970, ResampleFilter::None},      // rw 1, rh 0.97
        {kResampleLanczos3, 1000, 1000, 950, 2000, ResampleFilter::None},      // rw exactly 0.95
        {kResampleLanczos3, 1000, 1000, 1000, 1000, ResampleFilter::Lanczos3}, // both 1
        {kResampleLanczos3, 1000, 1000, 940, 940, ResampleFilter::Lanczos3},
        {kResampleAuto, 3000, 2000, 300, 200, ResampleFilter::Lanczos3},       // small target
        {kResampleAuto, 200, 150, 300, 200, ResampleFilter::Lanczos3},
        {kResampleAuto, 1000, 1000, 1190, 1190, ResampleFilter::None},         // slight enlargement
        {kResampleAuto, 1000, 1000, 1200, 1100, ResampleFilter::Lanczos3},
        {kResampleAuto, 3000, 2000, 1800, 1200, ResampleFilter::None},         // 0.6
        {kResampleAuto, 6000, 4000, 1800, 1200, ResampleFilter::Lanczos3},     // 0.3
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseExportFilter(c.setting, c.w, c.h, c.tw, c.th), c.expected)
            << c.setting << " " << c.tw << "x" << c.th;
}

// The area keeps the target's shape and is as large as fits. For 3000 x 2000 at 720:576 (1.25)
// that is 2500 x 2000, offset (3000 - 2500) / 2 = 250. A 1001 x 1000 picture at 1:1 leaves an
// offset of 0.5, truncated to 0. A zero target size returns the whole picture.
TEST(ExportSource, LargestCentredArea)
{
    EXPECT_EQ(LargestCentredArea(3000, 2000, 720, 576), QRect(250, 0, 2500, 2000));
    EXPECT_EQ(LargestCentredArea(2000, 3000, 1200, 1800), QRect(0, 0, 2000, 3000));
    EXPECT_EQ(LargestCentredArea(1001, 1000, 1, 1), QRect(0, 0, 1000, 1000));  // offset 0.5 toward zero
    EXPECT_EQ(LargestCentredArea(640, 480, 0, 0), QRect(0, 0, 640, 480));
}

// The EXIF correction comes first, the user's turn second, the crop last; a reduced decode crops
// the same part of the picture.
TEST(ExportSource, OrientationThenTurnThenCrop)
{
    // An 800 x 400 red picture with an 80 x 80 green block at its stored top-left corner is saved
    // as JPEG. Its EXIF block holds a single entry, the orientation.
    QTemporaryDir dir;
    kx::imaging::Bitmap bitmap = kx::imaging::makeBitmap(800, 400);
    bitmap.fill(kRed);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            bitmap.setPixelColor(x, y, QColor(40, 200, 40));
    QByteArray encoded;
    kx::imaging::EncodeOptions options;
    ASSERT_EQ(kx::imaging::encodeBytes(bitmap, "jpg", options, encoded), kx::imaging::ImageError::None);
    // Orientation 6: the stored top-left corner is the upright top-right one.
    kx::test::TiffValues v(false);
    kx::test::ExifLayout layout;
    layout.ifd0.push_back(v.shortEntry(0x0112, 6));
    const QString path = dir.filePath("corner.jpg");
    kx::test::WriteAll(path, kx::test::InsertAfterSoi(kx::test::Bytes(encoded.begin(), encoded.end()),
                                                      {kx::test::MakeExifSegment(layout)}));
    kx::exif::CExifInfo engine;
    const TPictureFacts facts = ReadPictureFacts(path, engine);
    ASSERT_TRUE(facts.ok);
    EXPECT_EQ(facts.orientation, 6);
    struct Case {
        bool autoRotate;
        int rotation;
        QSize size;
        QPoint green;  // where the corner block ends up, before the crop
    };
    // With the correction on, orientation 6 stands the picture up as 400 x 800 with the block at
    // the top right. A clockwise turn then lays it down as 800 x 400 with the block at the bottom
    // right, and a half turn puts the block at the bottom left. With the correction off, a
    // counter-clockwise turn of the stored 800 x 400 also gives 400 x 800 with the block at the
    // bottom left.
    const Case cases[] = {
        {true, kRotateNone, QSize(400, 800), QPoint(399, 0)},
        {true, kRotateClockwise, QSize(800, 400), QPoint(799, 399)},
        {true, kRotateHalf, QSize(400, 800), QPoint(0, 799)},
        {false, kRotateCounterClockwise, QSize(400, 800), QPoint(0, 799)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        EXPECT_EQ(CorrectedSize(facts, c.autoRotate, c.rotation), c.size);
        const TLoadedPicture whole = LoadCroppedPicture(path, facts, c.autoRotate, c.rotation, QRect(QPoint(0, 0), c.size));
        ASSERT_TRUE(whole.problem.isEmpty());
        EXPECT_EQ(whole.bitmap.size(), c.size);
        EXPECT_TRUE(NearColour(whole.bitmap, c.green.x(), c.green.y(), QColor(40, 200, 40), 30));
        // The quarter holding the corner, decoded at a quarter of the size for a small target.
        const QRect quarter(c.green.x() < c.size.width() / 2 ? 0 : c.size.width() / 2,
                            c.green.y() < c.size.height() / 2 ? 0 : c.size.height() / 2, c.size.width() / 2,
                            c.size.height() / 2);
        const TLoadedPicture part =
            LoadCroppedPicture(path, facts, c.autoRotate, c.rotation, quarter, QSize(quarter.width() / 4, quarter.height() / 4));
        ASSERT_TRUE(part.problem.isEmpty());
        EXPECT_EQ(part.scale, 4);
        EXPECT_EQ(part.bitmap.size(), quarter.size() / 4);
        const QPoint corner = (c.green - quarter.topLeft()) / 4;
        EXPECT_TRUE(NearColour(part.bitmap, std::min(corner.x(), part.bitmap.width() - 1),
                               std::min(corner.y(), part.bitmap.height() - 1), QColor(40, 200, 40), 30));
        // The opposite corner of the quarter is red.
        EXPECT_TRUE(NearColour(part.bitmap, part.bitmap.width() - 1 - std::min(corner.x(), part.bitmap.width() - 1),
                               part.bitmap.height() - 1 - std::min(corner.y(), part.bitmap.height() - 1), kRed, 30));
    }
}

// 3R paper is 1500 x 1050. With AddBlank the default 4 px gap is left on each side, so the picture
// is 1492 x 1042 and columns 0-3 and 1496-1499 stay white. The picture fits its paper without
// turning, so the saved orientation is 1.
TEST_F(PrintRender, ThreeRWithMarginsIsDrawnAtFourFourOnItsPaper)
{
    defaults.AddBlank = true;
    TExportFileSet e = entry(picture("a.jpg", {1500, 1050, kRed}), 1);
    ASSERT_EQ(renderer().PrintArea(e, 1500, 1050), QSize(1492, 1042));
    ASSERT_TRUE(render->RenderPicture(e, true)) << e.Status.toStdString();
    const auto& paper = render->Paper();
    ASSERT_EQ(paper.size(), QSize(1500, 1050));
    EXPECT_EQ(render->Picture().size(), QSize(1492, 1042));
    EXPECT_TRUE(NearColour(paper, 3, 3, kWhite, 0));
    EXPECT_TRUE(NearColour(paper, 4, 4, kRed));
    EXPECT_TRUE(NearColour(paper, 1495, 1045, kRed));
    EXPECT_TRUE(NearColour(paper, 1496, 1046, kWhite, 0));
    EXPECT_EQ(render->SavedOrientation(), 1);
}

// Stored as 3000 x 2000 with orientation 6, the picture stands as 2000 x 3000 once corrected, and
// that becomes its whole selection. 4R is 1800 x 1200, so the picture is resized standing to 1200
// x 1800 and then turned to fill the paper, with no separate paper bitmap. The saved EXIF says 6,
// so viewers show it standing again.
TEST_F(PrintRender, APortraitFor4RIsResizedStandingThenTurnedAndSavedWithOrientation6)
{
    // Stored lying with orientation 6: upright it is 2000 x 3000.
    TExportFileSet e = entry(picture("p.jpg", {3000, 2000, kBlue, 6}), 2);
    ASSERT_TRUE(renderer().RenderPicture(e, true)) << e.Status.toStdString();
    EXPECT_EQ(e.Selection(), QRect(0, 0, 2000, 3000));
    EXPECT_TRUE(render->Paper().isNull());
    EXPECT_EQ(render->Picture().size(), QSize(1800, 1200));
    EXPECT_EQ(render->LastTurn(), CExportPicRender::PaperTurn::Single);
    const QString path = out + "p.JPG";
    ASSERT_TRUE(render->SavePicture(e, nullptr, path));
    EXPECT_EQ(e.Status, "v");
    kx::exif::CExifInfo reader;
    EXPECT_EQ(reader.GetOrientation(QFile::encodeName(path).toStdString()), 6);
    const auto decoded = kx::imaging::decodeFile(path);
    ASSERT_TRUE(decoded.clean());
    EXPECT_EQ(decoded.bitmap.size(), QSize(1800, 1200));
    EXPECT_EQ(decoded.xDpi, 300);
}

// A source whose EXIF block has no Orientation entry: a print turned on its paper gets one, an
// untouched print stays without (absent means upright); the other facts of the block remain.
TEST_F(PrintRender, ATurnedPrintGainsTheOrientationItsSourceLacked)
{
    struct Case {
        const char* what;
        int width, height;
        bool twoInOne;
        int expected;  // -1: no entry
    } cases[] = {{"portrait, single print", 2000, 3000, false, 6},
                 {"landscape, two in one", 1500, 1000, true, 8},
                 {"landscape, single print", 3000, 2000, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        defaults.TwoInOne = c.twoInOne;
        const QString source = picture(QStringLiteral("n%1.jpg").arg(c.expected + 1), {c.width, c.height, kBlue, 0});
        kx::exif::CExifInfo reader;
        ASSERT_EQ(reader.GetOrientation(QFile::encodeName(source).toStdString()), -1);
        TExportFileSet e = entry(source, 2);
        ASSERT_TRUE(renderer().RenderPicture(e, true)) << e.Status.toStdString();
        const QString path = out + QFileInfo(source).baseName() + ".JPG";
        ASSERT_TRUE(render->SavePicture(e, nullptr, path));
        const std::string saved = QFile::encodeName(path).toStdString();
        EXPECT_EQ(reader.GetOrientation(saved), c.expected);
        std::string date;
        reader.GetShotDateTime(saved, false, date);
        EXPECT_EQ(date, "2005/01/02 10:20:30");
        const auto decoded = kx::imaging::decodeFile(path);
        ASSERT_TRUE(decoded.clean());
        EXPECT_EQ(decoded.xDpi, 300);
    }
}

// Fitting keeps the aspect inside the 4R area, turned to match the picture: a square fits 1200 x
// 1200 and a 3:1 landscape fits 1800 x 600. A 1000 x 3001 portrait gets height 1800 and width 1800
// x 1000 / 3001. MustFillArea fills the whole 1200 x 1800, and SizeIndex 0 keeps the picture's own
// size.
TEST_F(PrintRender, FittedPicturesKeepTheirAspectInsideThePrintArea)
{
    TExportFileSet e = entry(picture("f.jpg", {1000, 1000, kRed}), 2);
    e.KeepAspect = false;
    EXPECT_EQ(renderer().TargetSize(e, 1000, 1000), QSize(1200, 1200));
    EXPECT_EQ(render->TargetSize(e, 3000, 1000), QSize(1800, 600));
    EXPECT_EQ(render->TargetSize(e, 1000, 3001), QSize(599, 1800));  // 599.8 truncated
    e.MustFillArea = true;
    EXPECT_EQ(render->TargetSize(e, 1000, 3001), QSize(1200, 1800));
    e.SizeIndex = 0;
    EXPECT_EQ(render->TargetSize(e, 1000, 3001), QSize(1000, 3001));
}

// BlankBP of 3 tenths of a millimetre is about 3.5 px at 300 dpi and makes a 4 px gap, so each
// half of the 1800 px paper is (1800 - 4) / 2 = 898 px. The first picture rendered takes the right
// half, 902 to 1799, and the second takes the left, 0 to 897, with white between them. The paper
// is saved with orientation 8.
TEST_F(PrintRender, TwoInOneHalvesAre898WideWithTheFirstPictureOnTheRight)
{
    defaults.TwoInOne = true;
    defaults.BlankBP = 3;
    TExportFileSet first = entry(picture("1.jpg", {1500, 1000, kRed}), 2);
    TExportFileSet second = entry(picture("2.jpg", {1500, 1000, kBlue}), 2);
    second.SizeIndex = 1;  // a paired picture prints on the export's paper, whatever it was set to
    second.AddBlank = true;
    // For a landscape, PrintArea reports the half lying as 1200 x 898; the rendered picture then
    // stands in it as 898 x 1200.
    EXPECT_EQ(renderer().PrintArea(first, 1500, 1000), QSize(1200, 898));
    // Calling with true and then false puts both pictures on one paper.
    ASSERT_TRUE(render->RenderPicture(first, true));
    ASSERT_TRUE(render->RenderPicture(second, false));
    const auto& paper = render->Paper();
    ASSERT_EQ(paper.size(), QSize(1800, 1200));
    EXPECT_EQ(render->Picture().size(), QSize(898, 1200));
    EXPECT_TRUE(NearColour(paper, 0, 600, kBlue));
    EXPECT_TRUE(NearColour(paper, 897, 600, kBlue));
    EXPECT_TRUE(NearColour(paper, 898, 600, kWhite, 0));
    EXPECT_TRUE(NearColour(paper, 901, 600, kWhite, 0));
    EXPECT_TRUE(NearColour(paper, 902, 600, kRed));
    EXPECT_TRUE(NearColour(paper, 1799, 600, kRed));
    EXPECT_EQ(render->SavedOrientation(), 8);
}

// Two-in-one pairs pictures of the same shape in list order, so l1 and l2 share one paper saved as
// 4R_l1.JPG. The lone portrait p1 and the leftover landscape l3 get kStatusNoPartner, which makes
// the report count as failed.
TEST_F(PrintRender, RunPairsPicturesOfTheSameShapeAndNamesFiles)
{
    defaults.TwoInOne = true;
    std::vector<TExportFileSet> list;
    for (const char* name : {"l1.jpg", "l2.jpg", "p1.jpg", "l3.jpg"}) {
        const bool portrait = name[0] == 'p';
        list.push_back(entry(picture(name, {portrait ? 200 : 300, portrait ? 300 : 200, kRed}), 2));
    }
    CPrintExport run(renderer(), sizes, defaults, process);
    kx::common::TUnattendedBatchHost host(kx::common::OverwriteAnswer::No);
    const auto report = run.Run(list, host);
    EXPECT_EQ(list[0].Status, "v");
    EXPECT_EQ(list[1].Status, "v");
    EXPECT_EQ(list[2].Status, kStatusNoPartner);  // the only portrait
    EXPECT_EQ(list[3].Status, kStatusNoPartner);
    EXPECT_TRUE(report.AnyFailed());
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"4R_l1.JPG"});  // no prints prefix in two-in-one

    // Pictures kept at their own size print alone, even in two-in-one mode.
    defaults.PhotoSize = 0;
    // These entries are built from files already written. With SizeIndex 0 they stay at 300 x 200
    // and their names carry no size prefix.
    std::vector<TExportFileSet> own{entry(dir.filePath("l1.jpg"), 0), entry(dir.filePath("l2.jpg"), 0)};
    CPrintExport ownSize(renderer(), sizes, defaults, process);
    ownSize.Run(own, host);
    EXPECT_EQ(own[0].Status, "v");
    EXPECT_EQ(own[1].Status, "v");
    EXPECT_EQ(kx::imaging::decodeFile(out + "l1.JPG").bitmap.size(), QSize(300, 200));
    EXPECT_EQ(kx::imaging::decodeFile(out + "l2.JPG").bitmap.size(), QSize(300, 200));
}

// OutputName adds the copy count as two digits in brackets when it is above 1. It adds the paper
// name unless the size is 0, and the extension is .JPG.
TEST_F(PrintRender, OutputNamesAndTheFreeNameOfAnAnswerNo)
{
    const QString a = picture("a.jpg", {300, 200, kRed});
    TExportFileSet e = entry(a, 2);
    e.Copies = 3;
    CPrintExport run(renderer(), sizes, defaults, process);
    EXPECT_EQ(run.OutputName(e), "(03)4R_a.JPG");
    e.SizeIndex = 0;
    EXPECT_EQ(run.OutputName(e), "(03)a.JPG");
    e.Copies = 1;
    EXPECT_EQ(run.OutputName(e), "a.JPG");

    // Size 0 into the picture's own folder: "no" saves a_(001).JPG beside the existing a.JPG.
    process.NewFolder.clear();
    // A file named a.JPG already sits beside the source. With no output folder the print goes
    // there, the host answers No to the one question, and the print is saved under the first free
    // name, a_(001).JPG, at the picture's own size.
    QFile::copy(a, dir.filePath("a.JPG"));
    std::vector<TExportFileSet> list{entry(a, 0)};
    CPrintExport own(renderer(), sizes, defaults, process);
    kx::common::TUnattendedBatchHost host(kx::common::OverwriteAnswer::No);
    own.Run(list, host);
    EXPECT_EQ(list[0].Status, "v");
    EXPECT_EQ(host.questionsAsked(), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("a_(001).JPG")));
    const auto kept = kx::imaging::decodeFile(dir.filePath("a_(001).JPG"));
    EXPECT_EQ(kept.bitmap.size(), QSize(300, 200));
}

// After the output folder was emptied, a name still found there is a leftover and is replaced
// without a question; a name the run wrote itself (the same file name from two folders) is still
// asked about, so one picture's print never silently replaces another's.
TEST_F(PrintRender, AnEmptiedFolderReplacesLeftoversWithoutAskingButNotTheRunsOwnFiles)
{
    const QString a = picture("a.jpg", {300, 200, kRed});
    QDir(dir.path()).mkpath("other");
    const QString sameName = dir.filePath("other/a.jpg");
    ASSERT_TRUE(QFile::copy(a, sameName));
    QFile leftover(out + "4R_a.JPG");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("left behind");
    leftover.close();

    // OverwriteAll marks the folder as emptied, so the leftover 4R_a.JPG is replaced without a
    // question. The second picture's 4R_a.JPG was written by this run, so the host is asked,
    // answers No, and the print lands in 4R_a_(001).JPG.
    process.OverwriteAll = true;
    std::vector<TExportFileSet> list{entry(a, 2), entry(sameName, 2)};
    CPrintExport run(renderer(), sizes, defaults, process);
    kx::common::TUnattendedBatchHost host(kx::common::OverwriteAnswer::No);
    run.Run(list, host);
    EXPECT_EQ(list[0].Status, "v");
    EXPECT_EQ(list[1].Status, "v");
    EXPECT_EQ(host.questionsAsked(), 1) << "only for the run's own first print";
    EXPECT_FALSE(kx::imaging::decodeFile(out + "4R_a.JPG").bitmap.isNull()) << "the leftover was replaced";
    EXPECT_TRUE(QFile::exists(out + "4R_a_(001).JPG"));

    // Without the emptying, the leftover is asked about like any existing file.
    process.OverwriteAll = false;
    // The renamed copy is removed so the second run starts with only 4R_a.JPG in the folder.
    QFile::remove(out + "4R_a_(001).JPG");
    std::vector<TExportFileSet> again{entry(a, 2)};
    CPrintExport asked(renderer(), sizes, defaults, process);
    kx::common::TUnattendedBatchHost host2(kx::common::OverwriteAnswer::No);
    asked.Run(again, host2);
    EXPECT_EQ(host2.questionsAsked(), 1);
}

TEST_F(PrintRender, ACancelStopsBeforeTheNextPicture)
{
    std::vector<TExportFileSet> list;
    for (const char* name : {"c1.jpg", "c2.jpg", "c3.jpg"})
        list.push_back(entry(picture(name, {300, 200, kRed}), 2));
    CPrintExport run(renderer(), sizes, defaults, process);
    // The callback is passed to host's own constructor, so it reaches host through hostPtr,
    // captured by reference and set once host exists.
    kx::common::TUnattendedBatchHost* hostPtr = nullptr;
    kx::common::TUnattendedBatchHost host(kx::common::OverwriteAnswer::No, [&](int position, int, const QString&) {
        if (position == 2)
            hostPtr->RequestCancel();
    });
    hostPtr = &host;
    // Position 2 is reported while the second picture is under way. Cancelling there lets that
    // picture finish, but the third is never started: its Status stays empty and out/ holds two
    // files.
    const auto report = run.Run(list, host);
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.processed, 2);  // the second picture was already under way
    EXPECT_EQ(list[0].Status, "v");
    EXPECT_EQ(list[1].Status, "v");
    EXPECT_TRUE(list[2].Status.isEmpty());
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 2);
}

TEST_F(PrintRender, DamagedOrMissingSourcesFailTheirEntryOnly)
{
    const QString good = picture("good.jpg", {300, 200, kRed});
    QByteArray bytes;
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    // cut.jpg keeps the first two thirds of a valid JPEG, and none.jpg does not exist. Both fail
    // to load, and the good picture after them is still written.
    QFile cut(dir.filePath("cut.jpg"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() * 2 / 3));
    cut.close();
    std::vector<TExportFileSet> list{entry(dir.filePath("cut.jpg"), 2), entry(dir.filePath("none.jpg"), 2), entry(good, 2)};
    CPrintExport run(renderer(), sizes, defaults, process);
    kx::common::TUnattendedBatchHost host;
    run.Run(list, host);
    EXPECT_EQ(list[0].Status, kStatusLoadFailed);
    EXPECT_FALSE(list[0].Reason.isEmpty());
    EXPECT_EQ(list[1].Status, kStatusLoadFailed);
    EXPECT_EQ(list[2].Status, "v");
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"4R_good.JPG"});
}

// The default print date format is parsed first and must return 0. Stamp effects come from
// stamping's slots according to the picture's shape: a landscape gets the kSlotHD slot. A picture
// that orientation 8 stands up gets kSlotSD, shown by its changed font colour, and a vertical
// memo.
TEST_F(PrintRender, StampsUseThePictureDefaultsOfItsShape)
{
    defaults.MTextType = kMemoCommonText;
    defaults.MemoText = QStringLiteral("备忘 memo");
    ASSERT_EQ(stamping.ParseDateFormat(CExportPicAndVideoBase::kDefaultPrintDateFormat), 0);
    stamping.Slots[kSlotSD].FontColor = Rgb(1, 2, 3);
    TExportFileSet landscape;
    landscape.Path = picture("l.jpg", {300, 200, kRed});
    renderer().ApplyDefaults(landscape);
    EXPECT_TRUE(landscape.AddMemo);
    EXPECT_EQ(landscape.MemoText, "备忘 memo");
    EXPECT_EQ(landscape.ShotDate, "2005/01/02 10:20:30");
    EXPECT_EQ(landscape.DateEffect, stamping.Slots[kSlotHD]);
    TExportFileSet portrait;
    portrait.Path = picture("p.jpg", {300, 200, kRed, 8});
    render->ApplyDefaults(portrait);
    EXPECT_EQ(portrait.DateEffect.FontColor, Rgb(1, 2, 3));
    EXPECT_EQ(portrait.MemoEffect.DispDirect, kDirectVertical);
    // A picture without a shooting date takes the fixed date when one is set.
    defaults.NoDateText = "2004/02/07 12:00:00";
    TExportFileSet undated;
    undated.Path = picture("u.jpg", {300, 200, kRed, 1, QString()});
    // renderer() is called again so the renderer sees the fixed date just set in defaults.
    renderer().ApplyDefaults(undated);
    EXPECT_EQ(undated.ShotDate, "2004/02/07 12:00:00");
    // The rendered print has the date block's frame in the bottom-right corner.
    undated.SizeIndex = 2;
    ASSERT_TRUE(render->RenderPicture(undated, true));
    const auto& picture = render->Picture();
    // 50 x 35 tenths of a millimetre from the corner: 59 and 41 px at 300 dpi.
    EXPECT_TRUE(NearColour(picture, 1800 - 59 - 1, 1200 - 41 - 1, QColor(253, 53, 53), 0));
}

} // namespace
