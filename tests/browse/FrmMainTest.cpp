/*
 * Tests drive the main window mostly through its hand-over path, where a path is written to a
 * fixed file in the temp folder and then HandOverMessage is called. Spies on navigateRequested and
 * refreshRequested show whether the window changed folder, refreshed the current one or did
 * nothing. The fixture fills the process-wide Program() and Objects() state before it builds the
 * window, and TearDown resets the window first and then that state. Other tests cover opening the
 * command-line file on first show, reading recent folders from the layout, and stopping the slide
 * show on close.
 */
#include "settings/ProgramValues.h"
#include "browse/FrmMain.h"
#include "browse/ProgramObjects.h"
#include "platform/MemoryRegistryBackend.h"
#include "platform/SingleInstance.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kx::browse::TFrmMain;

// A main window over an in-memory settings store and a private temporary folder.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Program() and Objects() are shared by the whole process, so each test sets them here and
        // TearDown clears them again, keeping one test's store or folder out of the next.
        auto& program = kx::settings::Program();
        // The trailing separator is needed because handOverFile appends the file name straight
        // onto TempFolder.
        program.TempFolder = temp.path() + "/";
        program.Registry = std::make_unique<kx::settings::TVxRegistryControl>(
            std::make_unique<kx::platform::MemoryRegistryBackend>());
        program.Registry->SetRootPath(kx::settings::kSettingsRoot);
        kx::browse::Objects().PictureDisplay = std::make_unique<kx::browse::TPictureDisplay>();
        window = std::make_unique<TFrmMain>();
        window->PrepareAtStart();
        // The space and the upper-case extension let the tests check that FileToSelectName comes
        // back spelled exactly as on disk.
        picture = pictures.path() + "/Pic One.JPG";
        // One byte is enough to make the file exist, and a path naming nothing is ignored, as
        // HandOverLengthAndMissingFiles shows.
        QFile f(picture);
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    void TearDown() override
    {
        // The window goes first, while the globals it was built over still exist.
        window.reset();
        kx::browse::Objects().PictureDisplay.reset();
        kx::settings::Program().Registry.reset();
        kx::settings::Program().TempFolder.clear();
    }
    QString handOverFile() const { return kx::settings::Program().TempFolder + "~filetomess.tmp"; }
    void handOver(const QByteArray& bytes)
    {
        // An ASSERT in a void helper ends only the helper, so the calling test runs on after a
        // failed write.
        ASSERT_TRUE(kx::platform::WriteHandOverFile(handOverFile(), bytes));
        window->HandOverMessage(kx::platform::kHandOverMessage);
    }

    QTemporaryDir temp;
    QTemporaryDir pictures;
    QString picture;
    std::unique_ptr<TFrmMain> window;
};

TEST_F(MainWindow, CaptionAndObjectName)
{
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Zoma数码照片浏览器 v5.8"));
    EXPECT_EQ(window->objectName(), "FrmMain");
    // PrepareAtStart leaves the window ready and not busy, which is the state the hand-over tests
    // need before they change it.
    EXPECT_TRUE(window->Ready());
    EXPECT_FALSE(window->Busy());
}

TEST_F(MainWindow, HandOverOfAFileInAnotherFolderNavigatesThere)
{
    QSignalSpy navigate(window.get(), &TFrmMain::navigateRequested);
    QSignalSpy refresh(window.get(), &TFrmMain::refreshRequested);
    // A current folder other than the picture's makes the hand-over navigate rather than refresh.
    window->SetCurrentFolder("/somewhere/else");
    handOver(QFile::encodeName(picture));
    ASSERT_EQ(navigate.count(), 1);
    // The folder arrives with a trailing separator, and the name to select is kept apart so it can
    // be picked once the folder is listed.
    EXPECT_EQ(navigate.at(0).at(0).toString(), pictures.path() + "/");
    EXPECT_EQ(refresh.count(), 0);
    EXPECT_EQ(window->FileToSelectFolder(), pictures.path() + "/");
    EXPECT_EQ(window->FileToSelectName(), "Pic One.JPG");
    // The window deletes the hand-over file once it has read it.
    EXPECT_FALSE(QFile::exists(handOverFile()));
}

TEST_F(MainWindow, HandOverInTheCurrentFolderRefreshesWithoutAFolderChange)
{
    QSignalSpy navigate(window.get(), &TFrmMain::navigateRequested);
    QSignalSpy refresh(window.get(), &TFrmMain::refreshRequested);
    // Folder names compare without letter case.
    window->SetCurrentFolder(pictures.path().toUpper());
    window->SetCurrentFolder(pictures.path());
    handOver(QFile::encodeName(picture));
    EXPECT_EQ(navigate.count(), 0);
    // In the current folder only a refresh is asked for, and the name is still kept for selection
    // after it.
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_EQ(window->FileToSelectName(), "Pic One.JPG");
}

