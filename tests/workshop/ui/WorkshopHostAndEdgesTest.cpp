/*
 * Checks how the workshop works with its host and with the screen: external program items built
 * from the host's captions, the save question before leaving a change, the basket, panels brought
 * by screen edges, a task bar zone at the bottom, panel size limits kept in the registry, zoom
 * keys, and saved orientation after a turn. FakeHost records each call the workshop makes so the
 * tests can compare them. WorkshopHostTest rebuilds the fixture's workshop with that host before
 * showing it, while the other tests use the fixture's own workshop.
 */
#include "WorkshopUiFixture.h"

#include "exif/ExifInfo.h"
#include "imaging/ImageView.h"
#include "support/TestSupport.h"
#include "workshop/ui/FrmGlowbench_AddSomeLight_Options.h"
#include "workshop/ui/FrmGlowbench_USMSharp_Options.h"
#include "workshop/ui/FrmGlowbench_FileList.h"
#include "workshop/ui/FrmGlowbench_HistogramView.h"
#include "workshop/ui/FrmGlowbench_Options.h"
#include "workshop/ui/GlowbenchHost.h"

#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QStatusBar>
#include <QScreen>
#include <QTest>

namespace kx::workshop::test {
namespace {

// Serves the host calls from plain lists. The basket returns whatever a test puts in, additions
// and program runs are recorded, and the folder browser returns nothing.
class FakeHost : public IGlowbenchHost {
public:
    QStringList BasketFiles() override { return basket; }
    void AddToBasket(const QString& path) override { added << path; }
    QString BrowseFolder() override { return {}; }
    // Three program slots, the middle one without a caption. Slot numbers are list positions, so
    // Viewer is slot 2.
    QStringList ExternalProgramCaptions() override { return {QStringLiteral("Editor"), QString(), QStringLiteral("Viewer")}; }
    void RunExternalProgram(int slot, const QString& path, const QString& folder) override
    {
        runs << QStringList{QString::number(slot), path, folder};
    }
    QStringList basket, added;
    QList<QStringList> runs;
};

class WorkshopHostTest : public WorkshopUiTest {
protected:
    void SetUp() override
    {
        WorkshopUiTest::SetUp();
        // Replaces the fixture's workshop with one wired to this host. The new workshop starts
        // empty, so the fixture's pictures are added again before it is shown.
        workshop = std::make_unique<TFrmGlowbench_Main>(registry, &host);
        workshop->FileList().AddFiles(paths);
        workshop->show();
        settle();
    }
    FakeHost host;
};

// The same depth-first search by exact text as in the files test, kept in this file's own
// anonymous namespace.
QAction* findAction(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction* found = findAction(a->menu(), text))
                return found;
    }
    return nullptr;
}

TEST_F(WorkshopHostTest, ExternalProgramsMirrorTheHostAndAskBeforeLeavingAChange)
{
    auto menu = workshop->BuildPopupMenu();
    ASSERT_NE(findAction(menu.get(), QStringLiteral("Editor")), nullptr);
    EXPECT_TRUE(findAction(menu.get(), QStringLiteral("Editor"))->isVisible());
    EXPECT_TRUE(findAction(menu.get(), QStringLiteral("Viewer"))->isVisible());
    QSignalSpy spy(workshop.get(), &TFrmGlowbench_Main::externalProgramRequested);
    // The turn leaves an unsaved change, so choosing a program asks first whether to save it.
    workshop->Rotate(kx::imaging::Turn::Half);
    {
        MessageBoxAnswerer answer(QMessageBox::Cancel);
        // Cancel keeps the workshop on the picture and sends no request.
        findAction(menu.get(), QStringLiteral("Viewer"))->trigger();
        EXPECT_EQ(answer.texts().size(), 1);
    }
    EXPECT_EQ(spy.count(), 0) << "Cancel stays on the picture";
    MessageBoxAnswerer answer(QMessageBox::No);
    // No sends the request with slot 2 and the current file. The counter back at 0 shows the
    // change was dropped.
    findAction(menu.get(), QStringLiteral("Viewer"))->trigger();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(0).at(1).toString(), paths[0]);
    EXPECT_EQ(workshop->ModificationCounter(), 0);
}

