// The ID-photo export window used as a user would (offscreen): the crop band under the mouse, the
// crop preview, the status fields and load meter, and emptying the list.
#include "ExportFixtures.h"
#include "support/ModalResponder.h"
#include "support/WaitFor.h"

#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "export/ui/FrmRegExport.h"
#include "imaging/ImageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kx::exporter;
using namespace kx::exporter::ui;
using kx::test::ModalResponder;
using kx::test::PictureRecipe;

namespace {

// A shown ID window over portrait pictures (1200 x 1600) written into a temporary folder.
struct IdWindowFixture {
    // Declared first, so it is destroyed last and the written pictures outlive the window that
    // reads them.
    QTemporaryDir dir;
    std::unique_ptr<kx::settings::TVxRegistryControl> store = kx::test::MemoryStore();
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dm;
    // Needs the store, engine and data module above it; members are built in declaration order, so
    // this line must stay after those three.
    kx::common::TBatchToolServices services{*store, engine, dm};
    // Declared after the services it is built from, so it is destroyed before them.
    std::unique_ptr<TFrmRegExport> window;
    // Looked up by object name once the window is shown; it stays null if no such child exists,
    // which the band test asserts against.
    kx::imaging::ImageView* view = nullptr;

    explicit IdWindowFixture(TRegExportDefaultSet defaults = TRegExportDefaultSet::Defaults(300, true), int pictures = 1)
    {
        // The window gets the defaults at construction, so each test that needs other defaults
        // builds its own fixture.
        window = std::make_unique<TFrmRegExport>(services, defaults);
        window->resize(1000, 700);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        view = window->findChild<kx::imaging::ImageView*>(QStringLiteral("ImageEnView_Preview"));
        QStringList files;
        for (int i = 0; i < pictures; ++i) {
            PictureRecipe recipe;
            recipe.width = 1200;
            recipe.height = 1600;
            // The files are p0.jpg, p1.jpg and so on, each portrait 1200 x 1600.
            files << kx::test::WritePicture(dir.filePath(QStringLiteral("p%1.jpg").arg(i)), recipe);
        }
        // Files are added only after the window is exposed; tests then wait on CurrentLoaded
        // before touching the preview.
        window->AddFiles(files);
    }
    // Returns the row's crop area in picture pixels, or an empty rect when the row has no
    // selection.
    QRect area(int row) const
    {
        const TRegExportFileSet& e = window->Entry(row);
        // SelRight and SelBottom are one past the edge while QRect(QPoint, QPoint) includes both
        // corners, hence the -1: SelLeft 200 and SelRight 800 give a width of 600.
        return e.HasSelection ? QRect(QPoint(e.SelLeft, e.SelTop), QPoint(e.SelRight - 1, e.SelBottom - 1)) : QRect();
    }
    // Maps a preview-bitmap point to viewport coordinates, rounding to whole pixels.
    QPoint onScreen(QPointF bitmapPoint) const { return view->bitmapToView(bitmapPoint).toPoint(); }
    void click(QPoint at)
    {
        // Press and release at the same point with no move in between, so it acts as a click
        // rather than a drag.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST(IdPhotoWindowBand, DraggingInsideMovesTheAreaAClickNearKeepsItAndOnlyAFarClickClearsIt)
{
    IdWindowFixture f;
    ASSERT_NE(f.view, nullptr);
    KX_WAIT_TRUE(f.window->CurrentLoaded(), 5000);
    f.window->SetArea(QRect(200, 300, 600, 800));
    const QRect before = f.view->selection();
    ASSERT_FALSE(before.isEmpty());
    // zoom() is a percentage, so 50 gives 0.5 and a 30-pixel drag on screen should move the band
    // 60 preview pixels.
    const double scale = f.view->zoom() / 100;  // screen pixels per preview pixel

    // Moving: grab the middle and drag 30 screen pixels right and 20 down.
    const QPoint middle = f.onScreen(QPointF(before.center()));
    QTest::mousePress(f.view->viewport(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(f.view->viewport(), middle + QPoint(30, 20));
    QTest::mouseRelease(f.view->viewport(), Qt::LeftButton, {}, middle + QPoint(30, 20));
    const QRect moved = f.view->selection();
    EXPECT_EQ(moved.size(), before.size());
    // The one-pixel tolerance covers rounding in onScreen and in the view's mapping back.
    EXPECT_NEAR(moved.left() - before.left(), 30 / scale, 1.0);
    EXPECT_NEAR(moved.top() - before.top(), 20 / scale, 1.0);
    const QRect area = f.area(0);
    // Integer ratio of picture pixels to preview pixels; the top-left check below expects the band
    // to scale to the entry by this whole factor.
    const int factor = area.width() / moved.width();
    ASSERT_GE(factor, 1);
    EXPECT_EQ(area.topLeft(), moved.topLeft() * factor);  // the entry follows the band
    // The row's tool text carries the crop marker while a selection exists; it disappears once the
    // band is cleared.
    EXPECT_EQ(f.window->List().ToolText(0, 0), QStringLiteral("2寸,4R(裁剪)"));

    // Resizing by the right edge keeps the photo's ratio.
    const QPoint rightEdge = f.onScreen(QPointF(moved.left() + moved.width(), moved.center().y()));
    QTest::mousePress(f.view->viewport(), Qt::LeftButton, {}, rightEdge);
    QTest::mouseMove(f.view->viewport(), rightEdge - QPoint(40, 0));
    QTest::mouseRelease(f.view->viewport(), Qt::LeftButton, {}, rightEdge - QPoint(40, 0));
    const QRect resized = f.view->selection();
    EXPECT_LT(resized.width(), moved.width());
    // Even after a sideways drag the width-to-height ratio must stay within 0.02 of the aspect the
    // view enforces.
    EXPECT_NEAR(double(resized.width()) / resized.height(), f.view->selectionAspect(), 0.02);

    // A click inside, and one 8 screen pixels below the band, keep it.
    const QRect kept = f.area(0);
    f.click(f.onScreen(QPointF(resized.center())));
    EXPECT_EQ(f.area(0), kept);
    // Eight screen pixels below the bottom edge is still close enough to count as near the band.
    f.click(f.onScreen(QPointF(resized.center().x(), resized.top() + resized.height())) + QPoint(0, 8));
    EXPECT_EQ(f.area(0), kept);
    EXPECT_EQ(f.window->List().ToolText(0, 0), QStringLiteral("2寸,4R(裁剪)"));

    // A click well away from it clears it.
    f.click(f.onScreen(QPointF(resized.center().x(), resized.top() + resized.height())) + QPoint(0, 30));
    EXPECT_TRUE(f.view->selection().isEmpty());
    EXPECT_FALSE(f.window->Entry(0).HasSelection);
    EXPECT_EQ(f.window->List().ToolText(0, 0), QStringLiteral("2寸,4R"));
}

TEST(IdPhotoWindowCropPreview, ShowsThePhotoWithTheOtherCommandsOffAndGivesTheBandBack)
{
    TRegExportDefaultSet d = TRegExportDefaultSet::Defaults(300, true);
    // With the mixed mode the combined-size list stays disabled, which the final check relies on.
    d.MixMode = kIdMixed;  // its paper list stays off throughout
    IdWindowFixture f(d, 2);
    KX_WAIT_TRUE(f.window->CurrentLoaded(), 5000);
    auto* next = f.window->findChild<QPushButton*>(QStringLiteral("Button_NextPic"));
    ASSERT_NE(next, nullptr);
    {
        ModalResponder modal;
        // No area is set yet, so the preview is refused with a message box instead of being shown.
        f.window->Button_PreCrop->click();
        EXPECT_EQ(modal.texts(), QStringList{QStringLiteral("请先选定裁剪区域!")});
        EXPECT_FALSE(f.window->CropPreviewShown());
    }
    // A freely drawn band: the sheet stretches it to the photo's shape, and so does the preview.
    f.window->CheckBox_KeepAspect->setChecked(false);
    f.window->SetArea(QRect(100, 100, 800, 800));
    const QRect band = f.view->selection();
    const QRect area = f.area(0);

    f.window->Button_PreCrop->click();
    ASSERT_TRUE(f.window->CropPreviewShown());
    EXPECT_EQ(f.window->Button_PreCrop->text(), QStringLiteral("取消"));
    // The preview bitmap must have the shape of the entry's target size, not of the square band.
    const QSize target = IdEntryFrame(d, f.window->Entry(0)).target;
    EXPECT_NEAR(double(f.view->bitmap().width()) / f.view->bitmap().height(), double(target.width()) / target.height(), 0.01);
    EXPECT_TRUE(f.view->selection().isEmpty());
    // Every listed control must be disabled while the preview is up; the object name in the
    // message identifies a failure.
    for (QWidget* w : {static_cast<QWidget*>(next), static_cast<QWidget*>(f.window->Button_StartOperate),
                       static_cast<QWidget*>(f.window->ComboBox_RotateIndex), static_cast<QWidget*>(f.window->CheckBox_KeepAspect)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Clicks on the preview draw nothing.
    f.click(QPoint(10, 10));
    EXPECT_EQ(f.area(0), area);

    f.window->Button_PreCrop->click();
    EXPECT_FALSE(f.window->CropPreviewShown());
    EXPECT_EQ(f.window->Button_PreCrop->text(), QStringLiteral("预览裁剪"));
    // Leaving the preview restores the exact band that was drawn before it.
    EXPECT_EQ(f.view->selection(), band);
    EXPECT_EQ(f.area(0), area);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(f.window->ComboBox_RotateIndex->isEnabled());
    EXPECT_FALSE(f.window->ComboBox_ComboSizeIndex->isEnabled());
}

TEST(IdPhotoWindowStatus, ShowsTheRotationAndResolutionDefaultsAndTheLoadMeterFills)
{
    struct Case {
        bool autoRotate;
        int dpi;
        QString rotateText, dpiText;
        bool emphasised;
    };
    const Case cases[] = {
        {true, 300, QStringLiteral("自动旋转图片"), QStringLiteral("300 DPI"), false},
        {false, 600, QStringLiteral("禁止自动旋转图片"), QStringLiteral("600 DPI"), true},
    };
    // Each case builds its own fixture because auto-rotate and DPI are read from the defaults at
    // construction.
    for (const Case& c : cases) {
        TRegExportDefaultSet d = TRegExportDefaultSet::Defaults(c.dpi, true);
        d.AutoRotate = c.autoRotate;
        IdWindowFixture f(d);
        KX_WAIT_TRUE(f.window->CurrentLoaded(), 5000);
        EXPECT_EQ(f.window->Info_AutoRotate->text(), c.rotateText);
        EXPECT_EQ(f.window->Info_AutoRotate->toolTip(), QStringLiteral("是否根据Exif信息中记录的拍摄方向自动旋转图片"));
        // The rotation field is bold only when auto-rotate is off.
        EXPECT_EQ(f.window->Info_AutoRotate->styleSheet().contains(QStringLiteral("bold")), c.emphasised);
        EXPECT_EQ(f.window->Info_ExportDPI->text(), c.dpiText);
        EXPECT_TRUE(f.window->Info_ExportDPI->isVisible());
        EXPECT_TRUE(f.window->ImageLoadIndicator->isVisible());
        // The load meter is full once the current picture has loaded.
        EXPECT_EQ(f.window->ImageLoadIndicator->value(), 100);
    }
}

TEST(IdPhotoWindowList, RemovingEveryRowTakesThePictureAndItsBandAway)
{
    IdWindowFixture f(TRegExportDefaultSet::Defaults(300, true), 2);
    KX_WAIT_TRUE(f.window->CurrentLoaded(), 5000);
    f.window->SetArea(QRect(200, 300, 600, 800));
    auto* remove = f.window->findChild<QPushButton*>(QStringLiteral("Button_RemoveFile"));
    ASSERT_NE(remove, nullptr);
    // Removes the current row; the window then loads the remaining one, shown as 1/1.
    remove->click();
    KX_WAIT_TRUE(f.window->CurrentLoaded(), 5000);
    EXPECT_EQ(f.window->Info_ImageFileIndex->text(), QStringLiteral("1/1"));
    // A band on the last picture makes sure removing it also clears the selection, not only the
    // bitmap.
    f.window->SetArea(QRect(100, 100, 600, 800));
    remove->click();
    EXPECT_EQ(f.window->List().Count(), 0);
    EXPECT_TRUE(f.view->bitmap().isNull());
    EXPECT_TRUE(f.view->selection().isEmpty());
    EXPECT_TRUE(f.window->Info_ImageResolution->text().isEmpty());
    EXPECT_TRUE(f.window->Info_SelectAreaSizeInch->text().isEmpty());
    EXPECT_EQ(f.window->Info_ImageFileIndex->text(), QStringLiteral("0/0"));
    EXPECT_EQ(f.window->ImageLoadIndicator->value(), 0);
    // What the user sees: the preview is one plain colour, no picture and no band.
    const QImage shown = f.view->viewport()->grab().toImage();
    const QRgb first = shown.pixel(0, 0);
    int others = 0;
    // Samples every seventh pixel in both directions and counts those that differ from the
    // top-left one; any leftover picture or band makes the count nonzero.
    for (int y = 0; y < shown.height(); y += 7)
        for (int x = 0; x < shown.width(); x += 7)
            others += shown.pixel(x, y) != first;
    EXPECT_EQ(others, 0);
    // A picture added afterwards is shown as usual.
    PictureRecipe recipe;
    // A default recipe after the list was emptied checks the view still takes new pictures.
    f.window->AddFiles({kx::test::WritePicture(f.dir.filePath(QStringLiteral("again.jpg")), recipe)});
    KX_WAIT_TRUE(f.window->CurrentLoaded(), 5000);
    EXPECT_FALSE(f.view->bitmap().isNull());
}

} // namespace
