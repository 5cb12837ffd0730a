// Finding and loading the EXIF segment, the quick queries and the Zoma record.
#include "exif/ExifInfo.h"
#include "support/TiffBuilder.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <thread>
#include <gtest/gtest.h>

using namespace kx::test;
using kx::exif::CExifInfo;

namespace {

// A TIFF with Make and Orientation 6 in IFD0, in the chosen byte order.
Bytes smallTiff(bool big, const std::string& make = "Canon")
{
    TiffBuilder t(big);
    t.ascii(0, 0x010F, make).shorts(0, 0x0112, {6});
    return t.build();
}

// EXPECT rather than ASSERT, so a failed write is reported and the test carries on; returns the
// path converted by toStdString.
std::string writeTemp(QTemporaryDir& dir, const char* name, const Bytes& bytes)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    EXPECT_TRUE(writeFileBytes(path, bytes));
    return path.toStdString();
}

// Extensions are accepted in any letter case, with or without a leading dot; near misses such as
// ".jp" and ".jpgx" are rejected.
TEST(ExifSegment, JpegExtensions)
{
    for (const char* ext : {".jpg", ".JPG", "jpeg", ".Jpe", "JPE"})
        EXPECT_TRUE(CExifInfo::IsJpegExt(ext)) << ext;
    for (const char* ext : {".png", "", ".jpgx", ".jp", "."})
        EXPECT_FALSE(CExifInfo::IsJpegExt(ext)) << ext;
}

struct ScanCase {
    const char* name;
    std::vector<Bytes> segments;
    // Zero or below is a failure code rather than a size.
    int expected;  // > 0: the EXIF segment's size is expected
};

