/*
 * Checks that the EXIF panel's popup menu commands change the model's options, and that
 * UpdateChecks makes the check marks and the full-screen force-display entry follow the model and
 * its host. Actions are found by object name. Full-screen show and hide requests are recorded
 * together with the display mode the model is in when each signal arrives.
 */
#include "settings/VxRegistryControl.h"
#include "browse/exifpanel/ExifPanelList.h"
#include "browse/exifpanel/ExifPanelModel.h"
#include "browse/exifpanel/ExifPopupMenu.h"
#include "exif/ExifInfo.h"
#include "platform/MemoryRegistryBackend.h"

#include <QAction>
#include <gtest/gtest.h>

#include <vector>

using namespace kx::browse;

TEST(ExifPopupMenu, CommandsChangeTheOptionsAndChecksFollowThem)
{
    kx::exif::CExifInfo engine;
    kx::settings::TVxRegistryControl store(std::make_unique<kx::platform::MemoryRegistryBackend>());
    TExifPanelModel model(engine, store);
    TExifPanelList list;
    model.MainList = &list;
    model.LoadSettings();
    TExifPopupMenu menu(model);
    std::vector<std::string> calls;
    // Only IsFullScreen is overridden, and it returns true.
    struct FullScreenExifShown : kx::browse::TExifPanelHost {
        bool IsFullScreen() const override { return true; }
    } fullScreenExifShown;
    model.SetHost(&fullScreenExifShown);
    QObject::connect(&menu, &TExifPopupMenu::fullScreenExifHideRequested,
                     [&] { calls.push_back(model.DispAllItem() ? "hide-all" : "hide-preset"); });
    QObject::connect(&menu, &TExifPopupMenu::fullScreenExifShowRequested,
                     [&] { calls.push_back(model.DispAllItem() ? "show-all" : "show-preset"); });
    auto act = [&](const char* name) { return menu.findChild<QAction*>(QLatin1String(name)); };

    // Without a host, UpdateChecks hides the force-display entry.
    model.SetHost(nullptr);
    menu.UpdateChecks();
    EXPECT_FALSE(act("Popup_Exif_ForceDisp")->isVisible());
    model.SetHost(&fullScreenExifShown);
    EXPECT_TRUE(act("Popup_Exif_TitleLanguage_Chinese")->isChecked());
    EXPECT_TRUE(act("Popup_Exif_DispSelectedInfo")->isChecked());
    EXPECT_EQ(act("Popup_Exif_Copy")->text(), QStringLiteral("复制Exif信息"));

    act("Popup_Exif_ChangeHightlight")->trigger();
    act("Popup_Exif_NoDefaultHightlight")->trigger();
    act("Popup_Exif_TitleLanguage_English")->trigger();
    act("Popup_Exif_ValueLanguage_English")->trigger();
    // Switching to all items in full screen emits hide before the mode changes and show after it,
    // recorded as hide-preset then show-all. The repeated trigger emits nothing, and going back to
    // selected items emits only show-preset.
    act("Popup_Exif_DispAllInfo")->trigger();
    act("Popup_Exif_DispAllInfo")->trigger(); // already in all-items mode: nothing
    EXPECT_TRUE(model.ChangeHighlight());
    EXPECT_FALSE(model.NotDefHL());
    EXPECT_EQ(model.NameLang(), kx::exif::kLangEnglish);
    EXPECT_EQ(model.ValueLang(), kx::exif::kLangEnglish);
    EXPECT_TRUE(model.DispAllItem());
    act("Popup_Exif_DispSelectedInfo")->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"hide-preset", "show-all", "show-preset"}));

    struct FullScreen : kx::browse::TExifPanelHost {
        bool IsFullScreen() const override { return true; }
    } fullScreen;
    model.SetHost(&fullScreen);
    menu.UpdateChecks();
    EXPECT_TRUE(act("Popup_Exif_ForceDisp")->isVisible());
    EXPECT_TRUE(act("Popup_Exif_ChangeHightlight")->isChecked());
    EXPECT_TRUE(act("Popup_Exif_TitleLanguage_English")->isChecked());
    EXPECT_FALSE(act("Popup_Exif_TitleLanguage_Chinese")->isChecked());
}
