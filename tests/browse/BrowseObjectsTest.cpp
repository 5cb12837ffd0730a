/*
 * Checks the settings-backed browsing objects (slide-show style, picture display, file list
 * display and image basket), each over a fresh in-memory registry from memoryStore. Each test
 * first reads from an empty store to get the defaults. It then changes values, either straight
 * through the registry or through the object's own setters, and reads them back, so loading and
 * saving must agree on section and key names. Stored values outside the allowed range are expected
 * to read as the defaults.
 */
#include "settings/VxRegistryControl.h"
#include "browse/FileListDisplay.h"
#include "browse/ImageBasket.h"
#include "browse/PictureDisplay.h"
#include "browse/slideshow/SlideShowStyle.h"
#include "platform/MemoryRegistryBackend.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using namespace kx::browse;

// Each call builds a separate store, so no test sees values another one wrote. The root path is
// set before any read or write, so every key lands under one root.
std::unique_ptr<kx::settings::TVxRegistryControl> memoryStore()
{
    auto reg = std::make_unique<kx::settings::TVxRegistryControl>(std::make_unique<kx::platform::MemoryRegistryBackend>());
    reg->SetRootPath("\\Software\\Zoma\\Kaleidopix");
    return reg;
}

TEST(SlideShowStyle, EveryUsableTransitionOnceBeforeAnyRepeats)
{
    TSlideShowStyle style;
    style.Seed(7);
    // The pool holds 145 enabled transitions, and the numbers checked below are not among them.
    EXPECT_EQ(style.EnabledCount(), 145);
    for (int cycle = 0; cycle < 2; ++cycle) {
        std::set<int> seen;
        // Drawing exactly EnabledCount() times must give 145 distinct enabled transitions. The
        // second cycle shows the pool starts over after it empties instead of repeating or running
        // dry.
        for (int i = 0; i < 145; ++i) {
            const int t = style.NextTransition();
            EXPECT_TRUE(style.IsEnabled(t)) << t;
            EXPECT_TRUE(seen.insert(t).second) << "repeat of " << t;
        }
        // After a full round the used count is back to zero, so the next draw begins a fresh
        // round.
        EXPECT_EQ(style.UsedCount(), 0);
        // These five numbers must never be drawn in either cycle.
        for (int off : {117, 119, 120, 121, 122})
            EXPECT_EQ(seen.count(off), 0u);
    }
    style.SlideTransitions = false;
    // With transitions switched off, NextTransition gives 0 whatever the pool still holds.
    EXPECT_EQ(style.NextTransition(), 0);
}

TEST(SlideShowStyle, SettingsDefaultsAndRoundTrip)
{
    auto reg = memoryStore();
    TSlideShowStyle style;
    // An empty store gives the defaults: transitions on, Delay 2000, Speed 40.
    style.LoadSettings(*reg);
    EXPECT_TRUE(style.SlideTransitions);
    EXPECT_EQ(style.Delay, 2000);
    EXPECT_EQ(style.Speed, 40);
    style.SlideTransitions = false;
    style.Delay = 500;
    style.Speed = 10;
    style.SaveSettings(*reg);
    // A second, fresh object reading the same store proves the values were written to it, not only
    // kept in the first object.
    TSlideShowStyle again;
    again.LoadSettings(*reg);
    EXPECT_FALSE(again.SlideTransitions);
    EXPECT_EQ(again.Delay, 500);
    EXPECT_EQ(again.Speed, 10);
}

TEST(PictureDisplay, LoadsPicDispAndStartsAtFitWindow)
{
    auto reg = memoryStore();
    TPictureDisplay d;
    d.LoadSettings(*reg);
    EXPECT_EQ(d.DCFunc(), 2);
    EXPECT_TRUE(d.AutoDispTime());
    EXPECT_TRUE(d.DCRotateByArea());
    EXPECT_TRUE(d.AutoRotate());
    EXPECT_FALSE(d.MWZoom());
    // Values go straight into the PicDisp section, and the display is put at 250 percent zoom. The
    // reload takes DCFunc and MWZoom from the store, but zoom returns to FitWindow at 100 percent
    // even though 250 is stored.
    reg->WriteInteger("PicDisp", "DCFunc", 1);
    reg->WriteInteger("PicDisp", "ZoomPercent", 250);
    reg->WriteBool("PicDisp", "MWZoom", true);
    d.SetZoomMode(TPictureDisplay::Percentage, 250);
    d.LoadSettings(*reg);
    EXPECT_EQ(d.DCFunc(), 1);
    EXPECT_TRUE(d.MWZoom());
    EXPECT_EQ(d.Zoom(), TPictureDisplay::FitWindow);
    EXPECT_EQ(d.ZoomPercent(), 100);
}

