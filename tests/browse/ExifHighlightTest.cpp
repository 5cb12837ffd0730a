// The EXIF panel beside the browsed pictures: "变化量高亮显示" compares each picture with the one
// shown before it, so browsing from one orientation to another marks the orientation line.
#include "BrowseTestProgram.h"
#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/FrmMain.h"
#include "browse/ImageBasket.h"
#include "browse/ui/MainBrowser.h"
#include "browse/PictureDisplay.h"
#include "browse/exifpanel/FrmExifInfoDispSet.h"
#include "browse/ProgramObjects.h"
#include "imaging/ImageCodecs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>


namespace {

using namespace kx::browse;

// The index of the orientation line in the panel model; ChangeHighlighted is asked about this item
// only.
constexpr int kOrientationItem = 4;

// A 64 x 48 JPEG whose APP1 segment holds only IFD0 with Orientation.
void writeJpegWithOrientation(const QString& path, int orientation)
{
    // The picture is encoded first, and the EXIF segment is spliced into the written bytes
    // afterwards.
    kx::imaging::Bitmap bm = kx::imaging::makeBitmap(64, 48);
    bm.fill(Qt::darkGreen);
    ASSERT_EQ(kx::imaging::encodeFile(path, bm), kx::imaging::ImageError::None);
    const unsigned char app1[] = {
        0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,  // APP1, length 34
        'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,      // little endian, IFD0 at 8
        0x01, 0x00,                                        // one entry
        0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,    // Orientation, SHORT, 1
        static_cast<unsigned char>(orientation), 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00,                            // no next IFD
    };
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray jpeg = f.readAll();
    f.close();
    // Offset 2 is just past the JPEG start-of-image marker, so APP1 becomes the file's first
    // segment.
    jpeg.insert(2, reinterpret_cast<const char*>(app1), sizeof app1);
    // The file is reopened with truncation and written again in full, with the segment spliced in.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(jpeg);
}

class ExifHighlight : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::browse::test::InstallBrowsingObjects(temp.path());
        auto& o = Objects();
        o.ExifInfo = std::make_unique<kx::exif::CExifInfo>();
        // The panel is built over the EXIF engine and the registry, so both must exist first.
        // TearDown resets it before the engine for the same reason.
        o.ExifPanel = std::make_unique<TExifPanelModel>(*o.ExifInfo, *kx::settings::Program().Registry);
        o.PictureDisplay->SetExifEngine(o.ExifInfo.get());
        o.ExifPanel->LoadSettings();
        // Change highlighting is switched on after LoadSettings, so a stored setting cannot leave
        // it off for the test.
        o.ExifPanel->SetChangeHighlight(true);
        folder = pictures.path() + "/";
        // a: 1, b: 3, c: 3, d: 1.
        const int orientations[] = {1, 3, 3, 1};
        // Names come from 'a' + i, so a to d get orientations 1, 3, 3 and 1.
        for (int i = 0; i < 4; ++i)
            writeJpegWithOrientation(folder + QChar('a' + i) + ".jpg", orientations[i]);
        window = std::make_unique<TFrmMain>();
        window->PrepareAtStart();
        window->resize(900, 700);
        b = window->Browser();
        b->GoToFolder(folder);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !b->ListingFolder(); }, 5000));
    }
    void TearDown() override
    {
        // The window goes first, because it uses the shared objects reset after it.
        window.reset();
        auto& o = Objects();
        o.ExifPanel.reset();
        o.ExifInfo.reset();
        o.ImageBasket.reset();
        o.FileListDisplay.reset();
        o.PictureDisplay.reset();
        kx::settings::Program().Registry.reset();
    }

    QTemporaryDir temp;
    QTemporaryDir pictures;
    QString folder;
    std::unique_ptr<TFrmMain> window;
    TMainBrowser* b = nullptr;
};

TEST_F(ExifHighlight, BrowsingMarksWhatChangedFromThePreviousPicture)
{
    const TExifPanelModel& model = *Objects().ExifPanel;
    const struct {
        const char* name;
        bool changed;
    } steps[] = {{"b.jpg", true}, {"c.jpg", false}, {"d.jpg", true}, {"a.jpg", false}};
    // Showing a first gives a baseline, which has no earlier picture to compare with.
    b->NextPicture();  // a.jpg
    for (const auto& s : steps) {
        b->NextPicture();
        // The assert stops the test if browsing landed on another file, since the highlight would
        // then be checked against the wrong step.
        ASSERT_EQ(Objects().PictureDisplay->FileName(), folder + s.name);
        EXPECT_EQ(model.ChangeHighlighted(kOrientationItem), s.changed) << s.name;
    }
}

TEST_F(ExifHighlight, TheDisplayConfigurationOpensAsAToolWindowOfTheMainWindow)
{
    auto* config = window->findChild<QAction*>(QStringLiteral("Popup_Exif_InfoDispSet"));
    ASSERT_TRUE(config);
    bool seen = false;
    bool busyMeanwhile = false;
    QWidget* owner = nullptr;
    // The dialog is modal, so trigger() returns only once it closes. This 10 ms timer runs inside
    // the modal loop, finds the dialog, records its owner and the window's busy state, and rejects
    // it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TFrmExifInfoDispSet*>(QApplication::activeModalWidget());
        // The seen flag makes the timer handle the dialog only once, even while it is still
        // closing.
        if (!dialog || seen)
            return;
        seen = true;
        busyMeanwhile = window->Busy();
        owner = dialog->parentWidget();
        dialog->reject();
    });
    poll.start(10);
    config->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_EQ(owner, window.get());
    // Once the dialog has closed, the window must no longer report itself busy.
    EXPECT_FALSE(window->Busy());
}

} // namespace

