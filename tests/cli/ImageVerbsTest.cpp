/*
 * Runs the built kaleidopix-cli binary as a child process for its resize, rotate and thumbs verbs,
 * and checks exit codes, standard output and the pictures it writes. Each test builds its inputs
 * in a fresh QTemporaryDir with the imaging library's encoders and reads the results back with
 * probeFile or decodeFile. One list of damaged sources feeds both a per-file test and a
 * folder-wide thumbs test. The last test builds a JPEG with a very long run of segments.
 */
#include "support/TestImages.h"

#include "imaging/AtomicFile.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kx::imaging;
using namespace kx::imaging::test;

namespace {

// Result of one run: the exit code, -1 until set, and standard output decoded as UTF-8.
struct CliRun {
    int code = -1;
    QString out;
};

// Starts the binary under the build tree, with KX_BINARY_DIR joined by string-literal
// concatenation, and waits up to 60 seconds. Only standard output is collected, so every message
// these tests check must be printed there.
CliRun cli(const QStringList& args)
{
    QProcess p;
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
    // Height only: the width is derived as 1203 * 100 / 801 = 150.19 and comes out as 150.
    // "--filter none" and a .bmp output also exercise the unfiltered path and another encoder.
    r = cli({"resize", "--height", "100", "--filter", "none", in, dir.filePath("out.bmp")});
    ASSERT_EQ(r.code, 0);
    info = probeFile(dir.filePath("out.bmp"));
    EXPECT_EQ(QSize(info.width, info.height), QSize(150, 100));
    // With both sizes given, the aspect is not kept: the 3:2 source becomes exactly 64x64.
    r = cli({"resize", "--width", "64", "--height", "64", in, dir.filePath("sq.jpg")});
    ASSERT_EQ(r.code, 0);
    info = probeFile(dir.filePath("sq.jpg"));
    EXPECT_EQ(QSize(info.width, info.height), QSize(64, 64));
}

TEST(CliVerbs, RotateTurnsAndMirrors)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.bmp");
    // A pattern bitmap keeps single pixels distinct, so a corner can be traced after the turn.
    const Bitmap src = patternBitmap(40, 30);
    ASSERT_EQ(encodeFile(in, src), ImageError::None);
    CliRun r = cli({"rotate", "--turn", "90", in, dir.filePath("cw.bmp")});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    const DecodeResult cw = decodeFile(dir.filePath("cw.bmp"));
    ASSERT_TRUE(cw.ok());
    // A quarter turn swaps the sides: 40x30 becomes 30x40.
    EXPECT_EQ(cw.bitmap.size(), QSize(30, 40));
    EXPECT_EQ(rgbAt(cw.bitmap, 29, 0), rgbAt(src, 0, 0)); // clockwise: top-left goes top-right
    r = cli({"rotate", "--turn", "mirror-h", in, dir.filePath("m.bmp")});
    ASSERT_EQ(r.code, 0);
    // Mirroring across the vertical axis moves column 0 to column 39 of the same 40-wide row.
    EXPECT_EQ(rgbAt(decodeFile(dir.filePath("m.bmp")).bitmap, 39, 0), rgbAt(src, 0, 0));
}

TEST(CliVerbs, FailuresGiveNonZeroExits)
{
    QTemporaryDir dir;
    // Exit 2 marks a bad command line: an unknown turn of 45, a resize with neither width nor
    // height, and a .gif output. The code is 2 even though a.jpg does not exist.
    EXPECT_EQ(cli({"rotate", "--turn", "45", "a.jpg", "b.jpg"}).code, 2);
    EXPECT_EQ(cli({"resize", "a.jpg", "b.jpg"}).code, 2);
    EXPECT_EQ(cli({"resize", "--width", "10", "a.jpg", "b.gif"}).code, 2);
    // Exit 1 marks a file that fails at run time, and its line carries the word "failed".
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
    // The .txt file is not counted as a picture, so the total is 3 and not 4. The text under the
    // .bmp name is counted and fails.
    ASSERT_TRUE(writeBytesAtomically(dir.filePath("notes.txt"), "not a picture"));
    // "--size 2" gives a 60x45 cell, smaller than the 80x60 reported without it.
    const CliRun r = cli({"thumbs", "--size", "2", dir.path()});
    EXPECT_EQ(r.code, 1); // c.bmp failed
    EXPECT_TRUE(r.out.contains("3 files, cell 60x45: 0 embedded, 2 decoded, 1 failed")) << r.out.toStdString();
}

