// The command table on its own: rows become named menu items and buttons, a row without a
// command stays disabled until one is wired to it, and the rules follow the state.
#include "browse/CommandTable.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using kx::browse::CommandRule;
using kx::browse::CommandState;
using kx::browse::TCommandTable;

TEST(CommandTable, RowsBecomeNamedItemsAndRunTheirCommand)
{
    QMenu menu;
    QToolBar bar;
    TCommandTable table;
    int runs = 0;
    // Rows are added in order, and the empty row becomes a separator. That is why the menu holds
    // three actions, with a separator second.
    table.AddActions(&menu, {
        {"MenuItem_A", QStringLiteral("甲"), [&] { ++runs; }, CommandRule::Always, CommandRule::Never, QKeySequence(Qt::Key_F5)},
        {},
        {"MenuItem_B", QStringLiteral("乙")},
    });
    // A button row carries its tooltip as the last field. The button is registered by name, so
    // Button() returns this same widget.
    QToolButton* button = table.AddButton(&bar, {"SpeedButton_A", QStringLiteral("甲"), [&] { runs += 10; },
                                                  CommandRule::Always, CommandRule::Never, {}, QStringLiteral("提示")});
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    QAction* a = table.Action("MenuItem_A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), QStringLiteral("甲"));
    EXPECT_EQ(a->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(a->isEnabled());
    a->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(button->toolTip(), QStringLiteral("提示"));
    button->click();
    // The action adds 1 and the button adds 10, so a total of 11 shows that each ran exactly once
    // through its own command.
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(table.Button("SpeedButton_A"), button);
}

TEST(CommandTable, ARowWithoutACommandWaitsForOneWiredByName)
{
    QMenu menu;
    QToolBar bar;
    TCommandTable table;
    table.AddAction(&menu, {"Tool_Copy", QStringLiteral("复制"), {}, CommandRule::NoSlideShow});
    // A menu row and a button share one name and have no command. One Wire call later reaches both
    // of them.
    QToolButton* button = table.AddButton(&bar, {"Tool_Copy", QStringLiteral("复制"), {}, CommandRule::NoSlideShow});
    QAction* a = table.Action("Tool_Copy");
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    table.Apply({});  // a state change does not enable it either
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(table.HasCommand("Tool_Copy"));

    int runs = 0;
    // Wiring by name enables the action and the button together.
    table.Wire("Tool_Copy", [&] { ++runs; });
    EXPECT_TRUE(table.HasCommand("Tool_Copy"));
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    a->trigger();
    button->click();
    EXPECT_EQ(runs, 2);
    // The row's rule still holds for the wired command.
    table.Apply({true, false});
    // Under the NoSlideShow rule, a state with the slide show on disables both again.
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(button->isEnabled());
}

TEST(CommandTable, EnabledAndCheckedFollowTheRules)
{
    // Each case holds a state, the enabled flags expected for Start, Stop and FileOps, and the
    // checked flags expected for Single and the Slide submenu.
    struct Case {
        CommandState state;
        bool start, stop, fullScreenOnly, singleChecked, slideChecked;
    };
    QMenu menu;
    TCommandTable table;
    const auto nothing = [] {};
    // The second rule of a row governs checking, not enabling. Single stays enabled and is checked
    // only while no slide show runs.
    table.AddActions(&menu, {
        {"Start", QStringLiteral("开始"), nothing, CommandRule::NoSlideShow},
        {"Stop", QStringLiteral("停止"), nothing, CommandRule::SlideShow},
        {"FileOps", QStringLiteral("文件"), nothing, CommandRule::FullScreen},
        {"Single", QStringLiteral("单张"), nothing, CommandRule::Always, CommandRule::NoSlideShow},
    });
    // A submenu takes rules like a row does, and its menu action is checked while a slide show
    // runs.
    QMenu* slide = table.AddMenu(&menu, "Slide", QStringLiteral("幻灯"), CommandRule::Always, CommandRule::SlideShow);
    // For example, the third case has the slide show on and full screen on. It expects Start off,
    // Stop on, FileOps on, Single unchecked and Slide checked.
    for (const Case& c : {Case{{false, false}, true, false, false, true, false},
                          Case{{true, false}, false, true, false, false, true},
                          Case{{true, true}, false, true, true, false, true},
                          Case{{false, true}, true, false, true, true, false}}) {
        table.Apply(c.state);
        SCOPED_TRACE(testing::Message() << c.state.slideShow << c.state.fullScreen);
        EXPECT_EQ(table.Action("Start")->isEnabled(), c.start);
        EXPECT_EQ(table.Action("Stop")->isEnabled(), c.stop);
        EXPECT_EQ(table.Action("FileOps")->isEnabled(), c.fullScreenOnly);
        EXPECT_EQ(table.Action("Single")->isChecked(), c.singleChecked);
        EXPECT_TRUE(table.Action("Single")->isEnabled());
        EXPECT_EQ(slide->menuAction()->isChecked(), c.slideChecked);
    }
}

} // namespace
