// The batch engines of the EXIF tools: orientation, automatic rotation, own record, thumbnails.
#include "support/ExifFixtures.h"

#include "common/batch/UnattendedBatchHost.h"
#include "exif/ExifInfo.h"
#include "exif/ExifWriterSupport.h"
#include "exiftools/AutoRotateImage.h"
#include "exiftools/ModifyExifRecord.h"
#include "exiftools/ModifyOrientation.h"
#include "exiftools/RebuildThumb.h"
#include "imaging/ImageCodecs.h"
#include "imaging/JpegCodec.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::test;
using namespace kx::exiftools;
using kx::common::OverwriteAnswer;
using kx::common::TUnattendedBatchHost;
using kx::exif::CExifInfo;

namespace {

// Builds the same kind of segment as the engine test's helper, but the orientation entry (tag 274)
// is optional: nullopt leaves it out of IFD0.
Bytes SegmentWithOrientation(std::optional<std::uint16_t> orientation, Bytes record = {}, bool big = false)
{
    TiffValues v(big);
    ExifLayout l;
    l.bigEndian = big;
    l.ifd0 = {v.asciiEntry(271, "Cam")};
    if (orientation)
        l.ifd0.push_back(v.shortEntry(274, *orientation));
    l.exifIfd = std::vector<TiffEntry>{v.asciiEntry(0x9003, "2001:02:03 04:05:06")};
    l.ownRecord = std::move(record);
    return MakeExifSegment(l);
}

// A picture whose four quadrants have different colours, so turns can be told apart.
Bytes QuadrantJpeg(int w, int h, const std::vector<Bytes>& segments)
{
    // Top-left is red, bottom-left green, top-right blue and bottom-right white; x < w / 2 picks
    // the left half and y < h / 2 the top half.
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? (y < h / 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                         : (y < h / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    kx::imaging::EncodeOptions o;
    // The colour thresholds in the rotation tests rely on decoded colours staying near these pure
    // values.
    o.jpegQuality = 95;
    QByteArray out;
    kx::imaging::encodeJpeg(img, o, out);
    // The given segments are inserted right after the SOI marker of the freshly encoded JPEG.
    return InsertAfterSoi(Bytes(out.begin(), out.end()), segments);
}

QImage Decode(const QString& path)
{
    return kx::imaging::decodeFile(path).bitmap;
}

int OrientationOf(const QString& path)
{
    CExifInfo x;
    return x.GetOrientation(Native(path));
}

} // namespace

TEST(OrientationTool, GlobalAndOwnValuesAndMissingEntries)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.jpg"), b = dir.filePath("b.jpg"), c = dir.filePath("c.jpg"), d = dir.filePath("d.jpg");
    WriteAll(a, InsertAfterSoi(MakeJpeg(8, 8), {SegmentWithOrientation(1)}));
    WriteAll(b, InsertAfterSoi(MakeJpeg(8, 8), {SegmentWithOrientation(1, {}, true)}));
    const Bytes noEntry = InsertAfterSoi(MakeJpeg(8, 8), {SegmentWithOrientation(std::nullopt)});
    WriteAll(c, noEntry);
    WriteAll(d, MakeJpeg(8, 8));
    CExifInfo x;
    TUnattendedBatchHost host;
    // The second list gives per-file values. 0 makes a.jpg take the global value 6, while 3
    // overrides it for b.jpg, whose segment is big-endian.
    const BatchReport r = CModifyOrientation(x, 6).Run({a, b, c, d}, {0, 3}, host);
    // c.jpg has EXIF but no orientation entry, and d.jpg has no EXIF at all; each fails with its
    // own reason.
    EXPECT_EQ(r.results, (std::vector<QString>{"v", "v", "原文件无拍摄方向标志", "原文件中无Exif信息"}));
    EXPECT_EQ(OrientationOf(a), 6);
    EXPECT_EQ(OrientationOf(b), 3);
    EXPECT_EQ(ReadAll(c), noEntry) << "no entry is added";
}

TEST(AutoRotateTool, TurnsUprightIntoANewFileWithNewThumbnailAndOrientationOne)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("p.jpg");
    // A 64x32 picture with orientation 6, so an upright result must be 32x64.
    const Bytes source = QuadrantJpeg(64, 32, {SegmentWithOrientation(6)});
    WriteAll(src, source);
    CExifInfo x;
    // The host answers No to overwriting, which matters only on the second run, when Rotate_p.jpg
    // already exists.
    TUnattendedBatchHost host(OverwriteAnswer::No);
    CAutoRotateImage::Options o;
    o.extension = ".jpg";
    BatchReport r = CAutoRotateImage(x, o).Run({src}, host);
    ASSERT_EQ(r.results[0], "v");
    // The result goes into the source folder with a "Rotate_" prefix, and the source is left as it
    // was.
    const QString out = dir.filePath("Rotate_p.jpg");
    const QImage turned = Decode(out);
    ASSERT_EQ(turned.size(), QSize(32, 64));
    // Quarter turn clockwise: the source's bottom-left (green) lands top-left.
    EXPECT_GT(qGreen(turned.pixel(4, 4)), 200);
    // Low red rules out the white quadrant, so the top-left pixel is the green one.
    EXPECT_LT(qRed(turned.pixel(4, 4)), 60);
    // The written picture is marked upright, so viewers do not turn it a second time.
    EXPECT_EQ(OrientationOf(out), 1);
    std::string shot;
    // With true as the second argument, GetShotDateTime also sets ThumbPos, which is checked right
    // after.
    x.GetShotDateTime(Native(out), true, shot);
    EXPECT_GT(x.ThumbPos, 0) << "a thumbnail was built";
    EXPECT_EQ(shot, "2001/02/03 04:05:06") << "the source's EXIF block travels along";
    EXPECT_EQ(ReadAll(src), source);