namespace {

// Encodes to memory by extension with default options. A failed encode is a non-fatal test
// failure, and the buffer is returned anyway.
QByteArray encoded(const Bitmap& bmp, const char* ext)
{
    QByteArray out;
    EXPECT_EQ(encodeBytes(bmp, QString::fromLatin1(ext), {}, out), ImageError::None);
    return out;
}

// Damaged sources of each kind, with the word their failure line must carry.
struct DamagedSource {
    const char* name;
    QByteArray bytes;
    const char* says;
};

std::vector<DamagedSource> damagedSources()
{
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(tga, 64);
    put16(tga, 48);
    tga.push_back(24);
    tga.push_back(0);
    std::vector<uint8_t> pcx(128, 0);
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[8] = 63;
    pcx[10] = 47;
    pcx[65] = 3;
    pcx[66] = 64;
    const QByteArray jpeg = encoded(smoothBitmap(256, 192), "jpg");
    const QByteArray bmp = encoded(patternBitmap(40, 30), "bmp");
    const QByteArray png = encoded(patternBitmap(40, 30), "png");
    const QByteArray tif = encoded(patternBitmap(40, 30), "tif");
    // The lossless formats share one 40x30 pattern, so cutting 40 * 3 * 2 bytes from the BMP
    // removes two rows.
    return {
        {"header.tga", toBytes(tga), "truncated"},                      // 18 bytes, no pixels
        {"header.pcx", toBytes(pcx), "truncated"},                      // header only
        {"cut300.jpg", jpeg.left(300), "damaged"},                      // cut inside the tables
        {"half.jpg", jpeg.left(jpeg.size() / 2), "damaged"},            // the top rows decode
        {"rows.bmp", bmp.left(bmp.size() - 40 * 3 * 2), "truncated"},   // two rows missing
        {"cut.png", png.left(png.size() * 2 / 3), "damaged"},
        {"cut.tif", tif.left(tif.size() - 16), "damaged"},              // its directory is cut
    };
}

} // namespace

// In command-line runs a damaged source fails its file, however much of it decoded: the line
// says what was wrong, the exit status is 1 and nothing is written.
TEST(CliVerbs, DamagedSourcesFailTheirFile)
{
    QTemporaryDir dir;
    // Each damaged file goes through both verbs, and the two verbs share one output name.
    for (const DamagedSource& d : damagedSources()) {
        const QString in = dir.filePath(QString::fromLatin1(d.name));
        ASSERT_TRUE(writeBytesAtomically(in, d.bytes));
        const QStringList runs[] = {{"resize", "--width", "20", in, dir.filePath("out.jpg")},
                                    {"rotate", "--turn", "90", in, dir.filePath("out.jpg")}};
        for (const QStringList& args : runs) {
            const CliRun r = cli(args);
            EXPECT_EQ(r.code, 1) << d.name << " " << args[0].toStdString() << ": " << r.out.toStdString();
            EXPECT_TRUE(r.out.startsWith(in + QStringLiteral(": failed: "))) << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(QLatin1String(d.says), Qt::CaseInsensitive)) << d.name << ": " << r.out.toStdString();
            // Output must not appear even for the JPEG whose top rows decode. Because no run
            // succeeds, out.jpg never exists, so the check stays meaningful for each later run.
            EXPECT_FALSE(QFile::exists(dir.filePath("out.jpg"))) << d.name << " " << args[0].toStdString();
        }
    }
}