TEST_F(WorkshopHostTest, ExternalProgramsWorkInThePicturesFolderAfterTheChangeIsSaved)
{
    const QString folder = dir.filePath(QStringLiteral("album"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString picture = writeJpeg(QStringLiteral("album/pic.jpg"), kx::imaging::test::patternBitmap(64, 48));
    workshop->FileList().AddFiles({picture});
    workshop->FileList().Select(2);
    settle();
    ASSERT_EQ(workshop->CurrentFile(), picture);
    workshop->Rotate(kx::imaging::Turn::Half);
    const QByteArray before = fileBytes(picture);
    // Yes saves first. The save runs on the worker, so the host is called only after settle, on
    // the saved file.
    MessageBoxAnswerer answer(QMessageBox::Yes);
    auto menu = workshop->BuildPopupMenu();
    findAction(menu.get(), QStringLiteral("Editor"))->trigger();
    EXPECT_TRUE(host.runs.isEmpty()) << "the program starts on the saved file, not before";
    settle();
    ASSERT_EQ(host.runs.size(), 1);
    // Slot 0 is Editor. The folder passed is the picture's own folder, not the test folder.
    EXPECT_EQ(host.runs[0], (QStringList{QStringLiteral("0"), picture, QFileInfo(picture).absolutePath()}));
    EXPECT_NE(fileBytes(picture), before);
    EXPECT_EQ(workshop->ModificationCounter(), 0);
}

TEST_F(WorkshopHostTest, CurrentFileGoesToTheBasket)
{
    auto menu = workshop->BuildPopupMenu();
    findAction(menu.get(), QStringLiteral("加入到图像收集篮"))->trigger();
    EXPECT_EQ(host.added, QStringList{paths[0]});
}

TEST_F(WorkshopUiTest, EdgesOfTheScreenBringTheStripAndTheOptionsPanel)
{
    QWidget* viewport = workshop->View().viewport();
    ASSERT_FALSE(workshop->FileList().isVisible());
    // The top edge of the viewport brings the strip, placed at the top and at least 80 high. The
    // left edge brings the options panel.
    QTest::mouseMove(viewport, QPoint(300, 0));
    KX_WAIT_TRUE(workshop->FileList().isVisible(), 2000);
    EXPECT_EQ(workshop->FileList().y(), 0);
    EXPECT_GE(workshop->FileList().height(), 80);
    QTest::mouseMove(viewport, QPoint(0, 200));
    KX_WAIT_TRUE(workshop->OptionsPanel().isVisible(), 2000);
    EXPECT_EQ(workshop->OptionsPanel().pos(), QPoint(0, 170));
}

// The task bar stays covered by the full-screen state except while the mouse rests at the bottom
// of the screen over the status bar.
TEST_F(WorkshopUiTest, BottomOfTheScreenOverTheStatusBarShowsTheTaskbarUntilTheMouseIsBackOnThePicture)
{
    EXPECT_TRUE(workshop->isFullScreen()) << "showing the workshop hides the task bar";
    auto* bar = workshop->findChild<QStatusBar*>();
    ASSERT_NE(bar, nullptr);
    // The widget at x = 10 in the bar's middle row, if there is one, is the one a real pointer
    // would be over there.
    QWidget* field = bar->childAt(10, bar->height() / 2);
    QWidget* viewport = workshop->View().viewport();
    const int bottom = workshop->screen()->geometry().bottom();
    ASSERT_GT(bar->height(), 6);
    // Maps a global row, in the bar's x = 10 column, into the given widget's coordinates, so moves
    // can aim at exact screen rows.
    const auto at = [&](QWidget* w, int globalY) { return w->mapFromGlobal(QPoint(bar->mapToGlobal(QPoint(10, 0)).x(), globalY)); };

    // bottom - 5 is six rows up counting the bottom row, one row outside a zone made of the lowest
    // five rows, bottom - 4 to bottom.
    QTest::mouseMove(bar, at(bar, bottom - 5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(workshop->isFullScreen()) << "six rows up is outside the zone";

    QTest::mouseMove(field ? field : bar, at(field ? field : bar, bottom - 4));
    KX_WAIT_TRUE(!workshop->isFullScreen(), 2000);
    EXPECT_TRUE(workshop->isMaximized()) << "on the work area, beside the task bar";
    QTest::mouseMove(bar, at(bar, bottom));
    EXPECT_TRUE(workshop->isMaximized());

    // Back on the picture, full screen returns, and a further move there must not toggle it.
    QTest::mouseMove(viewport, QPoint(300, 200));
    KX_WAIT_TRUE(workshop->isFullScreen(), 2000);
    QTest::mouseMove(viewport, QPoint(310, 200));
    EXPECT_TRUE(workshop->isFullScreen());

    // closing while the task bar shows gives it back; the next opening hides it again
    QTest::mouseMove(bar, at(bar, bottom));
    KX_WAIT_TRUE(!workshop->isFullScreen(), 2000);
    workshop->close();
    KX_WAIT_TRUE(!workshop->isVisible(), 2000);
    workshop->show();
    KX_WAIT_TRUE(workshop->isFullScreen(), 2000);
}

TEST_F(WorkshopUiTest, PanelsAreResizedWithinTheirLimitsAndRememberTheirSize)
{
    auto& strip = workshop->FileList();
    strip.ShowStrip();
    // Pressing two pixels above the strip's lower edge grabs its resize border. A 5000-pixel drag
    // down is clamped to a third of the screen's work area: 360 for a work area 1080 high.
    const int bottom = strip.height() - 2;
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(50, bottom));
    QTest::mouseMove(&strip, QPoint(50, bottom + 5000));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(50, bottom + 5000));
    const int third = strip.screen()->availableGeometry().height() / 3;
    EXPECT_EQ(strip.height(), third);
    // A Leave event hides the strip and stores its height under FileList/WinHeight.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&strip, &leave);
    EXPECT_FALSE(strip.isVisible());
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Glowbench\\FileList"), QStringLiteral("WinHeight"), 0), third);

    auto& panel = workshop->OptionsPanel();
    // Shown at 100. Dragging the bottom-right corner 1000 pixels left stops at the minimum width
    // of 80.
    panel.ShowAt(100);
    const QPoint corner(panel.width() - 2, panel.height() - 2);
    QTest::mousePress(&panel, Qt::LeftButton, {}, corner);
    QTest::mouseMove(&panel, corner + QPoint(-1000, 40));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, corner + QPoint(-1000, 40));
    EXPECT_EQ(panel.width(), 80) << "never narrower than 80";
    const int height = panel.height();
    // Destroying the workshop writes the panel's width and height.
    workshop.reset();
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Glowbench\\Options"), QStringLiteral("WindowWidth"), 0), 80);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Glowbench\\Options"), QStringLiteral("WindowHeight"), 0), height);
}

