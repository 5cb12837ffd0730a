// What no edit may ever do to a picture: lose the camera's EXIF to fill bytes, take in a side file
// that holds no EXIF, mix two versions of a file, leave a half-made output, overwrite a read-only
// file, replace a link, or give up on a disk that has room for one file at a time.
#include "support/ExifFixtures.h"

#include "common/base/AtomicReplace.h"
#include "common/batch/UnattendedBatchHost.h"
#include "exif/ExifInfo.h"
#include "exif/ExifInfoFile.h"
#include "exif/ExifWriterSupport.h"
#include "exif/JpegSource.h"
#include "exiftools/AutoRotateImage.h"
#include "exiftools/ExifInfoImport.h"
#include "exiftools/plain/DateWrite.h"
#include "imaging/ImageCodecs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace kx::test;
using kx::exif::CExifInfo;

namespace {

// Builds a little-endian EXIF segment whose IFD0 holds the make, a model and tag 274 (the
// orientation tag 0x0112 that Layout below also fills) with value 6, and whose EXIF IFD holds a
// date and the rational 1/125. The segment's length follows the make's length, which the
// random-layout test uses to vary sizes, and the value 6 is what turns a 16x8 picture into an 8x16
// output in the auto-rotate tests.
Bytes CameraExif(const std::string& make = "Camera Maker Inc.")
{
    TiffValues v(false);
    ExifLayout l;
    l.ifd0 = {v.asciiEntry(271, make), v.asciiEntry(272, "Model 7"), v.shortEntry(274, 6)};
    l.exifIfd = std::vector<TiffEntry>{v.asciiEntry(0x9003, "2001:02:03 04:05:06"), v.rationalEntry(0x829A, 1, 125)};
    return MakeExifSegment(l);
}

// Returns the CameraMake the engine holds after GetShotDateTime has read the file; the shot date
// it also fills is not used.
std::string MakeOf(const QString& file)
{
    CExifInfo x;
    std::string shot;
    x.GetShotDateTime(Native(file), false, shot, 0, true);
    return x.CameraMake;
}

// Inserts `count` 0xFF fill bytes before the marker of the segment with index `segment`
// (0 = the first after SOI; the segment count = SOS).
Bytes WithFillBytes(const Bytes& jpeg, std::size_t segment, int count)
{
    Bytes scan;
    const std::vector<Bytes> segments = SplitSegments(jpeg, &scan);
    // SplitSegments gives the segments after SOI and the scan apart, so the SOI marker is written
    // back first.
    Bytes out{0xFF, 0xD8};
    // The loop runs one step past the last segment so the scan, which begins at SOS, can be
    // preceded by fill as well: with segments A and B, index 0 puts the fill before A, 1 before B
    // and 2 before the scan.
    for (std::size_t i = 0; i <= segments.size(); ++i) {
        if (i == segment)
            out.insert(out.end(), std::size_t(count), 0xFF);
        const Bytes& part = i < segments.size() ? segments[i] : scan;
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

QStringList Leftovers(const QString& folder)
{
    // Temporary files are found by the kTempPrefix text anywhere in the name; Hidden and System
    // are included so dot-named or special entries are seen too, and an empty list means no write
    // left a temporary file behind.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QString::fromLatin1(kx::base::kTempPrefix));
}

// Counts how often the write-group test's fault hook refused a second temporary file; the hook
// lambda captures nothing, so the count is kept at namespace scope.
int gFailWhenOtherTempFiles = 0;

} // namespace

// ---- Fill bytes --------------------------------------------------------------------------------

TEST(FillBytes, TheReaderAndTheWriterAgreeOnTheExifSegmentWhereverFillBytesStand)
{
    QTemporaryDir dir;
    // EXIF comes first and XMP second right after SOI, so fill before index 0 stands in front of
    // the EXIF segment and fill before segmentCount in front of the scan.
    const Bytes plain = InsertAfterSoi(MakeJpeg(16, 16), {CameraExif(), MakeXmpSegment()});
    const std::size_t segmentCount = SplitSegments(plain).size();
    for (std::size_t before = 0; before <= segmentCount; ++before) {
        for (int count : {1, 2, 7}) {
            SCOPED_TRACE(testing::Message() << count << " fill bytes before segment " << before);
            const Bytes jpeg = WithFillBytes(plain, before, count);
            const QString file = dir.filePath("f.jpg");
            WriteAll(file, jpeg);

            // Every edit reads the segment, changes it and writes it back: the camera's items stay.
            CExifInfo x;
            const char* failure = nullptr;
            // The returned size is that of the segment the date edit works on; the assertion below
            // needs it to equal the camera segment's size.
            const int size = kx::exiftools::LoadSegmentForDateChange(x, Native(file), failure);
            ASSERT_EQ(size, int(CameraExif().size())) << "found behind the fill bytes, not replaced by the template";
            ASSERT_STREQ(kx::exiftools::WriteDateTimeOriginal(x, Native(file), size, "2020:01:01 00:00:00"),
                         kx::exiftools::kDateResultDone);
            EXPECT_EQ(MakeOf(file), "Camera Maker Inc.");
            const std::vector<Bytes> after = SplitSegments(ReadAll(file));
            EXPECT_EQ(std::count_if(after.begin(), after.end(), IsExifSegment), 1);
            // The new date has the same length as the old one, so the segment keeps its size; only
            // fill in front of the EXIF segment goes with it. Seven fill bytes before index 0 make
            // the file seven bytes shorter, and fill before any other segment leaves the size as
            // it was.
            EXPECT_EQ(ReadAll(file).size(), jpeg.size() - (before == 0 ? std::size_t(count) : 0))
                << "only the fill bytes of the replaced segment go; all else is kept";
        }
    }
}

TEST(FillBytes, ARewriteIsTheSourceLessItsExifSegmentsForAnyLayout)
{
    // Random layouts of segments, fill bytes and stray EXIF copies: what the writer drops is
    // exactly what the reader's walk calls EXIF, and nothing else.
    QTemporaryDir dir;
    // A fixed seed makes all 150 layouts the same on every run, so a failing round number can be
    // replayed.
    std::mt19937 random(2024);
    const Bytes base = MakeJpeg(8, 8);
    Bytes scan;
    const std::vector<Bytes> baseSegments = SplitSegments(base, &scan);
    for (int round = 0; round < 150; ++round) {
        std::vector<Bytes> pieces;
        std::size_t exifBytes = 0;
        for (const Bytes& s : baseSegments) {
            // Before each base segment go zero to two extra segments, each a camera EXIF with a
            // make of 1 to 9 'm's or an XMP segment, each with zero to two fill bytes in front.
            const int extra = int(random() % 3);
            for (int k = 0; k < extra; ++k) {
                Bytes seg = random() % 2 ? CameraExif(std::string(1 + random() % 9, 'm')) : MakeXmpSegment();
                const int fill = int(random() % 3);
                // Only EXIF segments and the fill in front of them count as what the writer will
                // drop; XMP segments and their fill must stay.
                if (IsExifSegment(seg))
                    exifBytes += seg.size() + std::size_t(fill);
                seg.insert(seg.begin(), std::size_t(fill), 0xFF);
                pieces.push_back(seg);
            }
            pieces.push_back(s);
        }
        Bytes jpeg{0xFF, 0xD8};
        for (const Bytes& p : pieces)
            jpeg.insert(jpeg.end(), p.begin(), p.end());
        jpeg.insert(jpeg.end(), scan.begin(), scan.end());
        const QString file = dir.filePath("r.jpg");
        WriteAll(file, jpeg);

        CExifInfo x;
        // An empty template segment is written in place of every EXIF copy the reader's walk
        // finds.
        const int size = x.MakeEmptyExifSegment(x.Segment);
        ASSERT_EQ(x.WriteExifSegment(Native(file), Native(file), std::uint32_t(size), x.Segment), 0);
        const Bytes after = ReadAll(file);
        // Source less all counted EXIF bytes plus the one template: a 2000-byte source with EXIF
        // copies of 120 and 125 bytes and 3 fill bytes among them, rewritten with a 60-byte
        // template, must come out as 2000 − 248 + 60 = 1812 bytes.
        ASSERT_EQ(after.size(), jpeg.size() - exifBytes + std::size_t(size)) << "round " << round;
        // The scan after SOS must end the rewritten file byte for byte.
        EXPECT_EQ(Bytes(after.end() - long(scan.size()), after.end()), scan);
        CExifInfo reader;
        // Reading the result back finds the segment just written, with the template's size.
        EXPECT_EQ(reader.LoadExifSegment(Native(file)), size);
    }
}

// ---- Info files ------------------------------------------------------------------------------------

TEST(InfoFiles, TheLargestSegmentExportsAndImportsAgain)
{
    QTemporaryDir dir;
    TiffValues v(false);
    ExifLayout l;
    // The first build measures the segment with a 100-character description; growing that
    // description by 65537 − small characters brings the whole segment to 65537 bytes, two marker
    // bytes plus the largest length field, 65535. If small were 180, the description becomes 100 +
    // 65537 − 180 = 65457 characters.
    l.ifd0 = {v.asciiEntry(271, "Big"), v.asciiEntry(270, std::string(100, 'x'))};
    const std::size_t small = MakeExifSegment(l).size();
    l.ifd0[1] = v.asciiEntry(270, std::string(100 + 65537 - small, 'x'));
    const Bytes biggest = MakeExifSegment(l);
    ASSERT_EQ(biggest.size(), 65537u) << "length field 65535";
    const Bytes jpeg = InsertAfterSoi(MakeJpeg(8, 8), {biggest});
    WriteAll(dir.filePath("big.jpg"), jpeg);

    CExifInfo x;
    ASSERT_EQ(kx::exif::SaveInfoFile(x, Native(dir.filePath("big.jpg")), Native(dir.filePath("big.DEI"))), 0);
    // The buffer has the loader's full segment size; LoadInfoFile returns the number of segment
    // bytes it read into it.
    std::vector<std::uint8_t> buffer(kx::exif::kSegmentBufferSize);
    ASSERT_EQ(kx::exif::LoadInfoFile(buffer, Native(dir.filePath("big.DEI"))), 65537);
    EXPECT_EQ(buffer, biggest);

    // One byte more than any segment is no file of ours.
    Bytes longer = ReadAll(dir.filePath("big.DEI"));
    longer.push_back(0);
    WriteAll(dir.filePath("longer.DEI"), longer);
    EXPECT_EQ(kx::exif::LoadInfoFile(buffer, Native(dir.filePath("longer.DEI"))), -3);
}

TEST(InfoFiles, APayloadThatIsNoExifBlockIsRefusedAndThePictureKept)
{
    // Wraps a payload as an APP1 segment whose big-endian length counts its own two bytes: a
    // 6-byte payload gets the length 8.
    auto segment = [](Bytes payload) {
        Bytes s{0xFF, 0xE1, std::uint8_t((payload.size() + 2) >> 8), std::uint8_t(payload.size() + 2)};
        s.insert(s.end(), payload.begin(), payload.end());
        return s;
    };
    auto exifWithTiff = [&](Bytes tiff) {
        Bytes p{'E', 'x', 'i', 'f', 0, 0};
        p.insert(p.end(), tiff.begin(), tiff.end());
        return segment(p);
    };
    const Bytes camera = CameraExif();
    // The camera segment's first 10 bytes are the marker, the length and the six-byte Exif header,
    // so the rest is its TIFF block.
    const Bytes goodTiff(camera.begin() + 10, camera.end());
    Bytes ifdOutside = goodTiff;
    // The TIFF header is little-endian here, so bytes 4 and 5 hold IFD0's offset, now 0xFFF0.
    ifdOutside[4] = 0xF0, ifdOutside[5] = 0xFF;  // IFD0 beyond the block
    Bytes badMagic = goodTiff;
    // Byte 2 is the low byte of the TIFF magic number 42 in this byte order; 43 makes the header
    // invalid.
    badMagic[2] = 43;
    struct Case {
        const char* name;
        Bytes segment;
    } cases[] = {
        {"xmp", MakeXmpSegment()},
        {"garbage tiff", exifWithTiff(Bytes(40, 0x5A))},
        {"tiff magic", exifWithTiff(badMagic)},
        {"ifd0 outside", exifWithTiff(ifdOutside)},
        {"no tiff at all", segment({'E', 'x', 'i', 'f', 0, 0})},
    };
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("Exif Info");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString picture = dir.filePath("p.jpg");
        const Bytes original = InsertAfterSoi(MakeJpeg(8, 8), {CameraExif()});
        WriteAll(picture, original);
        // The info file is the magic, one version byte and then the segment as stored, so only the
        // segment differs from case to case.
        Bytes info(kx::exif::kInfoFileMagic.begin(), kx::exif::kInfoFileMagic.end());
        info.push_back(kx::exif::kInfoFileVersion);
        info.insert(info.end(), c.segment.begin(), c.segment.end());
        // Named after the picture plus .DEI inside 'Exif Info' under sourceFolder, which is where
        // this import looks for it.
        WriteAll(dir.filePath("Exif Info/p.jpg.DEI"), info);

        CExifInfo x;
        kx::common::TUnattendedBatchHost host;
        kx::exiftools::CExifInfoImport::Options options;
        options.sourceFolder = dir.path();
        // With onlyWithoutExif off the import goes ahead although the picture already carries
        // EXIF, so the refusal comes from the info file's content alone.
        options.onlyWithoutExif = false;
        const auto report = kx::exiftools::CExifInfoImport(x, options).Run({picture}, host);
        // Every case ends in the invalid-format status, and the picture keeps every byte written
        // above.
        EXPECT_EQ(report.results[0], "对应信息文件格式无效");
        EXPECT_EQ(ReadAll(picture), original);
    }
}

// ---- Changed, read-only, linked ------------------------------------------------------------------

TEST(WriterSafety, AFileSavedByAnotherProgramAfterTheReadIsNotMixedWithIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.jpg");
    WriteAll(file, InsertAfterSoi(MakeJpeg(8, 8), {CameraExif("First")}));
    CExifInfo x;
    // The engine keeps the loaded segment and its size; the write below hands them back as they
    // were read from the first file.
    const int size = x.LoadExifSegment(Native(file));
    ASSERT_GT(size, 0);

    // Another program saves its own version (a new file renamed over the old one).
    const Bytes second = InsertAfterSoi(MakeJpeg(24, 24), {CameraExif("Second")});
    WriteAll(dir.filePath("other.tmp"), second);
    // Removing and renaming puts a different file under the same name, as a program that saves
    // through a new file does.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(dir.filePath("other.tmp"), file));

    // Return 4 with a reason: the write is refused, the second program's file stays whole and no
    // temporary file remains.
    EXPECT_EQ(x.WriteExifSegment(Native(file), Native(file), std::uint32_t(size), x.Segment), 4);
    EXPECT_FALSE(x.LastWriteReason.empty());
    EXPECT_EQ(ReadAll(file), second);
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());

