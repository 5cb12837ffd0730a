/*
 * Builds a main window from settings written into section "MainWindow" of a fresh in-memory
 * registry. It checks that the window size stays between 640x480 and the screen's work area and
 * that the window is centred. It also checks the three splitter positions with their defaults and
 * floors. Splitter and size changes must be saved only while AppActive is true, and the shown file
 * view must fill its pane. SetUp installs the program-wide registry and program objects. TearDown
 * destroys the window before the objects and registry it uses, and clears AppActive for the next
 * case.
 */
#include "support/WaitFor.h"
#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/FrmMain.h"
#include "browse/ImageBasket.h"
#include "browse/ui/MainBrowser.h"
#include "browse/PictureDisplay.h"
#include "browse/ProgramObjects.h"
#include "browse/ShellList.h"
#include "imaging/ThumbGrid.h"
#include "platform/MemoryRegistryBackend.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace kx::browse;

// A main window laid out from the settings a case stores in section "MainWindow".
class Layout : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& program = kx::settings::Program();
        // The trailing slash matters because paths are joined onto the temp folder by plain
        // concatenation.
        program.TempFolder = temp.path() + "/";
        program.Registry = std::make_unique<kx::settings::TVxRegistryControl>(
            std::make_unique<kx::platform::MemoryRegistryBackend>());
        program.Registry->SetRootPath(kx::settings::kSettingsRoot);
        auto& o = Objects();
        o.PictureDisplay = std::make_unique<TPictureDisplay>();
        o.FileListDisplay = std::make_unique<TFileListDisplay>(*program.Registry);
        o.ImageBasket = std::make_unique<TImageBasket>(*program.Registry, 1024);
        // The work area is read once and serves as the expected largest size and the frame for
        // centring.
        work = QGuiApplication::primaryScreen()->availableGeometry();
    }
    void TearDown() override
    {
        // The window goes first because it still refers to the program objects and registry reset
        // after it.
        window.reset();
        auto& o = Objects();
        o.ImageBasket.reset();
        o.FileListDisplay.reset();
        o.PictureDisplay.reset();
        kx::settings::Program().Registry.reset();
        // Program settings are shared by every case, so a case that turned AppActive on must not
        // leave it on.
        kx::settings::Program().AppActive = false;
    }
    void open(const QList<QPair<QString, int>>& stored)
    {
        // Values must be in the registry before the window is made, since LoadLayout reads them.
        for (const auto& [name, value] : stored)
            kx::settings::Registry().WriteInteger("MainWindow", name, value);
        window = std::make_unique<TFrmMain>();
        window->PrepareAtStart();
        // The layout is loaded before show, so the first exposed size already reflects the stored
        // values.
        window->LoadLayout();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        b = window->Browser();
    }

    QTemporaryDir temp;
    QRect work;
    std::unique_ptr<TFrmMain> window;
    TMainBrowser* b = nullptr;
};

TEST_F(Layout, WindowSizeIsKeptBetween640x480AndTheWorkArea)
{
    ASSERT_GE(work.width(), 640);
    ASSERT_GE(work.height(), 480);
    const struct {
        int storedW, storedH;  // 0: nothing stored
        int w, h;
    } cases[] = {
        {0, 0, work.width(), work.height()},
        {work.width() + 500, work.height() + 500, work.width(), work.height()},
        {500, 300, 640, 480},
        {700, 500, 700, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.storedW << "x" << c.storedH);
        // Each case starts from an empty registry so values stored by an earlier case do not leak
        // in.
        kx::settings::Program().Registry = std::make_unique<kx::settings::TVxRegistryControl>(
            std::make_unique<kx::platform::MemoryRegistryBackend>());
        kx::settings::Program().Registry->SetRootPath(kx::settings::kSettingsRoot);
        QList<QPair<QString, int>> stored;
        if (c.storedW)
            stored = {{"MainWidth", c.storedW}, {"MainHeight", c.storedH}};
        open(stored);
        EXPECT_EQ(window->size(), QSize(c.w, c.h));
        EXPECT_EQ(window->minimumSize(), QSize(640, 480));
        EXPECT_EQ(window->maximumSize(), work.size());
        // Centred in the work area.
        EXPECT_EQ(window->x(), work.left() + std::max(0, (work.width() - c.w) / 2));
        EXPECT_EQ(window->y(), work.top() + std::max(0, (work.height() - c.h) / 2));
        // The user cannot make it smaller or larger either.
        window->resize(300, 200);
        EXPECT_EQ(window->size(), QSize(640, 480));
        window->resize(work.width() + 100, work.height() + 100);
        EXPECT_EQ(window->size(), work.size());
        window.reset();
    }
}