TEST_F(WorkshopUiTest, KeysToggleActualSizeAndZoomIn)
{
    ASSERT_EQ(workshop->ZoomMode(), GlowbenchZoomMode::FitWindow);
    const double fit = workshop->ZoomPercent();
    ASSERT_LT(fit, 100);
    // A switches to actual size at 100 %. Z zooms to 150 % without leaving that mode. A again
    // returns to the earlier fit percent.
    QTest::keyClick(workshop.get(), Qt::Key_A);
    EXPECT_EQ(workshop->ZoomMode(), GlowbenchZoomMode::ActualSize);
    EXPECT_DOUBLE_EQ(workshop->ZoomPercent(), 100);
    QTest::keyClick(workshop.get(), Qt::Key_Z);
    EXPECT_DOUBLE_EQ(workshop->ZoomPercent(), 150);
    EXPECT_EQ(workshop->ZoomMode(), GlowbenchZoomMode::ActualSize) << "zooming keeps the mode";
    QTest::keyClick(workshop.get(), Qt::Key_A);
    EXPECT_DOUBLE_EQ(workshop->ZoomPercent(), fit);
}

TEST_F(WorkshopUiTest, SharpeningViewTogglesItsZoomModeByDoubleClick)
{
    runDialog(TFrmGlowbench_Main::Adjustment::Sharpen, [&](TFrmGlowbench_OptionsBase& d) {
        auto& usm = static_cast<TFrmGlowbench_USMSharp_Options&>(d);
        // The sharpening view opens at actual size. A double click switches it to fit, stored as
        // ZoomMode 1, after which the picture shows below 100 %.
        EXPECT_EQ(usm.ZoomModeShown(), TFrmGlowbench_USMSharp_Options::ActualSize);
        QTest::mouseDClick(usm.ImageView_Picture->viewport(), Qt::LeftButton);
        EXPECT_EQ(usm.ZoomModeShown(), TFrmGlowbench_USMSharp_Options::FitWindow);
        EXPECT_EQ(registry.ReadInteger(QStringLiteral("Glowbench\\USMS"), QStringLiteral("ZoomMode"), -1), 1);
        EXPECT_LT(usm.ImageView_Picture->zoom(), 100);
        // Unticking auto preview is stored at once under Preview1. Escape then closes the dialog
        // without a change.
        usm.CheckBox_AutoPreview->click();
        EXPECT_FALSE(registry.ReadBool(QStringLiteral("Glowbench\\USMS"), QStringLiteral("Preview1"), true));
        QTest::keyClick(&usm, Qt::Key_Escape);
    });
    EXPECT_EQ(workshop->ModificationCounter(), 0);
}

