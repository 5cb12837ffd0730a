// Maker notes: header forms, base corrections, byte-order switches and the decoded texts.
#include "exif/ExifInfo.h"
#include "support/TiffBuilder.h"

#include <gtest/gtest.h>

using namespace kx::test;
using kx::exif::CExifInfo;

namespace {

// Copies the characters as bytes; callers build the string with an explicit length so that
// embedded zero bytes survive.
Bytes str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Takes `a` by value, so the caller's left operand stays unchanged and the joined bytes are
// returned.
Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reads a picture with the given Make whose maker note is produced by `note(offset)`, the
// offset being the maker note's TIFF offset. `fill` adds standard tags to the sub-IFD.
void readWithNote(CExifInfo& x, bool big, const char* make, std::function<Bytes(std::uint32_t)> note,
                  std::function<void(TiffBuilder&, int)> fill = {})
{
    // The file's TIFF has Make in IFD0 and a pointer to the EXIF sub-IFD. The maker note is tag
    // 0x927C of type 7 in that sub-IFD. The callback receives the note's offset inside the TIFF,
    // so notes whose offsets count from the TIFF header can be laid out correctly.
    TiffBuilder t(big);
    const int sub = t.addIfd(false);
    t.ascii(0, 0x010F, make).pointer(0, 0x8769, sub);
    // Standard tags go into the sub-IFD before the maker-note entry is added.
    if (fill)
        fill(t, sub);
    t.blob(sub, 0x927C, 7, std::move(note));
    x.ReadExifInfoFromMemory(Jpeg({App1(t.build())}));
    // ASSERT_TRUE inside a helper only returns from the helper, so the calling test goes on to its
    // own checks.
    ASSERT_TRUE(x.HasExif);
}

// Fills IFD 0 of the note with Nikon entries. Version bytes {0,2,1,0} are expected to read "0210",
// the second ISO short 400 reads "400", and texts lose their trailing spaces ("FINE  " gives
// "FINE"). The rational 3/2 reads "1.5 x", and entry 0x0088 {0,1,0,0} reads "Top" and "顶部".
void nikonEntries(TiffBuilder& m)
{
    m.undefined(0, 0x0001, {0, 2, 1, 0});
    m.shorts(0, 0x0002, {0, 400});
    m.ascii(0, 0x0003, "COLOR");
    m.ascii(0, 0x0004, "FINE  ");
    m.ascii(0, 0x0005, "SUNNY       ");
    m.ascii(0, 0x0007, "AF-S  ");
    m.rational(0, 0x0086, 3, 2);
    m.undefined(0, 0x0088, {0, 1, 0, 0});
}

// The parameter is true for a big-endian file; each test runs in both byte orders.
class NikonForms : public ::testing::TestWithParam<bool> {};

TEST_P(NikonForms, WithoutHeaderOffsetsFromTheTiffHeader)
{
    const bool big = GetParam();
    CExifInfo x;
    readWithNote(x, big, "NIKON", [&](std::uint32_t at) {
        TiffBuilder m(big);
        nikonEntries(m);
        // No header before the IFD; its offsets count from the TIFF header, which is why the
        // note's own position `at` is passed.
        return m.buildIfdOnly(0, at);
    });
    EXPECT_EQ(x.ItemValue(122, 0), "0210");
    EXPECT_EQ(x.ItemValue(20, 0), "400");
    EXPECT_EQ(x.ItemValue(127, 0), "COLOR");
    EXPECT_EQ(x.ItemValue(106, 0), "FINE");
    // DefaultValue keeps the text too; in the first-generation test it differs from the shown
    // value.
    EXPECT_EQ(x.Items[106].DefaultValue[0], "FINE");
    EXPECT_EQ(x.ItemValue(33, 0), "SUNNY");
    EXPECT_EQ(x.ItemValue(108, 0), "AF-S");
    EXPECT_EQ(x.ItemValue(110, 0), "1.5 x");
    EXPECT_EQ(x.ItemValue(115, 0), "Top");
    EXPECT_EQ(x.ItemValue(115, 1), "顶部");
}

// With every stored offset shifted by 0x120, texts read at the stored offsets would be wrong.
// Finding the "COLOR" text lets the reader work out the shift, after which all values read as in
// the unshifted case.
TEST_P(NikonForms, OffsetsOffByAConstantAreCorrectedByTheColorText)
{
    const bool big = GetParam();
    CExifInfo x;
    readWithNote(x, big, "NIKON", [&](std::uint32_t at) {
        TiffBuilder m(big);
        nikonEntries(m);
        return m.buildIfdOnly(0, at + 0x120);  // every stored offset 0x120 too large
    });
    EXPECT_EQ(x.ItemValue(127, 0), "COLOR");
    EXPECT_EQ(x.ItemValue(106, 0), "FINE");
    EXPECT_EQ(x.ItemValue(33, 0), "SUNNY");
    EXPECT_EQ(x.ItemValue(110, 0), "1.5 x");
}

TEST_P(NikonForms, EmbeddedTiffHeaderInTheOtherByteOrder)
{
    const bool big = GetParam();
    CExifInfo x;
    // The "NIKON CORPORATION" form: a 10-byte "Nikon" header, then an embedded TIFF header in the
    // byte order opposite to the file. The IFD's offsets count from that embedded header, so the
    // IFD sits at 8 and `at` is unused.
    readWithNote(x, big, "NIKON CORPORATION", [&](std::uint32_t) {
        TiffBuilder m(!big);
        nikonEntries(m);
        Bytes head = str(std::string("Nikon\0\2\x10\0\0", 10));
        // The mark matches `m`, which writes in the opposite order; put16 and put32 then add 42
        // and the IFD offset 8 in that same order.
        Bytes tiffHead = {std::uint8_t(!big ? 'M' : 'I'), std::uint8_t(!big ? 'M' : 'I')};
        m.endian().put16(tiffHead, 42);
        m.endian().put32(tiffHead, 8);
        return concat(concat(head, tiffHead), m.buildIfdOnly(0, 8));
    });
    EXPECT_EQ(x.ItemValue(20, 0), "400");
    EXPECT_EQ(x.ItemValue(106, 0), "FINE");
    EXPECT_EQ(x.ItemValue(110, 0), "1.5 x");
    EXPECT_EQ(x.ItemValue(115, 0), "Top");
}

TEST_P(NikonForms, FirstGenerationHeader)
{
    const bool big = GetParam();
    CExifInfo x;
    readWithNote(x, big, "NIKON", [&](std::uint32_t at) {
        TiffBuilder m(big);
        m.shorts(0, 0x0003, {6}).shorts(0, 0x0004, {2}).shorts(0, 0x0005, {3}).shorts(0, 0x0006, {2})
            .shorts(0, 0x0007, {5}).rational(0, 0x000A, 15, 10);
        // The first-generation header is 8 bytes, and offsets still count from the TIFF header,
        // hence at + 8. Values here are coded shorts that the reader turns into texts, for example
        // 0x0003 = 6 gives "SXGA Fine" and 0x000A = 15/10 gives "1.5 x".
        return concat(str(std::string("Nikon\0\1\0", 8)), m.buildIfdOnly(0, at + 8));
    });
    EXPECT_EQ(x.ItemValue(106, 0), "SXGA Fine");
    EXPECT_EQ(x.ItemValue(127, 1), "黑白");
    EXPECT_EQ(x.ItemValue(129, 0), "Contrast+");
    // DefaultValue can differ from the shown value: it reads "Normal" while the item shows
    // "Contrast+".
    EXPECT_EQ(x.Items[129].DefaultValue[0], "Normal");
    EXPECT_EQ(x.ItemValue(20, 0), "160");
    EXPECT_EQ(x.ItemValue(33, 0), "Cloudy");
    EXPECT_EQ(x.ItemValue(110, 0), "1.5 x");
}

// Names the instances "MM" for big-endian and "II" for little-endian.
INSTANTIATE_TEST_SUITE_P(ByteOrders, NikonForms, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "MM" : "II"; });

