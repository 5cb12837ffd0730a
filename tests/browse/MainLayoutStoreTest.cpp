// The main window's layout in the settings store, on its own: the limits applied when reading,
// what is written, and the recent-folder list.
#include "settings/VxRegistryControl.h"
#include "browse/MainLayoutStore.h"
#include "platform/MemoryRegistryBackend.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using kx::browse::TMainLayoutStore;

class MainLayoutStoreTest : public ::testing::Test {
protected:
    // The registry is declared before the store, so it is built first and the store keeps a
    // reference to a live object.
    kx::settings::TVxRegistryControl registry{std::make_unique<kx::platform::MemoryRegistryBackend>()};
    TMainLayoutStore store{registry};
    // The work area is the upper bound for the window size.
    const QRect work{0, 0, 1280, 770};
};

TEST_F(MainLayoutStoreTest, WindowSizeStaysBetweenTheMinimumAndTheWorkArea)
{
    struct Case {
        int width, height;
        QSize expected;
    };
    EXPECT_EQ(store.WindowSize(work), QSize(1280, 770));  // nothing stored: the work area
    // A stored 5000 x 3000 is cut down to 1280 x 770, 500 x 300 is raised to the 640 x 480
    // minimum, and 900 x 600 is kept as it is.
    for (const Case& c : {Case{5000, 3000, {1280, 770}}, Case{500, 300, {640, 480}}, Case{900, 600, {900, 600}}}) {
        registry.WriteInteger("MainWindow", "MainWidth", c.width);
        registry.WriteInteger("MainWindow", "MainHeight", c.height);
        EXPECT_EQ(store.WindowSize(work), c.expected) << c.width;
    }
    // Writing clamps as well: 2000 wide is stored as 1280, while 700 high fits and is kept.
    store.WriteWindowSize(QSize(2000, 700), work);
    EXPECT_EQ(registry.ReadInteger("MainWindow", "MainWidth", 0), 1280);
    EXPECT_EQ(registry.ReadInteger("MainWindow", "MainHeight", 0), 700);
}

TEST_F(MainLayoutStoreTest, BarsHaveTheirDefaultsAndFloors)
{
    TMainLayoutStore::Bars bars = store.ReadBars(800, 700);
    EXPECT_EQ(bars.leftWidth, 210);
    EXPECT_EQ(bars.upperLeft, 265);
    EXPECT_EQ(bars.upperRight, 96);
    // 20 and 10 are below the floors, so they read back as 60 and 50, but the store keeps what was
    // written.
    store.WriteBars({300, 20, 10});
    bars = store.ReadBars(800, 700);
    EXPECT_EQ(bars.leftWidth, 300);
    EXPECT_EQ(bars.upperLeft, 60);
    EXPECT_EQ(bars.upperRight, 50);
    EXPECT_EQ(registry.ReadInteger("MainWindow", "TLPHeight", 0), 20);  // written as given
}

TEST_F(MainLayoutStoreTest, ExifColumnsFitThePanel)
{
    EXPECT_EQ(store.ExifColumns(200), QSize(65, 135));
    // The stored widths are not returned as written; they come back reshaped for the 200 panel.
    store.WriteExifColumns(300, 400);
    EXPECT_EQ(store.ExifColumns(200), QSize(185, 185));
}

TEST_F(MainLayoutStoreTest, RecentFoldersMoveToTheFrontAndKeepTen)
{
    QStringList recent;
    // The repeated "/a/" moves to the front without a duplicate, and the list is padded to ten
    // with empty strings.
    for (const char* f : {"/a/", "/b/", "/a/"})
        recent = TMainLayoutStore::MovedToFront(recent, f);
    EXPECT_EQ(recent.mid(0, 3), (QStringList{"/a/", "/b/", ""}));
    ASSERT_EQ(recent.size(), 10);
    // After twelve more entries only the newest ten remain, "/f11/" down to "/f2/", and "/a/",
    // "/b/", "/f0/" and "/f1/" drop off.
    for (int i = 0; i < 12; ++i)
        recent = TMainLayoutStore::MovedToFront(recent, QStringLiteral("/f%1/").arg(i));
    EXPECT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first(), "/f11/");
    EXPECT_EQ(recent.last(), "/f2/");
    // An entry further down comes up; those before it move down by one.
    recent = TMainLayoutStore::MovedToFront(recent, "/F5/");
    EXPECT_EQ(recent.mid(0, 3), (QStringList{"/F5/", "/f11/", "/f10/"}));
    EXPECT_EQ(recent.size(), 10);
    EXPECT_FALSE(recent.contains("/f5/"));

    // "/x" gains its separator when it is read back, and empty slots stay empty.
    store.WriteRecentFolders({"/x", "", "/y/"});
    const QStringList read = store.RecentFolders();
    ASSERT_EQ(read.size(), 10);
    EXPECT_EQ(read[0], "/x/");  // with a trailing separator
    EXPECT_EQ(read[1], "");
    EXPECT_EQ(read[2], "/y/");
}

} // namespace
