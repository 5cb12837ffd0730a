// The resolution a written JPEG states: the figure asked for, or none at all, and what an EXIF
// block kept from the source says.
#include "support/ExifFixtures.h"
#include "support/TestImages.h"

#include "imaging/JpegCodec.h"

#include <gtest/gtest.h>

using namespace kx::imaging;
using namespace kx::imaging::test;

namespace {

// The IFD0 entry tags the fixtures write for the horizontal and vertical resolution and for its
// unit; each resolution is stored as a numerator and denominator.
constexpr std::uint16_t kXResolution = 0x011A;
constexpr std::uint16_t kYResolution = 0x011B;
constexpr std::uint16_t kResolutionUnit = 0x0128;
constexpr std::uint16_t kUnitNone = 1, kUnitInch = 2, kUnitCm = 3;

// The JFIF header's unit and densities of encoded bytes (APP0 right after SOI).
struct Jfif {
    int unit = -1, x = -1, y = -1;
};
// Offsets assume APP0 directly follows SOI at byte 0: marker at 2–3, length at 4–5, "JFIF" plus
// its terminating zero at 6–10 (all five bytes compared), unit at 13, and big-endian densities at
// 14–15 and 16–17. Short input or any other first segment returns the default -1 fields, so a
// missing header fails every comparison instead of reading stray bytes.
Jfif jfifOf(const QByteArray& jpeg)
{
    const auto* d = u8(jpeg);
    if (jpeg.size() < 20 || d[2] != 0xFF || d[3] != 0xE0 || std::memcmp(d + 6, "JFIF", 5) != 0)
        return {};
    return {d[13], (d[14] << 8) | d[15], (d[16] << 8) | d[17]};
}

// A kept EXIF marker (payload after the length) with these IFD0 entries.
JpegMarker exifMarker(bool big, const std::vector<kx::test::TiffEntry>& ifd0)
{
    kx::test::ExifLayout layout;
    layout.bigEndian = big;
    layout.ifd0 = ifd0;
    const kx::test::Bytes segment = kx::test::MakeExifSegment(layout);
    // The first four bytes of the built segment are dropped, so the JpegMarker holds only the
    // payload, with 0xE1 as its code.
    return {0xE1, QByteArray(reinterpret_cast<const char*>(segment.data()) + 4, qsizetype(segment.size() - 4))};
}

} // namespace

// With both figures 0, the encoder must still write a JFIF header, but with unit 0 and a 1:1
// aspect, and decoding it must give 0 dpi. The second half shows that any nonzero figure switches
// the unit to 1 and writes the density unchanged.
TEST(JpegResolution, NoFigureWritesAnAspectOnlyHeaderThatReadsAsNone)
{
    EncodeOptions o;
    o.xDpi = o.yDpi = 0;
    QByteArray out;
    ASSERT_EQ(encodeJpeg(smoothBitmap(64, 48), o, out), ImageError::None);
    const Jfif j = jfifOf(out);
    EXPECT_EQ(j.unit, 0);
    EXPECT_EQ(j.x, 1);
    EXPECT_EQ(j.y, 1);
    const DecodeResult r = decodeJpeg(u8(out), size_t(out.size()));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.xDpi, 0);
    EXPECT_EQ(r.yDpi, 0);

    o.xDpi = 180;
    o.yDpi = 180;
    ASSERT_EQ(encodeJpeg(smoothBitmap(64, 48), o, out), ImageError::None);
    EXPECT_EQ(jfifOf(out).unit, 1);
    EXPECT_EQ(jfifOf(out).x, 180);
}

// An empty unit means no ResolutionUnit entry is written at all; xDpi and yDpi are the expected
// results, with 0 meaning no resolution is stated.
struct ResolutionCase {
    const char* name;
    bool big;
    std::optional<std::uint16_t> unit;
    std::uint32_t xNum, xDen, yNum, yDen;
    int xDpi, yDpi;
};

class ExifResolutionTest : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(ExifResolutionTest, ReadsTheFirstDirectorysFigures)
{
    const ResolutionCase c = GetParam();
    const kx::test::TiffValues v(c.big);
    std::vector<kx::test::TiffEntry> ifd0{v.rationalEntry(kXResolution, c.xNum, c.xDen),
                                         v.rationalEntry(kYResolution, c.yNum, c.yDen)};
    if (c.unit)
        ifd0.push_back(v.shortEntry(kResolutionUnit, *c.unit));
    // A comment marker (0xFE) comes before the EXIF one, so exifResolution has to pass over
    // unrelated markers to reach it.
    const JpegResolution r = exifResolution({{0xFE, QByteArray("comment")}, exifMarker(c.big, ifd0)});
    EXPECT_EQ(r.xDpi, c.xDpi);
    EXPECT_EQ(r.yDpi, c.yDpi);
}

// Worked figures: in Centimetre, 118 × 2.54 = 299.72 must give 300 and 59 × 2.54 = 149.86 must
// give 150, so the result is not truncated. In InchBigEndian, 360/2 must give 180, so the rational
// is divided out. UnitNone and a zero denominator both report 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExifResolutionTest,
    ::testing::Values(ResolutionCase{"Inch", false, kUnitInch, 72, 1, 72, 1, 72, 72},
                      ResolutionCase{"InchBigEndian", true, kUnitInch, 180, 1, 360, 2, 180, 180},
                      ResolutionCase{"NoUnitMeansInch", false, std::nullopt, 300, 1, 300, 1, 300, 300},
                      ResolutionCase{"Centimetre", false, kUnitCm, 118, 1, 59, 1, 300, 150},
                      ResolutionCase{"UnitNone", false, kUnitNone, 72, 1, 72, 1, 0, 0},
                      ResolutionCase{"ZeroDenominator", false, kUnitInch, 72, 0, 72, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// stated() must be false for an empty marker list, for an APP1 marker with a non-EXIF payload, and
// for an EXIF header whose IFD0 offset lies beyond its 14 bytes.
TEST(JpegResolution, NoExifOrABrokenOneStatesNothing)
{
    EXPECT_FALSE(exifResolution({}).stated());
    EXPECT_FALSE(exifResolution({{0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29)}}).stated());
    // The directory offset points past the end.
    QByteArray cut("Exif\0\0II*\0\xF0\0\0\0", 14);
    EXPECT_FALSE(exifResolution({{0xE1, cut}}).stated());
}
