/*
 * Tests how the main window starts on a picture named on the command line, on a file or folder
 * handed over through a hand-over file, or on the recent folder when no usable name is given.
 * SetUp installs the browsing objects over one temporary folder and writes eight small JPEGs three
 * levels down in another. It then builds and prepares the window without showing it, so each test
 * can set the command-line file first and let show() run the start sequence. TearDown releases the
 * window before the shared objects and settings it uses. expectShown waits, within bounded times,
 * for the listing, the selection and the tree, because these finish asynchronously.
 */
#include "support/WaitFor.h"
#include "BrowseTestProgram.h"
#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/FrmMain.h"
#include "browse/ImageBasket.h"
#include "browse/ui/MainBrowser.h"
#include "browse/PictureDisplay.h"
#include "browse/ProgramObjects.h"
#include "browse/ShellList.h"
#include "imaging/ImageCodecs.h"
#include "platform/MemoryRegistryBackend.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include "common/ui/FolderTreeModel.h"
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using namespace kx::browse;

// A freshly created main window, as the start sequence builds it, over a folder of eight JPEGs
// that the folder tree has never visited.
class StartWithFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared program objects and settings are set up with `temp` as their working area;
        // TearDown resets them one by one, and hand-over files are written into the TempFolder
        // that is cleared there.
        kx::browse::test::InstallBrowsingObjects(temp.path());
        // A nested folder, so the tree has to load several levels before it can stand there.
        QDir(pictures.path()).mkpath("deep/er/Photos");
        // The trailing '/' matters, because `folder` is compared as a plain string with
        // CurrentFolder() and treeFolder(), and both end in '/'.
        folder = pictures.path() + "/deep/er/Photos/";
        // Exactly eight files, p1.jpg to p8.jpg; the count of 8 and the "N/8" status text in
        // expectShown rely on this.
        for (int i = 1; i <= 8; ++i)
            writeJpeg(folder + QString("p%1.jpg").arg(i));
        // The window is prepared and laid out but not shown, so a command-line file set by a test
        // is seen by the start sequence that show() triggers.
        window = std::make_unique<TFrmMain>();
        window->PrepareAtStart();
        window->LoadLayout();
        window->resize(900, 700);
        // `b` is borrowed from the window and becomes invalid once TearDown resets it.
        b = window->Browser();
    }
    void TearDown() override
    {
        // The window goes first, while the basket, list and picture displays it uses still exist.
        window.reset();
        auto& o = Objects();
        o.ImageBasket.reset();
        o.FileListDisplay.reset();
        o.PictureDisplay.reset();
        // Resetting the registry stops a recent folder written by one test from reaching the next.
        kx::settings::Program().Registry.reset();
        kx::settings::Program().TempFolder.clear();
    }
    static void writeJpeg(const QString& path)
    {
        kx::imaging::Bitmap bm = kx::imaging::makeBitmap(64, 48);
        bm.fill(Qt::darkCyan);
        ASSERT_EQ(kx::imaging::encodeFile(path, bm), kx::imaging::ImageError::None);
    }
    QString treeFolder() const
    {
        // cleanPath drops any trailing '/' and one is added back, so the result compares equal to
        // `folder` whatever form the model's path takes.
        return QDir::cleanPath(b->TreeModel()->filePath(b->ShellTree()->currentIndex())) + "/";
    }
    // Everything the request promises: listed, selected, focused, shown, tree standing there.
    void expectShown(const QString& name)
    {
        // The listing is waited for first, because the selection can only land on a row that
        // exists.
        KX_WAIT_EQ(b->ShellList()->Count(), 8, 5000);
        KX_WAIT_EQ(b->ShellList()->SelectedIndex(), b->ShellList()->IndexOfName(name), 5000);
        EXPECT_EQ(b->ShellList()->SelectedCount(), 1);
        EXPECT_EQ(Objects().PictureDisplay->FileName(), folder + name);
        EXPECT_TRUE(Objects().PictureDisplay->Loaded());
        // The status field counts from one: p5.jpg at index 4 must read "5/8".
        EXPECT_EQ(b->StatusField("Info_ImageFileIndex")->text(),
                  QString("%1/8").arg(b->ShellList()->IndexOfName(name) + 1));
        EXPECT_EQ(window->CurrentFolder(), folder);
        KX_WAIT_EQ(treeFolder(), folder, 5000);
        // The pending name is cleared once the file has been selected.
        EXPECT_TRUE(window->FileToSelectName().isEmpty());
    }

    QTemporaryDir temp;
    QTemporaryDir pictures;
    QString folder;
    std::unique_ptr<TFrmMain> window;
    TMainBrowser* b = nullptr;
};

