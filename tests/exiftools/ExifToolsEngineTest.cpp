// The batch engines of the EXIF tools: info files, dates.
#include "support/ExifFixtures.h"

#include "common/batch/UnattendedBatchHost.h"
#include "exif/ExifInfo.h"
#include "exif/ExifInfoFile.h"
#include "exif/ExifWriterSupport.h"
#include "exiftools/DateShift.h"
#include "exiftools/ExifInfoExport.h"
#include "exiftools/ExifInfoImport.h"
#include "exiftools/ModifyDateTime.h"
#include "exiftools/ShiftDateTime.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::test;
using namespace kx::exiftools;
using kx::common::OverwriteAnswer;
using kx::common::TUnattendedBatchHost;
using kx::exif::CExifInfo;

namespace {

Bytes CameraSegment(const std::string& date = "2001:02:03 04:05:06", Bytes record = {}, bool big = false,
                    std::optional<std::uint32_t> dateCount = {})
{
    TiffValues v(big);
    ExifLayout l;
    l.bigEndian = big;
    l.ifd0 = {v.asciiEntry(271, "Cam"), v.shortEntry(274, 6)};
    l.exifIfd = std::vector<TiffEntry>{v.asciiEntry(0x9003, date, dateCount)};
    l.ownRecord = std::move(record);
    return MakeExifSegment(l);
}

Bytes FirstSegment(const QString& file)
{
    const std::vector<Bytes> segs = SplitSegments(ReadAll(file));
    return segs.empty() ? Bytes{} : segs[0];
}

std::string ShotOf(const QString& file)
{
    CExifInfo x;
    std::string shot;
    x.GetShotDateTime(Native(file), false, shot);
    return shot;
}

std::string DateTimeOriginalOf(const QString& file)
{
    CExifInfo x;
    x.ReadExifInfo(Native(file));
    return x.ItemValue(22, kx::exif::kLangEnglish);
}

} // namespace

// ---- Info files ----------------------------------------------------------------------------------

TEST(ExifInfoTools, ExportThenImportRestoresAStrippedSegmentByteForByte)
{
    // Round-trips a picture through export and import, after the EXIF block has been removed from
    // the picture in between.
    QTemporaryDir dir;
    // The segment is big-endian and carries an own record with both a date and a memo, so the
    // round trip has to keep a non-default byte order and the record data.
    const Bytes seg = CameraSegment("2001:02:03 04:05:06", MakeOwnRecord("2005:01:02 03:04:05", std::string("memo"), std::nullopt), true);
    const Bytes original = InsertAfterSoi(MakeJpeg(24, 16), {seg});
    const QString pic = dir.filePath("IMG_1.JPG");
    WriteAll(pic, original);

    CExifInfo x;
    TUnattendedBatchHost host;
    CExifInfoExport exporter(x, {});
    BatchReport r = exporter.Run({pic}, host);
    // Each entry of results lines up by index with the input list, and "v" marks a file that was
    // done.
    ASSERT_EQ(r.results[0], "v");
    // Export writes into an "Exif Info" subfolder beside the picture and names the file after the
    // picture plus ".DEI".
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Exif Info/IMG_1.JPG.DEI")));

    WriteAll(pic, MakeJpeg(24, 16));  // an editor dropped the EXIF block
    CExifInfoImport::Options options;
    // The picture folder is given here, not the "Exif Info" folder itself; the missing-folder
    // check at the end of the import-reasons test shows that naming "Exif Info" directly fails.
    options.sourceFolder = dir.path();
    CExifInfoImport importer(x, options);
    // Prepare runs before Run and returns an empty string when the source is usable; any other
    // text is the reason it is not.
    ASSERT_EQ(importer.Prepare(), "");
    r = importer.Run({pic}, host);
    ASSERT_EQ(r.results[0], "v");
    // Byte-for-byte equality means the import writes back the stored segment as exported,
    // including its byte order and own record, rather than rebuilding it.
    EXPECT_EQ(FirstSegment(pic), seg);
    EXPECT_TRUE(importer.Errors().IsEmpty());
}

