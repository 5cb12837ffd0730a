/*
 * Drives the fixture's workshop window through its public commands and checks undo and redo, the
 * modification counter, saving, reverting, switching files in the strip, closing, the popup menu,
 * the status bar and the settings it stores. Each test starts with two generated JPEGs in the
 * strip and the 1600x1200 one loaded. Adjustments go through brighten or runDialog, which operate
 * the modal dialog from a zero-delay timer. Any load or save is followed by settle, which waits
 * for the worker to go idle before results are checked. A MessageBoxAnswerer records the texts and
 * captions of the boxes so they can be compared.
 */
#include "WorkshopUiFixture.h"

#include "imaging/Transforms.h"
#include "workshop/ui/FrmGlowbench_Brightness_Options.h"
#include "workshop/ui/FrmGlowbench_FileList.h"
#include "workshop/ui/FrmGlowbench_HistogramView.h"
#include "workshop/ui/FrmGlowbench_Options.h"
#include "workshop/ui/GlowbenchSliderBox.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>

namespace kx::workshop::test {
namespace {

using Adjustment = TFrmGlowbench_Main::Adjustment;

// Gives the fixture its own suite name; all setup comes from WorkshopUiTest.
class WorkshopMainTest : public WorkshopUiTest {};

TEST_F(WorkshopMainTest, TwoChangesThenUndoKeepAskingAndRedoReturnsTheChange)
{
    const QImage original = workshop->Picture();
    ASSERT_TRUE(brighten(*this, *workshop, 20));
    const QImage once = workshop->Picture();
    ASSERT_TRUE(brighten(*this, *workshop, 20));
    const QImage twice = workshop->Picture();
    EXPECT_EQ(workshop->ModificationCounter(), 2);
    EXPECT_FALSE(samePixels(once, twice));

    // After two changes, undo returns to the first result but the counter stays at 2, because the
    // picture still differs from the file; only one step can be undone.
    workshop->Undo();
    EXPECT_TRUE(samePixels(workshop->Picture(), once));
    EXPECT_EQ(workshop->ModificationCounter(), 2) << "still differs from the file";
    EXPECT_FALSE(workshop->CanUndo()) << "one step only";
    EXPECT_TRUE(workshop->CanRedo());
    EXPECT_TRUE(workshop->StatusText(TFrmGlowbench_Main::FieldFileName).endsWith(QLatin1Char('*')));

    workshop->Redo();
    EXPECT_TRUE(samePixels(workshop->Picture(), twice));
    EXPECT_TRUE(workshop->CanUndo());
    EXPECT_FALSE(workshop->CanRedo());
    EXPECT_EQ(workshop->ModificationCounter(), 2);

    // Repeating the round trip must give the same pixels again, and they must still differ from
    // the loaded file.
    workshop->Undo();
    workshop->Redo();
    EXPECT_TRUE(samePixels(workshop->Picture(), twice));
    EXPECT_FALSE(samePixels(workshop->Picture(), original));
}

TEST_F(WorkshopMainTest, UndoOfTheOnlyChangeMarksThePictureUnchanged)
{
    const QImage original = workshop->Picture();
    // A quarter turn swaps width and height, so 1600x1200 becomes 1200x1600. Undoing the only
    // change brings the counter back to 0, and the name field loses its trailing asterisk.
    workshop->Rotate(kx::imaging::Turn::Clockwise90);
    EXPECT_EQ(workshop->Picture().size(), original.size().transposed());
    EXPECT_EQ(workshop->ModificationCounter(), 1);
    workshop->Undo();
    EXPECT_EQ(workshop->ModificationCounter(), 0);
    EXPECT_TRUE(samePixels(workshop->Picture(), original));
    EXPECT_FALSE(workshop->StatusText(TFrmGlowbench_Main::FieldFileName).endsWith(QLatin1Char('*')));
}

TEST_F(WorkshopMainTest, CancelAfterPreviewsRestoresThePictureAndThePreviousUndoStep)
{
    const QImage original = workshop->Picture();
    workshop->Rotate(kx::imaging::Turn::Half);
    const QImage turned = workshop->Picture();
    // Both previews run while the dialog is open. The picture is larger than the window, so the
    // previews work on a reduced copy, and Cancel must bring back the full-size turned picture.
    const bool ok = runDialog(Adjustment::Brightness, [](TFrmGlowbench_OptionsBase& d) {
        auto& dlg = static_cast<TFrmGlowbench_Brightness_Options&>(d);
        dlg.TrackBar_Bright->slider()->setValue(60);
        dlg.Preview();
        dlg.TrackBar_Cont->slider()->setValue(-40);
        dlg.Preview();
        dlg.Button_Cancel->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(samePixels(workshop->Picture(), turned));
    // A half turn keeps the size, so comparing with the original size shows that the full picture
    // came back rather than the preview copy.
    EXPECT_EQ(workshop->Picture().size(), original.size()) << "the full picture, not the reduced copy";
    EXPECT_EQ(workshop->ModificationCounter(), 1);
    // Cancel must leave the rotation as the undo step, so undoing returns to the loaded file.
    ASSERT_TRUE(workshop->CanUndo());
    workshop->Undo();
    EXPECT_TRUE(samePixels(workshop->Picture(), original));
}

TEST_F(WorkshopMainTest, SavingWritesThePictureAndEmptiesTheUndoStep)
{
    // Save quality 90 in the in-memory settings keeps the re-read JPEG within a mean difference of
    // 2 from the adjusted picture.
    registry.WriteInteger(QStringLiteral("Glowbench"), QStringLiteral("JPEGQ"), 90);
    ASSERT_TRUE(brighten(*this, *workshop, 40));
    const QImage adjusted = workshop->Picture();
    // The save runs on the worker; settle waits for it before the counter and the undo state are
    // checked.
    ASSERT_TRUE(workshop->SaveUnderName());
    settle();
    EXPECT_EQ(workshop->ModificationCounter(), 0);
    EXPECT_FALSE(workshop->CanUndo());
    const auto reread = kx::imaging::decodeFile(paths[0]);
    ASSERT_TRUE(reread.ok());
    EXPECT_LT(kx::imaging::test::meanAbsDiff(reread.bitmap, adjusted), 2.0);
    // With the counter back at 0, a second save returns false.
    EXPECT_FALSE(workshop->SaveUnderName()) << "nothing to save when unchanged";
}

TEST_F(WorkshopMainTest, ReloadingFromDiskDropsTheChangesWithoutAsking)
{
    const QImage original = workshop->Picture();
    ASSERT_TRUE(brighten(*this, *workshop, 40));
    // The answerer presses Yes only so that any box would be recorded; Revert must show none.
    MessageBoxAnswerer answer(QMessageBox::Yes);
    workshop->Revert();
    settle();
    EXPECT_TRUE(answer.texts().isEmpty());
    EXPECT_TRUE(samePixels(workshop->Picture(), original));
    EXPECT_EQ(workshop->ModificationCounter(), 0);
    EXPECT_FALSE(workshop->CanUndo());
    EXPECT_FALSE(workshop->CanRedo());
}

TEST_F(WorkshopMainTest, NumberedSaveTakesTheFirstFreeName)
{
    // Occupying the (001) name beside first.jpg forces the numbered save on to (002).
    QFile::copy(paths[0], dir.filePath(QStringLiteral("first_(001).jpg")));
    ASSERT_TRUE(brighten(*this, *workshop, 10));
    ASSERT_TRUE(workshop->SaveNumbered());
    settle();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("first_(002).jpg"))));
    EXPECT_EQ(workshop->ModificationCounter(), 0);
}

TEST_F(WorkshopMainTest, FailedSaveSaysSoAndKeepsTheChangeAndTheOriginal)
{
    // The picture's folder goes away behind the workshop's back; a file takes its name.
    const QString folder = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = writeJpeg(QStringLiteral("sub/pic.jpg"), kx::imaging::test::smoothBitmap(200, 150));
    const QByteArray before = fileBytes(path);
    workshop->FileList().AddFiles({path});
    workshop->FileList().Select(workshop->FileList().Count() - 1);
    settle();
    ASSERT_EQ(workshop->CurrentFile(), path);
    ASSERT_TRUE(brighten(*this, *workshop, 30));
    // Moving the folder and putting a plain file at its old path leaves the save nowhere to write,
    // while the original bytes survive under moved/.
    ASSERT_TRUE(QDir().rename(folder, dir.filePath(QStringLiteral("moved"))));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    MessageBoxAnswerer answer(QMessageBox::Ok);
    ASSERT_TRUE(workshop->SaveUnderName());
    settle();
    // Exactly one box appears, with this text including its trailing spaces and the error caption.
    // The counter and the undo step stay, so the change is not lost.
    ASSERT_EQ(answer.texts(), QStringList{QStringLiteral("保存文件失败!    ")});
    EXPECT_EQ(answer.captions().value(0), QStringLiteral("错误"));
    EXPECT_EQ(workshop->ModificationCounter(), 1);
    EXPECT_TRUE(workshop->CanUndo());
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("moved/pic.jpg"))), before);
}

