// The rotate/flip engine: codes and their preview orientations, per-file codes over the global
// one, the EXIF update of the written file, and the lossless JPEG turn.
#include "RecordingHost.h"

#include "exif/ExifInfo.h"
#include "imagetools/ImageOutput.h"
#include "imagetools/RotateImage.h"
#include "imaging/GridThumbnail.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/JpegTransform.h"
#include "support/ExifFixtures.h"
#include "support/TestImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

using namespace kx::imagetools;
using kx::common::OverwriteAnswer;
using kx::imaging::Turn;

namespace {

// The standard TIFF/EXIF Orientation tag.
constexpr std::uint16_t kOrientationTag = 0x0112;

TEST(RotateImage, CodesTurnAndPreviewAsTheButtonsSay)
{
    // Each code's Turn and the EXIF orientation value the preview uses for it: 8, 3, 6, 2 and 4.
    struct Case {
        RotateCode code;
        Turn turn;
        int previewOrientation;
    } cases[] = {
        {RotateCode::CounterClockwise90, Turn::CounterClockwise90, 8},
        {RotateCode::Half, Turn::Half, 3},
        {RotateCode::Clockwise90, Turn::Clockwise90, 6},
        {RotateCode::MirrorLeftRight, Turn::MirrorLeftRight, 2},
        {RotateCode::MirrorTopBottom, Turn::MirrorTopBottom, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TurnOfCode(c.code), c.turn) << int(c.code);
        EXPECT_EQ(PreviewOrientation(c.code), c.previewOrientation) << int(c.code);
        // The preview orientation shows the picture exactly as the code writes it.
        kx::imaging::Bitmap viaPreview = kx::imaging::test::patternBitmap(7, 4);
        // TurnUpright returns 0 when it applied the orientation in place.
        ASSERT_EQ(kx::imaging::TurnUpright(viaPreview, c.previewOrientation), 0);
        EXPECT_EQ(viaPreview, kx::imaging::turned(kx::imaging::test::patternBitmap(7, 4), c.turn)) << int(c.code);
    }
}

TEST(RotateImage, OutputName)
{
    // Default options add the "Rotate_" prefix and end in ".JPG". Index 3 gives a lowercase
    // ".bmp".
    TRotateOptions o;
    EXPECT_EQ(RotateOutputName(QStringLiteral("dsc.jpeg"), o), QStringLiteral("Rotate_dsc.JPG"));
    o.prefix = false;
    o.extIndex = 3;
    EXPECT_EQ(RotateOutputName(QStringLiteral("dsc.jpeg"), o), QStringLiteral("dsc.bmp"));
}

class RotateRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        out = dir.filePath(QStringLiteral("out/"));
        QDir().mkpath(out);
    }
    // A JPEG with an EXIF block holding orientation 6 and an old thumbnail.
    QString cameraJpeg(const QString& name, int w, int h)
    {
        // Builds the EXIF block from TIFF entries: IFD0 carries orientation 6, and IFD1 describes
        // the thumbnail stored with it.
        kx::test::TiffValues v(false);
        kx::test::ExifLayout layout;
        layout.ifd0 = {v.shortEntry(kOrientationTag, 6)};
        // A camera's thumbnail directory: compression and resolutions beside the thumbnail's place.
        layout.ifd1 = std::vector<kx::test::TiffEntry>{v.shortEntry(0x0103, 6), v.rationalEntry(0x011A, 72, 1),
                                                       v.rationalEntry(0x011B, 72, 1)};
        // An 8x8 JPEG stands as the old thumbnail that the runs may replace.
        layout.thumbnail = kx::test::MakeJpeg(8, 8);
        const QString path = dir.filePath(name);
        // The EXIF segment is placed directly after the start-of-image marker of a w x h JPEG.
        kx::test::WriteAll(path, kx::test::InsertAfterSoi(kx::test::MakeJpeg(w, h), {kx::test::MakeExifSegment(layout)}));
        return path;
    }
    QSize sizeOf(const QString& path)
    {
        // Returns an empty QSize for an unreadable file, so size checks fail instead of reading
        // garbage.
        const auto info = kx::imaging::probeFile(path);
        return info.ok() ? QSize(info.width, info.height) : QSize();
    }
    TRotateOptions options()
    {
        TRotateOptions o;
        o.folder = out;
        return o;
    }
    QTemporaryDir dir;
    QString out;
    // One EXIF engine, shared by every run in a test and used afterwards to read orientations
    // back.
    kx::exif::CExifInfo engine;
};