TEST(NikonRules, StandardValuesTakePrecedence)
{
    CExifInfo x;
    readWithNote(x, false, "NIKON", [](std::uint32_t at) {
        TiffBuilder m(false);
        // ISO is given here as the ASCII text "400" rather than two shorts, and the digital zoom
        // as 1/1, which is expected to read "no" rather than a factor.
        m.ascii(0, 0x0002, "400").ascii(0, 0x0005, "SUNNY").ascii(0, 0x0008, "RED-EYE").rational(0, 0x0086, 1, 1);
        return m.buildIfdOnly(0, at);
    }, [](TiffBuilder& t, int sub) { t.shorts(sub, 0x8827, {100}).shorts(sub, 0x9208, {1}).shorts(sub, 0x9209, {0}); });
    EXPECT_EQ(x.ItemValue(20, 0), "100");               // no comma: the standard ISO stays
    EXPECT_EQ(x.ItemValue(33, 0), "daylight");          // a known LightSource is kept
    EXPECT_EQ(x.ItemValue(34, 0), "flash did not fire");
    EXPECT_EQ(x.ItemValue(110, 0), "no");
    EXPECT_EQ(x.Items[110].DefaultValue[0], "no");

    CExifInfo y;
    readWithNote(y, false, "NIKON", [](std::uint32_t at) {
        TiffBuilder m(false);
        m.ascii(0, 0x0005, "SUNNY");
        return m.buildIfdOnly(0, at);
    }, [](TiffBuilder& t, int sub) { t.shorts(sub, 0x9208, {4}); });
    EXPECT_EQ(y.ItemValue(33, 0), "SUNNY");             // "unknown" gives way
}