    // Read again, the same edit goes through.
    const int again = x.LoadExifSegment(Native(file));
    EXPECT_EQ(x.WriteExifSegment(Native(file), Native(file), std::uint32_t(again), x.Segment), 0);
    EXPECT_EQ(MakeOf(file), "Second");
}

TEST(WriterSafety, AReadOnlyPictureIsRefusedWithAReasonAndKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ro.jpg");
    const Bytes original = InsertAfterSoi(MakeJpeg(8, 8), {CameraExif()});
    WriteAll(file, original);
    ::chmod(Native(file).c_str(), 0444);
    CExifInfo x;
    const char* failure = nullptr;
    const int size = kx::exiftools::LoadSegmentForDateChange(x, Native(file), failure);
    ASSERT_GT(size, 0);
    // The result is the general file-operation failure; the specific reason is in LastWriteReason.
    EXPECT_STREQ(kx::exiftools::WriteDateTimeOriginal(x, Native(file), size, "2020:01:01 00:00:00"), "对图形文件操作失败");
    EXPECT_EQ(x.LastWriteReason, "文件为只读文件");
    EXPECT_EQ(ReadAll(file), original);
}

TEST(WriterSafety, EveryWriterReplacesTheFileALinkNamesAndKeepsTheLink)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("real");
    auto isLink = [&](const QString& name) { return QFileInfo(dir.filePath(name)).isSymLink(); };
    const Bytes picture = InsertAfterSoi(MakeJpeg(16, 8), {CameraExif()});

    // The info file writer.
    WriteAll(dir.filePath("real/p.DEI"), Bytes{1, 2, 3});
    // The link target is relative and resolved from the link's own folder, so it names real/p.DEI.
    ASSERT_TRUE(QFile::link("real/p.DEI", dir.filePath("p.DEI")));
    WriteAll(dir.filePath("p.jpg"), picture);
    CExifInfo x;
    ASSERT_EQ(kx::exif::SaveInfoFile(x, Native(dir.filePath("p.jpg")), Native(dir.filePath("p.DEI"))), 0);
    EXPECT_TRUE(isLink("p.DEI"));
    // The real file held 3 bytes before; more than 25 now shows the info file was written into it,
    // while p.DEI stays a link.
    EXPECT_GT(ReadAll(dir.filePath("real/p.DEI")).size(), 25u);

    // Image saving (resize, rotate and convert write through it).
    WriteAll(dir.filePath("real/out.bmp"), Bytes{1});
    ASSERT_TRUE(QFile::link("real/out.bmp", dir.filePath("out.bmp")));
    QImage image(4, 4, QImage::Format_BGR888);
    image.fill(Qt::red);
    ASSERT_EQ(kx::imaging::encodeFile(dir.filePath("out.bmp"), image), kx::imaging::ImageError::None);
    EXPECT_TRUE(isLink("out.bmp"));
    // The real file behind the link decodes as the 4x4 picture just encoded.
    EXPECT_EQ(kx::imaging::decodeFile(dir.filePath("real/out.bmp")).bitmap.size(), QSize(4, 4));

    // Automatic rotation into an existing output that is a link.
    WriteAll(dir.filePath("real/Rotate_p.jpg"), Bytes{1});
    ASSERT_TRUE(QFile::link("real/Rotate_p.jpg", dir.filePath("Rotate_p.jpg")));
    // YesToAll answers the overwrite question, so the existing output behind the link is replaced.
    kx::common::TUnattendedBatchHost yes(kx::common::OverwriteAnswer::YesToAll);
    kx::exiftools::CAutoRotateImage::Options o;
    o.extension = ".jpg";
    const auto report = kx::exiftools::CAutoRotateImage(x, o).Run({dir.filePath("p.jpg")}, yes);
    EXPECT_EQ(report.results[0], "v");
    EXPECT_TRUE(isLink("Rotate_p.jpg"));
    // The source is 16x8 with orientation 6 from CameraExif; turned, it is 8x16.
    EXPECT_EQ(kx::imaging::decodeFile(dir.filePath("real/Rotate_p.jpg")).bitmap.size(), QSize(8, 16));
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
    // Neither the link's folder nor the target's folder holds a temporary file.
    EXPECT_TRUE(Leftovers(dir.filePath("real")).isEmpty());
}