TEST_F(MainWindow, HandOverIsDroppedAndTheFileDeletedWhenTheWindowCannotServeIt)
{
    // A captureless lambda converts to the plain function pointer in set, so each row puts the
    // window into one state that blocks the hand-over.
    const struct {
        const char* state;
        void (*set)(TFrmMain&);
    } states[] = {
        {"not ready", [](TFrmMain& w) { w.SetReady(false); }},
        {"busy", [](TFrmMain& w) { w.SetBusy(true); }},
        {"slide show", [](TFrmMain&) { kx::browse::Objects().PictureDisplay->SetSlideShowRunning(true); }},
        {"editing a label", [](TFrmMain& w) { w.SetEditingLabel(true); }},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        // Every blocking state is undone first, so in each pass only the state from s.set refuses
        // the message.
        window->PrepareAtStart();
        window->SetEditingLabel(false);
        kx::browse::Objects().PictureDisplay->SetSlideShowRunning(false);
        s.set(*window);
        // The spies are made anew in each pass so that their counts start at zero for every state.
        QSignalSpy navigate(window.get(), &TFrmMain::navigateRequested);
        QSignalSpy refresh(window.get(), &TFrmMain::refreshRequested);
        handOver(QFile::encodeName(picture));
        // Even a refused hand-over deletes the file, so a stale path cannot be picked up by a
        // later message.
        EXPECT_FALSE(QFile::exists(handOverFile()));
        EXPECT_EQ(navigate.count() + refresh.count(), 0);
        EXPECT_TRUE(window->FileToSelectName().isEmpty());
    }
}

TEST_F(MainWindow, HandOverLengthAndMissingFiles)
{
    QSignalSpy navigate(window.get(), &TFrmMain::navigateRequested);
    // 254 bytes or more: dropped and deleted, even when it names a real file.
    QString longName = pictures.path() + "/";
    // The padding is 254 bytes minus the encoded "<dir>/" minus 4 for ".jpg"; with a 20-byte
    // folder part that is 230 'a's, and 20 + 230 + 4 = 254.
    longName += QString(254 - QFile::encodeName(longName).size() - 4, QLatin1Char('a')) + ".jpg";
    ASSERT_EQ(QFile::encodeName(longName).size(), 254);
    // The file is created so that the length alone is what causes the drop.
    QFile(longName).open(QIODevice::WriteOnly);
    handOver(QFile::encodeName(longName));
    EXPECT_EQ(navigate.count(), 0);
    EXPECT_FALSE(QFile::exists(handOverFile()));
    // A path naming nothing is ignored without a trace.
    handOver("/no/such/file.jpg");
    EXPECT_EQ(navigate.count(), 0);
    EXPECT_FALSE(QFile::exists(handOverFile()));
    // A folder is opened itself, with nothing to select in it.
    handOver(QFile::encodeName(pictures.path()));
    ASSERT_EQ(navigate.count(), 1);
    // takeFirst empties the spy, so the check at the end counts only later navigations.
    EXPECT_EQ(navigate.takeFirst().value(0).toString(), pictures.path() + "/");
    EXPECT_TRUE(window->FileToSelectName().isEmpty());
    EXPECT_FALSE(QFile::exists(handOverFile()));
    // Another message number does nothing, and no file means nothing to do.
    ASSERT_TRUE(kx::platform::WriteHandOverFile(handOverFile(), QFile::encodeName(picture)));
    // With any message number other than kHandOverMessage the window leaves the file where it is.
    window->HandOverMessage(0x8086);
    EXPECT_TRUE(QFile::exists(handOverFile()));
    // The file is removed by hand so that the next message finds nothing to read.
    QFile::remove(handOverFile());
    window->HandOverMessage(kx::platform::kHandOverMessage);
    EXPECT_EQ(navigate.count(), 0);
}

TEST_F(MainWindow, FirstShowOpensTheCommandLineFile)
{
    QSignalSpy navigate(window.get(), &TFrmMain::navigateRequested);
    // Setting the file starts nothing by itself; the navigation happens on show.
    window->SetCommandLineFile(picture);
    window->show();
    ASSERT_EQ(navigate.count(), 1);
    EXPECT_EQ(navigate.at(0).at(0).toString(), pictures.path() + "/");
    EXPECT_TRUE(window->StartedWithFile());
    window->hide();
    // A second show after hide does not navigate again.
    window->show();
    EXPECT_EQ(navigate.count(), 1) << "only the first show opens it";
}

TEST_F(MainWindow, LayoutReadsRecentFoldersWithTrailingSeparator)
{
    auto& reg = kx::settings::Registry();
    // Stored without a trailing separator, the folder is read back with one.
    reg.WriteString("DirArea", "RecentViewDirectory01", pictures.path());
    // Slot 10 is trimmed of its spaces, the empty slots read as empty strings, and the list always
    // has ten entries.
    reg.WriteString("DirArea", "RecentViewDirectory10", " /x/y/ ");
    // A stored width of 100 is raised to the 640 minimum when the layout is read.
    reg.WriteInteger("MainWindow", "MainWidth", 100);
    window->LoadLayout();
    ASSERT_EQ(window->RecentFolders().size(), 10);
    EXPECT_EQ(window->RecentFolders()[0], pictures.path() + "/");
    EXPECT_EQ(window->RecentFolders()[1], "");
    EXPECT_EQ(window->RecentFolders()[9], "/x/y/");
    EXPECT_GE(window->width(), 640);
    QSignalSpy navigate(window.get(), &TFrmMain::navigateRequested);
    // Without a command-line file, the first show opens the first recent folder.
    window->show();
    ASSERT_EQ(navigate.count(), 1);
    EXPECT_EQ(navigate.at(0).at(0).toString(), pictures.path() + "/");
}

TEST_F(MainWindow, ClosingStopsTheSlideShowAndClearsAppActive)
{
    // AppActive is set beforehand so the test can show that closing clears it.
    kx::settings::Program().AppActive = true;
    kx::browse::Objects().PictureDisplay->SetSlideShowRunning(true);
    QSignalSpy stop(window.get(), &TFrmMain::stopSlideShowRequested);
    window->show();
    // close() returning true means the close was accepted even though the slide show was running.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(stop.count(), 1);
    EXPECT_FALSE(kx::settings::Program().AppActive);
}

} // namespace
