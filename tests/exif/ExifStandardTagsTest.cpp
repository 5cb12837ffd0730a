// Standard tags of IFD0, IFD1 and the Exif sub-IFD: items, texts, defaults and cross-item rules.
#include "exif/ExifInfo.h"
#include "support/TiffBuilder.h"

#include <gtest/gtest.h>

using namespace kx::test;
using kx::exif::CExifInfo;

namespace {

// A picture whose IFD0 / Exif sub-IFD / IFD1 are filled by the callbacks.
struct Picture {
    // The constructor creates the Exif sub-IFD and IFD1 up front, so every fill callback can use
    // their indices. The sub-IFD is only reachable from IFD0 once exif() writes the 0x8769
    // pointer, so a case that never calls exif() produces a file without an Exif sub-IFD.
    explicit Picture(bool big) : t(big)
    {
        sub = t.addIfd(false);
        ifd1 = t.addIfd(true);
    }
    TiffBuilder t;
    int sub;
    int ifd1;
    // Guards against writing the 0x8769 pointer twice when exif() is called more than once on the
    // same picture.
    bool hasSub = false;
    // Returns *this so a case can write the chain p.exif().t.shorts(...) in one expression.
    Picture& exif()
    {
        if (!hasSub)
            t.pointer(0, 0x8769, sub);
        hasSub = true;
        return *this;
    }
    // Wraps the built TIFF in an APP1 segment inside a minimal JPEG and parses it from memory.
    // Because read() returns void, a failed ASSERT_TRUE leaves only this helper early; the calling
    // test body keeps running and its later checks report the failure again.
    void read(CExifInfo& x)
    {
        x.ReadExifInfoFromMemory(Jpeg({App1(t.build())}));
        ASSERT_TRUE(x.HasExif);
    }
};

// One table row: how to fill the picture, which item index to read back, and the texts expected
// from it.
struct TagCase {
    const char* name;
    std::function<void(Picture&)> fill;
    // Index into CExifInfo::Items, also passed to ItemHasValue and ItemValue.
    int item;
    // Expected ItemValue for language 0; zh is compared against language 1.
    const char* en;
    const char* zh;  // nullptr: same as en
    // Compared with Items[item].DefaultValue[0]; DefaultValue[1] is expected to be empty in every
    // row.
    const char* def; // expected first default, nullptr: none
};

// The bool parameter selects the byte order of the built TIFF: true is big-endian ("MM"), false is
// little-endian ("II").
class StandardTags : public ::testing::TestWithParam<bool> {};

TEST_P(StandardTags, Texts)
{
    const bool big = GetParam();
    // The APEX rows give worked numbers. ShutterSpeedValue 6.9 gives 2^6.9 ≈ 119.4, shown as
    // "1/119s", and -1 gives 2^1 = 2, shown as "2s". ApertureValue 2.97 gives √2^2.97 ≈ 2.80, so
    // item 18 reads "F2.8" even when FNumber says 3.5. ExposureBias -2/3 rounds to "-0.67 EV".
    // FocalLength 173/32 = 5.406 is shown as "5.41 mm". Several rows read an item other than the
    // tag's own, for example ExposureTime into item 26 or ExposureIndex into item 20.
    const std::vector<TagCase> cases = {
        {"compression 6 in IFD1", [](Picture& p) { p.t.shorts(p.ifd1, 0x0103, {6}); }, 58, "JPEG compression", "JPEG压缩", "JPEG compression"},
        {"compression 1", [](Picture& p) { p.t.shorts(p.ifd1, 0x0103, {1}); }, 58, "no compression", "无压缩", "JPEG compression"},
        {"XResolution IFD0", [](Picture& p) { p.t.rational(0, 0x011A, 72, 1); }, 5, "72", nullptr, nullptr},
        {"XResolution IFD1", [](Picture& p) { p.t.rational(p.ifd1, 0x011A, 72, 1); }, 64, "72", nullptr, nullptr},
        {"ResolutionUnit 1", [](Picture& p) { p.t.shorts(0, 0x0128, {1}); }, 7, "", nullptr, nullptr},
        {"ResolutionUnit 3", [](Picture& p) { p.t.shorts(0, 0x0128, {3}); }, 7, "cm", "厘米", nullptr},
        {"DateTime", [](Picture& p) { p.t.ascii(0, 0x0132, "2004:05:06 07:08:09"); }, 9, "2004/05/06 07:08:09", nullptr, nullptr},
        {"DateTime zero", [](Picture& p) { p.t.ascii(0, 0x0132, "0000:00:00 00:00:00"); }, 9, "", nullptr, nullptr},
        {"DateTime nine chars", [](Picture& p) { p.t.ascii(0, 0x0132, "2004:05:0"); }, 9, "", nullptr, nullptr},
        {"Orientation 3", [](Picture& p) { p.t.shorts(0, 0x0112, {3}); }, 4, "(0,0)->(bottom, right side)", "(0,0)的位置为(底部,右边)", nullptr},
        {"Orientation 9", [](Picture& p) { p.t.shorts(0, 0x0112, {9}); }, 4, "unknown", "未知", nullptr},
        {"WhitePoint", [](Picture& p) { p.t.rationals(0, 0x013E, {{313, 1000}, {329, 1000}}); }, 10, "313/1000,329/1000", nullptr, nullptr},
        {"YCbCrCoefficients", [](Picture& p) { p.t.rationals(0, 0x0211, {{299, 1000}, {587, 1000}, {114, 1000}}); }, 12, "0.299,0.587,0.114", nullptr, nullptr},
        {"JPEGInterchangeFormat hex", [](Picture& p) { p.t.longs(p.ifd1, 0x0201, {160}); }, 68, "0x00A0", nullptr, nullptr},
        {"hex keeps all digits", [](Picture& p) { p.t.longs(p.ifd1, 0x0202, {0x1A2B3}); }, 69, "0x1A2B3", nullptr, nullptr},
        {"YCbCrPositioning", [](Picture& p) { p.t.shorts(0, 0x0213, {2}); }, 13, "datum point", "基准点", nullptr},
        {"Software trimmed", [](Picture& p) { p.t.ascii(0, 0x0131, "  v1.0  "); }, 8, "v1.0", nullptr, nullptr},
        {"ExposureTime 1/60", [](Picture& p) { p.exif().t.rational(p.sub, 0x829A, 1, 60); }, 17, "1/60s", "1/60秒", nullptr},
        {"ExposureTime 15/10", [](Picture& p) { p.exif().t.rational(p.sub, 0x829A, 15, 10); }, 17, "1.5s", "1.5秒", nullptr},
        {"ExposureTime 0/0", [](Picture& p) { p.exif().t.rational(p.sub, 0x829A, 0, 0); }, 17, "0s", "0秒", nullptr},
        {"ExposureTime fills shutter", [](Picture& p) { p.exif().t.rational(p.sub, 0x829A, 1, 60); }, 26, "1/60s", "1/60秒", nullptr},
        {"FNumber", [](Picture& p) { p.exif().t.rational(p.sub, 0x829D, 28, 10); }, 18, "F2.8", nullptr, nullptr},
        {"ExposureProgram", [](Picture& p) { p.exif().t.shorts(p.sub, 0x8822, {3}); }, 19, "aperture priority", "自动光圈优先", "program normal"},
        {"ISO", [](Picture& p) { p.exif().t.shorts(p.sub, 0x8827, {200}); }, 20, "200", nullptr, "100"},
        {"ShutterSpeedValue 6.9", [](Picture& p) { p.exif().t.rational(p.sub, 0x9201, 69, 10, true); }, 26, "1/119s", "1/119秒", nullptr},
        {"ShutterSpeedValue -1", [](Picture& p) { p.exif().t.rational(p.sub, 0x9201, -1, 1, true); }, 26, "2s", "2秒", nullptr},
        {"ApertureValue APEX", [](Picture& p) { p.exif().t.rational(p.sub, 0x9202, 297, 100); }, 27, "2.97 APEX", nullptr, nullptr},
        {"FNumber from ApertureValue", [](Picture& p) { p.exif().t.rational(p.sub, 0x829D, 35, 10).rational(p.sub, 0x9202, 297, 100); }, 18, "F2.8", nullptr, nullptr},
        {"Brightness", [](Picture& p) { p.exif().t.rational(p.sub, 0x9203, -5, 4, true); }, 28, "-1.25 APEX", nullptr, nullptr},
        {"ExposureBias -2/3", [](Picture& p) { p.exif().t.rational(p.sub, 0x9204, -2, 3, true); }, 29, "-0.67 EV", nullptr, "0 EV"},
        {"ExposureBias 0/1", [](Picture& p) { p.exif().t.rational(p.sub, 0x9204, 0, 1, true); }, 29, "0 EV", nullptr, "0 EV"},
        {"MaxApertureValue 0/1", [](Picture& p) { p.exif().t.rational(p.sub, 0x9205, 0, 1); }, 30, "F1.0", nullptr, nullptr},
        {"SubjectDistance", [](Picture& p) { p.exif().t.rational(p.sub, 0x9206, 1234, 1000); }, 31, "1.234 m", nullptr, nullptr},
        {"MeteringMode 0", [](Picture& p) { p.exif().t.shorts(p.sub, 0x9207, {0}); }, 32, "unknown", "未知", "multi-segment"},
        {"LightSource 4", [](Picture& p) { p.exif().t.shorts(p.sub, 0x9208, {4}); }, 33, "unknown", "未知", "auto"},
        {"LightSource 20", [](Picture& p) { p.exif().t.shorts(p.sub, 0x9208, {20}); }, 33, "D55", "阴天", "auto"},
        {"Flash 16", [](Picture& p) { p.exif().t.shorts(p.sub, 0x9209, {16}); }, 34, "Not fired, compulsory flash mode, return light not detected", "自动，未闪", "flash did not fire"},
        {"FocalLength", [](Picture& p) { p.exif().t.rational(p.sub, 0x920A, 173, 32); }, 35, "5.41 mm", nullptr, nullptr},
        {"FocalLength whole", [](Picture& p) { p.exif().t.rational(p.sub, 0x920A, 6, 1); }, 35, "6.0 mm", nullptr, nullptr},
        {"UserComment", [](Picture& p) { const Bytes v = {0, 0, 0, 0, 0, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', ' '}; p.exif().t.undefined(p.sub, 0x9286, v); }, 37, "hello", nullptr, nullptr},
        {"ColorSpace 65535", [](Picture& p) { p.exif().t.shorts(p.sub, 0xA001, {0xFFFF}); }, 42, "unknown", "未知", nullptr},
        {"ExposureIndex fills ISO", [](Picture& p) { p.exif().t.rational(p.sub, 0xA215, 400, 1); }, 20, "400", nullptr, nullptr},
        {"DigitalZoomRatio", [](Picture& p) { p.exif().t.rational(p.sub, 0xA404, 3, 2); }, 110, "3/2", nullptr, "0"},
        {"DigitalZoomRatio zero", [](Picture& p) { p.exif().t.rational(p.sub, 0xA404, 0, 100); }, 110, "0", nullptr, "0"},
        {"Contrast", [](Picture& p) { p.exif().t.shorts(p.sub, 0xA408, {1}); }, 111, "Soft", nullptr, "normal"},
        {"Sharpness other", [](Picture& p) { p.exif().t.shorts(p.sub, 0xA40A, {7}); }, 113, "unknown", "未知", "normal"},
        {"Program kept by scene 0", [](Picture& p) { p.exif().t.shorts(p.sub, 0x8822, {2}).shorts(p.sub, 0xA406, {0}); }, 19, "program normal", "自动编程", "program normal"},
        {"scene 0 alone", [](Picture& p) { p.exif().t.shorts(p.sub, 0xA406, {0}); }, 19, "Auto", "自动", "Auto"},
        {"scene 3 over program", [](Picture& p) { p.exif().t.shorts(p.sub, 0x8822, {2}).shorts(p.sub, 0xA406, {3}); }, 19, "Night scene", "夜景模式", "Auto"},
        {"macro on Auto", [](Picture& p) { p.exif().t.shorts(p.sub, 0xA406, {0}).shorts(p.sub, 0xA40C, {1}); }, 19, "MacroMode", "特写模式", "Auto"},
        {"distance range", [](Picture& p) { p.exif().t.shorts(p.sub, 0xA40C, {1}); }, 105, "On", "打开", "Off"},
        {"Misc tag in sub-IFD", [](Picture& p) { p.exif().t.rational(p.sub, 0xA20B, 1, 4); }, 96, "0.25", nullptr, nullptr},
        {"GPS pointer shown", [](Picture& p) { p.t.longs(0, 0x8825, {500}); }, 91, "500", nullptr, nullptr},
    };
    // Each row gets a fresh Picture and a fresh CExifInfo, so no tag or default carries over from
    // one row to the next.
    for (const TagCase& c : cases) {
        Picture p(big);
        c.fill(p);
        CExifInfo x;
        p.read(x);
        // The streamed name identifies the failing row, because all rows run inside one test.
        EXPECT_TRUE(x.ItemHasValue(c.item)) << c.name;
        EXPECT_EQ(x.ItemValue(c.item, 0), c.en) << c.name;
        // A null zh means the Chinese text is expected to equal the English one.
        EXPECT_EQ(x.ItemValue(c.item, 1), c.zh ? c.zh : c.en) << c.name;
        // Checks that defaults are set per item, even when the row's tag itself was read; for
        // example, compression 1 still has "JPEG compression" as its default.
        EXPECT_EQ(x.Items[size_t(c.item)].DefaultValue[0], c.def ? c.def : "") << c.name;
        EXPECT_EQ(x.Items[size_t(c.item)].DefaultValue[1], "") << c.name;
    }
}

// Names the two instances after the TIFF byte-order marks, so a failure shows which layout broke.
INSTANTIATE_TEST_SUITE_P(ByteOrders, StandardTags, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "MM" : "II"; });

// All four tags sit in one sub-IFD. Item 26 keeps ExposureTime's 1/125s rather than the 1/8s that
// APEX 3 would give. Item 20 keeps ISO 100, while ExposureIndex 800 still appears on its own in
// item 50.
TEST(StandardTagRules, FirstShutterSpeedAndIsoWin)
{
    Picture p(false);
    p.exif().t.rational(p.sub, 0x829A, 1, 125).shorts(p.sub, 0x8827, {100}).rational(p.sub, 0x9201, 3, 1, true)
        .rational(p.sub, 0xA215, 800, 1);
    CExifInfo x;
    p.read(x);
    EXPECT_EQ(x.ItemValue(26, 0), "1/125s");
    EXPECT_EQ(x.ItemValue(20, 0), "100");
    EXPECT_EQ(x.ItemValue(50, 0), "800");
}

TEST(StandardTagRules, ThumbnailOrientationDoesNotReplaceThePictures)
{
    // Runs with and without an IFD0 orientation. IFD1 always carries 1, and that value only counts
    // when IFD0 has none.
    for (bool withIfd0 : {true, false}) {
        Picture p(true);
        if (withIfd0)
            p.t.shorts(0, 0x0112, {6});
        p.t.shorts(p.ifd1, 0x0112, {1});
        CExifInfo x;
        p.read(x);
        EXPECT_EQ(x.GetCurrentOrientation(), withIfd0 ? 6 : 1);
        EXPECT_EQ(x.ItemValue(4, 0), withIfd0 ? "(0,0)->(right side,top)" : "(0,0)->(top,left side)");
    }
}

TEST(StandardTagRules, UserCommentOfEightBytesChangesNothing)
{
    Picture p(true);
    // Eight bytes are exactly the character-code prefix with no text after it, so item 37 must
    // stay empty. Compare the "UserComment" row, where text follows the prefix.
    p.exif().t.undefined(p.sub, 0x9286, Bytes(8, 'A'));
    CExifInfo x;
    p.read(x);
    EXPECT_FALSE(x.ItemHasValue(37));
}

TEST(StandardTagRules, ExposureProgramFiveForOlympus)
{
    // The same ExposureProgram value 5 is read with two different Make strings. With the first
    // string it reads as a scene mode; with "Other" it reads as the standard text.
    for (const char* make : {"OLYMPUS OPTICAL CO.,LTD", "Other"}) {
        Picture p(false);
        p.t.ascii(0, 0x010F, make);
        p.exif().t.shorts(p.sub, 0x8822, {5});
        CExifInfo x;
        p.read(x);
        EXPECT_EQ(x.ItemValue(19, 0), std::string(make) == "Other" ? "program creative" : "Sports scene");
    }
}

TEST(StandardTagRules, BrandDetectionAndModelTrimming)
{
    // code is the expected MakerCode; shownModel is item 3 in both languages, after a leading
    // brand word has been removed from the model.
    struct C { const char* make; const char* model; int code; const char* shownModel; };
    // The first row shows that the make is matched after trimming and regardless of case. The last
    // row shows that an unlisted make gives MakerCode 0 and an untouched model.
    const C cases[] = {
        {"  nikon corporation  ", "NIKON D70", 1, "D70"},
        {"NIKON", "E900", 1, "E900"},
        {"Canon", "Canon PowerShot S230", 101, "PowerShot S230"},
        {"FUJIFILM", "FinePix S5500", 201, "FinePix S5500"},
        {"OLYMPUS IMAGING CORP.", "E-P3", 301, "E-P3"},
        {"EASTMAN KODAK COMPANY", "KODAK DC3400 ZOOM DIGITAL CAMERA", 401, "DC3400 ZOOM DIGITAL CAMERA"},
        {"CASIO COMPUTER CO.,LTD.", "EX-S1", 501, "EX-S1"},
        {"SONY", "DSC-H9", 0, "DSC-H9"},
    };
    for (bool big : {false, true}) {
        for (const C& c : cases) {
            Picture p(big);
            p.t.ascii(0, 0x010F, c.make).ascii(0, 0x0110, c.model);
            CExifInfo x;
            p.read(x);
            EXPECT_EQ(x.MakerCode, c.code) << c.make;
            EXPECT_EQ(x.ItemValue(3, 0), c.shownModel) << c.make;
            EXPECT_EQ(x.ItemValue(3, 1), c.shownModel) << c.make;
        }
    }
}

// The parser must end on directory cycles and bad offsets and still return the tags it reached
// before the loop.
TEST(StandardTagRules, LoopingAndBrokenDirectoriesEnd)
{
    // IFD1's next pointer leads back to IFD0; the sub-IFD pointer leads to IFD0 as well.
    for (bool big : {false, true}) {
        TiffBuilder t(big);
        const int ifd1 = t.addIfd(true);
        // The Exif pointer in IFD0 names IFD index 0, IFD0 itself, which makes the first cycle.
        t.ascii(0, 0x010F, "Canon").pointer(0, 0x8769, 0);
        t.rational(ifd1, 0x011A, 96, 1);
        Bytes tiff = t.build();
        // Patch IFD1's next offset (the last 4 bytes of its directory) to IFD0 (8).
        const Endian e(big);
        // A first parse only finds where IFD1 lies, so its next-IFD link can be patched
        // afterwards.
        CExifInfo probe;
        probe.ReadExifInfoFromMemory(Jpeg({App1(tiff)}));
        ASSERT_NE(probe.Ifd1Pos, 0u);
        // Ifd1Pos counts from the start of the APP1 segment, and the TIFF header begins 10 bytes
        // in, so subtracting 10 gives the TIFF offset. Then 2 skips the entry count and 12 skips
        // IFD1's single XResolution entry, landing on the next-IFD link.
        const size_t nextAt = probe.Ifd1Pos - 10 + 2 + 12;
        // TIFF offset 8 is where IFD0 starts, so IFD1 now links back to IFD0.
        e.set32(tiff, nextAt, 8);
        CExifInfo x;
        x.ReadExifInfoFromMemory(Jpeg({App1(tiff)}));
        EXPECT_TRUE(x.HasExif);
        EXPECT_EQ(x.ItemValue(2, 0), "Canon");
        EXPECT_EQ(x.ItemValue(64, 0), "96");
        std::string shot;
        // Only checks that the date lookup returns on the looping data; its result is not
        // compared.
        x.GetShotDateTimeFromMemory(Jpeg({App1(tiff)}), true, shot, true);
        // With no orientation tag anywhere, GetOrientation reports -1.
        EXPECT_EQ(x.GetOrientation(), -1);
    }
    // IFD0 offset beyond the segment, an entry count larger than the segment.
    for (std::uint32_t ifd0 : {0xFFFFFFF0u, 4u}) {
        TiffBuilder t(false);
        t.ascii(0, 0x010F, "Canon");
        Bytes tiff = t.build();
        // Byte 4 of the TIFF data is the IFD0 offset field of the little-endian header.
        Endian(false).set32(tiff, 4, ifd0);
        CExifInfo x;
        x.ReadExifInfoFromMemory(Jpeg({App1(tiff)}));
        // A directory that cannot be walked still leaves HasExif set; only its tags are missing.
        EXPECT_TRUE(x.HasExif);
    }
}

// The dictionary is filled when CExifInfo is constructed, with no picture read.
TEST(Dictionary, TitlesAndDescriptions)
{
    CExifInfo x;
    EXPECT_EQ(x.Items[1].KeyName, "ImageDescription");
    EXPECT_EQ(x.Items[1].Description[0], "Describes image.");
    EXPECT_EQ(x.Items[1].Description[1], "照片的简单描述.");
    // Some Chinese titles pad with ideographic spaces (U+3000) or full-width letters, so the
    // comparison needs exact code points.
    EXPECT_EQ(x.Items[18].ChineseTitle, "光\u3000\u3000圈");
    EXPECT_EQ(x.Items[20].ChineseTitle, "Ｉ Ｓ Ｏ");
    EXPECT_EQ(x.Items[46].ChineseTitle, "\"ExifR98\"信息位置");
    EXPECT_EQ(x.Items[54].Description[1], x.Items[54].Description[0]);
    EXPECT_EQ(x.Items[74].ChineseTitle, "NewSubfileType(Misc)");
    EXPECT_EQ(x.Items[107].ChineseTitle, "ContinuousDriveMode(Maker)");
    EXPECT_EQ(x.Items[122].KeyName, "MakerNoteVersion");
    // Items 1 to 131 all have key names. Only the listed indices have descriptions, in both
    // languages at once.
    for (int n = 1; n <= 131; ++n) {
        EXPECT_FALSE(x.Items[size_t(n)].KeyName.empty()) << n;
        const bool described = n <= 73 || n == 105 || n == 106 || n == 108 || (n >= 111 && n <= 113) || n == 117
            || (n >= 122 && n <= 126);
        EXPECT_EQ(!x.Items[size_t(n)].Description[0].empty(), described) << n;
        EXPECT_EQ(!x.Items[size_t(n)].Description[1].empty(), described) << n;
        // From 105 upward, every key except index 122 carries the "(Maker)" suffix.
        if (n >= 105 && n != 122) {
            EXPECT_TRUE(x.Items[size_t(n)].KeyName.ends_with("(Maker)")) << n;
        }
    }
    // Indices 132 to 141 exist in Items but are unused and keep empty key names.
    for (int n = 132; n <= 141; ++n)
        EXPECT_TRUE(x.Items[size_t(n)].KeyName.empty()) << n;
}

} // namespace
