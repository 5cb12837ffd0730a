/*
 * Runs the built command-line tool as a child process and checks its resize, rotate and thumbs
 * verbs by probing or decoding what it writes. The tests expect exit code 0 for success, 1 when a
 * file fails to process and 2 for a rejected command line. Standard output carries the summary
 * text the tests match.
 */
#include "TestImages.h"

#include "imaging/AtomicFile.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::imaging;
using namespace kx::imaging::test;

namespace {

// Only standard output is captured, so text checks never see anything written to standard error.
struct CliRun {
    int code = -1;
    QString out;
};

CliRun cli(const QStringList& args)
{
    QProcess p;
    // The path joins the build-directory macro at compile time, so the tool must already be built;
    // the wait below allows up to one minute.
    p.start(QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli"), args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

} // namespace

TEST(CliVerbs, ResizeKeepsTheAspectAndWritesByExtension)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.jpg");
    ASSERT_EQ(encodeFile(in, smoothBitmap(1203, 801)), ImageError::None);
    CliRun r = cli({"resize", "--width", "300", in, dir.filePath("out.png")});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    ImageInfo info = probeFile(dir.filePath("out.png"));
    EXPECT_EQ(info.format, ImageFormat::Png);
    EXPECT_EQ(QSize(info.width, info.height), QSize(300, 200)); // 801 * 300 / 1203 = 199.75
    r = cli({"resize", "--height", "100", "--filter", "none", in, dir.filePath("out.bmp")});
    ASSERT_EQ(r.code, 0);
    info = probeFile(dir.filePath("out.bmp"));
    // Height 100 alone gives a width of 1203 * 100 / 801 = 150.19, written as 150.
    EXPECT_EQ(QSize(info.width, info.height), QSize(150, 100));
    r = cli({"resize", "--width", "64", "--height", "64", in, dir.filePath("sq.jpg")});
    ASSERT_EQ(r.code, 0);
    info = probeFile(dir.filePath("sq.jpg"));
    // With both sizes given, the output is exactly 64 x 64 and the 3:2 aspect is not kept.
    EXPECT_EQ(QSize(info.width, info.height), QSize(64, 64));
}

TEST(CliVerbs, RotateTurnsAndMirrors)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.bmp");
    const Bitmap src = patternBitmap(40, 30);
    ASSERT_EQ(encodeFile(in, src), ImageError::None);
    CliRun r = cli({"rotate", "--turn", "90", in, dir.filePath("cw.bmp")});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    const DecodeResult cw = decodeFile(dir.filePath("cw.bmp"));
    ASSERT_TRUE(cw.ok());
    EXPECT_EQ(cw.bitmap.size(), QSize(30, 40));
    EXPECT_EQ(rgbAt(cw.bitmap, 29, 0), rgbAt(src, 0, 0)); // clockwise: top-left goes top-right
    r = cli({"rotate", "--turn", "mirror-h", in, dir.filePath("m.bmp")});
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(rgbAt(decodeFile(dir.filePath("m.bmp")).bitmap, 39, 0), rgbAt(src, 0, 0));
}

TEST(CliVerbs, FailuresGiveNonZeroExits)
{
    QTemporaryDir dir;
    // These three expect 2 although a.jpg does not exist, so the arguments (an angle of 45, no
    // size, a .gif output) are rejected before any file is opened.
    EXPECT_EQ(cli({"rotate", "--turn", "45", "a.jpg", "b.jpg"}).code, 2);
    EXPECT_EQ(cli({"resize", "a.jpg", "b.jpg"}).code, 2);
    EXPECT_EQ(cli({"resize", "--width", "10", "a.jpg", "b.gif"}).code, 2);
    const CliRun missing = cli({"resize", "--width", "10", dir.filePath("none.jpg"), dir.filePath("b.jpg")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.out.contains("failed")) << missing.out.toStdString();
    EXPECT_EQ(cli({"resize", "--help"}).code, 0);
    EXPECT_EQ(cli({"thumbs", "--help"}).code, 0);
}

TEST(CliVerbs, ThumbsCountsWhatItMade)
{
    QTemporaryDir dir;
    ASSERT_EQ(encodeFile(dir.filePath("a.jpg"), smoothBitmap(400, 300)), ImageError::None);
    ASSERT_EQ(encodeFile(dir.filePath("b.PNG"), smoothBitmap(100, 300)), ImageError::None);
    ASSERT_TRUE(writeBytesAtomically(dir.filePath("c.bmp"), "broken"));
    ASSERT_TRUE(writeBytesAtomically(dir.filePath("notes.txt"), "not a picture"));
    const CliRun r = cli({"thumbs", "--size", "2", dir.path()});
    EXPECT_EQ(r.code, 1); // c.bmp failed
    // notes.txt is not counted, while the upper-case .PNG is; the summary reports embedded,
    // decoded and failed files separately.
    EXPECT_TRUE(r.out.contains("3 files, cell 60x45: 0 embedded, 2 decoded, 1 failed")) << r.out.toStdString();
}
