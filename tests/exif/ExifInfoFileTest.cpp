// EXIF info side files: format, result codes and the byte-exact round trip.
#include "support/ExifFixtures.h"

#include "exif/ExifInfo.h"
#include "exif/ExifInfoFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::test;
using kx::exif::CExifInfo;

namespace {

// Builds a big-endian EXIF segment with Make (271) and Orientation (274) in IFD0, DateTimeOriginal
// in the EXIF sub-IFD, and the program's own record after the TIFF data. The same bytes go into
// the test JPEG and are the expected payload of the info file.
Bytes SegmentWithRecord()
{
    TiffValues v(true);
    ExifLayout l;
    l.bigEndian = true;
    l.ifd0 = {v.asciiEntry(271, "Cam"), v.shortEntry(274, 8)};
    l.exifIfd = std::vector<TiffEntry>{v.asciiEntry(0x9003, "2001:02:03 04:05:06")};
    l.ownRecord = MakeOwnRecord("2005:01:02 03:04:05", std::string("memo"), std::string("(c)"));
    return MakeExifSegment(l);
}

// Builds the expected info-file bytes: the magic, one version byte, then the segment unchanged.
// Version 1 is the one LoadInfoFile accepts; the version-2 case below returns -3.
Bytes InfoFile(const Bytes& segment, std::uint8_t version = 1)
{
    Bytes f(kx::exif::kInfoFileMagic.begin(), kx::exif::kInfoFileMagic.end());
    f.push_back(version);
    f.insert(f.end(), segment.begin(), segment.end());
    return f;
}

} // namespace

TEST(ExifInfoFile, SaveWritesMagicVersionAndTheSegmentAndLoadReadsItBack)
{
    QTemporaryDir dir;
    const Bytes seg = SegmentWithRecord();
    // An XMP APP1 comes before the EXIF one, so SaveInfoFile has to pick out the EXIF segment
    // rather than copy the first APP1 it meets.
    WriteAll(dir.filePath("IMG_1.JPG"), InsertAfterSoi(MakeJpeg(16, 16), {MakeXmpSegment(), seg}));
    CExifInfo x;
    const std::string info = Native(dir.filePath("IMG_1.JPG.DEI"));
    ASSERT_EQ(kx::exif::SaveInfoFile(x, Native(dir.filePath("IMG_1.JPG")), info), 0);
    // The side file must equal magic, version and segment byte for byte.
    EXPECT_EQ(ReadAll(dir.filePath("IMG_1.JPG.DEI")), InfoFile(seg));
    // 65537 bytes holds the largest possible segment: a length field of 65535 plus the two marker
    // bytes.
    std::vector<std::uint8_t> buffer(65537);
    // On success LoadInfoFile returns the number of segment bytes it put at the start of the
    // buffer.
    EXPECT_EQ(kx::exif::LoadInfoFile(buffer, info), int(seg.size()));
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + long(seg.size())), seg);
    // The info-file name drops the directory and appends ".DEI" to the picture's file name.
    EXPECT_EQ(kx::exif::InfoFileNameOf("/a/b/IMG_1.JPG"), "IMG_1.JPG.DEI");
}

TEST(ExifInfoFile, SaveResultCodes)
{
    QTemporaryDir dir;
    CExifInfo x;
    WriteAll(dir.filePath("plain.jpg"), MakeJpeg(8, 8));
    WriteAll(dir.filePath("good.jpg"), InsertAfterSoi(MakeJpeg(8, 8), {SegmentWithRecord()}));
    Bytes cut = InsertAfterSoi(MakeJpeg(8, 8), {SegmentWithRecord()});
    // Cutting the file to 60 bytes ends it inside the EXIF segment, which is longer because it
    // holds tags and the own record.
    cut.resize(60);
    WriteAll(dir.filePath("cut.jpg"), cut);
    const std::string out = Native(dir.filePath("x.DEI"));
    // Result codes: 1 when the picture cannot be opened, 2 when it ends inside the segment, 3 when
    // it has no EXIF segment, 4 when the output path cannot be written.
    EXPECT_EQ(kx::exif::SaveInfoFile(x, Native(dir.filePath("missing.jpg")), out), 1);
    EXPECT_EQ(kx::exif::SaveInfoFile(x, Native(dir.filePath("cut.jpg")), out), 2);
    EXPECT_EQ(kx::exif::SaveInfoFile(x, Native(dir.filePath("plain.jpg")), out), 3);
    EXPECT_EQ(kx::exif::SaveInfoFile(x, Native(dir.filePath("good.jpg")), Native(dir.filePath("no/such/x.DEI"))), 4);
}

TEST(ExifInfoFile, LoadRejectsWhatIsNotAnInfoFile)
{
    QTemporaryDir dir;
    const Bytes seg = SegmentWithRecord();
    Bytes truncated = InfoFile(seg);
    truncated.resize(truncated.size() - 5);
    Bytes wrongMagic = InfoFile(seg);
    wrongMagic[0] = 'k';
    Bytes notApp1 = InfoFile(seg);
    // Overwrites byte 27, which this case treats as the segment's marker code, with 0xE2, so the
    // stored segment is no longer APP1.
    notApp1[27] = 0xE2;
    // A file shorter than the magic (20 bytes here) gives -2; every malformed file with a full
    // header gives -3; a good file gives the segment size.
    struct Case {
        const char* name;
        Bytes bytes;
        int expected;
    } cases[] = {
        {"short", Bytes(kx::exif::kInfoFileMagic.begin(), kx::exif::kInfoFileMagic.begin() + 20), -2},
        {"version 2", InfoFile(seg, 2), -3},
        {"truncated", truncated, -3},
        {"magic", wrongMagic, -3},
        {"not APP1", notApp1, -3},
        {"no segment", InfoFile({}), -3},
        {"good", InfoFile(seg), int(seg.size())},
    };
    std::vector<std::uint8_t> buffer(65537);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(dir.filePath("f.DEI"), c.bytes);
        EXPECT_EQ(kx::exif::LoadInfoFile(buffer, Native(dir.filePath("f.DEI"))), c.expected);
    }
    // A file that does not exist gives -1, apart from the -2 and -3 format results.
    EXPECT_EQ(kx::exif::LoadInfoFile(buffer, Native(dir.filePath("none.DEI"))), -1);
}
