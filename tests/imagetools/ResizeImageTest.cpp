// The resize engine: size rules with halves to even, the aspect filter, the filter choice, the
// output naming and the existing-file rule over real files.
#include "RecordingHost.h"

#include "imagetools/ImageOutput.h"
#include "imagetools/ResizeImage.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "support/TestImages.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kx::imagetools;
using kx::common::OverwriteAnswer;
using kx::imaging::ResampleFilter;

namespace {

// Builds a percent rule on a default TResizeSize, so only mode and percent differ from the
// defaults that NewSize sees.
TResizeSize percent(int p)
{
    TResizeSize s;
    s.mode = ResizeMode::Percent;
    s.percent = p;
    return s;
}

// Builds a pixel-box rule. With ByWidth only w is meant to steer the result and with ByHeight only
// h, which is why the cases pass 1 for the side that does not count.
TResizeSize pixels(double w, double h, KeepRatio keep, bool onlyZoomOut)
{
    TResizeSize s;
    s.mode = ResizeMode::Pixels;
    s.newWidth = w;
    s.newHeight = h;
    s.keep = keep;
    s.onlyZoomOut = onlyZoomOut;
    return s;
}

// One row of the size table: the rule, the source size and the size NewSize must return, with
// `what` streamed on failure so the failing row can be named.
struct SizeCase {
    const char* what;
    TResizeSize rule;
    QSize from, expected;
};

TEST(ResizeImage, NewSizeFollowsTheModeRatioAndRounding)
{
    // Worked rows: by width 800 of 4000x3000 gives 3000*800/4000 = 600. Width 3 from 1000x333
    // gives 0.999, which rounds to 1 and is not truncated to 0. Height 1 from 5x2 gives a width of
    // 2.5, which goes to the even 2. A box 100.5 wide rounds to 100, again half to even. Under
    // only-zoom-out, a 500x100 box on 400x300 keeps 400x300 although its height would shrink,
    // while 200x100 still shrinks.
    const SizeCase cases[] = {
        {"50% of 3x3: 1.5 rounds to even 2", percent(50), {3, 3}, {2, 2}},
        {"50% of 5x7: 2.5 -> 2, 3.5 -> 4", percent(50), {5, 7}, {2, 4}},
        {"1% of 10x10 is 0x0", percent(1), {10, 10}, {0, 0}},
        {"by width", pixels(800, 1, KeepRatio::ByWidth, false), {4000, 3000}, {800, 600}},
        {"by width, 1000x333 to 3: 0.999 rounds up", pixels(3, 1, KeepRatio::ByWidth, false), {1000, 333}, {3, 1}},
        {"by height", pixels(1, 600, KeepRatio::ByHeight, false), {4000, 3000}, {800, 600}},
        {"by height, halves to even: 5x2 -> 2.5", pixels(1, 1, KeepRatio::ByHeight, false), {5, 2}, {2, 1}},
        {"no ratio stretches", pixels(640, 640, KeepRatio::None, false), {4000, 3000}, {640, 640}},
        {"fractional box values round", pixels(100.5, 1, KeepRatio::None, false), {400, 300}, {100, 1}},
        {"only zoom out: wider target keeps the size", pixels(500, 100, KeepRatio::None, true), {400, 300}, {400, 300}},
        {"only zoom out: a smaller target still shrinks", pixels(200, 100, KeepRatio::None, true), {400, 300}, {200, 100}},
        {"zoom in allowed without the option", pixels(800, 1, KeepRatio::ByWidth, false), {400, 300}, {800, 600}},
    };
    // Each row is checked with EXPECT, so one wrong row does not stop the rest from being checked.
    for (const SizeCase& c : cases)
        EXPECT_EQ(NewSize(c.rule, c.from.width(), c.from.height()), c.expected) << c.what;
}

TEST(ResizeImage, AspectFilterModes)
{
    // Width over height is the ratio tested. The expectations fix the defaults: AtLeast and AtMost
    // compare against 1, so a square passes both. Between accepts 1.00 to 1.34 with both ends
    // included: 134x100 passes, while 135x100 (1.35) and 99x100 (0.99) fail.
    struct Case {
        AspectMode mode;
        int w, h;
        bool passes;
    } cases[] = {
        {AspectMode::Any, 1, 100, true},
        {AspectMode::AtLeast, 300, 400, false},  // portrait refused with limit 1
        {AspectMode::AtLeast, 400, 400, true},   // square passes (f = 1)
        {AspectMode::AtLeast, 400, 300, true},
        {AspectMode::AtMost, 400, 300, false},
        {AspectMode::AtMost, 400, 400, true},
        {AspectMode::Between, 134, 100, true},   // upper bound itself
        {AspectMode::Between, 135, 100, false},
        {AspectMode::Between, 99, 100, false},
    };
    for (const Case& c : cases) {
        // A fresh filter for each row, so only the mode differs from the defaults the expectations
        // rely on.
        TAspectFilter f;
        f.mode = c.mode;
        EXPECT_EQ(f.Passes(c.w, c.h), c.passes) << int(c.mode) << ' ' << c.w << 'x' << c.h;
    }
    // Lower bound 2 above upper bound 1 must make Valid false. Passes is not asked of such a
    // filter here.
    TAspectFilter inverted;
    inverted.mode = AspectMode::Between;
    inverted.between1 = 2;
    inverted.between2 = 1;
    EXPECT_FALSE(inverted.Valid());
}

TEST(ResizeImage, FilterChoiceAndItsExceptions)
{
    struct Case {
        FilterSetting setting;
        QSize from, to;
        ResampleFilter expected;
    } cases[] = {
        {FilterSetting::None, {4000, 3000}, {100, 75}, ResampleFilter::None},
        {FilterSetting::Automatic, {4000, 3000}, {300, 225}, ResampleFilter::Lanczos3},    // side <= 300
        {FilterSetting::Automatic, {400, 300}, {800, 600}, ResampleFilter::Lanczos3},      // enlarging
        {FilterSetting::Automatic, {4000, 3000}, {1000, 750}, ResampleFilter::Lanczos3},   // s < 0.3
        {FilterSetting::Automatic, {4000, 3000}, {2000, 1500}, ResampleFilter::None},
        {FilterSetting::Lanczos3, {4000, 3000}, {2000, 1500}, ResampleFilter::Lanczos3},
        {FilterSetting::Lanczos3, {1000, 1000}, {950, 950}, ResampleFilter::None},         // 0.95 <= s < 1
        {FilterSetting::Lanczos3, {1000, 1000}, {949, 949}, ResampleFilter::Lanczos3},
    };
    // Automatic keeps Lanczos3 when the target's sides are at most 300, when it enlarges, or when
    // the scale is under 0.3 (1000/4000 = 0.25), and picks None for a plain halving (0.5). An
    // explicit Lanczos3 still yields None for a scale from 0.95 up to just under 1 (950/1000),
    // while 949/1000 = 0.949 gets the filter.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseFilter(c.setting, c.from, c.to), c.expected)
            << int(c.setting) << ' ' << c.to.width() << 'x' << c.to.height();
}

TEST(ResizeImage, OutputNameAndSizeText)
{
    TResizeOptions o;
    // Default options add the "Resize_" prefix and the new width, drop the source extension and
    // end in ".JPG".
    EXPECT_EQ(ResizeOutputName(QStringLiteral("IMG_1.jpeg"), 800, o), QStringLiteral("Resize_IMG_1_800.JPG"));
    // Index 4 gives lowercase ".jpg". Only the last dot part is removed, so "a.b" survives as the
    // base.
    o.extIndex = 4;
    o.prefix = false;
    EXPECT_EQ(ResizeOutputName(QStringLiteral("a.b.JPG"), 64, o), QStringLiteral("a.b_64.jpg"));
    // Index 0 gives ".BMP", and with appendWidth off no width is added.
    o.appendWidth = false;
    o.extIndex = 0;
    EXPECT_EQ(ResizeOutputName(QStringLiteral("x.tif"), 64, o), QStringLiteral("x.BMP"));
    // Ratio to at most three decimals with trailing zeros dropped: 4000/3000 shows as 1.333 and
    // 200/100 as 2. A zero height leaves the ratio out entirely.
    EXPECT_EQ(PictureSizeText(4000, 3000), QStringLiteral("4000x3000(1.333)"));
    EXPECT_EQ(PictureSizeText(200, 100), QStringLiteral("200x100(2)"));
    EXPECT_EQ(PictureSizeText(5, 0), QStringLiteral("5x0"));
}

// Sources go into the temporary folder and outputs into its "out/" subfolder. `out` ends with a
// slash, so output names are appended to it directly.
class ResizeRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        out = dir.filePath(QStringLiteral("out/"));
        QDir().mkpath(out);
    }
    QString picture(const QString& name, int w, int h)
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions that
        // return void.
        const QString path = dir.filePath(name);
        EXPECT_EQ(kx::imaging::encodeFile(path, kx::imaging::test::patternBitmap(w, h)), kx::imaging::ImageError::None);
        return path;
    }
    TResizeOptions options()
    {
        // Baseline for the run tests: 40 wide by width with only-zoom-out, every aspect accepted,
        // output into `out`. Tests change single fields from here.
        TResizeOptions o;
        o.size = pixels(40, 1, KeepRatio::ByWidth, true);
        o.aspect.mode = AspectMode::Any;
        o.folder = out;
        return o;
    }
    QTemporaryDir dir;
    QString out;
};

