/*
 * Checks the slide show preferences window against a default style and a store held in memory. The
 * window opens on the style's values, and its transitions box is ticked when transitions are off.
 * OK writes the transitions flag, speed and delay to the store's SlideShow section, updates the
 * style and emits stepDelayChanged once. Cancel leaves both the style and the store untouched.
 */
#include "settings/VxRegistryControl.h"
#include "browse/slideshow/SlideShowStyle.h"
#include "desktop/ui/FrmKaleidopixOption.h"
#include "platform/MemoryRegistryBackend.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

using kx::desktop::TFrmKaleidopixOption;

class Preferences : public ::testing::Test {
protected:
    kx::settings::TVxRegistryControl reg{std::make_unique<kx::platform::MemoryRegistryBackend>()};
    kx::browse::TSlideShowStyle style;
    // Fetches a button by its object name, as the window's buttons are reached only through
    // findChild.
    QPushButton* Button(TFrmKaleidopixOption& w, const char* name) { return w.findChild<QPushButton*>(name); }
};

TEST_F(Preferences, OpensOnTheStyleWithLabelsAndRanges)
{
    style.SlideTransitions = false;
    style.Speed = 120;
    style.Delay = 3500;
    TFrmKaleidopixOption w(style, reg);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("参数设置"));
    EXPECT_TRUE(w.CheckBox_SlideTransitions->isChecked());
    EXPECT_EQ(w.ScrollBar_SlidePictureSpeed->maximum(), 1000);
    EXPECT_EQ(w.ScrollBar_SlidePictureSpeed->pageStep(), 10);
    EXPECT_EQ(w.ScrollBar_SlidePictureDelay->maximum(), 10000);
    EXPECT_EQ(w.ScrollBar_SlidePictureDelay->pageStep(), 100);
    EXPECT_EQ(w.Label_SlidePictureSpeed->text(), "120");
    EXPECT_EQ(w.Label_SlidePictureDelay->text(), "3500ms");
    // Setting the delay bar to 0 updates both the label and the bar's tooltip to "0ms".
    w.ScrollBar_SlidePictureDelay->setValue(0);
    EXPECT_EQ(w.Label_SlidePictureDelay->text(), "0ms");
    EXPECT_EQ(w.ScrollBar_SlidePictureDelay->toolTip(), "0ms");
}

TEST_F(Preferences, OkStoresTheThreeValuesAndTellsThePlayers)
{
    TFrmKaleidopixOption w(style, reg);
    QSignalSpy delay(&w, &TFrmKaleidopixOption::stepDelayChanged);
    w.CheckBox_SlideTransitions->setChecked(true);
    w.ScrollBar_SlidePictureSpeed->setValue(250);
    w.ScrollBar_SlidePictureDelay->setValue(0);
    Button(w, "Button_OK")->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(reg.ReadBool("SlideShow", "SlideTransitions", true));
    EXPECT_EQ(reg.ReadInteger("SlideShow", "Speed", -1), 250);
    EXPECT_EQ(reg.ReadInteger("SlideShow", "Delay", -1), 0);
    EXPECT_FALSE(style.SlideTransitions);
    // With the transitions box ticked, SlideTransitions becomes false, and NextTransition then
    // gives 0.
    EXPECT_EQ(style.NextTransition(), 0);  // the next show changes pictures without effects
    ASSERT_EQ(delay.count(), 1);
    // The signal is emitted once on OK, carrying 250, the value the speed bar was set to.
    EXPECT_EQ(delay[0][0].toInt(), 250);
}

TEST_F(Preferences, CancelAfterMovingTheBarsChangesNothing)
{
    TFrmKaleidopixOption w(style, reg);
    w.ScrollBar_SlidePictureSpeed->setValue(999);
    w.ScrollBar_SlidePictureDelay->setValue(7);
    w.CheckBox_SlideTransitions->setChecked(true);
    Button(w, "Button_Cancel")->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    // A default style has speed 40, delay 2000 and transitions on. After Cancel these remain, and
    // the store has no Speed key, so the -1 default comes back.
    EXPECT_EQ(style.Speed, 40);
    EXPECT_EQ(style.Delay, 2000);
    EXPECT_TRUE(style.SlideTransitions);
    EXPECT_EQ(reg.ReadInteger("SlideShow", "Speed", -1), -1);
}

} // namespace