TEST(FileListDisplay, SizeIndexOutsideTheRangeReadsAsThreeAndSettersWriteOnChange)
{
    auto reg = memoryStore();
    TFileListDisplay f(*reg);
    // Stored 0, 8 and -1 all read as 3, while 5 reads as itself, so 3 is the fallback for an index
    // out of range.
    for (int stored : {0, 8, -1, 5}) {
        reg->WriteInteger("FileListClass", "ThumbSizeIndex", stored);
        f.LoadSettings();
        EXPECT_EQ(f.ThumbSizeIndex, stored == 5 ? 5 : 3) << stored;
    }
    // Setting 9 leaves the stored 5 from the last load in place, so an index out of range is not
    // written. The 7 that follows is accepted and stored.
    f.SetThumbSizeIndex(9);
    EXPECT_EQ(reg->ReadInteger("FileListClass", "ThumbSizeIndex", 0), 5);
    f.SetThumbSizeIndex(7);
    EXPECT_EQ(reg->ReadInteger("FileListClass", "ThumbSizeIndex", 0), 7);
    f.SetDCFunc(1);
    EXPECT_EQ(reg->ReadInteger("FileListClass", "DCFunc", 0), 1);
    f.ToggleThumbModeOnStartup();
    EXPECT_TRUE(reg->ReadBool("FileListClass", "ThumbModeOnStartup", false));
    // The cell sizes are static, so they are checked without an instance: index 7 is 160 wide and
    // index 1 is 30 high.
    EXPECT_EQ(TFileListDisplay::CellWidth(7), 160);
    EXPECT_EQ(TFileListDisplay::CellHeight(1), 30);
}

TEST(ImageBasket, ConstructorReadsItsSectionWithScreenDependentDefaults)
{
    auto reg = memoryStore();
    {
        // The screen width picks the defaults: 1024 gives sizes 4 and 5, and 1280 gives 7 and 7.
        TImageBasket narrow(*reg, 1024);
        EXPECT_EQ(narrow.ThumbSize, 4);
        EXPECT_EQ(narrow.FSThumbSize, 5);
        EXPECT_TRUE(narrow.DispHint);
        EXPECT_TRUE(narrow.ViewLarge);
        EXPECT_TRUE(narrow.AskBeforeAdding);
        TImageBasket wide(*reg, 1280);
        EXPECT_EQ(wide.ThumbSize, 7);
        EXPECT_EQ(wide.FSThumbSize, 7);
    }
    // ThumbSize 9 is out of range and falls back to the default of 4 for width 1000, while
    // FSThumbSize 2 is kept as stored.
    reg->WriteInteger("ImageBasket", "ThumbSize", 9);
    reg->WriteInteger("ImageBasket", "FSThumbSize", 2);
    reg->WriteBool("ImageBasket", "DispHint", false);
    TImageBasket b(*reg, 1000);
    EXPECT_EQ(b.ThumbSize, 4) << "out of range reads as the default";
    EXPECT_EQ(b.FSThumbSize, 2);
    EXPECT_FALSE(b.DispHint);
    // The toggle turns ViewLarge from its default true to false and writes it at once. Reading
    // with true as the fallback proves a value was really stored.
    b.ToggleViewLarge();
    EXPECT_FALSE(reg->ReadBool("ImageBasket", "ViewLarge", true));
    b.SetThumbSize(6);
    EXPECT_EQ(reg->ReadInteger("ImageBasket", "ThumbSize", 0), 6);
}

} // namespace