TEST_F(ResizeRun, WritesTheNewSizeAndReportsEachFailure)
{
    const QString landscape = picture(QStringLiteral("land.png"), 80, 60);
    const QString portrait = picture(QStringLiteral("port.bmp"), 30, 60);
    // A .jpg name with a few leading bytes and no picture behind them, so decoding fails and the
    // entry reports kResultReadFailed instead of stopping the run.
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xD8\xFF\xE0 not a picture");
    f.close();
    TResizeOptions o = options();
    o.aspect.mode = AspectMode::AtLeast;  // the portrait is refused
    kx::test::RecordingHost host;
    // The results come back in input order, one string per file: "v" for written, otherwise a
    // result constant.
    const auto report = CResizeImage(o).Run({landscape, portrait, broken}, host);
    ASSERT_EQ(report.results.size(), 3u);
    EXPECT_EQ(report.results[0], QStringLiteral("v"));
    EXPECT_EQ(report.results[1], kResultAspectRefused);
    EXPECT_EQ(report.results[2], kResultReadFailed);
    // 80x60 by width 40 gives 40x30. The name carries the written width.
    const auto info = kx::imaging::probeFile(out + QStringLiteral("Resize_land_40.JPG"));
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(QSize(info.width, info.height), QSize(40, 30));
    // Only the landscape produced a file: the refused portrait and the unreadable file leave
    // nothing in `out`.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 1);
}