// Canon: camera settings, shot information, texts and numbers.
Bytes canonNote(bool big, std::uint32_t selfOffset, int settingsCount, bool withFirmware = true)
{
    // The Canon note has no header; its offsets count from `selfOffset`. It holds a
    // camera-settings array of `settingsCount` shorts, a 16-short shot-info array, an image-type
    // text, a 24-byte firmware text, two longs and an owner text.
    TiffBuilder m(big);
    std::vector<std::uint16_t> settings(size_t(settingsCount), 0);
    // Indices at or past settingsCount are dropped, so a short array simply lacks the later
    // settings.
    auto set = [&](int i, std::uint16_t v) { if (i < settingsCount) settings[size_t(i)] = v; };
    set(1, 1); set(3, 5); set(4, 5); set(5, 1); set(7, 1); set(10, 2); set(11, 8); set(12, 1);
    set(13, 0xFFFF); set(14, 1); set(15, 0); set(16, 15); set(17, 4); set(18, 8); set(19, 0x3003); set(20, 0);
    set(28, 1);
    m.shorts(0, 0x0001, settings);
    std::vector<std::uint16_t> shot(16, 0);
    shot[7] = 2;
    // A negative value is stored as its 16-bit two's complement; the shot-info assertions expect
    // it to read as "-0.67 EV".
    shot[15] = std::uint16_t(-20);
    m.shorts(0, 0x0004, shot);
    m.ascii(0, 0x0006, "IMG:PowerShot S230 JPEG");
    // The firmware text is padded with zeros to its 24-byte count: 21 characters plus 3 zeros, or
    // 22 plus 2. With withFirmware false the text does not match "Firmware Version", and no Canon
    // items are set.
    m.raw(0, 0x0007, 2, 24, str(std::string(withFirmware ? "Firmware Version 1.02" : "Firmwire Versio  1.02.") + std::string(24 - (withFirmware ? 21 : 22), '\0')));
    m.longs(0, 0x0008, {1001234});
    m.ascii(0, 0x0009, "  Owner  ");
    // 0x01234567 is expected to read "0123-17767": the high half as four hex digits and the low
    // half 0x4567 as the decimal 17767.
    m.longs(0, 0x000C, {0x01234567});
    return m.buildIfdOnly(0, selfOffset);
}