TEST(ExifInfoTools, ExportAnswersNoWithAFreeNameAndNoToAllLeavesLaterFilesAlone)
{
    QTemporaryDir dir;
    QStringList pics;
    for (const char* n : {"A.JPG", "B.JPG", "C.JPG"}) {
        pics << dir.filePath(n);
        WriteAll(pics.back(), InsertAfterSoi(MakeJpeg(8, 8), {CameraSegment()}));
    }
    CExifInfo x;
    TUnattendedBatchHost quiet;
    CExifInfoExport first(x, {});
    // This first run creates A.JPG.DEI, B.JPG.DEI and C.JPG.DEI, so every later export of these
    // pictures hits an existing file.
    first.Run(pics, quiet);

    // Answering No to the overwrite question does not fail the file: the exporter writes under the
    // next free name with a three-digit counter, here A.JPG_(001).DEI.
    TUnattendedBatchHost no(OverwriteAnswer::No);
    CExifInfoExport second(x, {});
    BatchReport r = second.Run({pics[0]}, no);
    EXPECT_EQ(r.results[0], "v");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Exif Info/A.JPG_(001).DEI")));

    TUnattendedBatchHost noToAll(OverwriteAnswer::NoToAll);
    CExifInfoExport third(x, {});
    // Only one question is asked. The NoToAll answer still gives the asked file a free name,
    // _(002) because _(001) exists, and later clashes fail without asking.
    r = third.Run(pics, noToAll);
    EXPECT_EQ(noToAll.questionsAsked(), 1);
    EXPECT_EQ(r.results[0], "v") << "the file answered No to all still gets a free name";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Exif Info/A.JPG_(002).DEI")));
    EXPECT_EQ(r.results[1], "用户不允许覆盖");
    EXPECT_EQ(r.results[2], "用户不允许覆盖");
    // Error lines hold the bare file name without its folder, a semicolon, then the reason text.
    EXPECT_EQ(third.Errors().Lines(), QStringList({"B.JPG;用户不允许覆盖", "C.JPG;用户不允许覆盖"}));
}

TEST(ExifInfoTools, FolderModeSkipsOtherFilesSilentlyAndListModeReportsThem)
{
    QTemporaryDir dir;
    WriteAll(dir.filePath("notes.txt"), Bytes{'x'});
    WriteAll(dir.filePath("plain.jpg"), MakeJpeg(8, 8));
    CExifInfo x;
    TUnattendedBatchHost host;
    CExifInfoExport::Options folderMode;
    folderMode.folderMode = true;
    CExifInfoExport byFolder(x, folderMode);
    // FolderFiles returns both files whatever their type, so any filtering by type happens inside
    // Run.
    const QStringList files = CExifInfoExport::FolderFiles(dir.path());
    EXPECT_EQ(files.size(), 2);
    // In folder mode the text file is skipped without an error line, while a JPEG without EXIF is
    // still reported.
    byFolder.Run(files, host);
    EXPECT_EQ(byFolder.Errors().Lines(), QStringList({"plain.jpg;图形文件中没有Exif信息"}));

    CExifInfoExport byList(x, {});
    byList.Run({dir.filePath("notes.txt"), dir.filePath("gone.jpg")}, host);
    // In list mode every bad entry is reported, and the lines come out sorted by name: gone.jpg
    // before notes.txt, although it was listed second.
    EXPECT_EQ(byList.Errors().Lines(), QStringList({"gone.jpg;文件不存在", "notes.txt;不是JPEG文件"}));

    // CheckFolder and CheckList are static and return the message to show, and each case here has
    // its own text.
    EXPECT_EQ(CExifInfoExport::CheckFolder(""), "指定处理路径不能为空!");
    EXPECT_EQ(CExifInfoExport::CheckFolder(dir.filePath("nope")), "指定处理路径不存在!");
    QDir(dir.path()).mkdir("empty");
    EXPECT_EQ(CExifInfoExport::CheckFolder(dir.filePath("empty")), "指定处理路径内没有文件!");
    EXPECT_EQ(CExifInfoExport::CheckList({}), "无选定文件，不能为选定文件导出!");
}