TEST_F(StartWithFile, CommandLineFileIsSelectedShownAndTheTreeStandsOnItsFolder)
{
    // This is set before show() so that the start sequence finds it.
    window->SetCommandLineFile(folder + "p5.jpg");
    window->show();
    expectShown("p5.jpg");
    EXPECT_TRUE(window->StartedWithFile());
    // The tree shows its folder once the model has filled and sorted the levels around it; the
    // selection survives that late loading.
    KX_WAIT_TRUE(b->ShellTree()->viewport()->rect().contains(b->ShellTree()->visualRect(b->ShellTree()->currentIndex())), 5000);
    // With the names sorted, p5.jpg is the fifth row, index 4, even after the tree has loaded
    // late.
    EXPECT_EQ(b->ShellList()->SelectedIndex(), 4);
    EXPECT_EQ(treeFolder(), folder);
}

// The named picture's decode starts with the window, before its folder is listed; a name the
// list will not hold is not decoded ahead.
TEST_F(StartWithFile, NamedPictureIsDecodedWhileItsFolderIsStillToBeListed)
{
    window->SetCommandLineFile(folder + "p3.jpg");
    window->show();
    TPictureDisplay& display = *Objects().PictureDisplay;
    // Right after show() nothing is listed yet, so any decode running now was started from the
    // name alone.
    EXPECT_EQ(b->ShellList()->Count(), 0);
    EXPECT_TRUE(display.PreloadRunning());
    EXPECT_EQ(display.Cache().FileName, folder + "p3.jpg");
    KX_WAIT_TRUE(display.Loaded() && display.FileName() == folder + "p3.jpg", 5000);
    expectShown("p3.jpg");

    QFile notes(folder + "notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    // notes.txt lies in the listed folder but is not a picture, so the request must neither start
    // a preload nor put it in the cache.
    window->OpenFileRequest(notes.fileName());
    EXPECT_FALSE(display.PreloadRunning());
    EXPECT_NE(display.Cache().FileName, notes.fileName());
}

TEST_F(StartWithFile, FirstMouseMoveOverTheListBringsTheFileIntoView)
{
    // p8.jpg is the last row, index 7, the one the scrolled-to-top list cannot show.
    window->SetCommandLineFile(folder + "p8.jpg");
    window->show();
    expectShown("p8.jpg");
    ASSERT_TRUE(window->StartedWithFile());
    TShellList* list = b->ShellList();
    list->scrollToTop();
    // The row counts as visible only when its whole rectangle lies inside the viewport.
    const auto visible = [list] { return list->viewport()->rect().contains(list->visualRect(list->model()->index(7, 0))); };
    ASSERT_FALSE(visible()) << "the list pane must be too small for eight names";
    // The first move over the list after a start with a file scrolls that file back into view and
    // clears StartedWithFile.
    QTest::mouseMove(list->viewport(), QPoint(5, 5));
    KX_WAIT_TRUE(visible(), 5000);
    EXPECT_FALSE(window->StartedWithFile());
    // Only the first move does it.
    list->scrollToTop();
    QTest::mouseMove(list->viewport(), QPoint(6, 8));
    // One pass of events gives a delayed scroll its chance to happen before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(visible());
}

TEST_F(StartWithFile, HandOverToAnotherFolderAndToTheCurrentFolderSelectsTheFile)
{
    QTemporaryDir other;
    // With no command-line file, the window starts on the recent folder written next.
    window->SetCommandLineFile(QString());
    kx::settings::Registry().WriteString("DirArea", "RecentViewDirectory01", other.path());
    // The layout is loaded again so that the window reads the new recent folder.
    window->LoadLayout();
    window->show();
    // other.path() has no trailing '/', but CurrentFolder() ends in one.
    KX_WAIT_EQ(window->CurrentFolder(), other.path() + "/", 5000);

    const QString handOverFile = kx::settings::Program().TempFolder + "~filetomess.tmp";
    ASSERT_TRUE(kx::platform::WriteHandOverFile(handOverFile, QFile::encodeName(folder + "p3.jpg")));
    window->HandOverMessage(kx::platform::kHandOverMessage);
    expectShown("p3.jpg");

    // Same folder: a refresh, then the named file.
    ASSERT_TRUE(kx::platform::WriteHandOverFile(handOverFile, QFile::encodeName(folder + "P7.JPG")));
    window->HandOverMessage(kx::platform::kHandOverMessage);
    ASSERT_TRUE(kx::platform::WriteHandOverFile(handOverFile, QFile::encodeName(folder + "p7.jpg")));
    window->HandOverMessage(kx::platform::kHandOverMessage);
    expectShown("p7.jpg");
}

TEST_F(StartWithFile, WithoutAFileOrWithAMissingOneTheTreeStandsOnTheRecentFolder)
{
    kx::settings::Registry().WriteString("DirArea", "RecentViewDirectory01", folder);
    window->LoadLayout();
    // gone.jpg does not exist, so the start falls back to the recent folder and selects nothing.
    window->SetCommandLineFile(folder + "gone.jpg");
    window->show();
    KX_WAIT_EQ(window->CurrentFolder(), folder, 5000);
    KX_WAIT_EQ(treeFolder(), folder, 5000);
    KX_WAIT_EQ(b->ShellList()->Count(), 8, 5000);
    EXPECT_EQ(b->ShellList()->SelectedIndex(), -1);
    EXPECT_FALSE(window->StartedWithFile());
}

TEST_F(StartWithFile, AFolderOnTheCommandLineOrHandedOverOpensThatFolder)
{
    const QString photos = pictures.path() + "/deep/er/Photos";  // as typed: no trailing '/'
    window->SetCommandLineFile(photos);
    window->show();
    // On a timeout, the actual folder is printed with the failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->CurrentFolder() == folder; }, 5000)) << qPrintable(window->CurrentFolder());
    EXPECT_TRUE(QTest::qWaitFor([&] { return treeFolder() == folder; }, 5000)) << qPrintable(treeFolder());
    KX_WAIT_EQ(b->ShellList()->Count(), 8, 5000);
    EXPECT_EQ(b->ShellList()->SelectedIndex(), -1);
    EXPECT_FALSE(window->StartedWithFile());

    const QString handOverFile = kx::settings::Program().TempFolder + "~filetomess.tmp";
    // One folder is handed over with a trailing '/' and one without; cleanPath plus "/" gives the
    // expected form of each.
    for (const QString& handed : {pictures.path() + "/deep/", pictures.path() + "/deep/er/Photos"}) {
        ASSERT_TRUE(kx::platform::WriteHandOverFile(handOverFile, QFile::encodeName(handed)));
        window->HandOverMessage(kx::platform::kHandOverMessage);
        const QString expected = QDir::cleanPath(handed) + "/";
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->CurrentFolder() == expected; }, 5000)) << qPrintable(window->CurrentFolder());
        EXPECT_TRUE(QTest::qWaitFor([&] { return treeFolder() == expected; }, 5000)) << qPrintable(treeFolder());
        // The hand-over file is gone once its message has been handled.
        EXPECT_FALSE(QFile::exists(handOverFile));
    }
    KX_WAIT_EQ(b->ShellList()->Count(), 8, 5000);
}

} // namespace