    // Existing target answered No: a free name.
    r = CAutoRotateImage(x, o).Run({src}, host);
    EXPECT_EQ(r.results[0], "v");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Rotate_p_(001).jpg")));

    // BMP cannot carry a thumbnail and still counts as done.
    o.extension = ".BMP";
    r = CAutoRotateImage(x, o).Run({src}, host);
    EXPECT_EQ(r.results[0], "v");
    EXPECT_EQ(Decode(dir.filePath("Rotate_p.BMP")).size(), QSize(32, 64));
}

TEST(AutoRotateTool, TransposeAndTransverseDifferAndNothingToDoIsSaid)
{
    QTemporaryDir dir;
    const QString five = dir.filePath("five.jpg"), seven = dir.filePath("seven.jpg");
    WriteAll(five, QuadrantJpeg(64, 32, {SegmentWithOrientation(5)}));
    WriteAll(seven, QuadrantJpeg(64, 32, {SegmentWithOrientation(7)}));
    const QString one = dir.filePath("one.jpg"), none = dir.filePath("none.jpg"), bare = dir.filePath("bare.jpg");
    WriteAll(one, QuadrantJpeg(16, 16, {SegmentWithOrientation(1)}));
    WriteAll(none, QuadrantJpeg(16, 16, {SegmentWithOrientation(std::nullopt)}));
    WriteAll(bare, QuadrantJpeg(16, 16, {}));
    CExifInfo x;
    TUnattendedBatchHost host;
    // Default options give output names the upper-case ".JPG" extension, and a missing source
    // gives the read-failure reason.
    const BatchReport r = CAutoRotateImage(x, {}).Run({five, seven, one, none, bare, dir.filePath("gone.jpg")}, host);
    EXPECT_EQ(r.results, (std::vector<QString>{"v", "v", "照片不需要旋转", "照片的Exif信息中没有拍摄方向字段",
                                               "图片中无Exif信息", "读取原文件失败"}));
    const QImage a = Decode(dir.filePath("Rotate_five.JPG")), b = Decode(dir.filePath("Rotate_seven.JPG"));
    ASSERT_EQ(a.size(), b.size());
    // Orientations 5 and 7 both swap width and height but mirror differently, so the top-left
    // pixels of the two results differ.
    EXPECT_NE(a.pixel(4, 4), b.pixel(4, 4));
    // When no turn is needed, no output file is written.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Rotate_one.JPG")));
}

