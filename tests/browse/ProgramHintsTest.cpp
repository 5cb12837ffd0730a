// The program-wide hints: their timing and their two colour schemes.
#include "browse/ProgramHints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

using kx::browse::TProgramHints;

// Asks `widget` for its hint as the application does when the mouse rests on it.
void restOn(QWidget& widget)
{
    // The event carries both the local centre and its global point, because tooltip placement uses
    // the global one.
    const QPoint at = widget.rect().center();
    QHelpEvent help(QEvent::ToolTip, at, widget.mapToGlobal(at));
    // sendEvent delivers the event synchronously, so the widget shows its tooltip before the call
    // returns.
    QApplication::sendEvent(&widget, &help);
}

TEST(ProgramHints, TimingAndColoursAndTheExifListsOwnColours)
{
    // The style name is recorded before the hints object exists, so that the check after its scope
    // can tell whether the style came back.
    const QString styleBefore = QApplication::style()->name();
    {
        TProgramHints hints;
        // While a TProgramHints lives, the style reports a 500 ms wake-up delay for tooltips.
        EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);

        const struct {
            const char* container;
            QColor back, text;
        } cases[] = {
            {"Panel_Top", QColor(255, 255, 204), QColor(0, 0, 0)},
            {"ListBox_ExifInfo", QColor(210, 0, 105), QColor(255, 255, 255)},
            {"ListBox_FullScreenExifInfo", QColor(210, 0, 105), QColor(255, 255, 255)},
            {"ShellList_MainWindow", QColor(255, 255, 204), QColor(0, 0, 0)},
        };
        // The hint colours follow the object name of the control's container. The two EXIF lists
        // get their own scheme, and the other containers get the common one.
        for (const auto& c : cases) {
            QWidget container;
            container.setObjectName(c.container);
            auto* control = new QLabel(QStringLiteral("x"), &container);
            control->setToolTip(QStringLiteral("提示"));
            container.resize(100, 40);
            container.show();
            // The window must be exposed before the tooltip is requested, so that mapToGlobal
            // gives real screen points and the tooltip can show.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
            restOn(*control);
            // The tooltip shows asynchronously, so the test waits for it before reading the
            // palette.
            ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000)) << c.container;
            EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), c.back) << c.container;
            EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), c.text) << c.container;
            // Gone after its second (Qt's own hint would stay for ten).
            EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000)) << c.container;
        }
    }
    EXPECT_EQ(QApplication::style()->name(), styleBefore);
    EXPECT_NE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

} // namespace
