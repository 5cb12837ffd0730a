// What the workshop keeps true around an edit: the saved file's thumbnail and resolution, the
// status bar against the strip, the view of the reduced copy, and OK that changes nothing.
#include "WorkshopUiFixture.h"

#include "support/ExifFixtures.h"
#include "support/OrientedPictures.h"

#include "imaging/GridThumbnail.h"
#include "imaging/ImageView.h"
#include "imaging/JpegCodec.h"
#include "workshop/GlowbenchZoom.h"
#include "workshop/ui/FrmGlowbench_AddSomeLight_Options.h"
#include "workshop/ui/FrmGlowbench_SMTX_Options.h"
#include "workshop/ui/FrmGlowbench_USMSharp_Options.h"
#include "workshop/ui/FrmGlowbench_WBByPoint_Options.h"

#include <QCheckBox>
#include <QTreeWidget>
#include <QLocale>
#include <QTest>

namespace kx::workshop::test {
namespace {

using Adjustment = TFrmGlowbench_Main::Adjustment;

class WorkshopDetailsTest : public WorkshopUiTest {
protected:
    // Writes the bytes as a file in the test folder and returns its full path, so a test can build
    // a JPEG byte by byte and then open it like any other picture.
    QString writeBytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    void open(const QString& path)
    {
        // Adding appends the path, so its index is looked up rather than assumed. Selecting starts
        // the load, and settle lets it finish before the two checks.
        workshop->FileList().AddFiles({path});
        workshop->FileList().Select(workshop->FileList().Files().indexOf(path));
        settle();
        ASSERT_EQ(workshop->CurrentFile(), path);
        ASSERT_TRUE(workshop->Loaded());
    }
    static QString status(TFrmGlowbench_Main& w, TFrmGlowbench_Main::StatusField f) { return w.StatusText(f); }
};

// The JFIF header's unit and densities of a JPEG file (APP0 right after SOI).
struct Jfif {
    // -1 marks a file whose first segment is not a JFIF header. A real header gives a unit of 0 to
    // 255 and densities of 0 to 65535.
    int unit = -1, x = -1, y = -1;
    bool operator==(const Jfif&) const = default;
};
// Reads the unit byte and the two big-endian densities at their fixed JFIF offsets: the APP0
// marker at bytes 2-3, its length at 4-5, the identifier with its NUL at 6-10, the version at
// 11-12, the unit at 13 and the densities at 14-17. Fewer than 20 bytes, or any other first
// segment, gives the all -1 value. Example: bytes 0x00 0xB4 at 14-15 read as 180.
Jfif jfifOf(const QString& path)
{
    const QByteArray b = fileBytes(path);
    const auto* d = reinterpret_cast<const std::uint8_t*>(b.constData());
    if (b.size() < 20 || d[2] != 0xFF || d[3] != 0xE0 || std::memcmp(d + 6, "JFIF", 5) != 0)
        return {};
    return {d[13], (d[14] << 8) | d[15], (d[16] << 8) | d[17]};
}

TEST_F(WorkshopDetailsTest, ATurnedPictureIsSavedWithItsThumbnailMadeAgain)
{
    // Thumbnail and picture agree as the camera stored them: red top left.
    const QString path = writeBytes(QStringLiteral("thumb.jpg"), kx::test::OrientedJpeg(kx::test::QuarterBitmap(320, 240), 1,
                                                                                      kx::test::QuarterBitmap(160, 120)));
    open(path);
    // The thumbnail is read back from the file each time, so the second reading sees what the save
    // wrote.
    const auto reader = kx::imaging::defaultEmbeddedThumbnailReader();
    auto thumbnailColours = [&] {
        const QByteArray jpeg = reader(path).jpeg;
        const auto decoded = kx::imaging::decodeJpeg(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), size_t(jpeg.size()));
        // A missing or undecodable thumbnail becomes the text none, so the comparison fails rather
        // than the test stopping.
        return decoded.ok() ? kx::test::QuarterColours(decoded.bitmap) : QStringLiteral("none");
    };
    // A half turn takes each quarter to the opposite corner, so the RGBW pattern must read back
    // reversed as WBGR in both the picture and its thumbnail.
    ASSERT_EQ(thumbnailColours(), QStringLiteral("RGBW"));
    workshop->Rotate(kx::imaging::Turn::Half);
    ASSERT_TRUE(workshop->SaveUnderName());
    settle();
    EXPECT_EQ(kx::test::QuarterColours(kx::imaging::decodeFile(path).bitmap), QStringLiteral("WBGR"));
    EXPECT_EQ(thumbnailColours(), QStringLiteral("WBGR")) << "the thumbnail shows the turned picture";
}

TEST_F(WorkshopDetailsTest, APictureWithoutAThumbnailGetsNone)
{
    // A save that rewrites the file must not add a thumbnail where the source had none. An empty
    // jpeg from the reader means none was found.
    open(paths[1]);
    workshop->Rotate(kx::imaging::Turn::Half);
    ASSERT_TRUE(workshop->SaveUnderName());
    settle();
    EXPECT_TRUE(kx::imaging::defaultEmbeddedThumbnailReader()(paths[1]).jpeg.isEmpty());
}

struct ResolutionCase {
    const char* name;
    int jfifDpi;          // the source's JFIF figure, 0 for a source without one
    int exifDpi;          // IFD0's XResolution/YResolution in inches, 0 for no EXIF block
    // The JFIF unit and densities the numbered copy must carry.
    Jfif saved;
};

// Runs the one test below once per ResolutionCase. The last argument of the instantiation names
// each run after its case.
class WorkshopResolutionTest : public WorkshopDetailsTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(WorkshopResolutionTest, ASavedPictureStatesTheSourcesResolutionOrNone)
{
    const ResolutionCase c = GetParam();
    kx::imaging::EncodeOptions options;
    // A zero figure goes to the encoder too. The header it then writes is cut out below, so only
    // the EXIF block states a resolution.
    options.xDpi = options.yDpi = c.jfifDpi;
    if (c.exifDpi > 0) {
        const kx::test::TiffValues v(false);
        kx::test::ExifLayout layout;
        // XResolution and YResolution as value/1 rationals, and ResolutionUnit 2, which TIFF reads
        // as inches.
        layout.ifd0 = {v.rationalEntry(0x011A, std::uint32_t(c.exifDpi), 1), v.rationalEntry(0x011B, std::uint32_t(c.exifDpi), 1),
                       v.shortEntry(0x0128, 2)};
        const kx::test::Bytes segment = kx::test::MakeExifSegment(layout);
        // keepMarkers makes the encoder write the extra APP1 (0xE1) segment. The built segment
        // goes in without its first four bytes.
        options.keepMarkers = true;
        options.markers.push_back({0xE1, QByteArray(reinterpret_cast<const char*>(segment.data()) + 4, qsizetype(segment.size() - 4))});
    }
    QByteArray bytes;
    ASSERT_EQ(kx::imaging::encodeJpeg(kx::imaging::test::smoothBitmap(200, 150), options, bytes), kx::imaging::ImageError::None);
    if (c.jfifDpi == 0)   // a camera's file: the EXIF block first, no JFIF header
        bytes.remove(2, 2 + ((std::uint8_t(bytes[4]) << 8) | std::uint8_t(bytes[5])));
    const QString path = writeBytes(QStringLiteral("res.jpg"), bytes);
    open(path);
    // The turn gives the workshop a change to save. The numbered save writes res_(001).jpg beside
    // the source, which is the file checked.
    workshop->Rotate(kx::imaging::Turn::Half);
    ASSERT_TRUE(workshop->SaveNumbered());
    settle();
    EXPECT_EQ(jfifOf(dir.filePath(QStringLiteral("res_(001).jpg"))), c.saved);
}

// An EXIF figure in inches becomes JFIF unit 1 (dots per inch) with that density, and a JFIF
// figure is kept. A source that states nothing gets unit 0 with densities 1:1, which JFIF reads as
// an aspect ratio only.
INSTANTIATE_TEST_SUITE_P(Sources, WorkshopResolutionTest,
                         ::testing::Values(ResolutionCase{"CameraExifOnly", 0, 180, Jfif{1, 180, 180}},
                                           ResolutionCase{"ExifAt72", 0, 72, Jfif{1, 72, 72}},
                                           ResolutionCase{"JfifKept", 96, 0, Jfif{1, 96, 96}},
                                           ResolutionCase{"NothingStated", 0, 0, Jfif{0, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkshopDetailsTest, AfterASaveAsTheStatusBarShowsTheCopyAsTheStripDoes)
{
    // Three more files make five on the strip. Index 1 is the fixture's second picture, whose
    // numbered copy is named second_(001).JPG.
    for (const char* name : {"c.jpg", "d.jpg", "e.jpg"})
        workshop->FileList().AddFiles({writeJpeg(QString::fromLatin1(name), kx::imaging::test::patternBitmap(64, 48))});
    workshop->FileList().Select(1);
    settle();
    workshop->Rotate(kx::imaging::Turn::Half);
    ASSERT_TRUE(workshop->SaveNumbered());
    settle();
    const QString copy = dir.filePath(QStringLiteral("second_(001).JPG"));
    ASSERT_TRUE(QFileInfo::exists(copy));
    auto& strip = workshop->FileList();
    EXPECT_EQ(strip.CurrentFile(), copy);
    EXPECT_EQ(strip.Files().indexOf(copy), 2) << "beside its original";
    EXPECT_EQ(workshop->CurrentFile(), copy);
    EXPECT_EQ(status(*workshop, TFrmGlowbench_Main::FieldFileName), QStringLiteral("second_(001).JPG"));
    const qint64 size = QFileInfo(copy).size();
    // The expected size text. Above 2048 bytes it shows kilobytes rounded to a whole number with
    // English grouping: 3000 bytes is 2.93 KB, shown as 3KB. At 2048 or less it shows the byte
    // count with its suffix: 2000 becomes 2,000.
    const QString sizeText = size > 2048 ? QLocale(QLocale::English).toString(qint64(std::nearbyint(size / 1024.0))) + QStringLiteral("KB")
                                         : QLocale(QLocale::English).toString(size) + QStringLiteral("字节");
    EXPECT_EQ(status(*workshop, TFrmGlowbench_Main::FieldSize), sizeText);
    // The copy goes in right after its original at index 1. The strip then holds six and the copy
    // is third, so both the status field and the strip caption read 3/6.
    EXPECT_EQ(status(*workshop, TFrmGlowbench_Main::FieldPosition), QStringLiteral("3/6"));
    EXPECT_TRUE(strip.Caption().startsWith(QStringLiteral("3/6 - [")));
}

TEST_F(WorkshopDetailsTest, TheStatusPositionFollowsTheStripWithoutALoad)
{
    // The fixture starts with two pictures, the first shown. AddFiles and RemoveAt change the
    // count without selecting anything, and the position field must follow at once, with no settle
    // between.
    ASSERT_EQ(status(*workshop, TFrmGlowbench_Main::FieldPosition), QStringLiteral("1/2"));
    workshop->FileList().AddFiles({writeJpeg(QStringLiteral("third.jpg"), kx::imaging::test::patternBitmap(64, 48))});
    EXPECT_EQ(status(*workshop, TFrmGlowbench_Main::FieldPosition), QStringLiteral("1/3"));
    workshop->FileList().RemoveAt(2);
    EXPECT_EQ(status(*workshop, TFrmGlowbench_Main::FieldPosition), QStringLiteral("1/2"));
}

TEST_F(WorkshopDetailsTest, TheReducedCopyIsShownFittedWhateverTheZoom)
{
    // A fixed zoom is set so the test can tell the dialog's fitted zoom from the picture's own,
    // and then see the picture's own zoom restored.
    workshop->SetZoomMode(GlowbenchZoomMode::Fixed, 25);
    ASSERT_DOUBLE_EQ(workshop->ZoomPercent(), 25.0);
    double zoomDuringDialog = 0;
    QSize working;
    // The callback runs while the adjustment dialog is open, so it samples the zoom and working
    // bitmap that hold only during the dialog.
    runDialog(Adjustment::Brightness, [&](TFrmGlowbench_OptionsBase&) {
        zoomDuringDialog = workshop->ZoomPercent();
        working = workshop->WorkingBitmap().size();
    });
    ASSERT_NE(working, QSize(1600, 1200)) << "the picture is larger than the view: a reduced copy";
    // During the dialog the view must sit at the fit percent for the reduced copy in the current
    // viewport, not at 25 %.
    EXPECT_DOUBLE_EQ(zoomDuringDialog, GlowbenchFitPercent(workshop->View().viewport()->size(), working, false));
    EXPECT_DOUBLE_EQ(workshop->ZoomPercent(), 25.0) << "the picture's own zoom comes back";
}

// OK after a preview was taken back, and OK on an effect group's heading, leave the picture as
// it is: no change counted, nothing to undo, nothing to save.
TEST_F(WorkshopDetailsTest, OkAfterTheWhiteBalancePreviewWasTakenBackWithARightClickChangesNothing)
{
    const QImage original = workshop->Picture();
    const bool changed = runDialog(Adjustment::WhiteBalanceByPoint, [&](TFrmGlowbench_OptionsBase& d) {
        auto& wb = static_cast<TFrmGlowbench_WBByPoint_Options&>(d);
        QWidget* view = wb.ImageView_Picture->viewport();
        // A left click on the dialog's picture makes a white-balance preview that changes the
        // working bitmap. A right click takes it back, and OK after that must count as no change.
        QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
        ASSERT_TRUE(wb.PreviewShown());
        ASSERT_FALSE(samePixels(workshop->WorkingBitmap(), original));
        QTest::mouseClick(view, Qt::RightButton, {}, view->rect().center());
        ASSERT_FALSE(wb.PreviewShown());
        d.Button_OK->click();
    });
    EXPECT_FALSE(changed);
    EXPECT_TRUE(samePixels(workshop->Picture(), original));
    EXPECT_EQ(workshop->ModificationCounter(), 0);
    EXPECT_FALSE(workshop->CanUndo());
}

TEST_F(WorkshopDetailsTest, OkAfterTheSharpeningPreviewWasTakenBackChangesNothingButANewSettingDoes)
{
    const QImage original = workshop->Picture();
    // Preview followed by Restore leaves nothing to apply, so runDialog reports false.
    EXPECT_FALSE(runDialog(Adjustment::Sharpen, [&](TFrmGlowbench_OptionsBase& d) {
        d.Preview();
        d.Button_Restore->click();
        d.Button_OK->click();
    }));
    EXPECT_TRUE(samePixels(workshop->Picture(), original));
    EXPECT_EQ(workshop->ModificationCounter(), 0);

    // Taken back, then a setting moved: OK applies it.
    EXPECT_TRUE(runDialog(Adjustment::Sharpen, [&](TFrmGlowbench_OptionsBase& d) {
        // With auto preview off, moving the slider shows no preview. OK must still apply the new
        // setting, as the counter of 1 shows.
        d.SetAutoPreview(false);
        d.Preview();
        d.Button_Restore->click();
        // The first slider box found is taken as the amount. It is set to whichever end it is not
        // already at, so the value changes whatever was stored.
        auto* amount = d.findChildren<TGlowbench_SliderBox*>().value(0);
        ASSERT_NE(amount, nullptr);
        amount->slider()->setValue(amount->slider()->value() == amount->slider()->maximum() ? amount->slider()->minimum()
                                                                                             : amount->slider()->maximum());
        d.Button_OK->click();
    }));
    EXPECT_EQ(workshop->ModificationCounter(), 1);
}

TEST_F(WorkshopDetailsTest, OkOnAnEffectGroupHeadingLeavesThePictureUnmodified)
{
    const QImage original = workshop->Picture();
    const bool changed = runDialog(Adjustment::SpecialEffects, [&](TFrmGlowbench_OptionsBase& d) {
        auto& effects = static_cast<TFrmGlowbench_SMTX_Options&>(d);
        auto* tree = effects.findChild<QTreeWidget*>();
        ASSERT_NE(tree, nullptr);
        // The first top-level item is a group heading, which selects code 0. OK on it must leave
        // no change and no undo step.
        tree->setCurrentItem(tree->topLevelItem(0));
        ASSERT_EQ(effects.SelectedCode(), 0);
        d.Button_OK->click();
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(workshop->ModificationCounter(), 0);
    EXPECT_FALSE(workshop->CanUndo());
    EXPECT_TRUE(samePixels(workshop->Picture(), original));
    EXPECT_EQ(workshop->Picture().size(), QSize(1600, 1200)) << "the full picture is back, not the reduced copy";
}

TEST_F(WorkshopDetailsTest, FillLightResetAlsoClearsTheNoFeatherBox)
{
    runDialog(Adjustment::AddSomeLight, [&](TFrmGlowbench_OptionsBase& d) {
        auto& light = static_cast<TFrmGlowbench_AddSomeLight_Options&>(d);
        // Ticking the box disables the feather slider. The reset button must clear the box and
        // enable the slider again.
        light.CheckBox_DisFeather->click();
        ASSERT_TRUE(light.CheckBox_DisFeather->isChecked());
        ASSERT_FALSE(light.TrackBar_Feather->isEnabled());
        d.findChild<QPushButton*>(QStringLiteral("Button_Rest"))->click();
        EXPECT_FALSE(light.CheckBox_DisFeather->isChecked());
        EXPECT_TRUE(light.TrackBar_Feather->isEnabled());
        d.reject();
    });
    // The default of true passed to ReadBool means a missing key would fail this check. The stored
    // value itself must read false after the dialog was rejected.
    EXPECT_FALSE(registry.ReadBool(QStringLiteral("Glowbench\\ADDSL"), QStringLiteral("DisFeather"), true));
}

} // namespace
} // namespace kx::workshop::test
