/*
 * Checks how the slideshow style picks transition numbers and how it stores its settings. A seeded
 * style draws each enabled effect exactly once per cycle of 145, and it never draws 117 or 119 to
 * 122. With transitions off it returns 0. Delay, Speed and SlideTransitions load with their
 * defaults from an empty in-memory registry and survive a save and reload under section
 * "SlideShow".
 */
#include "settings/VxRegistryControl.h"
#include "browse/slideshow/SlideShowStyle.h"
#include "platform/MemoryRegistryBackend.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

using kx::browse::TSlideShowStyle;

TEST(SlideShowStyle, EveryUsableEffectOnceBeforeAnyRepeats)
{
    TSlideShowStyle style;
    // A fixed seed makes the draw order repeatable, though the checks below hold for any order.
    style.Seed(7);
    // 150 numbers less the five excluded ones checked in the next test.
    ASSERT_EQ(style.EnabledCount(), 145);
    for (int cycle = 0; cycle < 3; ++cycle) {
        std::set<int> seen;
        for (int i = 0; i < 145; ++i) {
            const int n = style.NextTransition();
            ASSERT_GE(n, 1);
            ASSERT_LE(n, 150);
            ASSERT_TRUE(style.IsEnabled(n)) << n;
            ASSERT_TRUE(seen.insert(n).second) << "effect " << n << " repeated within cycle " << cycle;
        }
        EXPECT_EQ(style.UsedCount(), 0);  // the 146th starts a new cycle
    }
    // One draw after three full cycles shows that the used count starts again from zero.
    style.NextTransition();
    EXPECT_EQ(style.UsedCount(), 1);
}

TEST(SlideShowStyle, NeverChoosesTheExcludedNumbers)
{
    TSlideShowStyle style;
    for (int n : {117, 119, 120, 121, 122})
        EXPECT_FALSE(style.IsEnabled(n));
    EXPECT_TRUE(style.IsEnabled(118));
    EXPECT_TRUE(style.IsEnabled(123));
}

TEST(SlideShowStyle, NoTransitionsMeansEffectZero)
{
    TSlideShowStyle style;
    style.SlideTransitions = false;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(style.NextTransition(), 0);
    // With transitions off no effect is drawn, so nothing counts as used.
    EXPECT_EQ(style.UsedCount(), 0);
}

TEST(SlideShowStyle, SettingsDefaultsAndRoundTrip)
{
    kx::settings::TVxRegistryControl reg(std::make_unique<kx::platform::MemoryRegistryBackend>());
    TSlideShowStyle style;
    // An empty memory backend, so every value read here is a default.
    style.LoadSettings(reg);
    EXPECT_TRUE(style.SlideTransitions);
    EXPECT_EQ(style.Delay, 2000);
    EXPECT_EQ(style.Speed, 40);
    style.SlideTransitions = false;
    // Values unlike the defaults, so the round trip cannot pass by falling back to them.
    style.Delay = 0;
    style.Speed = 1000;
    style.SaveSettings(reg);
    // The fallbacks true and -1 differ from what was saved, so a missing key fails the check.
    EXPECT_FALSE(reg.ReadBool("SlideShow", "SlideTransitions", true));
    EXPECT_EQ(reg.ReadInteger("SlideShow", "Delay", -1), 0);
    EXPECT_EQ(reg.ReadInteger("SlideShow", "Speed", -1), 1000);
    // A fresh object, so its values can come only from the registry.
    TSlideShowStyle again;
    again.LoadSettings(reg);
    EXPECT_FALSE(again.SlideTransitions);
    EXPECT_EQ(again.Delay, 0);
    EXPECT_EQ(again.Speed, 1000);
}

} // namespace