TEST(ExifInfoTools, ImportReasonsAndTheOnlyWithoutExifOption)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("Exif Info");
    const QString withExif = dir.filePath("has.jpg");
    const Bytes hasBytes = InsertAfterSoi(MakeJpeg(8, 8), {CameraSegment()});
    WriteAll(withExif, hasBytes);
    const QString bare = dir.filePath("bare.jpg");
    WriteAll(bare, MakeJpeg(8, 8));
    const QString v2 = dir.filePath("v2.jpg");
    WriteAll(v2, MakeJpeg(8, 8));
    // The info file is built by hand as the magic bytes, a version byte of 2, then a segment; the
    // importer rejects it with the invalid-format reason.
    Bytes info(kx::exif::kInfoFileMagic.begin(), kx::exif::kInfoFileMagic.end());
    info.push_back(2);
    const Bytes seg = CameraSegment();
    info.insert(info.end(), seg.begin(), seg.end());
    WriteAll(dir.filePath("Exif Info/v2.jpg.DEI"), info);

    CExifInfo x;
    TUnattendedBatchHost host;
    CExifInfoImport::Options options;
    options.sourceFolder = dir.path();
    CExifInfoImport importer(x, options);
    // Default options are used, so a picture that already has EXIF is expected to be passed over.
    const BatchReport r = importer.Run({withExif, bare, v2}, host);
    // An empty result is neither "v" nor a reason: the picture already had EXIF and its bytes stay
    // the same.
    EXPECT_EQ(r.results[0], "");
    EXPECT_EQ(ReadAll(withExif), hasBytes);
    // bare.jpg has no matching .DEI file in "Exif Info".
    EXPECT_EQ(r.results[1], "未找到对应信息文件");
    EXPECT_EQ(r.results[2], "对应信息文件格式无效");
    // AnyFailed is true here because at least one result is a failure reason.
    EXPECT_TRUE(r.AnyFailed());

    CExifInfoImport::Options single;
    // In SingleFile mode Prepare checks the named info file itself, so a bad format or a missing
    // file is reported before any Run.
    single.source = CExifInfoImport::Source::SingleFile;
    single.singleFile = dir.filePath("Exif Info/v2.jpg.DEI");
    EXPECT_EQ(CExifInfoImport(x, single).Prepare(), "指定信息文件格式无效!");
    single.singleFile = dir.filePath("none.DEI");
    EXPECT_EQ(CExifInfoImport(x, single).Prepare(), "指定Exif信息文件不存在!");
    CExifInfoImport::Options missingFolder;
    // This folder exists, yet Prepare says the info-file path does not exist, because it looks for
    // an "Exif Info" folder beneath the given one.
    missingFolder.sourceFolder = dir.filePath("Exif Info");
    EXPECT_EQ(CExifInfoImport(x, missingFolder).Prepare(), "信息文件路径不存在!");
}