TEST_F(RotateRun, PerFileCodeWinsOverTheGlobalOne)
{
    const QString a = cameraJpeg(QStringLiteral("a.jpg"), 400, 300);
    const QString b = cameraJpeg(QStringLiteral("b.jpg"), 400, 300);
    const QString c = cameraJpeg(QStringLiteral("c.jpg"), 400, 300);
    kx::test::RecordingHost host;
    // Per-file codes run parallel to the file list. NoCode falls back to the global code, whose
    // default is a quarter turn.
    const auto report = CRotateImage(options(), engine)
                            .Run({a, b, c}, {RotateCode::NoCode, RotateCode::MirrorLeftRight, RotateCode::Half}, host);
    for (const QString& r : report.results)
        EXPECT_EQ(r, QStringLiteral("v"));
    // The quarter turn swaps 400x300 to 300x400. A mirror and a half turn keep the shape.
    EXPECT_EQ(sizeOf(out + QStringLiteral("Rotate_a.JPG")), QSize(300, 400));  // global: quarter turn
    EXPECT_EQ(sizeOf(out + QStringLiteral("Rotate_b.JPG")), QSize(400, 300));  // mirrored
    EXPECT_EQ(sizeOf(out + QStringLiteral("Rotate_c.JPG")), QSize(400, 300));  // half turn
}