// One parameter row: the button pressed in the save prompt, and whether the first file's bytes
// must have changed.
struct SwitchCase {
    QMessageBox::StandardButton answer;
    bool saved;
};

class StripSwitchTest : public WorkshopUiTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(StripSwitchTest, ChoosingAnotherThumbnailAsksAboutTheModifiedPicture)
{
    const QByteArray before = fileBytes(paths[0]);
    ASSERT_TRUE(brighten(*this, *workshop, 50));
    MessageBoxAnswerer answer(GetParam().answer);
    // Choosing the second thumbnail while the picture is modified raises the save prompt. With
    // either answer the second file is shown with a zero counter and no undo step.
    workshop->FileList().Select(1);
    settle();
    ASSERT_EQ(answer.texts(), QStringList{QStringLiteral("图像已被修改，是否保存？   ")});
    EXPECT_EQ(answer.captions().value(0), QStringLiteral("提示"));
    EXPECT_EQ(workshop->CurrentFile(), paths[1]);
    EXPECT_EQ(workshop->ModificationCounter(), 0);
    EXPECT_FALSE(workshop->CanUndo());
    EXPECT_EQ(fileBytes(paths[0]) != before, GetParam().saved);
}

// Yes must rewrite the first file; No must leave its bytes as they were.
INSTANTIATE_TEST_SUITE_P(Answers, StripSwitchTest,
                         ::testing::Values(SwitchCase{QMessageBox::Yes, true}, SwitchCase{QMessageBox::No, false}));