TEST_F(Layout, SplitterBarsComeFromTheSettingsWithTheirDefaultsAndFloors)
{
    const int height = 600;
    ASSERT_GE(work.height(), height) << "the offscreen screen is too small for this case";
    const struct {
        QList<QPair<QString, int>> stored;
        int bar0, bar2;
        int bar1;  // -1: window height - 535, or 0.382 of the client height when that is 100 or less
    } cases[] = {
        {{}, 210, 96, -1},
        {{{"TLPWidth", 300}, {"TLPHeight", 200}, {"TRPHeight", 150}}, 300, 150, 200},
        {{{"TLPHeight", 30}, {"TRPHeight", 20}}, 210, 50, 60},
    };
    for (const auto& c : cases) {
        kx::settings::Program().Registry = std::make_unique<kx::settings::TVxRegistryControl>(
            std::make_unique<kx::platform::MemoryRegistryBackend>());
        kx::settings::Program().Registry->SetRootPath(kx::settings::kSettingsRoot);
        QList<QPair<QString, int>> stored = c.stored;
        stored << QPair<QString, int>{"MainWidth", 800} << QPair<QString, int>{"MainHeight", height};
        open(stored);
        SCOPED_TRACE(testing::Message() << "TLPWidth " << c.bar0 << " TRPHeight " << c.bar2);
        EXPECT_EQ(b->Panes().SplitMain()->sizes().value(0), c.bar0);
        EXPECT_EQ(b->Panes().SplitRight()->sizes().value(0), c.bar2);
        const int clientHeight = window->centralWidget()->height();
        // With height 600, 600-535 = 65 is not above 100, so the default falls back to 0.382 of
        // the client height. A client height of 570 would give int(217.74) = 217.
        const int bar1 = c.bar1 >= 0 ? c.bar1
                         : height - 535 > 100 ? height - 535
                                              : int(clientHeight * 0.382);
        EXPECT_EQ(b->Panes().SplitLeft()->sizes().value(0), bar1);
        window.reset();
    }
}

TEST_F(Layout, SplitterAndSizeChangesAreSavedOnlyWhileTheProgramRuns)
{
    open({{"MainWidth", 800}, {"MainHeight", 600}});
    // While inactive, SaveSplitters writes nothing, so TLPWidth still reads as its fallback 0.
    kx::settings::Program().AppActive = false;
    b->Panes().SplitMain()->setSizes({250, 550});
    b->Panes().SaveSplitters();
    EXPECT_EQ(kx::settings::Registry().ReadInteger("MainWindow", "TLPWidth", 0), 0);
    kx::settings::Program().AppActive = true;
    b->Panes().SaveSplitters();
    EXPECT_EQ(kx::settings::Registry().ReadInteger("MainWindow", "TLPWidth", 0), 250);
    window->resize(700, 500);
    // The new size reaches the registry only after the event loop runs, so it is waited for.
    KX_WAIT_EQ(kx::settings::Registry().ReadInteger("MainWindow", "MainWidth", 0), 700, 5000);
    EXPECT_EQ(kx::settings::Registry().ReadInteger("MainWindow", "MainHeight", 0), 500);
}

TEST_F(Layout, TheShownFileViewFillsItsPane)
{
    open({{"MainWidth", 800}, {"MainHeight", 600}});
    Objects().FileListDisplay->ShowThumbnails();
    // The view's size settles only after layout runs, hence the wait on each switch.
    KX_WAIT_EQ(b->Thumbnails()->size(), b->Thumbnails()->parentWidget()->size(), 5000);
    Objects().FileListDisplay->ShowNames();
    KX_WAIT_EQ(b->ShellList()->size(), b->ShellList()->parentWidget()->size(), 5000);
}

} // namespace