TEST(RecordTool, CommentOnAPictureWithoutExifCreatesTemplateAndRecord)
{
    QTemporaryDir dir;
    const QString f = dir.filePath("a.jpg");
    WriteAll(f, MakeJpeg(8, 8));
    CExifInfo x;
    TUnattendedBatchHost host;
    CModifyExifRecord::Options o;
    o.memoMode = CModifyExifRecord::Mode::Change;
    // The memo holds a CRLF line break, which has to come back unchanged both through the panel
    // item and through the record.
    o.memo = QStringLiteral("第一行\r\n第二行");
    ASSERT_EQ(CModifyExifRecord(x, o).Run({f}, host).results[0], "v");
    x.ReadExifInfo(Native(f));
    EXPECT_EQ(x.ItemValue(37, kx::exif::kLangEnglish), "第一行\r\n第二行") << "the panel shows the record's comment";
    kx::exif::ZomaRecord rec;
    x.LoadExifSegment(Native(f));
    // ReadOwnRecord parses the record from the segment and size that LoadExifSegment loaded.
    x.ReadOwnRecord(rec, x.Segment, x.LoadedSize);
    EXPECT_EQ(rec.Comment, "第一行\r\n第二行");
}

TEST(RecordTool, ClearKeepCutAndTooLong)
{
    QTemporaryDir dir;
    CExifInfo x;
    TUnattendedBatchHost host;
    const Bytes plain = SegmentWithOrientation(1);
    const Bytes withRecord = SegmentWithOrientation(1, MakeOwnRecord("2005/01/02 03:04:05", std::string("c"), std::string("r")));

    const QString cleared = dir.filePath("clear.jpg");
    WriteAll(cleared, InsertAfterSoi(MakeJpeg(8, 8), {withRecord}));
    CModifyExifRecord::Options clearAll;
    clearAll.dateMode = clearAll.memoMode = clearAll.copyrightMode = CModifyExifRecord::Mode::Clear;
    EXPECT_EQ(CModifyExifRecord(x, clearAll).Run({cleared}, host).results[0], "v");
    // With all three parts cleared, the segment equals the one that never had a record.
    EXPECT_EQ(SplitSegments(ReadAll(cleared))[0], plain) << "clearing everything removes the record";

    const QString kept = dir.filePath("keep.jpg");
    WriteAll(kept, InsertAfterSoi(MakeJpeg(8, 8), {withRecord}));
    CModifyExifRecord::Options copyright;
    copyright.copyrightMode = CModifyExifRecord::Mode::Change;
    copyright.copyright = QString(300, QChar(0x4E2D));  // 300 Chinese characters
    EXPECT_EQ(CModifyExifRecord(x, copyright).Run({kept}, host).results[0], "v");
    kx::exif::RawOwnRecord raw;
    const Bytes seg = SplitSegments(ReadAll(kept))[0];
    kx::exif::ReadRawOwnRecord(seg, std::uint32_t(seg.size()), raw);
    EXPECT_EQ(raw.Date, "2005/01/02 03:04:05");
    EXPECT_EQ(raw.Comment, std::optional<std::string>("c"));
    ASSERT_TRUE(raw.Copyright);
    // Each character takes two bytes in the stored record, so 127 whole characters fill 254 of the
    // 255 bytes, and a 128th would be split.
    EXPECT_EQ(raw.Copyright->size(), 254u) << "cut to the whole characters that fit the 255 bytes a reader keeps";
    kx::exif::ZomaRecord read;
    // ReadOwnRecord returns a positive value when it finds a record.
    ASSERT_GT(x.ReadOwnRecord(read, seg, std::uint32_t(seg.size())), 0);
    EXPECT_EQ(QString::fromStdString(read.Copyright), QString(127, QChar(0x4E2D))) << "no half character";

    // A kept long text survives a later change of another part untouched.
    CModifyExifRecord::Options date;
    date.dateMode = CModifyExifRecord::Mode::Change;
    EXPECT_EQ(CModifyExifRecord(x, date).Run({kept}, host).results[0], "v");
    const Bytes seg2 = SplitSegments(ReadAll(kept))[0];
    kx::exif::RawOwnRecord raw2;
    kx::exif::ReadRawOwnRecord(seg2, std::uint32_t(seg2.size()), raw2);
    EXPECT_EQ(raw2.Copyright, raw.Copyright);
    EXPECT_EQ(raw2.Date, "2002:06:25 08:00:00");

    // No record and "keep" for everything writes none.
    const QString none = dir.filePath("none.jpg");
    WriteAll(none, InsertAfterSoi(MakeJpeg(8, 8), {plain}));
    // Default Options keep every part, and with no record present nothing is added.
    EXPECT_EQ(CModifyExifRecord(x, {}).Run({none}, host).results[0], "v");
    EXPECT_EQ(SplitSegments(ReadAll(none))[0], plain);

    // Growing past 65,534 bytes is refused and the file stays as it was.
    TiffValues v(false);
    ExifLayout big;
    // An IFD0 entry of 65400 bytes with type 7 under tag 0x927C brings the segment close to the
    // limit, so a 200-character memo pushes it past 65,534 bytes.
    big.ifd0 = {v.asciiEntry(271, "Cam"), TiffEntry{0x927C, 7, 65400, Bytes(65400, 0x5A)}};
    const QString full = dir.filePath("full.jpg");
    const Bytes fullBytes = InsertAfterSoi(MakeJpeg(8, 8), {MakeExifSegment(big)});
    WriteAll(full, fullBytes);
    CModifyExifRecord::Options memo;
    memo.memoMode = CModifyExifRecord::Mode::Change;
    memo.memo = QString(200, QLatin1Char('m'));
    EXPECT_EQ(CModifyExifRecord(x, memo).Run({full}, host).results[0], "修改后的信息过长");
    EXPECT_EQ(ReadAll(full), fullBytes);
}