TEST_F(WorkshopMainTest, ClosingAModifiedPictureCanBeRefused)
{
    ASSERT_TRUE(brighten(*this, *workshop, 50));
    {
        MessageBoxAnswerer answer(QMessageBox::Cancel);
        workshop->close();
        ASSERT_EQ(answer.texts().size(), 1);
    }
    // Cancel keeps the window open; No closes it without saving.
    EXPECT_TRUE(workshop->isVisible());
    MessageBoxAnswerer answer(QMessageBox::No);
    workshop->close();
    EXPECT_FALSE(workshop->isVisible());
}

TEST_F(WorkshopMainTest, MenuOffersWhatTheStateAllows)
{
    auto find = [](QMenu* menu, const QString& text) -> QAction* {
        // Searches submenus recursively for an action with exactly this text and returns nullptr
        // when none matches; std::function lets the lambda call itself.
        std::function<QAction*(QMenu*)> walk = [&](QMenu* m) -> QAction* {
            for (QAction* a : m->actions()) {
                if (a->text() == text)
                    return a;
                if (a->menu())
                    if (QAction* found = walk(a->menu()))
                        return found;
            }
            return nullptr;
        };
        return walk(menu);
    };
    // Each call builds a new menu from the current state. A freshly loaded picture has nothing to
    // undo and nothing to save under its own name.
    auto menu = workshop->BuildPopupMenu();
    ASSERT_NE(find(menu.get(), QStringLiteral("载入下幅图片")), nullptr);
    EXPECT_TRUE(find(menu.get(), QStringLiteral("载入下幅图片"))->isEnabled());
    EXPECT_FALSE(find(menu.get(), QStringLiteral("取消最后一次进行的修改"))->isEnabled());
    EXPECT_FALSE(find(menu.get(), QStringLiteral("以原名保存文件"))->isEnabled());
    // Each listed entry must exist somewhere in the menu tree. The texts are compared exactly
    // after UTF-8 decoding, padding spaces included.
    for (const char* item : {"色阶调整(曝光不足或照片发灰) ...", "补光板(照片局部曝光不足) ...", "亮度/对比度 ...", "数码特效 ...",
                             "人像肤色调整(白里透红,与众不同)...", "色彩平衡(偏色及颜色渲染) ...", "色相/饱和度 ...",
                             "白平衡单点取样调整 ...", "Nikon 5700人像偏红修正 ...", "通道混合器 ...",
                             "照片偏色调整(偏红/偏黄/偏蓝/偏绿)...", "自动白平衡", "自动曝光(使图片更鲜明清晰)", "超级锐化 ...",
                             "顺时针90度", "显示曝光直方图", "从硬盘中删除文件", "放    大", "退    出"})
        EXPECT_NE(find(menu.get(), QString::fromUtf8(item)), nullptr) << item;

    // Mirroring counts as a change, which enables undo and saving under the original name. Redo
    // stays disabled because nothing was undone.
    workshop->Rotate(kx::imaging::Turn::MirrorLeftRight);
    menu = workshop->BuildPopupMenu();
    EXPECT_TRUE(find(menu.get(), QStringLiteral("取消最后一次进行的修改"))->isEnabled());
    EXPECT_TRUE(find(menu.get(), QStringLiteral("以原名保存文件"))->isEnabled());
    EXPECT_FALSE(find(menu.get(), QStringLiteral("重做最后一次被恢复的操作"))->isEnabled());
}