// ---- Automatic rotation after a failure ------------------------------------------------------------

TEST(WriterSafety, AFailedAutoRotateLeavesAnEarlierOutputAndNoHalfMadeFile)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("p.jpg");
    WriteAll(src, InsertAfterSoi(MakeJpeg(16, 8), {CameraExif()}));
    const Bytes earlier{0xFF, 0xD8, 'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    WriteAll(dir.filePath("Rotate_p.jpg"), earlier);

    // Every EXIF rewrite fails (as on a full disk): the thumbnail and orientation step cannot be done.
    kx::exif::SetWriteFaultHookForTesting([](int) {
        errno = ENOSPC;
        return true;
    });
    CExifInfo x;
    kx::common::TUnattendedBatchHost yes(kx::common::OverwriteAnswer::YesToAll);
    kx::exiftools::CAutoRotateImage::Options o;
    o.extension = ".jpg";
    const auto report = kx::exiftools::CAutoRotateImage(x, o).Run({src}, yes);
    // Cleared straight after the run so later writes go through normally.
    kx::exif::SetWriteFaultHookForTesting(nullptr);
    EXPECT_EQ(report.results[0], "更新缩略图失败");
    EXPECT_FALSE(report.reasons[0].isEmpty());
    EXPECT_EQ(ReadAll(dir.filePath("Rotate_p.jpg")), earlier);
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
    // Exactly the two files the folder started with remain: the source and the earlier output.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Without an earlier output nothing is left at all.
    QFile::remove(dir.filePath("Rotate_p.jpg"));
    kx::exif::SetWriteFaultHookForTesting([](int) {
        errno = ENOSPC;
        return true;
    });
    const auto second = kx::exiftools::CAutoRotateImage(x, o).Run({src}, yes);
    kx::exif::SetWriteFaultHookForTesting(nullptr);
    EXPECT_EQ(second.results[0], "更新缩略图失败");
    // Only the source is left: the failed run made no output and left no temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.jpg"});
}