TEST(CliVerbs, ThumbsCountsDamagedSourcesAsFailedWithALineEach)
{
    QTemporaryDir dir;
    ASSERT_EQ(encodeFile(dir.filePath("good.bmp"), patternBitmap(40, 30)), ImageError::None);
    const std::vector<DamagedSource> damaged = damagedSources();
    for (const DamagedSource& d : damaged)
        ASSERT_TRUE(writeBytesAtomically(dir.filePath(QString::fromLatin1(d.name)), d.bytes));
    // Without --size the default 80x60 cell appears. The total is the damaged files plus good.bmp.
    const CliRun r = cli({"thumbs", dir.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("%1 files, cell 80x60: 0 embedded, 1 decoded, %2 failed")
                                   .arg(damaged.size() + 1)
                                   .arg(damaged.size())))
        << r.out.toStdString();
    // Each damaged file needs its own failure line, not only a share of the count.
    for (const DamagedSource& d : damaged) {
        const QString line = dir.filePath(QString::fromLatin1(d.name)) + QStringLiteral(": failed: ");
        EXPECT_TRUE(r.out.contains(line)) << d.name << ": " << r.out.toStdString();
    }
}

TEST(CliVerbs, FifoNamedLikeAPictureFailsAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.jpg");
    // Opening a named pipe for reading would wait for a writer. The exact one-line message shows
    // the file kind is checked first and the run returns at once.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QStringList& args : {QStringList{"resize", "--width", "20", fifo, dir.filePath("out.png")},
                                    QStringList{"rotate", "--turn", "180", fifo, dir.filePath("out.png")}}) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.code, 1) << args[0].toStdString() << ": " << r.out.toStdString();
        EXPECT_EQ(r.out, fifo + QStringLiteral(": failed: file could not be read: not a regular file\n"));
    }
}

// A JPEG of 200,000 empty segments before its picture: resize writes back the first segments it
// keeps, rotate none, and both write the picture.
TEST(CliVerbs, SegmentHeavyJpegIsResizedAndRotated)
{
    QTemporaryDir dir;
    const QByteArray plain = encoded(smoothBitmap(64, 48), "jpg");
    // The payload of the 8-byte segment reads back as "note" under code 0xFE. The 4-byte segment
    // reads back empty under code 0xE2.
    const QByteArray comment("\xFF\xFE\x00\x06note", 8);
    const QByteArray empty("\xFF\xE2\x00\x02", 4);
    // The segments go after the first two bytes of the plain encoding, with the rest following, so
    // the picture is unchanged.
    QByteArray heavy = plain.left(2) + comment;
    heavy.reserve(plain.size() + 200000 * empty.size() + comment.size());
    for (int i = 0; i < 200000; ++i)
        heavy += empty;
    heavy += plain.mid(2);
    const QString in = dir.filePath("heavy.jpg");
    ASSERT_TRUE(writeBytesAtomically(in, heavy));
    // The probe must find the picture size past all 200,001 segments.
    const ImageInfo info = probeFile(in);
    ASSERT_TRUE(info.ok()) << errorText(info.error).toStdString();
    EXPECT_EQ(QSize(info.width, info.height), QSize(64, 48));

    CliRun r = cli({"resize", "--width", "32", in, dir.filePath("small.jpg")});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    const DecodeResult small = decodeFile(dir.filePath("small.jpg"));
    ASSERT_TRUE(small.clean());
    EXPECT_EQ(small.bitmap.size(), QSize(32, 24));
    // Resize keeps exactly 1000 segments: the comment first, then 999 empty ones.
    ASSERT_EQ(small.markers.size(), 1000u);
    EXPECT_EQ(small.markers[0].code, 0xFE);
    EXPECT_EQ(small.markers[0].data, QByteArray("note"));
    EXPECT_EQ(small.markers[999].code, 0xE2);
    EXPECT_TRUE(small.markers[999].data.isEmpty());

    r = cli({"rotate", "--turn", "90", in, dir.filePath("turned.jpg")});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    const DecodeResult turned = decodeFile(dir.filePath("turned.jpg"));
    ASSERT_TRUE(turned.clean());
    EXPECT_EQ(turned.bitmap.size(), QSize(48, 64));
    // Rotate writes back no segments, though the picture is turned to 48x64.
    EXPECT_TRUE(turned.markers.empty());
}
