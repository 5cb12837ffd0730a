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
    for (int width : {200, 420, 260, 600}) {
        list.resize(width, 300);
        EXPECT_TRUE(QTest::qWaitFor([&] { return list.TitleWidth() + list.ValueWidth() == list.viewport()->width(); }, 5000))
            << width << ": " << list.TitleWidth() << " + " << list.ValueWidth() << " in " << list.viewport()->width();
        EXPECT_EQ(list.TitleWidth(), 65) << width;
        EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0) << width;
    }
    // A wider title column leaves the value column the rest.
    list.Header()->resizeSection(0, 120);
    EXPECT_EQ(list.TitleWidth(), 120);
    EXPECT_EQ(list.TitleWidth() + list.ValueWidth(), list.viewport()->width());
}

} // namespace