// ---- A disk with room for one file at a time -------------------------------------------------------

TEST(WriterSafety, AWriteGroupNeedsRoomForOneFileAtATime)
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 9; ++i) {
        files << dir.filePath(QStringLiteral("f%1.jpg").arg(i));
        WriteAll(files.back(), InsertAfterSoi(MakeJpeg(8, 8), {CameraExif()}));
    }
    // The disk holds one new file beside the old ones: any second temporary file finds it full.
    kx::exif::SetWriteFaultHookForTesting([](int step) {
        // At step 2, with more than one temporary file alive, the write fails as on a full disk
        // and is counted; with only one alive it passes.
        if (step == 2 && kx::base::LiveTempFiles() > 1) {
            ++gFailWhenOtherTempFiles;
            errno = ENOSPC;
            return true;
        }
        return false;
    });
    CExifInfo x;
    // Date writes between BeginWriteGroup and CommitWriteGroup form one group; CommitWriteGroup
    // returns the files that failed.
    x.BeginWriteGroup();
    std::vector<std::string> results;
    for (const QString& f : files) {
        kx::exiftools::DateSetOptions o;
        o.year = 2011, o.month = 1, o.day = 2, o.hour = 3, o.minute = 4, o.second = 5;
        results.emplace_back(kx::exiftools::SetDateInFile(x, Native(f), o));
    }
    const std::vector<std::string> failed = x.CommitWriteGroup();
    kx::exif::SetWriteFaultHookForTesting(nullptr);
    // The hook did refuse at least once, yet no file failed and every date was written, so the
    // group still reached every file with one temporary file at a time.
    EXPECT_GT(gFailWhenOtherTempFiles, 0) << "the disk did run full";
    EXPECT_TRUE(failed.empty());
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], kx::exiftools::kDateResultDone) << i;
    for (const QString& f : files) {
        CExifInfo r;
        std::string shot;
        r.GetShotDateTime(Native(f), false, shot);
        // GetShotDateTime reports the date with slashes between the parts.
        EXPECT_EQ(shot, "2011/01/02 03:04:05") << f.toStdString();
    }
    EXPECT_TRUE(Leftovers(dir.path()).isEmpty());
}

// ---- Non-regular files -------------------------------------------------------------------------------

TEST(WriterSafety, AFifoNamedLikeAPictureIsRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.jpg");
    // A FIFO with a picture's name passes a name check but is no regular file.
    ASSERT_EQ(::mkfifo(Native(fifo).c_str(), 0644), 0);
    CExifInfo x;
    // Each of these would wait forever for a writer if it opened the FIFO the usual way.
    EXPECT_EQ(x.LoadExifSegment(Native(fifo)), -4);
    EXPECT_FALSE(x.HasExifSegment(Native(fifo)));
    const int size = x.MakeEmptyExifSegment(x.Segment);
    EXPECT_EQ(x.WriteExifSegment(Native(fifo), Native(fifo), std::uint32_t(size), x.Segment), 1);
    EXPECT_EQ(kx::exif::SaveInfoFile(x, Native(fifo), Native(dir.filePath("p.DEI"))), 1);
    std::vector<std::uint8_t> buffer(kx::exif::kSegmentBufferSize);
    EXPECT_EQ(kx::exif::LoadInfoFile(buffer, Native(fifo)), -1);
}
