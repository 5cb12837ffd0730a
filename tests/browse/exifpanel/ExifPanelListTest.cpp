// The panel list's two columns: the value column takes the room the list gets, the title column
// keeps its width.
#include "browse/exifpanel/ExifPanelList.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using kx::browse::TExifPanelList;

TEST(ExifPanelList, ValueColumnStretchesWithTheList)
{
    TExifPanelList list;
    list.SetColumnWidths(65, 100);
    list.resize(200, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // More lines than fit, once shown: the vertical bar takes its room from the columns.
    for (int i = 1; i <= 40; ++i)
        list.addItem(QString("0%1").arg(i, 3, 10, QChar('0')));
    for (int width : {200, 420, 260, 600}) {
        list.resize(width, 300);
        EXPECT_TRUE(QTest::qWaitFor([&] { return list.TitleWidth() + list.ValueWidth() == list.viewport()->width(); }, 5000))
            << width << ": " << list.TitleWidth() << " + " << list.ValueWidth() << " in " << list.viewport()->width();
        EXPECT_EQ(list.TitleWidth(), 65) << width;
        EXPECT_TRUE(QTest::qWaitFor([&] { return list.horizontalScrollBar()->maximum() == 0; }, 2000))
            << width << ": " << list.horizontalScrollBar()->maximum();
    }
    // A wider title column leaves the value column the rest, also when both are set at once
    // (the widths stored in the settings).
    list.Header()->resizeSection(0, 120);
    EXPECT_EQ(list.TitleWidth(), 120);
    EXPECT_EQ(list.TitleWidth() + list.ValueWidth(), list.viewport()->width());
    list.SetColumnWidths(70, 900);
    EXPECT_EQ(list.TitleWidth(), 70);
    EXPECT_EQ(list.TitleWidth() + list.ValueWidth(), list.viewport()->width());
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.horizontalScrollBar()->maximum() == 0; }, 2000));
}

} // namespace
