// Moving dates between UTC offsets: reading offsets, setting the EXIF offset tags in place, and
// kaleidopix-cli shift-date --tz-from/--tz-to as a user runs it.
#include "support/ExifFixtures.h"

#include "exif/ExifInfo.h"
#include "exiftools/plain/TimeZoneShift.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kx::exiftools;
using kx::test::Bytes;

namespace {

TEST(UtcOffset, ParsesTheWrittenFormsAndRefusesTheRest)
{
    const struct {
        const char* text;
        std::optional<int> minutes;
    } cases[] = {
        {"+08:00", 480}, {"-05:30", -330}, {"+0545", 345}, {"+8", 480}, {"-00:00", 0}, {"+14:00", 840},
        {"+14:01", std::nullopt}, {"08:00", std::nullopt}, {"+08:60", std::nullopt}, {"+8:5", std::nullopt},
        {"+123", std::nullopt}, {"+ab:cd", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt},
    };
    // Accepted forms are ±hh:mm, ±hhmm and ±h; the sign is required, minutes stay below 60 and
    // +14:01 is past the limit: '-05:30' gives −(5·60 + 30) = −330 and '+0545' gives 345.
    for (const auto& c : cases)
        EXPECT_EQ(ParseUtcOffset(c.text), c.minutes) << c.text;
    // UtcOffsetText writes a sign and two-digit hours and minutes, and zero gets '+'.
    EXPECT_EQ(UtcOffsetText(480), "+08:00");
    EXPECT_EQ(UtcOffsetText(-330), "-05:30");
    EXPECT_EQ(UtcOffsetText(0), "+00:00");
}

// Builds an EXIF segment in either byte order with a fixed DateTimeOriginal and, when given,
// OffsetTime (0x9010) and OffsetTimeOriginal (0x9011); originalCount sets the latter's count field
// apart from its text.
Bytes Segment(bool big, std::optional<std::string> offset, std::optional<std::string> original,
              std::optional<std::uint32_t> originalCount = {})
{
    kx::test::TiffValues v(big);
    kx::test::ExifLayout layout;
    layout.bigEndian = big;
    std::vector<kx::test::TiffEntry> exif{v.asciiEntry(0x9003, "2004:05:06 10:00:00")};
    if (offset)
        exif.push_back(v.asciiEntry(0x9010, *offset));
    if (original)
        exif.push_back(v.asciiEntry(0x9011, *original, originalCount));
    layout.exifIfd = exif;
    return kx::test::MakeExifSegment(layout);
}

// Restarts the search one byte after each hit, so overlapping occurrences count as well.
std::size_t Count(const Bytes& bytes, const std::string& text)
{
    std::size_t n = 0;
    for (auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end()); it != bytes.end();
         it = std::search(it + 1, bytes.end(), text.begin(), text.end()))
        ++n;
    return n;
}

TEST(OffsetTags, AreSetInPlaceInEitherByteOrderAndNeverAdded)
{
    for (bool big : {false, true}) {
        Bytes both = Segment(big, "+01:00", "+01:00");
        const std::size_t size = both.size();
        // Return 1 means one tag was set, OffsetTimeOriginal; the new text has the old one's
        // length, so the segment keeps its size.
        EXPECT_EQ(SetOffsetTimes(both, std::uint32_t(size), "-05:30"), 1) << big;
        EXPECT_EQ(both.size(), size);
        EXPECT_EQ(Count(both, "-05:30"), 1u);
        EXPECT_EQ(Count(both, "+01:00"), 1u) << "OffsetTime goes with DateTime, which is not moved";

        Bytes none = Segment(big, std::nullopt, std::nullopt);
        const Bytes before = none;
        // With neither tag present nothing is added and the bytes stay identical.
        EXPECT_EQ(SetOffsetTimes(none, std::uint32_t(none.size()), "-05:30"), 0);
        EXPECT_EQ(none, before);

        // A value of another length (no terminator counted) is left as it is.
        Bytes odd = Segment(big, std::nullopt, "+01:00", 6);
        EXPECT_EQ(SetOffsetTimes(odd, std::uint32_t(odd.size()), "-05:30"), 0);
        EXPECT_EQ(Count(odd, "+01:00"), 1u);
    }
    // A cut segment: the tag's value lies outside and nothing is written.
    Bytes cut = Segment(false, std::nullopt, "+01:00");
    const std::string old = "+01:00";
    const std::size_t at = std::search(cut.begin(), cut.end(), old.begin(), old.end()) - cut.begin();
    // The given size ends three bytes into the old value, so part of it lies outside the segment
    // as passed and nothing is written, though the buffer holds it whole.
    EXPECT_EQ(SetOffsetTimes(cut, std::uint32_t(at + 3), "-05:30"), 0);
}

