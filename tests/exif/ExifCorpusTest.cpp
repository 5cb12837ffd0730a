// The real camera files of the shared corpus against the reference reader's numeric values.
#include "exif/ExifInfo.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

using kx::exif::CExifInfo;

namespace {

QJsonObject reference(const std::string& jpeg)
{
    QFile f(QString::fromStdString(jpeg + ".n.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).array().at(0).toObject();
}

// Strings come back as they are, numbers rounded to whole text (2.6 gives "3"), and anything else
// as an empty string.
std::string refText(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString().toStdString();
    if (v.isDouble())
        return std::to_string(std::llround(v.toDouble()));
    return {};
}

// "1/125s" or "2s" as seconds.
double seconds(const std::string& t)
{
    // "1/125" gives 0.008 and "2" gives 2; any other text goes to stod, which throws when it is
    // not a number.
    if (t.rfind("1/", 0) == 0)
        return 1.0 / std::stod(t.substr(2));
    return std::stod(t);
}

// The reference's numeric flash values mapped to the reader's flash texts; values not listed count
// as "unknown".
const std::map<int, const char*> kFlash = {
    {0, "flash did not fire"}, {1, "flash fired"}, {5, "flash fired but strobe return light not detected"},
    {7, "flash fired and strobe return light detected"}, {9, "flash fired"}, {15, "NightFraming"},
    {16, "Not fired, compulsory flash mode, return light not detected"}, {24, "flash did not fire"},
    {25, "Flash automatically"}, {31, "automatically"}, {89, "Fired(Auto/red-eye)"},
};

// A key that is absent from the reference reads as 0 in Qt, so it looks up the entry for 0.
std::string lookup(const std::map<int, const char*>& m, const QJsonValue& v)
{
    auto it = m.find(int(std::lround(v.toDouble())));
    return it == m.end() ? "unknown" : it->second;
}

// Compares the reader's item texts with the reference sidecar: item 2 make, 3 model, 22 date, 17
// exposure, 18 F-number, 20 ISO, 35 focal length, then maker-note items chosen by MakerCode.
void checkFile(const std::string& path)
{
    SCOPED_TRACE(path);
    const QJsonObject ref = reference(path);
    ASSERT_FALSE(ref.isEmpty());
    CExifInfo x;
    x.ReadExifInfo(path);
    auto has = [&](const char* k) { return ref.contains(QLatin1String(k)); };
    auto val = [&](const char* k) { return ref.value(QLatin1String(k)); };
    auto en = [&](int item) { return x.ItemValue(item, 0); };

    if (has("IFD0:Make")) {
        EXPECT_EQ(en(2), CExifInfo::Trim(refText(ref, "IFD0:Make")));
    }
    if (has("IFD0:Model")) {
        std::string model = CExifInfo::Trim(refText(ref, "IFD0:Model"));
        const std::string upper = CExifInfo::UpperAscii(model);
        // For maker codes 1, 101 and 401 the reader drops the make word from the model, so the
        // expected text drops its first 6 characters (a five-letter word and a space) and is
        // trimmed.
        if ((x.MakerCode == 1 && upper.starts_with("NIKON")) || (x.MakerCode == 101 && upper.starts_with("CANON"))
            || (x.MakerCode == 401 && upper.starts_with("KODAK")))
            model = CExifInfo::Trim(model.substr(6));
        EXPECT_EQ(en(3), model);
    }
    if (has("ExifIFD:DateTimeOriginal")) {
        EXPECT_EQ(en(22), CExifInfo::DateText(refText(ref, "ExifIFD:DateTimeOriginal")));
    }
    if (has("ExifIFD:ExposureTime")) {
        const double want = val("ExifIFD:ExposureTime").toDouble();
        const std::string t = en(17);
        ASSERT_TRUE(t.ends_with("s")) << t;
        // The tolerance is 1% plus 0.1 ms, so 0.008 s may differ by 0.00018 s.
        EXPECT_NEAR(seconds(t.substr(0, t.size() - 1)), want, want * 0.01 + 1e-4) << t;
    }
    if (has("ExifIFD:FNumber")) {
        const std::string t = en(18);
        ASSERT_TRUE(t.starts_with("F")) << t;
        // ApertureValue, when present, stands in for FNumber (the reference prints it as an F-number).
        const double want = has("ExifIFD:ApertureValue") ? val("ExifIFD:ApertureValue").toDouble()
                                                         : val("ExifIFD:FNumber").toDouble();
        // 0.051 lets a value printed to one decimal match the reference's finer value.
        EXPECT_NEAR(std::stod(t.substr(1)), want, 0.051) << t;
    }
    // Uses the maker-note ISO only when its text has a space and a nonzero number after it, as in
    // "0 200", which expects "200"; otherwise the Exif ISO is used.
    const bool nikonIso = has("Nikon:ISO") && refText(ref, "Nikon:ISO").find(' ') != std::string::npos
        && std::stol(refText(ref, "Nikon:ISO").substr(refText(ref, "Nikon:ISO").find(' ') + 1)) != 0;
    if (nikonIso) {
        EXPECT_EQ(en(20), refText(ref, "Nikon:ISO").substr(refText(ref, "Nikon:ISO").find(' ') + 1));
    } else if (has("ExifIFD:ISO")) {
        EXPECT_EQ(en(20), refText(ref, "ExifIFD:ISO"));
    }
    // For JPEG files the raw value, the current value and the file query all equal the reference;
    // with no orientation tag GetOrientation gives -1.
    if (has("IFD0:Orientation")) {
        EXPECT_EQ(x.OrientationValue, val("IFD0:Orientation").toInt());
        EXPECT_EQ(x.GetCurrentOrientation(), val("IFD0:Orientation").toInt());
        EXPECT_EQ(x.GetOrientation(path), val("IFD0:Orientation").toInt());
    } else {
        EXPECT_EQ(x.GetOrientation(path), -1);
    }
    if (has("ExifIFD:FocalLength")) {
        const std::string t = en(35);
        ASSERT_TRUE(t.ends_with(" mm")) << t;
        // stod reads the number before the " mm" suffix.
        EXPECT_NEAR(std::stod(t), val("ExifIFD:FocalLength").toDouble(), 0.0051);
    }

    // Maker notes, through our texts.
    if (x.MakerCode == 101) {
        const std::map<int, const char*> quality = {{2, "normal"}, {3, "fine"}, {5, "super fine"}};
        const std::map<int, const char*> macro = {{1, "Macro"}, {2, "Normal"}};
        const std::map<int, const char*> focus = {{0, "One-Shot"}, {1, "AI Servo"}, {2, "AI Focus"}, {3, "MF"},
                                                  {4, "Single"}, {5, "Continuous"}, {6, "MF"}};
        const std::map<int, const char*> flash = {{0, "flash did not fire"}, {1, "auto"}, {2, "on"},
                                                  {3, "red-eye reduction"}, {4, "slow synchro"},
                                                  {5, "auto + red-eye reduction"}, {6, "on + red-eye reduction"},
                                                  {16, "external flash"}};
        const std::map<int, const char*> white = {{0, "auto"}, {1, "Sunny"}, {2, "Cloudy"}, {3, "Tungsten"},
                                                  {4, "fluorescence"}, {5, "Flash"}, {6, "Custom"}};
        EXPECT_EQ(en(106), lookup(quality, val("Canon:Quality")));
        EXPECT_EQ(en(105), lookup(macro, val("Canon:MacroMode")));
        EXPECT_EQ(en(108), lookup(focus, val("Canon:FocusMode")));
        EXPECT_EQ(en(34), lookup(flash, val("Canon:CanonFlashMode")));
        EXPECT_EQ(en(33), lookup(white, val("Canon:WhiteBalance")));
        if (has("Canon:FileNumber")) {
            const auto v = std::uint32_t(val("Canon:FileNumber").toDouble());
            char buf[32];
            // 1234567 gives 1234 kept to 16 bits, 234 after % 1000, and 567: "234-0567".
            std::snprintf(buf, sizeof buf, "%03u-%04u", unsigned(std::uint16_t(v / 1000) % 1000), unsigned(v % 1000));
            EXPECT_EQ(en(119), buf);
        }
        if (has("Canon:SerialNumber")) {
            const auto v = std::uint32_t(val("Canon:SerialNumber").toDouble());
            char buf[32];
            // The high 16 bits in hex and the low 16 in decimal: 0x00120345 gives "0012-00837".
            std::snprintf(buf, sizeof buf, "%04X-%05u", unsigned(v >> 16), unsigned(v & 0xFFFF));
            EXPECT_EQ(en(121), buf);
        }
    } else if (x.MakerCode == 201) {
        const std::map<int, const char*> offOn = {{0, "Off"}, {1, "On"}};
        const std::map<int, const char*> focus = {{0, "Auto Focus"}, {1, "Manual Focus"}};
        const std::map<int, const char*> flash = {{0, "Auto"}, {1, "On"}, {2, "Off"}, {3, "Red-eye red"}, {4, "external flash"}};
        const std::map<int, const char*> white = {{0, "Auto"}, {256, "Daylight"}, {512, "Cloudy"}, {1024, "Incandenscense"}};
        EXPECT_EQ(en(106), CExifInfo::Trim(refText(ref, "FujiFilm:Quality")));
        EXPECT_EQ(en(105), lookup(offOn, val("FujiFilm:Macro")));
        EXPECT_EQ(en(108), lookup(focus, val("FujiFilm:FocusMode")));
        EXPECT_EQ(en(34), lookup(flash, val("FujiFilm:FujiFlashMode")));
        EXPECT_EQ(en(33), lookup(white, val("FujiFilm:WhiteBalance")));
    } else if (x.MakerCode == 1) {
        if (has("Nikon:Quality") && val("Nikon:Quality").isString()) {
            EXPECT_EQ(en(106), CExifInfo::Trim(refText(ref, "Nikon:Quality")));
        }
        if (has("Nikon:Quality") && val("Nikon:Quality").isDouble()) {
            const std::map<int, const char*> quality = {{1, "VGA Basic"}, {2, "VGA Normal"}, {3, "VGA Fine"},
                                                        {4, "SXGA Basic"}, {5, "SXGA Normal"}, {6, "SXGA Fine"}};
            EXPECT_EQ(en(106), lookup(quality, val("Nikon:Quality")));
        }
        if (has("Nikon:FocusMode")) {
            EXPECT_EQ(en(108), CExifInfo::Trim(refText(ref, "Nikon:FocusMode")));
        }
        // White balance is compared only when there is no LightSource tag, which would otherwise
        // supply item 33.
        if (has("Nikon:WhiteBalance") && !has("ExifIFD:LightSource")) {
            EXPECT_EQ(en(33), CExifInfo::Trim(refText(ref, "Nikon:WhiteBalance")));
        }
        if (has("ExifIFD:Flash")) {
            EXPECT_EQ(en(34), lookup(kFlash, val("ExifIFD:Flash")));
        }
    } else if (x.MakerCode == 301 && has("Olympus:Quality")) {
        const std::map<int, const char*> quality = {{1, "SQ"}, {2, "HQ"}, {3, "SHQ"}, {5, "SHQ"}};
        const std::map<int, const char*> macro = {{0, "Normal"}, {1, "Macro"}, {2, "Super Macro Mode"}};
        EXPECT_EQ(en(106), lookup(quality, val("Olympus:Quality")));
        EXPECT_EQ(en(105), lookup(macro, val("Olympus:Macro")));
    } else if (x.MakerCode == 501 && has("Casio:RecordingMode")) {
        // Only the first Casio maker-note format (a plain directory) is decoded.
        const std::map<int, const char*> quality = {{1, "Economy"}, {2, "Normal"}, {3, "Fine"}};
        const std::map<int, const char*> focus = {{2, "Macro"}, {3, "Auto Focus"}, {4, "Manual Focus"}, {5, "Infinity"}};
        const std::map<int, const char*> white = {{1, "Auto"}, {2, "Tungsten"}, {3, "Daylight"}, {4, "Fluorescent"},
                                                  {5, "Shade"}, {129, "Manual"}};
        EXPECT_EQ(en(106), lookup(quality, val("Casio:Quality")));
        EXPECT_EQ(en(108), lookup(focus, val("Casio:FocusMode")));
        EXPECT_EQ(en(33), lookup(white, val("Casio:WhiteBalance")));
    } else if (has("ExifIFD:Flash") && x.MakerCode != 501) {
        EXPECT_EQ(en(34), lookup(kFlash, val("ExifIFD:Flash")));
    }

    // The quick queries agree with the full read.
    std::string shot;
    // The quick date query must match the full read's date item whenever the full read found one.
    x.GetShotDateTime(path, true, shot, 0, true);
    if (has("ExifIFD:DateTimeOriginal") && !en(22).empty()) {
        EXPECT_EQ(shot, en(22));
    }
    if (has("IFD0:Make")) {
        EXPECT_EQ(x.CameraMake, CExifInfo::Trim(refText(ref, "IFD0:Make")));
    }
    // Only JPEG-compressed thumbnails (compression 6): the file position minus the buffer position
    // equals the segment's file position, and the buffer at ThumbPos starts with the JPEG start
    // marker FF D8.
    if (has("IFD1:ThumbnailOffset") && val("IFD1:Compression").toInt() == 6) {
        EXPECT_EQ(x.ThumbLength, val("IFD1:ThumbnailLength").toInt());
        EXPECT_EQ(x.ThumbFilePos, val("IFD1:ThumbnailOffset").toInt());  // the reference counts from the file start
        EXPECT_EQ(x.ThumbFilePos - x.ThumbPos, int(x.SegmentFilePos));
        EXPECT_EQ(x.Segment[size_t(x.ThumbPos)], 0xFF);
        EXPECT_EQ(x.Segment[size_t(x.ThumbPos) + 1], 0xD8);
    }
}

TEST(ExifCorpus, CameraFilesAgreeWithTheReference)
{
    KX_REQUIRE_CORPUS();
    int checked = 0;
    for (const std::string& path : kx::test::corpusJpegs()) {
        // Broken and no-EXIF files have their own tests below.
        if (path.find("/broken_") != std::string::npos || path.find("/noexif_") != std::string::npos)
            continue;
        checkFile(path);
        ++checked;
    }
    // Guards against a corpus that is found but nearly empty.
    EXPECT_GT(checked, 20);
}

TEST(ExifCorpus, FilesWithoutExif)
{
    KX_REQUIRE_CORPUS();
    for (const std::string& path : kx::test::corpusJpegs()) {
        if (path.find("/noexif_") == std::string::npos)
            continue;
        CExifInfo x;
        EXPECT_FALSE(x.HasExifSegment(path)) << path;
        // -2 is the code for a readable file with no EXIF segment.
        EXPECT_EQ(x.LoadExifSegment(path), -2) << path;
        x.ReadExifInfo(path);
        EXPECT_FALSE(x.HasExif) << path;
    }
}

TEST(ExifCorpus, BrokenFilesReadWithoutCrashing)
{
    KX_REQUIRE_CORPUS();
    for (const std::string& path : kx::test::corpusJpegs()) {
        if (path.find("/broken_") == std::string::npos)
            continue;
        SCOPED_TRACE(path);
        CExifInfo x;
        x.ReadExifInfo(path);
        std::string shot;
        x.GetShotDateTime(path, true, shot, 0, true);
        x.GetOrientation(path);
        // Every read ends inside the buffer and the thumbnail, when found, lies inside the segment.
        if (x.ThumbPos >= 0) {
            EXPECT_LT(std::uint32_t(x.ThumbPos), x.LoadedSize);
        }
        // Truncated files still give a header and a date item, since the date lies before the cut.
        if (path.find("truncated") != std::string::npos) {
            EXPECT_TRUE(x.HasExif);
            EXPECT_FALSE(x.ItemValue(22, 0).empty());
        }
    }
}

TEST(ExifCorpus, ExifOffsetStoredAsTextIsNotFollowed)
{
    KX_REQUIRE_CORPUS();
    const std::string path = kx::test::corpusDir().toStdString() + "/broken_exifoffset_wrong_type.jpg";
    CExifInfo x;
    x.ReadExifInfo(path);
    EXPECT_TRUE(x.HasExif);
    // An Exif IFD pointer stored as text is not followed: the Exif IFD position stays 0 and the
    // exposure item (17) stays empty.
    EXPECT_EQ(x.ExifIfdPos, 0u);
    EXPECT_FALSE(x.ItemHasValue(17));
}

} // namespace