class CanonNotes : public ::testing::TestWithParam<bool> {};

TEST_P(CanonNotes, DecodesAndCorrectsTheBaseByTheFirmwareText)
{
    const bool big = GetParam();
    // A shift of 0x40 places every stored offset 0x40 past the right one. The reader corrects the
    // base by finding the firmware text, so both passes must give identical results.
    for (std::uint32_t shift : {0u, 0x40u}) {
        CExifInfo x;
        // Standard Flash 1 and Software "x" are added beside the note; item 34 still shows the
        // Canon flash mode, and its DefaultValue slots hold the texts asserted below.
        readWithNote(x, big, "Canon", [&](std::uint32_t at) { return canonNote(big, at + shift, 29); },
                     [](TiffBuilder& t, int sub) { t.shorts(sub, 0x9209, {1}).ascii(sub, 0x0131, "x"); });
        EXPECT_EQ(x.ItemValue(105, 0), "Macro") << shift;
        EXPECT_EQ(x.ItemValue(106, 0), "super fine");
        EXPECT_EQ(x.ItemValue(34, 0), "auto + red-eye reduction");
        EXPECT_EQ(x.Items[34].DefaultValue[0], "auto");
        EXPECT_EQ(x.Items[34].DefaultValue[1], "flash did not fire");
        EXPECT_EQ(x.ItemValue(107, 0), "continuous");
        EXPECT_EQ(x.ItemValue(108, 0), "AI Servo");
        EXPECT_EQ(x.ItemValue(109, 0), "small");
        EXPECT_EQ(x.ItemValue(110, 0), "2 x");
        EXPECT_EQ(x.ItemValue(111, 0), "low");
        EXPECT_EQ(x.ItemValue(112, 0), "high");
        EXPECT_EQ(x.ItemValue(113, 0), "normal");
        EXPECT_EQ(x.ItemValue(20, 0), "auto");
        EXPECT_EQ(x.ItemValue(20, 1), "自动");
        EXPECT_EQ(x.ItemValue(32, 0), "Partial");
        EXPECT_EQ(x.ItemValue(114, 0), "locked (pan mode)");
        EXPECT_EQ(x.ItemValue(115, 0), "center");
        EXPECT_EQ(x.ItemValue(19, 0), "Portrait");          // easy-shooting mode 8
        EXPECT_EQ(x.ItemValue(19, 1), "肖像");
        EXPECT_EQ(x.ItemValue(116, 0), "fired");
        EXPECT_EQ(x.ItemValue(33, 0), "Cloudy");
        EXPECT_EQ(x.ItemValue(117, 0), "-0.67 EV");
        EXPECT_EQ(x.ItemValue(118, 0), "IMG:PowerShot S230 JPEG");
        // Item 8 comes from the firmware text, keeping only the part after "Firmware Version ".
        EXPECT_EQ(x.ItemValue(8, 0), "1.02");
        EXPECT_EQ(x.ItemValue(119, 0), "001-0234");
        EXPECT_EQ(x.ItemValue(120, 0), "Owner");
        EXPECT_EQ(x.ItemValue(121, 0), "0123-17767");
    }
}

TEST_P(CanonNotes, NoFirmwareTextNoItems)
{
    const bool big = GetParam();
    CExifInfo x;
    // Without a recognisable firmware text the reader sets none of the maker-note items 105 to
    // 131.
    readWithNote(x, big, "Canon", [&](std::uint32_t at) { return canonNote(big, at, 29, false); });
    for (int n = 105; n <= 131; ++n)
        EXPECT_FALSE(x.ItemHasValue(n)) << n;
}

