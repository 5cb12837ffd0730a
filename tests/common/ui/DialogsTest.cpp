/*
 * Tests the progress hint dialog and the overwrite confirmation dialog. With an injected clock,
 * ProcessHintDialog stays hidden until 200 ms after Start or after a question, and steps aside
 * while a question shows. Its own timer shows it when the job reports nothing. ConfimOverwriteDlg
 * is driven through WhenModalShows, which acts on the dialog once it is up: each button is clicked
 * in turn, and closing the window is tried last.
 */
#include "common/ui/ConfimOverwriteDlg.h"
#include "common/batch/OverwritePolicy.h"
#include "common/ui/ProcessHintDialog.h"
#include "support/ModalResponder.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kx::common;

using kx::test::WhenModalShows;

TEST(ProcessHintDialog, StaysHiddenBefore200MsAndAppearsAfter)
{
    ProcessHintDialog dlg;
    qint64 now = 1000;
    // The dialog reads time only through this clock, so the test moves time by changing now.
    dlg.setClock([&now] { return now; });
    dlg.Start(QStringLiteral("复制文件"), 3);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("复制文件"));
    EXPECT_FALSE(dlg.isVisible());

    // 150 ms after Start: the progress is recorded but the dialog stays hidden.
    now += 150;
    dlg.SetProgress(1, QStringLiteral("a.jpg"));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.fileLine(), QStringLiteral("a.jpg"));
    EXPECT_EQ(dlg.position(), 1);
    EXPECT_EQ(dlg.maximum(), 3);

    // 210 ms: past 200, so this SetProgress shows it.
    now += 60;
    dlg.SetProgress(2, QStringLiteral("b.jpg"));
    EXPECT_TRUE(dlg.isVisible());

    dlg.HideForQuestion();
    EXPECT_FALSE(dlg.isVisible());
    dlg.SetProgress(2, QStringLiteral("b.jpg"));
    EXPECT_FALSE(dlg.isVisible()) << "stays hidden while the question shows";
    now += 5000;  // the user took a while to answer
    // The 200 ms count starts again here, so the five seconds spent answering do not bring the
    // dialog straight back.
    dlg.ShowAfterQuestion();
    EXPECT_FALSE(dlg.isVisible()) << "the next file may ask at once";
    now += 150;
    dlg.SetProgress(3, QStringLiteral("c.jpg"));
    EXPECT_FALSE(dlg.isVisible());
    now += 60;
    dlg.SetProgress(3, QStringLiteral("c.jpg"));
    EXPECT_TRUE(dlg.isVisible()) << "back once the run went on without a question";

    dlg.Finish();
    EXPECT_FALSE(dlg.isVisible());
}

TEST(ProcessHintDialog, ItsOwnTimerShowsItWhenTheJobIsSilent)
{
    ProcessHintDialog dlg;
    qint64 now = 0;
    dlg.setClock([&now] { return now; });
    dlg.Start(QStringLiteral("移动文件"), 1);
    // No progress is reported; after 500 ms by the clock the dialog's timer must show it within
    // two real seconds.
    now = 500; // the job is still busy on its first file and reports nothing
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.isVisible(); }, 2000));
    dlg.Finish();
}

TEST(ConfimOverwriteDlg, CaptionButtonsAndAnswers)
{
    ConfimOverwriteDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("确认覆盖"));
    const struct {
        OverwriteAnswer answer;
        const char* name;
        const char* text;
    } buttons[] = {{OverwriteAnswer::Yes, "Button_Yes", "是"},
                   {OverwriteAnswer::No, "Button_No", "否"},
                   {OverwriteAnswer::NoToAll, "Button_NoToAll", "全否"},
                   {OverwriteAnswer::YesToAll, "Button_YesToAll", "全是"}};
    for (const auto& b : buttons) {
        auto* button = dlg.findChild<QPushButton*>(QLatin1String(b.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text));
        QString seen;
        // Set before Ask: once the modal dialog shows, it reads the message and clicks the button
        // for this answer, which Ask must return.
        WhenModalShows([&](QWidget* w) {
            seen = static_cast<ConfimOverwriteDlg*>(w)->message();
            QTest::mouseClick(static_cast<ConfimOverwriteDlg*>(w)->button(b.answer), Qt::LeftButton);
        });
        EXPECT_EQ(dlg.Ask(OverwriteQuestionText(QStringLiteral("x.jpg"))), b.answer);
        EXPECT_EQ(seen, QStringLiteral("文件[x.jpg]已经存在, 是否覆盖?"));
    }
    // Closing the window instead of clicking a button gives Closed.
    WhenModalShows([](QWidget* w) { w->close(); });
    EXPECT_EQ(dlg.Ask(QStringLiteral("q")), OverwriteAnswer::Closed);
}