TEST_F(WorkshopUiTest, EscapeHidesTheHistogramBeforeItClosesTheWorkshop)
{
    workshop->ShowHistogram();
    ASSERT_TRUE(workshop->HistogramView().isVisible());
    QTest::keyClick(workshop.get(), Qt::Key_Escape);
    EXPECT_FALSE(workshop->HistogramView().isVisible());
    EXPECT_TRUE(workshop->isVisible());
    QTest::keyClick(workshop.get(), Qt::Key_Escape);
    EXPECT_FALSE(workshop->isVisible());
}

TEST_F(WorkshopUiTest, APictureSmallerThanTheViewIsAdjustedWithoutAReducedCopy)
{
    // Index 1 is the fixture's 320 × 240 picture, small enough for the view, so the working bitmap
    // is the picture itself and the factor is 1.
    workshop->FileList().Select(1);
    settle();
    ASSERT_EQ(workshop->Picture().size(), QSize(320, 240));
    const QImage original = workshop->Picture();
    const bool ok = runDialog(TFrmGlowbench_Main::Adjustment::AddSomeLight, [&](TFrmGlowbench_OptionsBase& d) {
        EXPECT_EQ(workshop->WorkingBitmap().size(), QSize(320, 240));
        EXPECT_DOUBLE_EQ(workshop->ReductionFactor(), 1.0);
        d.SetAutoPreview(false);
        d.Preview();
        QImage expected = original.copy();
        // Builds the expected pixels from the same dialog settings run through the processing
        // module at factor 1.0. Equal pixels show the feather was used as set.
        const auto a = TGlowbench_ProcModule::FillLightFromDialog(60, 5, false, 1.0);
        TGlowbench_ProcModule().AddSomeLight(expected, 100, a.passes, a.opacity, a.feather);
        EXPECT_TRUE(samePixels(workshop->WorkingBitmap(), expected)) << "the feather is not halved";
        d.Button_OK->click();
    });
    EXPECT_TRUE(ok);
}

TEST_F(WorkshopUiTest, TurningAPictureResetsItsOrientationFlagWhenSaved)
{
    // Needs the picture corpus. If the orientation-6 file is missing, the test is skipped rather
    // than failed.
    KX_REQUIRE_CORPUS();
    const QString source = kx::test::corpusDir() + QStringLiteral("/orient_landscape_6.jpg");
    if (!QFileInfo::exists(source))
        GTEST_SKIP() << "no corpus picture with orientation 6";
    const QString copy = dir.filePath(QStringLiteral("turned.jpg"));
    // Works on a copy so the corpus file is never rewritten.
    ASSERT_TRUE(QFile::copy(source, copy));
    kx::exif::CExifInfo exif;
    ASSERT_EQ(exif.GetOrientation(copy.toStdString()), 6);
    workshop->FileList().AddFiles({copy});
    workshop->FileList().Select(2);
    settle();
    ASSERT_TRUE(workshop->Loaded());
    const QSize before = workshop->Picture().size();
    // After a quarter turn and a save, the EXIF orientation must read 1, the standard value for no
    // further turn. The stored pixels must be the loaded size with width and height swapped.
    workshop->Rotate(kx::imaging::Turn::Clockwise90);
    ASSERT_TRUE(workshop->SaveUnderName());
    settle();
    EXPECT_EQ(exif.GetOrientation(copy.toStdString()), 1);
    const auto reread = kx::imaging::decodeFile(copy);
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(reread.bitmap.size(), before.transposed());
}

} // namespace
} // namespace kx::workshop::test