TEST(ThumbTool, SizesAndUnsupportedIfd1)
{
    QTemporaryDir dir;
    const QString wide = dir.filePath("wide.jpg"), tall = dir.filePath("tall.jpg"), small = dir.filePath("small.jpg");
    WriteAll(wide, QuadrantJpeg(640, 480, {SegmentWithOrientation(1)}));
    // tall.jpg and small.jpg have no EXIF segment yet still end with "v", so the tool gives them a
    // segment with a thumbnail.
    WriteAll(tall, QuadrantJpeg(480, 640, {}));
    WriteAll(small, QuadrantJpeg(100, 80, {}));
    TiffValues v(false);
    ExifLayout two;
    two.ifd0 = {v.asciiEntry(271, "Cam")};
    // An empty IFD1 with an attached thumbnail is a layout the tool rejects as an unsupported EXIF
    // format.
    two.ifd1 = std::vector<TiffEntry>{};
    two.thumbnail = MakeJpeg(8, 8);
    const QString odd = dir.filePath("odd.jpg");
    WriteAll(odd, InsertAfterSoi(MakeJpeg(8, 8), {MakeExifSegment(two)}));
    WriteAll(dir.filePath("x.png"), Bytes{1});

    CExifInfo x;
    TUnattendedBatchHost host;
    const BatchReport r = CRebuildThumb(x).Run({wide, tall, small, odd, dir.filePath("x.png")}, host);
    EXPECT_EQ(r.results, (std::vector<QString>{"v", "v", "v", "不支持的Exif信息格式", "不支持的文件类型"}));
    const auto thumbSize = [&](const QString& f) {
        std::string shot;
        x.GetShotDateTime(Native(f), true, shot);
        const QByteArray jpeg(reinterpret_cast<const char*>(x.Segment.data() + x.ThumbPos), x.ThumbLength);
        // Byte 3 of the thumbnail is the marker code right after SOI (bytes 0 to 1) and the 0xFF
        // at byte 2; APPn markers range from 0xE0 to 0xEF.
        EXPECT_FALSE(quint8(jpeg[3]) >= 0xE0 && quint8(jpeg[3]) <= 0xEF) << "no APP segment in the thumbnail";
        return kx::imaging::decodeEmbeddedThumbnail(jpeg).bitmap.size();
    };
    // Thumbnails fit in 160x120 with the aspect ratio kept: 480x640 becomes 90x120, since 480 *
    // 120 / 640 = 90, and 100x80 already fits and is not enlarged.
    EXPECT_EQ(thumbSize(wide), QSize(160, 120));
    EXPECT_EQ(thumbSize(tall), QSize(90, 120));
    EXPECT_EQ(thumbSize(small), QSize(100, 80));
}