TEST_F(WorkshopMainTest, AutomaticCorrectionsCountAsAChangeWithAnUndoStep)
{
    const QImage original = workshop->Picture();
    // The test applies AutoExposure with parameter 5 to a copy through the processing module
    // directly, and expects the command's result to have identical pixels.
    ASSERT_TRUE(workshop->RunAdjustment(Adjustment::AutoExposure));
    QImage expected = original.copy();
    TGlowbench_ProcModule module;
    module.AutoExposure(expected, 5);
    EXPECT_TRUE(samePixels(workshop->Picture(), expected));
    EXPECT_EQ(workshop->ModificationCounter(), 1);
    workshop->Undo();
    EXPECT_TRUE(samePixels(workshop->Picture(), original));
}

TEST_F(WorkshopMainTest, DeletingTheLastFileClearsTheViewAndHidesTheHistogram)
{
    // The second file is shown first, so deleting it leaves a neighbour to show. The second delete
    // empties the strip, unloads the picture and hides the histogram.
    workshop->FileList().Select(1);
    settle();
    workshop->ShowHistogram();
    ASSERT_TRUE(workshop->HistogramView().isVisible());
    MessageBoxAnswerer answer(QMessageBox::Yes);
    workshop->DeleteCurrent(true);
    settle();
    EXPECT_FALSE(QFileInfo::exists(paths[1]));
    EXPECT_EQ(workshop->FileList().Count(), 1);
    EXPECT_EQ(workshop->CurrentFile(), paths[0]) << "the neighbour is shown";
    workshop->DeleteCurrent(true);
    settle();
    EXPECT_EQ(workshop->FileList().Count(), 0);
    EXPECT_FALSE(workshop->Loaded());
    EXPECT_TRUE(workshop->Picture().isNull());
    EXPECT_FALSE(workshop->HistogramView().isVisible());
}

TEST_F(WorkshopMainTest, StatusBarShowsSizeZoomAndPosition)
{
    // A fixed zoom of 125% followed by ZoomOut gives 50%. Resolution and position come from the
    // 1600x1200 first file, the first of two.
    workshop->SetZoomMode(GlowbenchZoomMode::Fixed, 125);
    EXPECT_EQ(workshop->StatusText(TFrmGlowbench_Main::FieldZoom), QStringLiteral("125%"));
    workshop->ZoomOut();
    EXPECT_EQ(workshop->StatusText(TFrmGlowbench_Main::FieldZoom), QStringLiteral("50%"));
    EXPECT_EQ(workshop->StatusText(TFrmGlowbench_Main::FieldResolution), QStringLiteral("1600x1200x24bit"));
    EXPECT_EQ(workshop->StatusText(TFrmGlowbench_Main::FieldPosition), QStringLiteral("1/2"));
    // The size field is the byte count divided by 1024 and rounded to nearest, with English digit
    // grouping; for example 150000 bytes gives 146KB. Requiring more than 2048 bytes keeps the
    // value at 2 or above.
    const qint64 size = QFileInfo(paths[0]).size();
    ASSERT_GT(size, 2048);
    EXPECT_EQ(workshop->StatusText(TFrmGlowbench_Main::FieldSize),
              QLocale(QLocale::English).toString(qint64(std::nearbyint(size / 1024.0))) + QStringLiteral("KB"));
}