TEST_P(CanonNotes, ShortSettingsStopAtTheCount)
{
    const bool big = GetParam();
    CExifInfo x;
    // Seventeen settings cover indices 0 to 16 only, and a standard ISO of 200 is present in the
    // sub-IFD.
    readWithNote(x, big, "Canon", [&](std::uint32_t at) { return canonNote(big, at, 17); },
                 [](TiffBuilder& t, int sub) { t.shorts(sub, 0x8827, {200}); });
    EXPECT_EQ(x.ItemValue(113, 0), "normal");
    EXPECT_EQ(x.ItemValue(20, 0), "200");   // the standard ISO stays
    EXPECT_FALSE(x.ItemHasValue(32));        // index 17 not reached
    EXPECT_FALSE(x.ItemHasValue(114));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, CanonNotes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "MM" : "II"; });

// The bool is ignored: the note is always little-endian whatever the file's order. It starts with
// "FUJIFILM" and a 4-byte offset 12 to the IFD, and its offsets count from the note's own start,
// so `at` is not needed.
Bytes fujifilmNote(bool)
{
    TiffBuilder m(false);  // always little-endian
    m.ascii(0, 0x0000, "0130", false);
    m.ascii(0, 0x1000, "NORMAL ");
    m.shorts(0, 0x1001, {4}).shorts(0, 0x1002, {769}).shorts(0, 0x1003, {256}).shorts(0, 0x1004, {512})
        .shorts(0, 0x1010, {3}).rational(0, 0x1011, -2, 3, true).shorts(0, 0x1020, {1}).shorts(0, 0x1021, {1})
        .shorts(0, 0x1030, {1}).shorts(0, 0x1031, {768}).shorts(0, 0x1300, {1}).shorts(0, 0x1301, {1})
        .shorts(0, 0x1302, {1});
    Bytes head = str("FUJIFILM");
    head.insert(head.end(), {12, 0, 0, 0});
    return concat(head, m.buildIfdOnly(0, 12));
}

TEST(FujifilmNotes, AlwaysLittleEndianFromTheNoteStart)
{
    for (bool big : {false, true}) {
        CExifInfo x;
        readWithNote(x, big, "FUJIFILM", [&](std::uint32_t) { return fujifilmNote(big); });
        // The expected texts are matched byte for byte, spelling and trailing spaces included, and
        // must come out the same for both file byte orders.
        EXPECT_EQ(x.ItemValue(122, 0), "0130");
        EXPECT_EQ(x.ItemValue(106, 0), "NORMAL");
        EXPECT_EQ(x.ItemValue(113, 0), "hard");
        EXPECT_EQ(x.ItemValue(33, 0), "DaywhiteColor-fluorescencey");
        EXPECT_EQ(x.ItemValue(112, 0), "hight");
        EXPECT_EQ(x.ItemValue(111, 0), "low");
        EXPECT_EQ(x.ItemValue(34, 1), "去红眼");
        EXPECT_EQ(x.ItemValue(117, 0), "-0.67 EV");
        EXPECT_EQ(x.ItemValue(105, 0), "On");
        EXPECT_EQ(x.ItemValue(108, 0), "Manual Focus");
        EXPECT_EQ(x.ItemValue(123, 0), "On");
        EXPECT_EQ(x.ItemValue(19, 0), "Manual exposure");
        EXPECT_EQ(x.ItemValue(124, 0), "Blur warning");
        EXPECT_EQ(x.ItemValue(125, 0), "Out of focus");
        EXPECT_EQ(x.ItemValue(126, 0), "Over exposure ");
        EXPECT_EQ(x.Items[126].DefaultValue[0], "AE good");
    }
}

// The note's "FUJIFILM" bytes alone do not select the Fujifilm reader; the Make tag does, so no
// maker-note items appear.
TEST(FujifilmNotes, ChosenByMakeNotByNote)
{
    CExifInfo x;
    readWithNote(x, false, "SomeOtherBrand", [&](std::uint32_t) { return fujifilmNote(false); });
    for (int n = 105; n <= 131; ++n)
        EXPECT_FALSE(x.ItemHasValue(n)) << n;
}