TEST(ExifInfoTools, ErrorListKeepsNamesSortedAndStopsAfterForty)
{
    TExifErrorList list;
    list.Add("b.jpg", "x");
    list.Add("A.jpg", "y");
    list.Add("c.jpg", "z");
    // Lines come out sorted by name, not in the order they were added.
    EXPECT_EQ(list.Lines(), QStringList({"A.jpg;y", "b.jpg;x", "c.jpg;z"}));
    list.Clear();
    // The numbers are zero-padded to two digits (f00 to f44), so their sorted order matches their
    // numeric order.
    for (int i = 0; i < 45; ++i)
        list.Add(QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0')), "r");
    // Forty entries are kept and a single overflow line is appended, 41 lines in all. The last
    // five additions leave no line of their own.
    ASSERT_EQ(list.Lines().size(), 41);
    EXPECT_EQ(list.Lines().last(), "...;容纳不下更多错误项");
}

// ---- Dates ---------------------------------------------------------------------------------------

TEST(DateShift, CarriesBorrowsAndMonthRules)
{
    // Each case has a start date in slash form, a direction and a distance DateFields, given in
    // year, month, day, hour, minute, second order. expected is the colon-form result, or empty
    // where ShiftDate must return nothing.
    struct Case {
        const char* from;
        bool backward;
        DateFields by;
        const char* expected;  // "" = year below 1000
    } cases[] = {
        {"2004/12/31 20:00:00", false, {0, 0, 0, 8, 0, 0}, "2005:01:01 04:00:00"},
        {"2004/03/01 10:00:00", true, {0, 0, 1, 0, 0, 0}, "2004:02:29 10:00:00"},
        {"2005/03/01 10:00:00", true, {0, 0, 1, 0, 0, 0}, "2005:02:28 10:00:00"},
        {"2004/01/01 00:00:10", true, {0, 0, 0, 0, 0, 30}, "2003:12:31 23:59:40"},
        {"2004/03/15 00:00:00", true, {0, 3, 0, 0, 0, 0}, "2003:12:15 00:00:00"},
        {"2004/01/31 00:00:00", false, {0, 1, 0, 0, 0, 0}, "2004:02:31 00:00:00"},
        {"2004/11/15 00:00:00", false, {0, 14, 0, 0, 0, 0}, "2006:01:15 00:00:00"},
        {"2004/05/15 00:00:00", true, {1, 12, 0, 0, 0, 0}, "2002:05:15 00:00:00"},
        {"2000/02/28 23:59:59", false, {0, 0, 0, 0, 0, 1}, "2000:02:29 00:00:00"},
        {"1900/02/28 12:00:00", false, {0, 0, 1, 0, 0, 0}, "1900:03:01 12:00:00"},
        {"", false, {2004, 0, 0, 0, 0, 0}, "2004:00:00 00:00:00"},
        {"", false, {999, 0, 0, 0, 0, 0}, ""},
        {"1000/01/01 00:00:00", true, {0, 0, 0, 0, 0, 1}, ""},
    };
    // Worked cases: 20:00 plus 8 hours carries into 2005-01-01. One day back from March 1 gives
    // Feb 29 in 2004 but Feb 28 in 2005. 1900 is not a leap year, while 2000 is. A month shift
    // does not clamp the day, so Jan 31 plus one month gives "2004:02:31". An empty start parses
    // to zeros, so adding 2004 years gives "2004:00:00 00:00:00".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const auto r = ShiftDate(ParseShotDate(c.from), c.by, c.backward);
        // An empty expected string marks a result below year 1000, which ShiftDate rejects: 999
        // years from zero, or one second back from year 1000.
        if (*c.expected == 0) {
            EXPECT_FALSE(r.has_value());
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(ExifDateText(r->year, r->month, r->day, r->hour, r->minute, r->second), c.expected);
    }
}

TEST(DateTools, SetDateResultsAcrossFileKinds)
{
    QTemporaryDir dir;
    const QString normal = dir.filePath("a.jpg");
    WriteAll(normal, InsertAfterSoi(MakeJpeg(8, 8), {CameraSegment()}));
    const QString bare = dir.filePath("b.jpg");
    WriteAll(bare, MakeJpeg(8, 8));
    const QString longDate = dir.filePath("c.jpg");
    // The date entry gets a count of 26 instead of the 20 a standard EXIF date has (19 characters
    // plus NUL). The engine reports a missing date field and leaves the file unchanged.
    const Bytes longBytes = InsertAfterSoi(MakeJpeg(8, 8), {CameraSegment("2001:02:03 04:05:06", {}, false, 26)});
    WriteAll(longDate, longBytes);
    const QString png = dir.filePath("d.png");
    WriteAll(png, Bytes{1, 2, 3});

    CExifInfo x;
    TUnattendedBatchHost host;
    CModifyDateTime::Options given;
    // Comma operators set all six date fields in one statement.
    given.year = 2010, given.month = 9, given.day = 8, given.hour = 7, given.minute = 6, given.second = 5;
    // The last path does not exist, so each kind of input yields its own result: with EXIF, bare,
    // odd date count, not a JPEG, missing.
    const BatchReport r = CModifyDateTime(x, given).Run({normal, bare, longDate, png, dir.filePath("gone.jpg")}, host);
    // Run sets the host caption to the tool's title.
    EXPECT_EQ(host.caption(), "修改拍摄时间");
    EXPECT_EQ(r.results[0], "v");
    EXPECT_EQ(ShotOf(normal), "2010/09/08 07:06:05");
    EXPECT_EQ(r.results[1], "v");
    // For a JPEG without EXIF the engine inserts a 90-byte template segment; the given date
    // occupies bytes 66 to 84, 19 characters in colon form.
    const Bytes seg = FirstSegment(bare);
    ASSERT_EQ(seg.size(), 90u) << "the template with the given date";
    EXPECT_EQ(std::string(seg.begin() + 66, seg.begin() + 85), "2010:09:08 07:06:05");
    EXPECT_EQ(r.results[2], "无拍摄时间字段");
    EXPECT_EQ(ReadAll(longDate), longBytes);
    EXPECT_EQ(r.results[3], "不支持的文件类型");
    EXPECT_EQ(r.results[4], "打开图形文件失败");
}

TEST(DateTools, ZomaModeCopiesTheRecordDateAndNeedsOne)
{
    QTemporaryDir dir;
    const QString with = dir.filePath("z.jpg");
    WriteAll(with, InsertAfterSoi(MakeJpeg(8, 8), {CameraSegment("2001:02:03 04:05:06", MakeOwnRecord("2005:01:02 03:04:05", std::nullopt, std::nullopt))}));
    const QString without = dir.filePath("n.jpg");
    const Bytes withoutBytes = InsertAfterSoi(MakeJpeg(8, 8), {CameraSegment()});
    WriteAll(without, withoutBytes);
    CExifInfo x;
    TUnattendedBatchHost host;
    CModifyDateTime::Options zoma;
    // zomaTime takes the date from the own record instead of the given fields, so the date fields
    // stay unset.
    zoma.zomaTime = true;
    const BatchReport r = CModifyDateTime(x, zoma).Run({with, without}, host);
    EXPECT_EQ(r.results[0], "v");
    // The record date is stored in colon form here and is read back in slash form.
    EXPECT_EQ(DateTimeOriginalOf(with), "2005/01/02 03:04:05");
    CExifInfo raw;
    const int size = raw.LoadExifSegment(Native(with));
    // std::end of the literal minus 1 drops its NUL, so the search matches just the 19 date
    // characters inside the loaded segment.
    EXPECT_NE(std::search(raw.Segment.begin(), raw.Segment.begin() + size, std::begin("2005:01:02 03:04:05"),
                          std::end("2005:01:02 03:04:05") - 1),
              raw.Segment.begin() + size);
    // A file without an own record fails with a reason and stays byte-for-byte unchanged.
    EXPECT_EQ(r.results[1], "无Zoma时间信息");
    EXPECT_EQ(ReadAll(without), withoutBytes);
}

TEST(DateTools, ShiftTakesTheRecordDateAsSourceAndWritesOnlyDateTimeOriginal)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("s.jpg");
    // The record holds a slash-form date that differs from the 2001 date in the EXIF IFD; the
    // shift starts from the record's date.
    const Bytes record = MakeOwnRecord("2004/05/06 07:08:09", std::nullopt, std::nullopt);
    WriteAll(file, InsertAfterSoi(MakeJpeg(8, 8), {CameraSegment("2001:02:03 04:05:06", record)}));
    const QString bare = dir.filePath("bare.jpg");
    WriteAll(bare, MakeJpeg(8, 8));
    CExifInfo x;
    TUnattendedBatchHost host;
    CShiftDateTime::Options plusHour;
    plusHour.distance = {0, 0, 0, 1, 0, 0};
    const BatchReport r = CShiftDateTime(x, plusHour).Run({file, bare}, host);
    EXPECT_EQ(r.results[0], "v");
    const Bytes seg = FirstSegment(file);
    // The own record is the tail of the segment and must come through the shift unchanged.
    EXPECT_EQ(Bytes(seg.end() - long(record.size()), seg.end()), record) << "record unchanged";
    CExifInfo check;
    const int size = check.LoadExifSegment(Native(file));
    check.ReadExifInfo(Native(file));
    EXPECT_GT(size, 0);
    // GetShotDateTime prefers the record's date over the shifted field, so it still reads
    // 07:08:09.
    EXPECT_EQ(ShotOf(file), "2004/05/06 07:08:09") << "the record still wins when read";
    const std::string s(reinterpret_cast<const char*>(seg.data()), seg.size());
    // The shifted value, record date plus one hour, is written into the segment in colon form.
    EXPECT_NE(s.find("2004:05:06 08:08:09"), std::string::npos);
    // The bare picture has no date to shift and fails with a reason.
    EXPECT_EQ(r.results[1], "拍摄时间平移后有误");
}
