// The pattern parser: which texts are patterns, and what their elements are.
#include "filetools/RenamePattern.h"

#include <gtest/gtest.h>

using namespace kx::filetools;

// One input text and the result code Parse should return for it.
struct PatternCase {
    const char* pattern;
    PatternResult result;
};

class PatternResultTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternResultTest, GivesItsResultCode)
{
    TRenamePattern p;
    EXPECT_EQ(p.Parse(QString::fromUtf8(GetParam().pattern)), GetParam().result) << GetParam().pattern;
}

// Only blank text is Empty. Lower-case letters and spaces around field parts still parse. A
// counter accepts a begin and a step up to 65535 and a width up to 127, and one more than each
// fails. A step of 0 or below, or no step at all, is an invalid field, and a year takes only 2 or
// 4 digits.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternResultTest,
    ::testing::Values(
        PatternCase{"   ", PatternResult::Empty},
        PatternCase{"<Y:4><M><D>_<C5+1:3>", PatternResult::Ok},
        PatternCase{" < y:2 >< m >-<uN><ln><f><e><h><i><s>", PatternResult::Ok},
        PatternCase{"<C0+1:1><C65535+65535:127>", PatternResult::Ok},
        PatternCase{"a/b", PatternResult::ForbiddenChar},
        PatternCase{"name<", PatternResult::ForbiddenChar},          // unmatched '<'
        PatternCase{"a<>b", PatternResult::ForbiddenChar},           // nothing between
        PatternCase{"x>y", PatternResult::ForbiddenChar},
        PatternCase{"a|b", PatternResult::ForbiddenChar},
        PatternCase{"<C1+0:3>", PatternResult::InvalidField},        // step 0
        PatternCase{"<C65536+1:3>", PatternResult::InvalidField},    // begin beyond its limit
        PatternCase{"<C1+1:128>", PatternResult::InvalidField},      // width beyond its limit
        PatternCase{"<C1+-5:3>", PatternResult::InvalidField},       // a step the counter dialog allows
        PatternCase{"<C1:3>", PatternResult::InvalidField},
        PatternCase{"<Y:3>", PatternResult::InvalidField},
        PatternCase{"<X>", PatternResult::InvalidField},             // unknown letter
        PatternCase{"<Y:4/>", PatternResult::InvalidField}));

TEST(RenamePattern, KeepsLiteralsBetweenFieldsAndStartsCountersAtTheirBegin)
{
    TRenamePattern p;
    // The counter element starts with current equal to its begin (7) and keeps step 2 and width 4.
    // The text on each side of it becomes a literal.
    ASSERT_EQ(p.Parse(QStringLiteral("IMG_<c7+2:4>-x")), PatternResult::Ok);
    const auto& e = p.Elements();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, ElementKind::Literal);
    EXPECT_EQ(e[0].text, QStringLiteral("IMG_"));
    EXPECT_EQ(e[1].kind, ElementKind::Counter);
    EXPECT_EQ(e[1].current, 7);
    EXPECT_EQ(e[1].step, 2);
    EXPECT_EQ(e[1].width, 4);
    EXPECT_EQ(e[2].text, QStringLiteral("-x"));
}

TEST(RenamePattern, RefusesMoreThanNinetyEightElements)
{
    QString ok, tooMany;
    // Each a<N> is a literal plus a field, so 49 of them make 98 elements. A trailing b after a
    // field is a 99th element and is refused.
    for (int i = 0; i < 49; ++i)
        ok += QStringLiteral("a<N>");  // 98 elements
    tooMany = ok + QStringLiteral("b");
    TRenamePattern p;
    EXPECT_EQ(p.Parse(ok), PatternResult::Ok);
    EXPECT_EQ(p.Elements().size(), 98u);
    EXPECT_EQ(p.Parse(tooMany), PatternResult::TooManyElements);
}

TEST(RenamePattern, DateUnitOfTheCounterResetFollowsTheSmallestDateField)
{
    struct Case {
        const char* pattern;
        DateUnit unit;
    } cases[] = {
        {"<Y:4><M><D>", DateUnit::Day}, {"<D><C1+1:1>", DateUnit::Day}, {"<Y:2><M>", DateUnit::Month},
        {"<Y:4>", DateUnit::Year},      {"<H><I><S>", DateUnit::None},  {"<N>", DateUnit::None},
    };
    // The reset unit is the smallest date field present: day, month or year. Time fields and the
    // old name give None.
    for (const Case& c : cases) {
        TRenamePattern p;
        ASSERT_EQ(p.Parse(QString::fromUtf8(c.pattern)), PatternResult::Ok);
        EXPECT_EQ(p.ResetUnit(), c.unit) << c.pattern;
    }
}