TEST_F(ResizeRun, SameSizeIsStillWrittenUnderTheNewName)
{
    // Narrower than the 40 asked, so only-zoom-out keeps 20x10. The file is still written, and its
    // name carries 20, the width actually written.
    const QString small = picture(QStringLiteral("small.png"), 20, 10);  // narrower than 40: kept
    kx::test::RecordingHost host;
    const auto report = CResizeImage(options()).Run({small}, host);
    EXPECT_EQ(report.results[0], QStringLiteral("v"));
    const auto info = kx::imaging::probeFile(out + QStringLiteral("Resize_small_20.JPG"));
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(QSize(info.width, info.height), QSize(20, 10));
}

TEST_F(ResizeRun, ExistingTargetsGoToFreeNamesAfterNoAndNoToAll)
{
    const QString a = picture(QStringLiteral("a.png"), 80, 60);
    const QString b = picture(QStringLiteral("b.png"), 80, 60);
    // Occupies both targets. For b, "(001)" is taken too, so its first free numbered name is
    // "(002)".
    for (const char* name : {"Resize_a_40.JPG", "Resize_b_40.JPG", "Resize_b_40_(001).JPG"}) {
        QFile existing(out + QLatin1String(name));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
    }
    // The host holds one scripted answer. Any later question would get the host's fallback No, but
    // none is expected.
    kx::test::RecordingHost host({OverwriteAnswer::NoToAll});
    const auto report = CResizeImage(options()).Run({a, b}, host);
    EXPECT_EQ(report.results[0], QStringLiteral("v"));
    EXPECT_EQ(report.results[1], QStringLiteral("v"));
    // One question: after No to all the second collision is named without asking.
    ASSERT_EQ(host.questions.size(), 1);
    EXPECT_EQ(host.questions[0], QStringLiteral("文件[Resize_a_40.JPG]已经存在, 是否覆盖?"));
    // With the original name declined, a goes to the first free numbered name.
    EXPECT_TRUE(kx::imaging::probeFile(out + QStringLiteral("Resize_a_40_(001).JPG")).ok());
    EXPECT_TRUE(kx::imaging::probeFile(out + QStringLiteral("Resize_b_40_(002).JPG")).ok());
    // The declined target keeps its old three bytes.
    QFile old(out + QStringLiteral("Resize_a_40.JPG"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST_F(ResizeRun, YesToAllOverwritesWithoutFurtherQuestions)
{
    const QString a = picture(QStringLiteral("a.png"), 80, 60);
    const QString b = picture(QStringLiteral("b.png"), 80, 60);
    for (const char* name : {"Resize_a_40.JPG", "Resize_b_40.JPG"}) {
        QFile existing(out + QLatin1String(name));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
    }
    // Yes to all on a's question, so b's collision is overwritten without a second question.
    kx::test::RecordingHost host({OverwriteAnswer::YesToAll});
    const auto report = CResizeImage(options()).Run({a, b}, host);
    EXPECT_EQ(host.questions.size(), 1);
    EXPECT_EQ(report.results[1], QStringLiteral("v"));
    EXPECT_TRUE(kx::imaging::probeFile(out + QStringLiteral("Resize_b_40.JPG")).ok());
    // An overwrite writes in place and creates no numbered side file.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("Resize_b_40_(001).JPG")));
}

// The run works on two pictures at once; what the host sees and what lands on the disk must be
// what one picture after the other gives.
constexpr int kTwoWorkers = 2;

TEST_F(ResizeRun, SourcesSharingADestinationAreAskedAboutInListOrder)
{
    QStringList files;
    // Three sources all named a.png, in different folders, map to one output name in `out`.
    for (const char* folder : {"one", "two", "three"}) {
        QDir().mkpath(dir.filePath(QLatin1String(folder)));
        files << picture(QLatin1String(folder) + QStringLiteral("/a.png"), 80, 60);
    }
    // The second and third learn only from the first's write (still under way) that the name is taken.
    kx::test::RecordingHost host({OverwriteAnswer::No, OverwriteAnswer::No});
    // Even with two pictures in work at once, the questions must arrive in list order.
    const auto report = CResizeImage(options()).Run(files, host, kTwoWorkers);
    EXPECT_EQ(report.results, std::vector<QString>(3, QStringLiteral("v")));
    EXPECT_EQ(host.questions, QStringList(2, QStringLiteral("文件[Resize_a_40.JPG]已经存在, 是否覆盖?")));
    for (const char* name : {"Resize_a_40.JPG", "Resize_a_40_(001).JPG", "Resize_a_40_(002).JPG"})
        EXPECT_TRUE(kx::imaging::probeFile(out + QLatin1String(name)).ok()) << name;
}

TEST_F(ResizeRun, ASourceAnEarlierFileWritesIsReadAfterThatWrite)
{
    // Written beside the sources under their own names: a.png's result replaces a.jpg, which is
    // the next entry, so that entry halves the new a.jpg (20 x 15), not the old one (24 x 24).
    const QString png = picture(QStringLiteral("a.png"), 40, 30);
    // a.jpg is 24x24. It is both the second source and the name that a.png's output takes.
    const QString jpg = picture(QStringLiteral("a.jpg"), 24, 24);
    TResizeOptions o = options();
    o.size = percent(50);
    o.useNewPath = false;
    o.prefix = false;
    o.appendWidth = false;
    // Looks up the lowercase ".jpg" so that a.png's output is named exactly a.jpg, beside it.
    o.extIndex = OutputExtensions().indexOf(QStringLiteral(".jpg"));
    // Both writes land on an existing a.jpg: the first replaces the second source, and the second
    // replaces its own source. Each gets a Yes.
    kx::test::RecordingHost host({OverwriteAnswer::Yes, OverwriteAnswer::Yes});
    const auto report = CResizeImage(o).Run({png, jpg}, host, kTwoWorkers);
    EXPECT_EQ(report.results, std::vector<QString>(2, QStringLiteral("v")));
    EXPECT_EQ(host.questions.size(), 2);
    const auto info = kx::imaging::probeFile(jpg);
    ASSERT_TRUE(info.ok());
    // Trace: a.png at 40x30 halves to 20x15 and replaces a.jpg. The second entry reads that file
    // and gives 10 by 7.5, and 7.5 goes to the even 8, so 10x8. Reading the old 24x24 would have
    // given 12x12.
    EXPECT_EQ(QSize(info.width, info.height), QSize(10, 8));  // 7.5 rounds to even
}

TEST_F(ResizeRun, CancelLeavesTheRestUnreached)
{
    const QString a = picture(QStringLiteral("a.png"), 80, 60);
    const QString b = picture(QStringLiteral("b.png"), 80, 60);
    kx::test::RecordingHost host;
    // IsCancelled turns true once one file has been reported, so the second file is never started
    // even with a second worker free.
    host.cancelAfter = 1;
    const auto report = CResizeImage(options()).Run({a, b}, host, kTwoWorkers);
    ASSERT_EQ(report.results.size(), 2u);
    EXPECT_EQ(report.results[0], QStringLiteral("v"));
    // An unreached entry keeps an empty string rather than a failure code, and the report marks
    // the run as cancelled.
    EXPECT_TRUE(report.results[1].isEmpty());
    EXPECT_TRUE(report.cancelled);
}

} // namespace