TEST(ExifSegment, MarkerScanFindsTheExifApp1Only)
{
    const Bytes exif = App1(smallTiff(false));
    const Bytes xmp = Segment(0xE1, Bytes{'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0, 1, 2});
    const Bytes qvci = Segment(0xE1, Bytes{'Q', 'V', 'C', 'I', 0, 0, 9, 9, 9, 9});
    const Bytes jfif = Segment(0xE0, Bytes{'J', 'F', 'I', 'F', 0, 1, 2, 0, 1, 0, 1, 0, 0});
    // A signature in other letter case still counts as EXIF, while a sixth byte other than zero
    // (next line) does not.
    const Bytes lower = App1(smallTiff(false), {}, std::string("eXiF\0\0", 6));
    const Bytes noZero = App1(smallTiff(false), {}, std::string("ExifX\0", 6));
    const std::vector<ScanCase> cases = {
        {"exif first", {exif}, int(exif.size())},
        {"after JFIF", {jfif, exif}, int(exif.size())},
        {"after XMP", {xmp, exif}, int(exif.size())},
        {"after Casio QVCI", {qvci, jfif, exif}, int(exif.size())},
        {"other letter case", {lower}, int(lower.size())},
        {"text not ended by a zero", {noZero}, -2},
        {"no EXIF at all", {jfif, qvci}, -2},
        {"EXIF after the scan", {}, -2},
    };
    QTemporaryDir dir;
    for (const ScanCase& c : cases) {
        Bytes file = Jpeg(c.segments);
        // For this case the EXIF segment is appended after the data that stops the marker scan, so
        // it must not be found.
        if (std::string(c.name) == "EXIF after the scan")
            file.insert(file.end(), exif.begin(), exif.end());
        CExifInfo x;
        EXPECT_EQ(x.LoadExifSegmentFromMemory(file), c.expected) << c.name;
        const std::string path = writeTemp(dir, "scan.jpg", file);
        EXPECT_EQ(x.LoadExifSegment(path), c.expected) << c.name;
        EXPECT_EQ(x.HasExifSegment(path), c.expected > 0) << c.name;
        if (c.expected > 0) {
            // Jpeg() adds a 2-byte SOI before the segments and 9 bytes after them, so the last
            // segment starts at size - 9 - its length; with EXIF alone this is 2.
            EXPECT_EQ(x.SegmentFilePos, std::uint32_t(file.size() - 9 - c.segments.back().size())) << c.name;
            // The loaded segment keeps its FF E1 marker at the start of the buffer.
            EXPECT_EQ(x.Segment[0], 0xFF);
            EXPECT_EQ(x.Segment[1], 0xE1);
        }
    }
}

TEST(ExifSegment, ResultCodes)
{
    QTemporaryDir dir;
    CExifInfo x;
    const Bytes good = Jpeg({App1(smallTiff(true))});
    // -3 covers a non-JPEG extension, a start other than SOI and an empty file; -4 a missing file;
    // -2 a JPEG without EXIF; -1 a file that ends inside the segment.
    EXPECT_EQ(x.LoadExifSegment(writeTemp(dir, "picture.png", good)), -3);       // extension
    Bytes notJpeg = good;
    notJpeg[1] = 0xD9;
    EXPECT_EQ(x.LoadExifSegment(writeTemp(dir, "bad.jpg", notJpeg)), -3);        // first bytes
    EXPECT_EQ(x.LoadExifSegment(dir.filePath("missing.jpg").toStdString()), -4);
    EXPECT_EQ(x.LoadExifSegment(writeTemp(dir, "empty.jpg", {})), -3);
    // SOS straight after SOI: no EXIF.
    EXPECT_EQ(x.LoadExifSegment(writeTemp(dir, "sos.jpg", Jpeg({}))), -2);
    // The file ends inside the EXIF segment: a short read resets the file position.
    Bytes cut = good;
    cut.resize(30);
    EXPECT_EQ(x.LoadExifSegment(writeTemp(dir, "cut.jpg", cut)), -1);
    EXPECT_EQ(x.SegmentFilePos, 0u);
    // The file ends in the middle of the segment heads: no EXIF, no hang.
    Bytes heads = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0, 0, 0xFF};
    EXPECT_EQ(x.LoadExifSegment(writeTemp(dir, "heads.jpg", heads)), -2);
    // The result is the whole segment size, marker included: the file size minus the SOI and the 9
    // trailing bytes. It starts at file position 2.
    EXPECT_EQ(x.LoadExifSegment(writeTemp(dir, "good.jpg", good)), int(good.size() - 2 - 9));
    EXPECT_EQ(x.SegmentFilePos, 2u);
}

TEST(ExifSegment, TheLargestSegmentFits)
{
    const Bytes tiff = smallTiff(false);
    // Padding makes the APP1 length field exactly 65535: 2 length bytes, 6 signature bytes, the
    // TIFF and the pad. Adding the two marker bytes gives a segment size of 65537.
    const Bytes pad(65535 - 2 - 6 - tiff.size(), 0x20);
    const Bytes app1 = App1(tiff, pad);
    ASSERT_EQ(app1[2], 0xFF);
    ASSERT_EQ(app1[3], 0xFF);
    CExifInfo x;
    x.ReadExifInfoFromMemory(Jpeg({app1}));
    EXPECT_TRUE(x.HasExif);
    EXPECT_EQ(x.SegmentSize, 65537u);
    EXPECT_EQ(x.ItemValue(2, 0), "Canon");
}

TEST(ExifSegment, FullReadOfAFileWithoutExifLeavesNoValues)
{
    QTemporaryDir dir;
    CExifInfo x;
    x.ReadExifInfoFromMemory(Jpeg({App1(smallTiff(false))}));
    EXPECT_TRUE(x.HasExif);
    x.ReadExifInfo(writeTemp(dir, "sos.jpg", Jpeg({})));
    // A read that finds no EXIF clears HasExif and every item, while PrevHasExif records that the
    // previous picture had EXIF.
    EXPECT_FALSE(x.HasExif);
    EXPECT_TRUE(x.PrevHasExif);
    for (int n = 1; n <= kx::exif::kExifItemCount; ++n)
        EXPECT_FALSE(x.ItemHasValue(n)) << n;
}

// CurrentSet toggles between 1 and 2 on every read, and ItemValue reads the current set. Set 2 is
// Value[1]: after "A" it is 2 with Value[1] = A; after "B" it is 1 with Value[0] = B and A left in
// Value[1]; a third read returns to 2 and overwrites Value[1].
TEST(ExifSegment, ValueSetsAlternatePerRead)
{
    auto picture = [](const std::string& model) {
        TiffBuilder t(false);
        t.ascii(0, 0x010F, "Maker").ascii(0, 0x0110, model);
        return Jpeg({App1(t.build())});
    };
    CExifInfo x;
    EXPECT_EQ(x.CurrentSet, 1);
    x.ReadExifInfoFromMemory(picture("A"));
    EXPECT_EQ(x.CurrentSet, 2);
    EXPECT_EQ(x.ItemValue(3, 0), "A");
    x.ReadExifInfoFromMemory(picture("B"));
    EXPECT_EQ(x.CurrentSet, 1);
    EXPECT_EQ(x.ItemValue(3, 0), "B");
    EXPECT_TRUE(x.Items[3].HasValue[1]);
    EXPECT_EQ(x.Items[3].Value[1][0], "A");  // the previous picture stays in the other set
    x.ReadExifInfoFromMemory(picture("B"));
    EXPECT_EQ(x.CurrentSet, 2);
    EXPECT_EQ(x.Items[3].Value[1][0], "B");  // A's set was overwritten
    EXPECT_EQ(x.Items[3].Value[0][0], "B");
}

TEST(ExifSegment, ShotDatePrefersOwnRecordThenOriginalDigitizedModified)
{
    struct Case {
        const char* name;
        const char* dto;
        const char* dtd;
        const char* dt;
        const char* own;
        const char* expected;
    };
    // Priority is own record, then DateTimeOriginal, DateTimeDigitized, DateTime. An all-zero or
    // blank date counts as absent, too-short texts give an empty result, and the colons of a full
    // date become slashes.
    const Case cases[] = {
        {"original", "2004:05:06 07:08:09", "2001:01:01 00:00:00", "2002:02:02 00:00:00", nullptr, "2004/05/06 07:08:09"},
        {"empty original", "0000:00:00 00:00:00", "2001:01:01 00:00:00", "2002:02:02 00:00:00", nullptr, "2001/01/01 00:00:00"},
        {"blank original", "    :  :     :  :  ", nullptr, "2002:02:02 10:00:00", nullptr, "2002/02/02 10:00:00"},
        {"short texts", "2004:05:0", "2004", nullptr, nullptr, ""},
        {"own record", "2004:05:06 07:08:09", nullptr, nullptr, "2005:01:02 03:04:05", "2005/01/02 03:04:05"},
    };
    for (bool big : {false, true}) {
        for (const Case& c : cases) {
            TiffBuilder t(big);
            const int sub = t.addIfd(false);
            if (c.dt)
                t.ascii(0, 0x0132, c.dt);
            t.pointer(0, 0x8769, sub);
            if (c.dto)
                t.ascii(sub, 0x9003, c.dto);
            if (c.dtd)
                t.ascii(sub, 0x9004, c.dtd);
            const Bytes tail = c.own ? OwnRecord(nullptr, c.own, "note") : Bytes{};
            CExifInfo x;
            std::string shot;
            x.GetShotDateTimeFromMemory(Jpeg({App1(t.build(), tail)}), false, shot);
            EXPECT_EQ(shot, c.expected) << c.name << (big ? " MM" : " II");
            if (c.own) {
                EXPECT_EQ(x.OwnRecordComment, "note");
            }
        }
    }
}

TEST(ExifSegment, ShotDateReportsThumbnailAndMakeModel)
{
    for (bool big : {false, true}) {
        TiffBuilder t(big);
        const int ifd1 = t.addIfd(true);
        t.ascii(0, 0x010F, "  NIKON  ").ascii(0, 0x0110, "E900 ");
        const Bytes thumb = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
        t.setTail(thumb);
        // The thumbnail's offset is known only after a first build.
        t.shorts(ifd1, 0x0103, {6}).longs(ifd1, 0x0201, {0}).longs(ifd1, 0x0202, {std::uint32_t(thumb.size())});
        // A first build only finds where the thumbnail tail will land; the second builder writes
        // that offset into 0x0201, and the assertion checks that it did not move.
        t.build();
        const std::uint32_t at = t.tailOffset();
        TiffBuilder u(big);
        const int u1 = u.addIfd(true);
        u.ascii(0, 0x010F, "  NIKON  ").ascii(0, 0x0110, "E900 ");
        u.shorts(u1, 0x0103, {6}).longs(u1, 0x0201, {at}).longs(u1, 0x0202, {std::uint32_t(thumb.size())});
        u.setTail(thumb);
        const Bytes tiff = u.build();
        ASSERT_EQ(u.tailOffset(), at);
        // An APP0 with 10 data bytes (14 bytes with marker and length) comes before the EXIF
        // segment, so the file position differs from the segment position.
        const Bytes file = Jpeg({Segment(0xE0, Bytes(10, 0)), App1(tiff)});
        CExifInfo x;
        std::string shot;
        x.GetShotDateTimeFromMemory(file, true, shot, true);
        // Worked: ThumbPos = at + 10 (marker 2, length 2, "Exif\0\0" 6) within Segment.
        // ThumbFilePos adds the SOI's 2 bytes and the APP0's 14. ThumbRest counts from the
        // thumbnail to the end of the segment.
        EXPECT_EQ(x.ThumbPos, int(at + 10));
        EXPECT_EQ(x.ThumbFilePos, int(2 + 14 + at + 10));
        EXPECT_EQ(x.ThumbRest, int(tiff.size() + 10 - at));
        EXPECT_EQ(x.ThumbLength, int(thumb.size()));
        EXPECT_EQ(x.Segment[size_t(x.ThumbPos)], 0xFF);
        EXPECT_EQ(x.Segment[size_t(x.ThumbPos) + 1], 0xD8);
        // Make and model come back with their surrounding spaces trimmed.
        EXPECT_EQ(x.CameraMake, "NIKON");
        EXPECT_EQ(x.CameraModel, "E900");
        // Without the flags the thumbnail stays unknown.
        x.GetShotDateTimeFromMemory(file, false, shot, false);
        EXPECT_EQ(x.ThumbPos, -1);
        EXPECT_EQ(x.CameraMake, "");
    }
}

TEST(ExifSegment, OrientationQueries)
{
    for (bool big : {false, true}) {
        QTemporaryDir dir;
        CExifInfo x;
        // GetOrientation(path) returns tag 0x0112 and remembers it for the no-argument call; a
        // file without the tag or without EXIF gives -1.
        EXPECT_EQ(x.GetOrientation(writeTemp(dir, "o.jpg", Jpeg({App1(smallTiff(big))}))), 6);
        EXPECT_EQ(x.GetOrientation(), 6);
        TiffBuilder t(big);
        t.ascii(0, 0x010F, "X");
        EXPECT_EQ(x.GetOrientation(writeTemp(dir, "n.jpg", Jpeg({App1(t.build())}))), -1);
        EXPECT_EQ(x.GetOrientation(writeTemp(dir, "s.jpg", Jpeg({}))), -1);
        x.ReadExifInfoFromMemory(Jpeg({App1(smallTiff(big))}));
        EXPECT_EQ(x.GetCurrentOrientation(), 6);
        x.ReadExifInfoFromMemory(Jpeg({App1(t.build())}));
        // After a full read without an Orientation tag, GetCurrentOrientation reports 1 rather
        // than -1.
        EXPECT_EQ(x.GetCurrentOrientation(), 1);
    }
}

TEST(ExifSegment, OwnRecordOverridesDateCommentAndCopyright)
{
    for (bool big : {false, true}) {
        TiffBuilder t(big);
        const int sub = t.addIfd(false);
        t.ascii(0, 0x8298, "camera copyright").pointer(0, 0x8769, sub);
        t.ascii(sub, 0x9003, "2004:05:06 07:08:09");
        CExifInfo x;
        x.ReadExifInfoFromMemory(Jpeg({App1(t.build(), OwnRecord("(c) 我们", "2005:01:02 03:04:05", "note"))}));
        EXPECT_EQ(x.ItemValue(22, 0), "2005/01/02 03:04:05");
        EXPECT_EQ(x.ItemValue(22, 1), "2005/01/02 03:04:05");
        EXPECT_EQ(x.ItemValue(37, 0), "note");
        // UTF-8 bytes read as UTF-8.
        EXPECT_EQ(x.ItemValue(15, 0), "(c) 我们");

        // Absent comment and copyright keep the camera's; a short date keeps DateTimeOriginal.
        x.ReadExifInfoFromMemory(Jpeg({App1(t.build(), OwnRecord(nullptr, "2005:01:02", nullptr))}));
        EXPECT_EQ(x.ItemValue(22, 0), "2004/05/06 07:08:09");
        EXPECT_EQ(x.ItemValue(15, 0), "camera copyright");
        EXPECT_FALSE(x.ItemHasValue(37));
    }
}

TEST(ExifSegment, OwnRecordFields)
{
    CExifInfo x;
    Bytes seg(40, 0);
    const Bytes gbk = {0xC4, 0xE3, 0xBA, 0xC3};  // 你好 in GBK
    const std::string gbkText(gbk.begin(), gbk.end());
    Bytes rec = OwnRecord(gbkText.c_str(), "2005:01:02 03:04:05", "");
    seg.insert(seg.end(), rec.begin(), rec.end());
    kx::exif::ZomaRecord r;
    EXPECT_EQ(x.ReadOwnRecord(r, seg, std::uint32_t(seg.size())), int(rec.size()));
    EXPECT_EQ(r.DateText, "2005/01/02 03:04:05");
    EXPECT_EQ(r.CommentLength, 0);
    EXPECT_EQ(r.Comment, "");
    EXPECT_EQ(r.CopyrightLength, 4);
    EXPECT_EQ(r.Copyright, "你好");

    // A wrong version byte, a broken signature or a size field beyond the segment: no record.
    for (size_t at : {seg.size() - 9, seg.size() - 1, seg.size() - 11}) {
        Bytes bad = seg;
        bad[at] ^= 0x5A;
        EXPECT_EQ(x.ReadOwnRecord(r, bad, std::uint32_t(bad.size())), 0) << at;
        EXPECT_EQ(r.CommentLength, -1);
    }
    // A comment length reaching before the record's start.
    Bytes longComment = seg;
    // Makes the comment length large enough to reach before the record's start.
    longComment[seg.size() - 13] = 0xF0;
    EXPECT_EQ(x.ReadOwnRecord(r, longComment, std::uint32_t(longComment.size())), 0);
}

} // namespace

namespace {

// Engines on several threads at once (each with its own buffer and text converters) read the
// same pictures to the same results.
TEST(ExifSegment, EnginesOnSeveralThreads)
{
    TiffBuilder t(false);
    const int sub = t.addIfd(false);
    // ImageDescription holds GBK bytes, and ExposureTime 1/250 is expected to show as "1/250秒" in
    // the second language.
    t.raw(0, 0x010E, 2, 5, {0xC4, 0xE3, 0xBA, 0xC3, 0}).ascii(0, 0x010F, "Canon").pointer(0, 0x8769, sub);
    t.rational(sub, 0x829A, 1, 250);
    const Bytes file = Jpeg({App1(t.build())});
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        // Each thread owns its engine and repeats the read 200 times; results are compared only
        // after all joins.
        threads.emplace_back([&, i] {
            CExifInfo x;
            for (int k = 0; k < 200; ++k)
                x.ReadExifInfoFromMemory(file);
            results[i] = x.ItemValue(1, 0) + "|" + x.ItemValue(17, 1);
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (const std::string& r : results)
        EXPECT_EQ(r, "你好|1/250秒");
}

} // namespace