TEST(OlympusNotes, EntriesAndCounts)
{
    for (bool big : {false, true}) {
        CExifInfo x;
        // The Olympus header is 8 bytes, and offsets count from the TIFF header, hence at + 8.
        // Here a zoom of 1/1 reads "0 x", unlike Nikon's "no", and 2/1 reads "2 x".
        readWithNote(x, big, "OLYMPUS OPTICAL CO.,LTD", [&](std::uint32_t at) {
            TiffBuilder m(big);
            m.shorts(0, 0x0201, {3}).shorts(0, 0x0202, {2}).rational(0, 0x0204, 1, 1).ascii(0, 0x0207, "SX756")
                .ascii(0, 0x0209, "Someone here");
            return concat(str(std::string("OLYMP\0\1\0", 8)), m.buildIfdOnly(0, at + 8));
        });
        EXPECT_EQ(x.ItemValue(106, 0), "SHQ");
        EXPECT_EQ(x.ItemValue(105, 1), "超级微距模式");
        EXPECT_EQ(x.ItemValue(110, 0), "0 x");
        EXPECT_EQ(x.ItemValue(8, 0), "SX756");
        EXPECT_EQ(x.ItemValue(120, 0), "Someone here");

        CExifInfo y;
        readWithNote(y, big, "OLYMPUS", [&](std::uint32_t at) {
            TiffBuilder m(big);
            m.rational(0, 0x0204, 2, 1);
            return concat(str(std::string("OLYMP\0\1\0", 8)), m.buildIfdOnly(0, at + 8));
        });
        EXPECT_EQ(y.ItemValue(110, 0), "2 x");

        // A count of 300 in both byte orders: nothing is read.
        CExifInfo z;
        readWithNote(z, big, "OLYMPUS", [&](std::uint32_t) {
            // Builds the note by hand so that the count field holds the bytes 0x01, 0x2C, which is
            // 300 read big-endian, followed by one raw entry.
            Bytes note = str(std::string("OLYMP\0\1\0", 8));
            note.insert(note.end(), {0x01, 0x2C});
            Bytes entry = {0x02, 0x01, 0x02, 0x01, 0x00, 0x03, 0x00, 0x03, 0, 0, 0, 0, 0, 3, 0, 3, 0, 0, 0, 0};
            note.insert(note.end(), entry.begin(), entry.end());
            return note;
        });
        // With that count the reader takes no entries, so item 106 stays empty.
        EXPECT_FALSE(z.ItemHasValue(106));
    }
}

TEST(OlympusNotes, PictureInfoTextCorrectsTheBase)
{
    for (bool big : {false, true}) {
        CExifInfo x;
        readWithNote(x, big, "OLYMPUS", [&](std::uint32_t at) {
            TiffBuilder m(big);
            // The stored offsets are 0x300 too large. The reader corrects the base by finding the
            // "[pictureInfo]" text that entry 0x0208 points at, and only then does the owner text
            // read correctly.
            m.raw(0, 0x0208, 2, 14, str(std::string("[pictureInfo]") + '\0'));
            m.ascii(0, 0x0209, "Owner of the camera");
            // Every stored offset 0x300 too large; entry 0x0208 points at the "[pictureInfo]" text.
            return concat(str(std::string("OLYMP\0\1\0", 8)), m.buildIfdOnly(0, at + 8 + 0x300));
        });
        EXPECT_EQ(x.ItemValue(120, 0), "Owner of the camera") << big;
    }
}