TEST_F(WorkshopMainTest, AFileThatCannotBeLoadedIsMarkedAndBlocksPictureCommands)
{
    // A .jpg name that holds text fails to decode. Selecting it leaves nothing loaded and shows
    // the failure marker, and neither rotate nor AutoExposure changes the counter.
    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    workshop->FileList().AddFiles({broken});
    workshop->FileList().Select(2);
    settle();
    EXPECT_FALSE(workshop->Loaded());
    EXPECT_EQ(workshop->StatusText(TFrmGlowbench_Main::FieldFileName), QStringLiteral("[载入文件失败!]"));
    workshop->Rotate(kx::imaging::Turn::Half);
    EXPECT_FALSE(workshop->RunAdjustment(Adjustment::AutoExposure));
    EXPECT_EQ(workshop->ModificationCounter(), 0);
}

TEST_F(WorkshopMainTest, FileStripTakesJpegNamesOnceAndLimitsItsHeight)
{
    // This adds the first path again in other letter case, plus a PNG and a .JpE name. Only the
    // .JpE file is kept, so duplicates are matched regardless of case and the PNG is refused.
    workshop->FileList().AddFiles({paths[0].toUpper() == paths[0] ? paths[0] : QString(paths[0]).replace(QStringLiteral("first"), QStringLiteral("FIRST")),
                                   dir.filePath(QStringLiteral("x.png")), dir.filePath(QStringLiteral("y.JpE"))});
    EXPECT_EQ(workshop->FileList().Files(), (QStringList{paths[0], paths[1], dir.filePath(QStringLiteral("y.JpE"))}));
    EXPECT_EQ(workshop->FileList().Caption(), QStringLiteral("1/3 - [") + paths[0] + QStringLiteral("]"));
    // With 900 as the second argument, 20 is raised to 80, 500 is cut to 300, and 137 passes
    // through.
    EXPECT_EQ(TFrmGlowbench_FileList::LimitHeight(20, 900), 80);
    EXPECT_EQ(TFrmGlowbench_FileList::LimitHeight(500, 900), 300);
    EXPECT_EQ(TFrmGlowbench_FileList::LimitHeight(137, 900), 137);
}

TEST_F(WorkshopMainTest, ThumbnailsArriveAndFollowTheChosenSize)
{
    auto& strip = workshop->FileList();
    // Thumbnails arrive in the background, and the wait polls up to 5 s for an icon. Size 7 gives
    // a 160x120 cell and is stored at once.
    strip.WaitForThumbnails();
    KX_WAIT_TRUE(!strip.ListView_Files->item(1)->icon().isNull(), 5000);
    EXPECT_EQ(strip.ListView_Files->iconSize(), QSize(100, 75)) << "ThumbSize 4 by default";
    strip.SetThumbSize(7);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Glowbench\\FileList"), QStringLiteral("ThumbSize"), 0), 7);
    EXPECT_EQ(strip.ListView_Files->iconSize(), QSize(160, 120));
    strip.WaitForThumbnails();
    KX_WAIT_TRUE(!strip.ListView_Files->item(0)->icon().isNull(), 5000);
    // 1600x1200 scaled to fit 160x120 keeps its 4:3 ratio and fills the cell exactly.
    const QSize shown = strip.ListView_Files->item(0)->icon().availableSizes().value(0);
    EXPECT_EQ(shown, QSize(160, 120)) << "1600 x 1200 fitted into the larger cell";
    // Hiding hints clears the tooltips and stores false under ThumbHint.
    strip.SetHintsShown(false);
    EXPECT_TRUE(strip.ListView_Files->item(0)->toolTip().isEmpty());
    EXPECT_FALSE(registry.ReadBool(QStringLiteral("Glowbench\\FileList"), QStringLiteral("ThumbHint"), true));
}

TEST_F(WorkshopMainTest, HistogramWindowKeepsItsPosition)
{
    workshop->ShowHistogram();
    workshop->HistogramView().move(123, 77);
    // The position is read only after the window has been destroyed, so the values come from what
    // it wrote under HistView.
    workshop.reset();
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Glowbench\\HistView"), QStringLiteral("WinLeft"), 0), 123);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Glowbench\\HistView"), QStringLiteral("WinTop"), 0), 77);
}

TEST_F(WorkshopMainTest, OptionsPanelWritesTheSaveQualityAtEveryChange)
{
    // Each scrollbar change writes JPEGQ immediately, without the panel being closed.
    workshop->OptionsPanel().ScrollBar_JPEGQ->setValue(42);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Glowbench"), QStringLiteral("JPEGQ"), 0), 42);
    workshop->OptionsPanel().ScrollBar_JPEGQ->setValue(77);
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Glowbench"), QStringLiteral("JPEGQ"), 0), 77);
}

} // namespace
} // namespace kx::workshop::test