class ShiftDateCli : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    struct Run {
        int code;
        QString out, err;
    };
    // Runs the CLI's shift-date with the given arguments, waits up to 60 seconds, and returns the
    // exit code and both output streams.
    Run run(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli-full"), QStringList{"shift-date"} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QString picture(const QString& name, const Bytes& segment)
    {
        const QString path = tmp.path() + QLatin1Char('/') + name;
        kx::test::WriteAll(path, kx::test::InsertAfterSoi(kx::test::MakeJpeg(8, 8), {segment}));
        return path;
    }
    static std::string shot(const QString& file)
    {
        kx::exif::CExifInfo engine;
        std::string date;
        engine.GetShotDateTime(kx::test::Native(file), false, date);
        return date;
    }
};

TEST_F(ShiftDateCli, MovesBetweenZonesAndSetsTheOriginalOffsetTag)
{
    const QString tagged = picture("t.jpg", Segment(false, "+08:00", "+08:00"));
    const QString plain = picture("p.jpg", Segment(true, std::nullopt, std::nullopt));
    // From +08:00 to +01:00 is 7 hours back: 10:00 becomes 03:00 the same day, for the tagged
    // picture and the one without offset tags alike.
    const Run r = run({"--tz-from=+08:00", "--tz-to=+01:00", tagged, plain});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(shot(tagged), "2004/05/06 03:00:00");
    EXPECT_EQ(shot(plain), "2004/05/06 03:00:00");
    EXPECT_EQ(Count(kx::test::ReadAll(tagged), "+01:00"), 1u) << "OffsetTimeOriginal follows the moved date";
    EXPECT_EQ(Count(kx::test::ReadAll(tagged), "+08:00"), 1u) << "OffsetTime stays with DateTime";
    EXPECT_EQ(Count(kx::test::ReadAll(plain), "+01:00"), 0u);

    // With a distance as well: both apply.
    EXPECT_EQ(run({"--by=+0:0:1:0:0:0", "--tz-from=+01:00", "--tz-to=+01:30", plain}).code, 0);
    EXPECT_EQ(shot(plain), "2004/05/07 03:30:00");
}

TEST_F(ShiftDateCli, HelpSaysWhichOffsetTagChanges)
{
    const Run r = run({"--help"});
    ASSERT_EQ(r.code, 0);
    // simplified() joins wrapped lines and collapses spaces, so the sentence matches however the
    // help is laid out.
    const QString help = r.out.simplified();
    EXPECT_TRUE(help.contains("OffsetTimeOriginal tag a picture carries (the zone of DateTimeOriginal) is set to the "
                              "second offset"))
        << r.out.toStdString();
    // OffsetTime stays (the test above shows it): where the help names it, it says so.
    int named = 0;
    // Splitting at '. ' gives sentences; the lookahead picks those naming OffsetTime but not
    // OffsetTimeOriginal, and exactly one must exist and say the tag is kept.
    for (const QString& sentence : help.split(QStringLiteral(". "))) {
        if (!sentence.contains(QRegularExpression(QStringLiteral("OffsetTime(?!Original)"))))
            continue;
        ++named;
        EXPECT_TRUE(sentence.contains(QStringLiteral("is left as it is"))) << sentence.toStdString();
    }
    EXPECT_EQ(named, 1);
}

TEST_F(ShiftDateCli, RefusesHalfOrBadZoneOptionsWithoutTouchingFiles)
{
    const QString file = picture("t.jpg", Segment(false, "+08:00", "+08:00"));
    const Bytes before = kx::test::ReadAll(file);
    // One zone option alone, an offset past +14:00 and an offset without a sign: each must exit
    // non-zero with an error text.
    for (const QStringList& args : {QStringList{"--tz-from=+08:00", file}, QStringList{"--tz-to=+01:00", file},
                                    QStringList{"--tz-from=+08:00", "--tz-to=+15:00", file},
                                    QStringList{"--tz-from=8", "--tz-to=+01:00", file}}) {
        const Run r = run(args);
        EXPECT_NE(r.code, 0) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // Compared once after all four runs, so none of them touched the file.
    EXPECT_EQ(kx::test::ReadAll(file), before);
}

} // namespace