TEST(CasioNotes, EntriesPrecedenceAndSwappedCount)
{
    for (bool big : {false, true}) {
        for (bool swapped : {false, true}) {
            CExifInfo x;
            readWithNote(x, big, "CASIO", [&](std::uint32_t at) {
                // With `swapped` the note's IFD is written in the order opposite to the file, so
                // the reader must work out the note's byte order on its own; results must not
                // change.
                TiffBuilder m(swapped ? !big : big);
                m.shorts(0, 0x0001, {5}).shorts(0, 0x0002, {3}).shorts(0, 0x0003, {4}).shorts(0, 0x0004, {4})
                    .shorts(0, 0x0005, {15}).longs(0, 0x0006, {1500}).shorts(0, 0x0007, {129})
                    .longs(0, 0x000A, {65537}).shorts(0, 0x000B, {2}).shorts(0, 0x000C, {1}).shorts(0, 0x000D, {2});
                return m.buildIfdOnly(0, at);
            }, [](TiffBuilder& t, int sub) { t.shorts(sub, 0x9209, {1}); });
            EXPECT_EQ(x.ItemValue(19, 0), "Landscape Mode") << big << swapped;
            EXPECT_EQ(x.ItemValue(19, 1), "风景模式");
            EXPECT_EQ(x.ItemValue(106, 0), "Fine");
            EXPECT_EQ(x.ItemValue(108, 0), "Manual Focus");
            EXPECT_EQ(x.ItemValue(34, 0), "flash fired");  // standard flash kept
            EXPECT_EQ(x.ItemValue(117, 0), "Strong");
            // The long 1500 at 0x0006 is shown with a " mm" unit.
            EXPECT_EQ(x.ItemValue(31, 0), "1500 mm");
            EXPECT_EQ(x.ItemValue(33, 0), "Manual");
            EXPECT_EQ(x.ItemValue(110, 0), "2 x");
            EXPECT_EQ(x.ItemValue(110, 1), "2 x");
            EXPECT_EQ(x.ItemValue(113, 1), "锐化");
            EXPECT_EQ(x.ItemValue(111, 0), "Low");
            EXPECT_EQ(x.ItemValue(112, 0), "High");
        }
        // A standard exposure program stays; an unlisted recording mode and zoom read "unknown".
        CExifInfo y;
        readWithNote(y, big, "CASIO", [&](std::uint32_t at) {
            TiffBuilder m(big);
            // Recording mode 7 and zoom 0 are not among the values the reader lists, so both show
            // "unknown" in each language.
            m.shorts(0, 0x0001, {7}).longs(0, 0x000A, {0});
            return m.buildIfdOnly(0, at);
        });
        EXPECT_EQ(y.ItemValue(19, 0), "unknown");
        EXPECT_EQ(y.ItemValue(19, 1), "未知");
        EXPECT_EQ(y.ItemValue(110, 0), "unknown");
        CExifInfo z;
        readWithNote(z, big, "CASIO", [&](std::uint32_t at) {
            TiffBuilder m(big);
            m.shorts(0, 0x0001, {5});
            return m.buildIfdOnly(0, at);
        }, [](TiffBuilder& t, int sub) { t.shorts(sub, 0x8822, {2}); });
        EXPECT_EQ(z.ItemValue(19, 0), "program normal");
    }
}

TEST(MakerNotes, ByteOrderOfTheFileIsRestored)
{
    // After a Fujifilm note (little-endian) inside a big-endian file, later sub-IFD entries
    // still read big-endian.
    CExifInfo x;
    TiffBuilder t(true);
    const int sub = t.addIfd(false);
    t.ascii(0, 0x010F, "FUJIFILM").pointer(0, 0x8769, sub);
    t.blob(sub, 0x927C, 7, [](std::uint32_t) { return fujifilmNote(true); });
    // PixelXDimension follows the maker note in the sub-IFD, so it is read only after the
    // little-endian note has been handled.
    t.shorts(sub, 0xA002, {1600});
    x.ReadExifInfoFromMemory(Jpeg({App1(t.build())}));
    EXPECT_EQ(x.ItemValue(43, 0), "1600");
    // 0x4949 is "II"; ByteOrder is expected to be back to that value after the read.
    EXPECT_EQ(x.ByteOrder, 0x4949);  // the order before the read
}

} // namespace