TEST_F(RotateRun, ExifOfTheWrittenFileIsUpdatedAndTheSourceLeftAlone)
{
    const QString a = cameraJpeg(QStringLiteral("a.jpg"), 64, 48);
    // The source's bytes are taken before the run, to prove afterwards that it was not touched.
    const QByteArray before = [&] {
        QFile f(a);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QFile existing(out + QStringLiteral("Rotate_a.JPG"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    // No to the existing "Rotate_a.JPG" sends the output to "(001)" and leaves the old file as it
    // was.
    kx::test::RecordingHost host({OverwriteAnswer::No});
    const auto report = CRotateImage(options(), engine).Run({a}, {}, host);
    EXPECT_EQ(report.results[0], QStringLiteral("v"));
    const QString written = out + QStringLiteral("Rotate_a_(001).JPG");
    // The pixels were turned, so the written file's orientation is reset to 1, while the source
    // still says 6.
    EXPECT_EQ(engine.GetOrientation(kx::test::Native(written)), 1);
    EXPECT_EQ(engine.GetOrientation(kx::test::Native(a)), 6);
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(RotateRun, OrientationStaysWhenOnlyTheThumbnailIsUpdated)
{
    const QString a = cameraJpeg(QStringLiteral("a.jpg"), 64, 48);
    TRotateOptions o = options();
    // With updateOrientation off, the written file keeps the source's orientation 6.
    o.updateOrientation = false;
    kx::test::RecordingHost host;
    EXPECT_EQ(CRotateImage(o, engine).Run({a}, {}, host).results[0], QStringLiteral("v"));
    EXPECT_EQ(engine.GetOrientation(kx::test::Native(out + QStringLiteral("Rotate_a.JPG"))), 6);
}

TEST_F(RotateRun, BmpOutputWithExifUpdateIsDone)
{
    const QString a = cameraJpeg(QStringLiteral("a.jpg"), 40, 30);
    TRotateOptions o = options();
    // BMP output at index 0: the run still reports "v", and the default quarter turn gives 30x40.
    o.extIndex = 0;
    kx::test::RecordingHost host;
    EXPECT_EQ(CRotateImage(o, engine).Run({a}, {}, host).results[0], QStringLiteral("v"));
    EXPECT_EQ(sizeOf(out + QStringLiteral("Rotate_a.BMP")), QSize(30, 40));
}

// The compressed picture data: everything from the start of scan on.
QByteArray scanOf(const QString& path)
{
    kx::test::Bytes scan;
    // SplitSegments hands the scan bytes back through its pointer argument, and they are copied
    // into a QByteArray for easy comparison.
    kx::test::SplitSegments(kx::test::ReadAll(path), &scan);
    return QByteArray(reinterpret_cast<const char*>(scan.data()), qsizetype(scan.size()));
}

TEST_F(RotateRun, FourLosslessQuarterTurnsGiveBackTheSameScanData)
{
    const QString original = cameraJpeg(QStringLiteral("p.jpg"), 64, 48);
    TRotateOptions o = options();
    o.lossless = true;
    o.prefix = false;
    o.useNewPath = false;  // each step replaces the file beside its source
    o.globalCode = RotateCode::Clockwise90;
    QString current = original;
    for (int step = 0; step < 4; ++step) {
        // A fresh host for each step. Yes to all covers the replacement of p.JPG from the second
        // step on.
        kx::test::RecordingHost host({OverwriteAnswer::YesToAll});
        const auto report = CRotateImage(o, engine).Run({current}, {}, host);
        ASSERT_EQ(report.results[0], QStringLiteral("v")) << step;
        // After the first step, the file being turned is the run's own output, p.JPG.
        current = dir.filePath(QStringLiteral("p.JPG"));
        // Each clockwise quarter turn swaps the sides, so 64x48 alternates with 48x64.
        EXPECT_EQ(sizeOf(current), step % 2 == 0 ? QSize(48, 64) : QSize(64, 48)) << step;
    }
    // The writes went to p.JPG; compare against a pristine copy.
    const QString pristine = cameraJpeg(QStringLiteral("q.jpg"), 64, 48);
    EXPECT_EQ(scanOf(current), scanOf(pristine));
    // Four turns bring back the first scan, and the orientation ends at 1 rather than the 6 the
    // source had.
    EXPECT_EQ(engine.GetOrientation(kx::test::Native(current)), 1);
}

TEST_F(RotateRun, LosslessTurnKeepsTheScanOfARoundTripAndTheExifBlock)
{
    const QString src = cameraJpeg(QStringLiteral("s.jpg"), 64, 48);
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QByteArray step = bytes;
    // Four raw quarter turns with no engine involved. Both 64 and 48 are multiples of 16, so each
    // step can finish as Done without trimming.
    for (int i = 0; i < 4; ++i) {
        const auto r = kx::imaging::losslessTurnJpeg(step, Turn::Clockwise90, false);
        ASSERT_EQ(r.status, kx::imaging::LosslessTurnStatus::Done) << i;
        step = r.jpeg;
    }
    const QString back = dir.filePath(QStringLiteral("back.jpg"));
    QFile w(back);
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.write(step);
    w.close();
    EXPECT_EQ(scanOf(back), scanOf(src));
    // losslessTurnJpeg leaves the EXIF segment as it was, so the orientation still reads 6.
    // Resetting it is the run's work, not this call's.
    EXPECT_EQ(engine.GetOrientation(kx::test::Native(back)), 6);  // the EXIF block came along
}

TEST_F(RotateRun, LosslessTurnGivesTheFileAThumbnailTurnedTheSameWay)
{
    // Dark top half, light bottom half: after a quarter turn clockwise the dark half is on the right.
    kx::imaging::Bitmap halves = kx::imaging::makeBitmap(64, 48);
    // Rows 0 to 23 are filled with 20 and rows 24 to 47 with 235, writing 64*3 bytes a row, which
    // assumes three bytes per pixel.
    for (int y = 0; y < 48; ++y)
        std::memset(halves.scanLine(y), y < 24 ? 20 : 235, 64 * 3);
    QByteArray picture;
    ASSERT_EQ(kx::imaging::encodeBytes(halves, QStringLiteral("jpg"), {}, picture), kx::imaging::ImageError::None);
    kx::test::TiffValues v(false);
    kx::test::ExifLayout layout;
    layout.ifd0 = {v.shortEntry(kOrientationTag, 6)};
    // Only the compression entry in IFD1 this time, beside the 8x8 thumbnail.
    layout.ifd1 = std::vector<kx::test::TiffEntry>{v.shortEntry(0x0103, 6)};
    layout.thumbnail = kx::test::MakeJpeg(8, 8);
    const QString src = dir.filePath(QStringLiteral("h.jpg"));
    kx::test::WriteAll(src, kx::test::InsertAfterSoi(kx::test::Bytes(picture.begin(), picture.end()),
                                                     {kx::test::MakeExifSegment(layout)}));
    TRotateOptions o = options();
    o.lossless = true;
    o.globalCode = RotateCode::Clockwise90;
    kx::test::RecordingHost host;
    ASSERT_EQ(CRotateImage(o, engine).Run({src}, {}, host).results[0], QStringLiteral("v"));
    const QString written = out + QStringLiteral("Rotate_h.JPG");
    // The run reset the written file's orientation to 1.
    EXPECT_EQ(engine.GetOrientation(kx::test::Native(written)), 1);
    // The reader returns the JPEG thumbnail embedded in the written file, which is then decoded on
    // its own.
    const QByteArray thumbBytes = kx::imaging::defaultEmbeddedThumbnailReader()(written).jpeg;
    const auto thumb = kx::imaging::decodeEmbeddedThumbnail(thumbBytes);
    ASSERT_TRUE(thumb.ok());
    // width*4 == height*3 means a 3:4 portrait, the shape of the turned 48x64 picture, so the
    // thumbnail was rebuilt upright.
    ASSERT_EQ(thumb.bitmap.width() * 4, thumb.bitmap.height() * 3);  // upright, as the picture now is
    const int y = thumb.bitmap.height() / 2;
    // On the middle row, the left edge must be light (above 200) and the right edge dark (below
    // 60): the dark top half moved to the right.
    EXPECT_GT(qRed(kx::imaging::test::rgbAt(thumb.bitmap, 1, y)), 200);
    EXPECT_LT(qRed(kx::imaging::test::rgbAt(thumb.bitmap, thumb.bitmap.width() - 2, y)), 60);
}

TEST_F(RotateRun, PartialEdgeBlocksArePassedUnlessTrimmingIsAllowed)
{
    // Neither 50 nor 30 is a multiple of 8, so partial edge blocks exist.
    const QString odd = cameraJpeg(QStringLiteral("odd.jpg"), 50, 30);
    TRotateOptions o = options();
    o.lossless = true;
    o.globalCode = RotateCode::Clockwise90;
    kx::test::RecordingHost host;
    // Without allowTrim, the partial blocks make the lossless turn give up with
    // kResultLosslessPartial, and nothing is written.
    EXPECT_EQ(CRotateImage(o, engine).Run({odd}, {}, host).results[0], kResultLosslessPartial);
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("Rotate_odd.JPG")));
    o.allowTrim = true;
    EXPECT_EQ(CRotateImage(o, engine).Run({odd}, {}, host).results[0], QStringLiteral("v"));
    const QSize trimmed = sizeOf(out + QStringLiteral("Rotate_odd.JPG"));
    // The 30 source rows end in a partial block row, and a clockwise turn would put it on the left
    // edge. Trimming drops it, so the width comes out a multiple of 8 while the 50 columns become
    // the full height.
    EXPECT_EQ(trimmed.width() % 8, 0);  // the partial row of blocks is gone
    EXPECT_EQ(trimmed.height(), 50);
}

TEST(LosslessTurn, EdgeRulesByOperation)
{
    struct Case {
        Turn turn;
        int w, h;
        bool needsTrim;
    } cases[] = {
        {Turn::MirrorLeftRight, 50, 32, true},   {Turn::MirrorLeftRight, 48, 30, false},
        {Turn::MirrorTopBottom, 48, 30, true},   {Turn::MirrorTopBottom, 50, 32, false},
        {Turn::Clockwise90, 50, 32, false},      {Turn::Clockwise90, 48, 30, true},
        {Turn::CounterClockwise90, 50, 32, true}, {Turn::CounterClockwise90, 48, 30, false},
        {Turn::Half, 48, 30, true},              {Turn::Half, 48, 32, false},
    };
    // With 16x16 blocks: a left-right mirror depends on the width, a top-bottom mirror on the
    // height, a clockwise quarter turn on the height, a counter-clockwise one on the width, and a
    // half turn on both sides.
    for (const Case& c : cases)
        EXPECT_EQ(kx::imaging::losslessTurnNeedsTrim(c.turn, c.w, c.h, 16, 16), c.needsTrim)
            << int(c.turn) << ' ' << c.w << 'x' << c.h;
    // Input that is not a JPEG is reported as NotJpeg rather than as an edge problem.
    EXPECT_EQ(kx::imaging::losslessTurnJpeg(QByteArray("not a jpeg"), Turn::Half, true).status,
              kx::imaging::LosslessTurnStatus::NotJpeg);
}

} // namespace

namespace {

TEST(RotateImageRun, UnreadableSourceFailsBeforeAnyQuestion)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.jpg"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file that ends right after its first two bytes, so it cannot be decoded.
    f.write("\xFF\xD8 cut");
    f.close();
    // A target already sits beside the source under the output name, which would prompt an
    // overwrite question if the run got that far.
    QFile existing(dir.filePath(QStringLiteral("Rotate_bad.JPG")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    TRotateOptions o;
    o.useNewPath = false;
    kx::exif::CExifInfo engine;
    kx::test::RecordingHost host;
    // Reading fails first, so the entry gets kResultReadFailed and the host is never asked
    // anything.
    EXPECT_EQ(CRotateImage(o, engine).Run({bad}, {}, host).results[0], kResultReadFailed);
    EXPECT_TRUE(host.questions.isEmpty());
}

} // namespace
