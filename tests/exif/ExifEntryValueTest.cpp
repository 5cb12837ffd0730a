// Decoding single directory entries (GetEntryValue): every type, the rational modes, formats.
#include "exif/ExifInfo.h"
#include "support/TiffBuilder.h"

#include <gtest/gtest.h>

using namespace kx::test;
using kx::exif::CExifInfo;

namespace {

// Loads a segment whose IFD0 holds the one entry, and returns the entry's buffer position.
std::uint64_t loadOne(CExifInfo& x, TiffBuilder& t)
{
    // The loaded buffer has the TIFF header at 10, so GetLong(14) reads IFD0's offset from the
    // header, +10 turns it into a buffer position and +2 skips the entry count, giving the first
    // entry.
    const Bytes file = Jpeg({App1(t.build())});
    EXPECT_GT(x.LoadExifSegmentFromMemory(file), 0);
    // Must come before GetLong, so the offset is read in the builder's byte order.
    x.SetByteOrderFromSegment();
    return x.GetLong(14) + 10 + 2;
}

// mode and format are passed straight to GetEntryValue; expected is the text it must produce.
struct RationalCase {
    std::int64_t num, den;
    bool isSigned;
    int mode;
    const char* format;
    const char* expected;
};

// Each rational case runs in both byte orders.
class RationalModes : public ::testing::TestWithParam<std::tuple<RationalCase, bool>> {};

TEST_P(RationalModes, Text)
{
    const auto& [c, big] = GetParam();
    TiffBuilder t(big);
    t.rational(0, 0x1234, c.num, c.den, c.isSigned);
    CExifInfo x;
    const std::uint64_t e = loadOne(x, t);
    // The third argument, 10, is the buffer position that entry offsets count from (the TIFF
    // header); one rational is one component.
    EXPECT_EQ(x.GetEntryValue(e, c.mode, 10, c.format), 1);
    EXPECT_EQ(x.ValueText, c.expected) << c.num << "/" << c.den << " mode " << c.mode;
    if (c.num != 0 && c.den != 0) {
        // ValueNumber is the quotient after both halves are cast to 32 bits; it is checked only
        // when both are nonzero.
        EXPECT_DOUBLE_EQ(x.ValueNumber, double(std::int32_t(c.num)) / double(std::int32_t(c.den)));
    }
}

// Mode 1 writes values below 1 as "1/x" (10/1250 gives "1/125"), mode 2 as a decimal with 0.0 for
// any zero part, mode 3 as "n:d", mode 4 as the raw fraction, and mode 5 as "1/" then the value
// itself, so 1/125 rounds to "1/0".
INSTANTIATE_TEST_SUITE_P(All, RationalModes, ::testing::Combine(::testing::Values(
    RationalCase{10, 1250, false, 1, "0", "1/125"},
    RationalCase{2, 1, false, 1, "0", "2"},
    RationalCase{0, 0, false, 1, "0", "0"},
    RationalCase{15, 10, false, 1, "0.#", "1.5"},
    RationalCase{10, 600, false, 1, "0.#", "1/60"},
    RationalCase{10, 5675, false, 1, "0.#", "1/567.5"},
    RationalCase{-1, 3, true, 1, "0.#", "1/-3"},
    RationalCase{4, 2, true, 1, "0", "1/1"},      // signed: always the reciprocal form
    RationalCase{28, 10, false, 2, "0.0", "2.8"},
    RationalCase{0, 5, false, 2, "0.0", "0.0"},
    RationalCase{7, 0, false, 2, "0.0", "0.0"},
    RationalCase{-2, 3, true, 2, "0.##", "-0.67"},
    RationalCase{5, 1, false, 3, "0.#", "5:1"},
    RationalCase{313, 1000, false, 4, "0", "313/1000"},
    RationalCase{1, 125, false, 5, "0", "1/0"},
    RationalCase{125, 1, false, 5, "0", "1/125"}),
    ::testing::Bool()));

TEST(EntryValue, IntegerTypesJoinComponents)
{
    for (bool big : {false, true}) {
        // Types 3 and 8 are unsigned and signed 16-bit, 4 and 9 unsigned and signed 32-bit;
        // components are joined with commas and ValueNumber is the first one.
        struct C { std::uint16_t type; std::vector<std::uint32_t> v; const char* text; double first; };
        const C cases[] = {
            {3, {3}, "3", 3},
            {3, {1, 2}, "1,2", 1},           // 4 bytes: inside the entry
            {3, {1, 2, 3}, "1,2,3", 1},      // 6 bytes: at the offset
            {8, {0xFFFF, 2}, "-1,2", -1},
            {4, {70000}, "70000", 70000},
            {9, {0xFFFFFFFE, 5}, "-2,5", -2},
        };
        for (const C& c : cases) {
            TiffBuilder t(big);
            if (c.type == 3 || c.type == 8) {
                std::vector<std::uint16_t> s(c.v.begin(), c.v.end());
                t.shorts(0, 0x1234, s, c.type);
            } else {
                t.longs(0, 0x1234, c.v, c.type);
            }
            CExifInfo x;
            const std::uint64_t e = loadOne(x, t);
            // The return value is the component count.
            EXPECT_EQ(x.GetEntryValue(e, 2, 10, "0"), int(c.v.size()));
            EXPECT_EQ(x.ValueText, c.text);
            EXPECT_EQ(x.ValueNumber, c.first);
        }
        // Bytes, signed and unsigned.
        TiffBuilder t(big);
        // Type 1 is unsigned bytes; type 6 below is signed, where 0xFF reads as -1.
        t.raw(0, 0x1234, 1, 5, {1, 2, 3, 4, 255});
        CExifInfo x;
        std::uint64_t e = loadOne(x, t);
        x.GetEntryValue(e, 2, 10, "0");
        EXPECT_EQ(x.ValueText, "1,2,3,4,255");
        TiffBuilder s(big);
        s.raw(0, 0x1234, 6, 2, {0xFF, 7});
        e = loadOne(x, s);
        x.GetEntryValue(e, 2, 10, "0");
        EXPECT_EQ(x.ValueText, "-1,7");
    }
}

TEST(EntryValue, TextTypes)
{
    struct C { std::uint16_t type; Bytes bytes; const char* text; };
    Bytes eighty(80, 'a');
    Bytes eightyOne(81, 'a');
    // Type 2 is ASCII and type 7 undefined bytes; both give text with the byte count as the
    // result.
    const C cases[] = {
        {2, {'A', 'B', 0, 'C', 'D'}, "ABCD"},            // zeros dropped, bytes after them kept
        {2, {'A', 1, 31, 'B', 0}, "AB"},                  // control characters dropped
        {7, {'0', '2', '2', '0'}, "0220"},
        {7, {1, 2, 3, 0}, ""},
        {7, eighty, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {7, eightyOne, ""},                               // longer than 80 bytes: no text
        {2, {0xC4, 0xE3, 0xBA, 0xC3, 0}, "你好"},         // system code page (GBK)
        {2, {0xE4, 0xBD, 0xA0, 0xE5, 0xA5, 0xBD, 0}, "你好"},  // valid UTF-8 stays UTF-8
    };
    for (bool big : {false, true}) {
        for (const C& c : cases) {
            TiffBuilder t(big);
            t.raw(0, 0x1234, c.type, std::uint32_t(c.bytes.size()), c.bytes);
            CExifInfo x;
            const std::uint64_t e = loadOne(x, t);
            EXPECT_EQ(x.GetEntryValue(e, 2, 10, "0"), int(c.bytes.size()));
            EXPECT_EQ(x.ValueText, c.text);
            // Present even when the text comes out empty.
            EXPECT_TRUE(x.ValuePresent);
        }
    }
}

TEST(EntryValue, InvalidTypesFloatsAndOutOfRangeData)
{
    for (bool big : {false, true}) {
        CExifInfo x;
        TiffBuilder t(big);
        // Type 13 is rejected: the result is 0 and no value is present.
        t.raw(0, 0x1234, 13, 1, {1, 2, 3, 4});
        std::uint64_t e = loadOne(x, t);
        EXPECT_EQ(x.GetEntryValue(e, 2, 10, "0"), 0);
        EXPECT_FALSE(x.ValuePresent);

        TiffBuilder f(big);
        // A type-11 float (1.0 in little-endian bytes) counts as one present component but gets no
        // text.
        f.raw(0, 0x1234, 11, 1, {0, 0, 0x80, 0x3F});
        e = loadOne(x, f);
        EXPECT_EQ(x.GetEntryValue(e, 2, 10, "0"), 1);
        EXPECT_EQ(x.ValueText, "");
        EXPECT_TRUE(x.ValuePresent);

        // Offsets past the segment, counts that overflow 32 bits: absent, never read.
        for (std::uint32_t off : {0xFFFFFFF0u, 60000u}) {
            TiffBuilder o(big);
            // 20 ASCII bytes must lie at the offset; both offsets point past the segment, and
            // 0xFFFFFFF0 plus the base overflows 32 bits.
            o.field(0, 0x1234, 2, 20, off);
            e = loadOne(x, o);
            EXPECT_EQ(x.GetEntryValue(e, 2, 10, "0"), 0);
            EXPECT_FALSE(x.ValuePresent);
        }
        TiffBuilder huge(big);
        // 0x40000000 rationals of 8 bytes each come to 2^33 bytes, beyond 32 bits.
        huge.field(0, 0x1234, 5, 0x40000000u, 8);
        e = loadOne(x, huge);
        EXPECT_EQ(x.GetEntryValue(e, 2, 10, "0"), 0);
        // A negative base is absent as well.
        TiffBuilder n(big);
        n.ascii(0, 0x1234, "long enough text");
        e = loadOne(x, n);
        // With the base far below zero, every position it gives is out of range.
        EXPECT_EQ(x.GetEntryValue(e, 2, -100000, "0"), 0);
    }
}

} // namespace
