// The print export window used as a user would (offscreen): pairing and naming of a run, the
// area check, dragging a stamped text, the batch setting's delay and pause.
#include "ExportFixtures.h"
#include "ExportWindowFixture.h"
#include "support/ModalResponder.h"
#include "support/WaitFor.h"

#include "common/ui/BatchToolServices.h"
#include "common/ui/ProcessHintDialog.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ui/FrmExportPic.h"
#include "export/ui/FrmExportPicAndVideo_BatchProcOptions.h"
#include "export/ui/FrmExportPicAndVideo_ProcessDialog.h"
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"
#include "export/ui/FrmExportPic_PreProcess.h"
#include "export/ui/FrmExportVideo.h"
#include "export/ui/FrmRegExport.h"
#include "export/ui/FrmExportVideo_PreProcess.h"
#include "imaging/ImageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kx::exporter;
using namespace kx::exporter::ui;
using kx::test::ModalResponder;
using kx::test::PrintWindow;
using kx::test::answerProcessDialog;
using kx::test::PictureRecipe;

namespace {

// Status of a two-in-one picture left without a partner; also used as a whole row's status below.
const QString kNoPartner = QStringLiteral("找不到可以匹配的文件");
// The question asked when a run starts with pictures that have no crop area set.
const QString kAutoCropQuestion = QStringLiteral("有文件未设置裁剪区域，将进行自动裁剪，是否继续？");
// The summary shown when at least one picture failed; also the closing message of a stopped run.
const QString kSomeFailed = QStringLiteral("有文件操作未获成功, 请检查失败原因!");

// Only files, sorted by name, so comparisons do not depend on directory order.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The pictures as (width, height), the status expected for each row, and the file names expected
// in the output folder.
struct PairingCase {
    const char* name;
    std::vector<std::pair<int, int>> pictures;
    QStringList statuses;
    QStringList written;
};

class TwoInOnePairing : public ::testing::TestWithParam<PairingCase> {};

TEST_P(TwoInOnePairing, PairsPicturesOfTheSameOrientationInListOrder)
{
    const PairingCase& c = GetParam();
    PrintWindow w;
    QStringList files;
    // Names for at most three pictures, so a case may list no more than three sizes.
    const char* names[] = {"a.jpg", "b.jpg", "c.jpg"};
    for (size_t i = 0; i < c.pictures.size(); ++i)
        files << w.picture(QLatin1String(names[i]), c.pictures[i].first, c.pictures[i].second);
    // Opened in two-in-one mode with warnings off.
    w.open(files, true);
    ModalResponder modal;
    const QString out = w.dir.filePath(QStringLiteral("out"));
    w.run(modal, out);
    EXPECT_EQ(w.statuses(), c.statuses);
    EXPECT_EQ(filesIn(out), c.written);
    // Only the first picture had its area set by being shown; the summary comes last.
    EXPECT_EQ(modal.texts(), (QStringList{kAutoCropQuestion, kSomeFailed}));
}

// Three landscapes: a and b pair and write one file named after a; c has no partner. A portrait
// and a landscape never pair, so both fail and nothing is written.
INSTANTIATE_TEST_SUITE_P(
    PrintWindow, TwoInOnePairing,
    ::testing::Values(PairingCase{"ThreeLandscape", {{600, 400}, {600, 400}, {600, 400}},
                                  {QStringLiteral("v"), QStringLiteral("v"), kNoPartner},
                                  {QStringLiteral("4R_a.JPG")}},
                      PairingCase{"PortraitWithLandscape", {{600, 400}, {400, 600}}, {kNoPartner, kNoPartner}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintWindowNaming, SeveralPrintsOfOnePictureCarryTheirCountInFront)
{
    PrintWindow w;
    w.open({w.picture(QStringLiteral("a.jpg"), 600, 400)});
    // Three prints of the one picture come out as one file whose name starts with the count, two
    // digits in brackets.
    kx::test::Child<QSpinBox>(*w.window, "SpinEdit_ExportNumber")->setValue(3);
    ModalResponder modal;
    const QString out = w.dir.filePath(QStringLiteral("out"));
    w.run(modal, out);
    EXPECT_EQ(w.statuses(), QStringList{QStringLiteral("v")});
    EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("(03)4R_a.JPG")});
    // The joined texts are printed if any box appeared.
    EXPECT_TRUE(modal.boxes.empty()) << modal.texts().join(QLatin1Char('|')).toStdString();
}

TEST(PrintWindowNaming, DecliningTheOverwriteSavesUnderAFreeName)
{
    PrintWindow w;
    const QString source = w.picture(QStringLiteral("a.jpg"), 600, 400);
    // An existing file with the name the run will choose, in the picture's own folder: the empty
    // folder passed to run() writes there.
    const QString existing = w.dir.filePath(QStringLiteral("a.JPG"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    w.open({source});
    // Index 0 is the picture's own size, so the output name has no size prefix and clashes with
    // the file above.
    kx::test::Child<QComboBox>(*w.window, "ComboBox_PhotoSizeIndex")->setCurrentIndex(0);  // the picture's own size: no size prefix
    ModalResponder modal;
    // Answers No to the one overwrite question.
    modal.overwrite = {kx::common::OverwriteAnswer::No};
    w.run(modal, QString());
    // The question names the full path of the existing file.
    EXPECT_EQ(modal.questions, QStringList{QStringLiteral("文件[%1]已经存在, 是否覆盖?").arg(existing)});
    EXPECT_EQ(w.statuses(), QStringList{QStringLiteral("v")});
    // Declining saves under the next free name, a_(001).JPG, and the old file keeps its content.
    EXPECT_TRUE(QFile::exists(w.dir.filePath(QStringLiteral("a_(001).JPG"))));
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
}

TEST(PrintWindowRun, AnEmptyListIsRefusedBeforeAnyDialog)
{
    PrintWindow w;
    w.open({w.picture(QStringLiteral("a.jpg"), 600, 400)});
    // With the list emptied, the start button shows its message and nothing else.
    w.window->List().Clear();
    ModalResponder modal;
    kx::test::Child<QPushButton>(*w.window, "Button_StartOperate")->click();
    EXPECT_EQ(modal.texts(), QStringList{QStringLiteral("请先在文件列表中添加你准备处理的文件!")});
}

// One crop width with the label prefix and colour expected for it, and whether the size warning
// should appear.
struct AreaCase {
    int width;
    QString prefix;
    QString colour;
    bool warned;
};

TEST(PrintWindowAreaCheck, MarksAreasShortOfTheTargetAndWarnsOnce)
{
    // 4R at 300 dpi asks for 1800 x 1200 pixels.
    const AreaCase cases[] = {
        {1000, QStringLiteral("*"), QStringLiteral("rgb(248,248,175)"), true},
        {800, QStringLiteral("**"), QStringLiteral("rgb(255,0,0)"), false},  // the warning showed already
        {1800, QString(), QStringLiteral("rgb(0,0,255)"), false},
        {900, QStringLiteral("*"), QStringLiteral("rgb(248,248,175)"), true},  // a sufficient area re-armed it
    };
    PrintWindow w;
    // Warnings on. The 2000 × 1400 picture covers 4R, so opening it alone raises no warning.
    w.open({w.picture(QStringLiteral("a.jpg"), 2000, 1400)}, false, true);
    ModalResponder modal;
    int warnings = 0;
    // Counts only the size warning, found by object name, and accepts it so the window goes on.
    modal.onDialog = [&warnings](QDialog* d, int) {
        if (d->objectName() != QLatin1String("FrmExportPic_SizeWarning"))
            return false;
        ++warnings;
        d->accept();
        return true;
    };
    // Opening already warned about the picture's own too small... a 2000 x 1400 picture covers 4R.
    for (const AreaCase& c : cases) {
        const int before = warnings;
        // Every area keeps 3:2, the 4R ratio: height = width × 2 / 3.
        w.window->SetArea(QRect(0, 0, c.width, c.width * 2 / 3));
        const QString text = kx::test::Child<QLabel>(*w.window, "Info_SelectAreaSizeInch")->text();
        const QString expected = c.prefix + QString::number(c.width / 300.0, 'f', 2) + QStringLiteral(" x ") +
                                 QString::number((c.width * 2 / 3) / 300.0, 'f', 2) + QStringLiteral("寸");
        EXPECT_EQ(text, expected) << c.width;
        // Spaces are removed from the style sheet, so "rgb(248, 248, 175)" and "rgb(248,248,175)"
        // both match.
        EXPECT_TRUE(kx::test::Child<QLabel>(*w.window, "Info_SelectAreaSizeInch")->styleSheet().remove(QLatin1Char(' ')).contains(c.colour))
            << c.width << " " << kx::test::Child<QLabel>(*w.window, "Info_SelectAreaSizeInch")->styleSheet().toStdString();
        // Counts the warnings raised by this one area.
        EXPECT_EQ(warnings - before, c.warned ? 1 : 0) << c.width;
    }
}

TEST(PrintWindowTexts, DraggingTheDateIntoTheLowerLeftQuarterPlacesItThere)
{
    PrintWindow w;
    w.open({w.picture(QStringLiteral("a.jpg"), 1800, 1200)});
    TFrmExportPic& win = *w.window;
    const TExportFileSet& entry = win.Entry(0);
    ASSERT_TRUE(entry.AddDate);
    ASSERT_TRUE(win.Blocks().hasDate);
    // The date must start elsewhere, so the check at the end shows that the drag moved it.
    ASSERT_NE(entry.DateEffect.DispPos, int(kPosBottomLeft));
    const QRect area = win.PreviewArea();
    const TDateDispText& block = win.Blocks().date;
    kx::imaging::ImageView* view = win.View();
    // The grab point is the block's centre in bitmap coordinates: area offset plus block offset
    // plus half the block.
    const QPoint grab(area.left() + block.BlockX + block.BlockWidth / 2, area.top() + block.BlockY + block.BlockHeight / 2);
    // Drop so that the block's corner lands 20 pixels from the left and bottom of the area.
    const QPoint corner(area.left() + 20, area.bottom() + 1 - 20 - block.BlockHeight);
    // Keeps the grab point's offset inside the block, so the block's top-left corner lands on
    // corner.
    const QPoint drop = corner + (grab - QPoint(area.left() + block.BlockX, area.top() + block.BlockY));
    // The same centre-of-pixel mapping as DragOnPreview, without its settling step, since the crop
    // area must not change.
    auto send = [&](QEvent::Type type, QPoint bitmapPoint, Qt::MouseButtons buttons) {
        const QPointF at = view->bitmapToView(QPointF(bitmapPoint) + QPointF(0.5, 0.5));
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    };
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    send(QEvent::MouseMove, (grab + drop) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, drop, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, drop, Qt::NoButton);

    // Dropped in the lower-left quarter, the date takes the bottom-left position.
    EXPECT_EQ(w.window->Entry(0).DateEffect.DispPos, int(kPosBottomLeft));
    // The area did not change, and the block is drawn where it was dropped.
    EXPECT_EQ(win.PreviewArea(), area);
    ASSERT_TRUE(win.Blocks().hasDate);
    // Block coordinates are relative to the area, with 2 pixels allowed for rounding through the
    // view's zoom.
    EXPECT_NEAR(win.Blocks().date.BlockX, 20, 2);
    EXPECT_NEAR(win.Blocks().date.BlockY + win.Blocks().date.BlockHeight, area.height() - 20, 2);
}

// Typing a memo shows the two small buttons; only a confirmation gives the picture the text (and
// puts it first among the recent texts); cancelling brings the picture's text back.
// The view shows a large picture reduced: the reduction it paints carries the stamped date where
// the block lies, and the picture elsewhere.
TEST(PrintWindowTexts, TheReducedViewShowsTheStamps)
{
    PrintWindow w;
    w.open({w.picture(QStringLiteral("big.jpg"), 3000, 2000)});
    TFrmExportPic& win = *w.window;
    ASSERT_TRUE(win.Entry(0).AddDate);
    ASSERT_TRUE(win.Blocks().hasDate);
    kx::imaging::ImageView* view = win.View();
    // The 3000 × 2000 picture must be shown below 100 %, or the reduction would not be under test.
    ASSERT_LT(view->zoom(), 100);
    // Repaints first, so scaledCopy holds what was just painted.
    view->viewport()->repaint();
    const QImage shown = view->scaledCopy();
    ASSERT_EQ(shown.size(), view->displayedSize());
    // The zoom is a percentage. k maps bitmap pixels to displayed ones.
    const double k = view->zoom() / 100;
    const QRect area = win.PreviewArea();
    const TDateDispText& b = win.Blocks().date;
    const QRect block(int((area.left() + b.BlockX) * k), int((area.top() + b.BlockY) * k), int(b.BlockWidth * k),
                      int(b.BlockHeight * k));
    // The colour at the area's centre is taken as the picture's own colour.
    const QColor picture = shown.pixelColor(int(area.center().x() * k), int(area.center().y() * k));
    int differing = 0;
    // Counts block pixels whose summed difference from that colour, over red, green and blue,
    // exceeds 60.
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            differing += std::abs(c.red() - picture.red()) + std::abs(c.green() - picture.green()) +
                             std::abs(c.blue() - picture.blue()) > 60;
        }
    // At least a twentieth of the block's pixels must differ for the date to count as drawn.
    EXPECT_GT(differing, block.width() * block.height() / 20) << "the date is drawn on the reduction";
}

TEST(PrintWindowTexts, ATypedMemoWaitsForItsConfirmation)
{
    PrintWindow w;
    w.open({w.picture("a.jpg", 600, 400), w.picture("b.jpg", 600, 400)});
    TFrmExportPic& window = *w.window;
    kx::test::Child<QCheckBox>(window, "CheckBox_AddMemo")->setChecked(true);
    const QString before = window.Entry(0).MemoText;
    // True only when the confirm and cancel buttons are both visible.
    auto buttonsShown = [&] { return !kx::test::Child<QToolButton>(window, "SpeedButton_MemoOK")->isHidden() && !kx::test::Child<QToolButton>(window, "SpeedButton_MemoCancel")->isHidden(); };
    EXPECT_FALSE(buttonsShown());
    EXPECT_EQ(kx::test::Child<QToolButton>(window, "SpeedButton_MemoOK")->toolTip(), QStringLiteral("确认进行修改"));
    EXPECT_EQ(kx::test::Child<QToolButton>(window, "SpeedButton_MemoCancel")->toolTip(), QStringLiteral("取消已进行的修改"));

    // Select all, then insert, replaces the text in one step without key events, as a committed
    // input method would.
    kx::test::Child<QComboBox>(window, "ComboBox_MemoText")->lineEdit()->selectAll();
    kx::test::Child<QComboBox>(window, "ComboBox_MemoText")->lineEdit()->insert(QStringLiteral("海边"));  // as an input method types it
    EXPECT_TRUE(buttonsShown());
    // Until it is confirmed, the typed text does not reach the picture's entry.
    EXPECT_EQ(window.Entry(0).MemoText, before);
    kx::test::Child<QToolButton>(window, "SpeedButton_MemoOK")->click();
    EXPECT_FALSE(buttonsShown());
    EXPECT_EQ(window.Entry(0).MemoText, QStringLiteral("海边"));
    // A confirmed text becomes the first of the recent texts in the combo.
    EXPECT_EQ(kx::test::Child<QComboBox>(window, "ComboBox_MemoText")->itemText(0), QStringLiteral("海边"));
    EXPECT_TRUE(window.Blocks().hasMemo);

    // The insert lands after the confirmed text, making "海边的日落". Cancel brings back the confirmed
    // "海边" in both the combo and the entry.
    kx::test::Child<QComboBox>(window, "ComboBox_MemoText")->lineEdit()->insert(QStringLiteral("的日落"));
    EXPECT_TRUE(buttonsShown());
    kx::test::Child<QToolButton>(window, "SpeedButton_MemoCancel")->click();
    EXPECT_FALSE(buttonsShown());
    EXPECT_EQ(kx::test::Child<QComboBox>(window, "ComboBox_MemoText")->currentText(), QStringLiteral("海边"));
    EXPECT_EQ(window.Entry(0).MemoText, QStringLiteral("海边"));

    // Enter confirms; an edit left unconfirmed is dropped with the next picture.
    QTest::keyClicks(kx::test::Child<QComboBox>(window, "ComboBox_MemoText")->lineEdit(), QStringLiteral("!"));
    QTest::keyClick(kx::test::Child<QComboBox>(window, "ComboBox_MemoText")->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window.Entry(0).MemoText, QStringLiteral("海边!"));
    // "?" is typed but never confirmed. Moving to the next picture drops it and hides the buttons,
    // and entry 0 keeps "海边!".
    QTest::keyClicks(kx::test::Child<QComboBox>(window, "ComboBox_MemoText")->lineEdit(), QStringLiteral("?"));
    kx::test::Child<QPushButton>(window, "Button_NextPic")->click();
    KX_WAIT_TRUE(window.CurrentLoaded() && window.CurrentRow() == 1, 5000);
    EXPECT_FALSE(buttonsShown());
    EXPECT_EQ(window.Entry(0).MemoText, QStringLiteral("海边!"));
}

TEST(PrintWindowBatch, SetsEveryPictureInTurnKeepingEachForTheDelay)
{
    PrintWindow w;
    w.open({w.picture(QStringLiteral("a.jpg"), 600, 400), w.picture(QStringLiteral("b.jpg"), 600, 400),
            w.picture(QStringLiteral("c.jpg"), 400, 600)});
    constexpr int kDelay = 250;
    ModalResponder modal;
    // Sets the delay in the batch options dialog and confirms it.
    modal.onDialog = [](QDialog* d, int) {
        auto* options = qobject_cast<TFrmExportPicAndVideo_BatchProcOptions*>(d);
        if (!options)
            return false;
        options->SpinEdit_DelayTime->setValue(kDelay);
        options->Button_OKClick();
        return true;
    };
    // Its argument is the count of pictures left unset: 0 here, 1 in the Esc test below.
    QSignalSpy finished(w.window.get(), &TFrmExportPic::batchSettingFinished);
    QElapsedTimer clock;
    clock.start();
    kx::test::Child<QPushButton>(*w.window, "Button_Batch")->click();
    ASSERT_TRUE(finished.wait(10000));
    // Rows 2 and 3 were set; each stayed for the delay before the next one or the end.
    EXPECT_GE(clock.elapsed(), 2 * kDelay);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 0);
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(w.window->Entry(row).Initialized) << row;
        EXPECT_TRUE(w.window->Entry(row).HasSelection) << row;
        // Every row, the portrait c included, ends with a crop for 4R.
        EXPECT_EQ(w.window->List().ToolText(row, 0), QStringLiteral("4R(裁剪)")) << row;
    }
    // The delay is stored in the ExportPic section as BatchDT.
    EXPECT_EQ(w.store->ReadInteger(QStringLiteral("ExportPic"), QStringLiteral("BatchDT"), 0), kDelay);
    // The batch mode is off once it has finished.
    EXPECT_FALSE(w.window->BatchSetting());
    EXPECT_TRUE(modal.boxes.empty());
}

TEST(PrintWindowBatch, SpacePausesUntilThePausePanelIsClicked)
{
    PrintWindow w;
    w.open({w.picture(QStringLiteral("a.jpg"), 600, 400), w.picture(QStringLiteral("b.jpg"), 600, 400),
            w.picture(QStringLiteral("c.jpg"), 600, 400)});
    constexpr int kDelay = 100;
    ModalResponder modal;
    modal.onDialog = [](QDialog* d, int) {
        auto* options = qobject_cast<TFrmExportPicAndVideo_BatchProcOptions*>(d);
        if (!options)
            return false;
        options->SpinEdit_DelayTime->setValue(kDelay);
        options->Button_OKClick();
        return true;
    };
    QSignalSpy finished(w.window.get(), &TFrmExportPic::batchSettingFinished);
    kx::test::Child<QPushButton>(*w.window, "Button_Batch")->click();
    // The batch is already running when the click returns, and starts on the second row, since the
    // first was set by being shown.
    ASSERT_TRUE(w.window->BatchSetting());
    EXPECT_EQ(w.window->CurrentRow(), 1);
    // Space pauses the batch and shows the pause panel.
    QTest::keyClick(w.window.get(), Qt::Key_Space);
    ASSERT_TRUE(w.window->BatchPaused());
    EXPECT_TRUE(kx::test::Child<QLabel>(*w.window, "Panel_Pause")->isVisible());
    // Paused, the picture stays well past the delay and the window cannot be closed.
    EXPECT_FALSE(finished.wait(4 * kDelay));
    EXPECT_EQ(w.window->CurrentRow(), 1);
    // Neither the exit button nor close() ends the window while paused.
    kx::test::Child<QPushButton>(*w.window, "Button_Exit")->click();
    w.window->close();
    EXPECT_TRUE(w.window->isVisible());
    // Clicking the panel resumes. At the end the window returns to the row it showed before the
    // batch.
    QTest::mouseClick(kx::test::Child<QLabel>(*w.window, "Panel_Pause"), Qt::LeftButton);
    EXPECT_FALSE(w.window->BatchPaused());
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(w.window->CurrentRow(), 0) << "back on the picture of before the batch";
    EXPECT_EQ(finished.at(0).at(0).toInt(), 0);
}

TEST(PrintWindowBatch, EscEndsTheBatchAndCountsThePicturesLeft)
{
    PrintWindow w;
    w.open({w.picture(QStringLiteral("a.jpg"), 600, 400), w.picture(QStringLiteral("b.jpg"), 600, 400),
            w.picture(QStringLiteral("c.jpg"), 600, 400)});
    ModalResponder modal;
    modal.onDialog = [](QDialog* d, int) {
        auto* options = qobject_cast<TFrmExportPicAndVideo_BatchProcOptions*>(d);
        if (!options)
            return false;
        // A 5 s delay keeps each picture in hand long enough for the steps below.
        options->SpinEdit_DelayTime->setValue(5000);
        options->Button_OKClick();
        return true;
    };
    QSignalSpy finished(w.window.get(), &TFrmExportPic::batchSettingFinished);
    kx::test::Child<QPushButton>(*w.window, "Button_Batch")->click();
    ASSERT_EQ(w.window->CurrentRow(), 1);
    KX_WAIT_TRUE(w.window->CurrentLoaded(), 5000);
    // Cancelling clears the second picture's settings and moves straight to the third.
    kx::test::Child<QPushButton>(*w.window, "Button_CancelSet")->click();  // row 2 loses its settings, row 3 comes
    ASSERT_EQ(w.window->CurrentRow(), 2);
    KX_WAIT_TRUE(w.window->CurrentLoaded(), 5000);  // shown, and so set
    // Esc finishes the batch before keyClick returns, so the spy already holds the signal without
    // a wait. The one cancelled picture is counted as unset and named in the message.
    QTest::keyClick(w.window.get(), Qt::Key_Escape);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 1);
    EXPECT_EQ(modal.texts(), QStringList{QStringLiteral("共有 [1] 个文件未进行设置!")});
}

} // namespace

namespace {

// A picture's size, the crop area expected for it, and where it should appear on the output frame.
struct VideoCase {
    const char* name;
    int width, height;
    QSize area;          // the crop area the window gives the picture
    QRect pictureOnFrame;  // where the picture lands on the 720 x 576 frame
};

// This parameterised fixture lives in the unnamed namespace; the fixture header's VideoWindow is
// not brought in by the using declarations above, so the two names do not meet.
class VideoWindow : public ::testing::TestWithParam<VideoCase> {};

TEST_P(VideoWindow, CropsToTheFrameOrFitsPortraitsOntoTheFillColour)
{
    const VideoCase& c = GetParam();
    QTemporaryDir dir;
    auto store = kx::test::MemoryStore();
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dm;
    kx::common::TBatchToolServices services{*store, engine, dm};
    CExportPicAndVideoBase stamping(*store, ExportMode::Video);
    stamping.ParseDateFormat(CExportPicAndVideoBase::kDefaultVideoDateFormat);
    TFrmExportPicAndVideo_TextEffectSet effects(ExportMode::Video);
    TFrmExportVideo_PreProcess pre(stamping, effects, *store);
    TExportVideoDefaultSet d;  // 720 x 576, blue, portraits without the frame's aspect
    TFrmExportVideo window(services, stamping, pre, effects, d, QStringLiteral("720x576(PAL DVD)"));
    pre.ConfigureForWindow();
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PictureRecipe recipe;
    recipe.width = c.width;
    recipe.height = c.height;
    // Near white, so the picture stands apart from the blue fill in the output.
    recipe.colour = QColor(250, 250, 250);
    window.AddFiles({kx::test::WritePicture(dir.filePath(QStringLiteral("a.jpg")), recipe)});
    KX_WAIT_TRUE(window.CurrentLoaded(), 5000);
    const TExportFileSet& e = window.Entry(0);
    // The selection's right and bottom are exclusive, so their differences are the area's width
    // and height.
    EXPECT_EQ(QSize(e.SelRight - e.SelLeft, e.SelBottom - e.SelTop), c.area);
    // For video the label shows the area in pixels, not inches.
    EXPECT_EQ(kx::test::Child<QLabel>(window, "Info_SelectAreaSizeInch")->text(), QStringLiteral("%1 x %2").arg(c.area.width()).arg(c.area.height()));
    EXPECT_EQ(kx::test::Child<QLabel>(window, "Info_VideoType")->text(), QStringLiteral("720x576(PAL DVD)"));

    ModalResponder modal;
    const QString out = dir.filePath(QStringLiteral("out"));
    // The check sees the resampling filter disabled in the process dialog of a video run.
    answerProcessDialog(modal, 0, out, [](TFrmExportPicAndVideo_ProcessDialog& process) {
        EXPECT_FALSE(process.ComboBox_ResampleFilter->isEnabled());
    });
    QSignalSpy finished(&window, &TFrmExportPic::runFinished);
    kx::test::Child<QPushButton>(window, "Button_StartOperate")->click();
    if (finished.isEmpty())
        ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(window.List().Status(0), QStringLiteral("v"));
    // The output is named "AVI_" plus the source's base name, with the .JPG extension.
    const QImage frame(out + QStringLiteral("/AVI_a.JPG"));
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.size(), QSize(720, 576));
    const QColor blue(0, 0, 255), picture(250, 250, 250);
    // Allows 24 per channel for JPEG error.
    const auto near = [&](QPoint p, const QColor& want) {
        const QColor got = frame.pixelColor(p);
        return std::abs(got.red() - want.red()) < 24 && std::abs(got.green() - want.green()) < 24 &&
               std::abs(got.blue() - want.blue()) < 24;
    };
    EXPECT_TRUE(near(c.pictureOnFrame.center(), picture));
    // Only a picture narrower than the frame leaves bands. Four pixels outside each edge, at mid
    // height (288 of 576), must be blue.
    if (c.pictureOnFrame.left() > 4) {
        EXPECT_TRUE(near(QPoint(c.pictureOnFrame.left() - 4, 288), blue));
        EXPECT_TRUE(near(QPoint(c.pictureOnFrame.right() + 4, 288), blue));
    }
    EXPECT_TRUE(modal.boxes.empty()) << modal.texts().join(QLatin1Char('|')).toStdString();
}

// A 1500 × 1000 landscape is cut to 1250 × 1000, the 720:576 ratio (1.25), and fills the frame. A
// portrait is kept whole and scaled by 576 / 1500, with its left edge at (720 − 384) / 2 = 168.
INSTANTIATE_TEST_SUITE_P(
    ExportVideo, VideoWindow,
    ::testing::Values(VideoCase{"Landscape", 1500, 1000, QSize(1250, 1000), QRect(0, 0, 720, 576)},
                      // fitted: 1000 x 1500 x 0.384 = 384 x 576, centred between blue bands
                      VideoCase{"Portrait", 1000, 1500, QSize(1000, 1500), QRect(168, 0, 384, 576)}),
    [](const auto& info) { return std::string(info.param.name); });

// What the user does while the second picture of four is in hand (its overwrite question is the
// moment: the run waits there).
enum class StopBy { CancelButton, Escape, CloseWindow };

// One run per way of stopping, given by the StopBy value.
class VideoRunStopped : public ::testing::TestWithParam<StopBy> {};

TEST_P(VideoRunStopped, AfterThePictureInHandWithNoStaleResultsAndTheSummary)
{
    QTemporaryDir dir;
    auto store = kx::test::MemoryStore();
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dm;
    kx::common::TBatchToolServices services{*store, engine, dm};
    CExportPicAndVideoBase stamping(*store, ExportMode::Video);
    stamping.ParseDateFormat(CExportPicAndVideoBase::kDefaultVideoDateFormat);
    TFrmExportPicAndVideo_TextEffectSet effects(ExportMode::Video);
    TFrmExportVideo_PreProcess pre(stamping, effects, *store);
    TExportVideoDefaultSet d;
    TFrmExportVideo window(services, stamping, pre, effects, d, QStringLiteral("720x576(PAL DVD)"));
    pre.ConfigureForWindow();
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList files;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        files << kx::test::WritePicture(dir.filePath(QLatin1String(name)), {800, 600});
    window.AddFiles(files);
    KX_WAIT_TRUE(window.CurrentLoaded(), 5000);
    const QString out = dir.filePath(QStringLiteral("out"));
    // Four "v" statuses, one per picture.
    const QStringList allDone(4, QStringLiteral("v"));

    // A whole first run, so every row has its "v" and every frame exists.
    {
        ModalResponder modal;
        answerProcessDialog(modal, 0, out);
        kx::test::Child<QPushButton>(window, "Button_StartOperate")->click();
        // The first run is over only once the window is idle and the last row shows its "v".
        KX_WAIT_TRUE(!window.Running() && window.List().Status(3) == QStringLiteral("v"), 20000);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(window.List().Status(i), QStringLiteral("v"));
    }

    ModalResponder modal;
    answerProcessDialog(modal, 0, out);
    // Every frame already exists from the first run, so each picture asks to overwrite, and each
    // answer is Yes.
    modal.overwriteDefault = kx::common::OverwriteAnswer::Yes;
    bool runningAtQuestion = false;
    // Acts at the second overwrite question, with the run waiting on it. The check below expects
    // exactly two questions, so the run asks nothing after the stop.
    modal.beforeAnswer = [&](int question) {
        if (question != 2)
            return;
        // Recorded here and checked after the run, to show the stop came mid-run.
        runningAtQuestion = window.Running();
        EXPECT_FALSE(kx::test::Child<QPushButton>(window, "Button_StartOperate")->isEnabled());
        switch (GetParam()) {
        case StopBy::CancelButton:
            // The cancel button of the run's busy dialog.
            window.BatchRun().Busy()->findChild<QPushButton*>(QStringLiteral("Button_Cancel"))->click();
            break;
        case StopBy::Escape:
            QTest::keyClick(&window, Qt::Key_Escape);
            break;
        case StopBy::CloseWindow:
            window.close();
            break;
        }
    };
    QSignalSpy finished(&window, &TFrmExportPic::runFinished);
    kx::test::Child<QPushButton>(window, "Button_StartOperate")->click();
    if (finished.isEmpty())
        ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(runningAtQuestion);
    EXPECT_EQ(modal.questions.size(), 2);
    // The first two rows are done; rows not reached show no status, not the "v" of the first run.
    EXPECT_EQ(window.List().Status(0), QStringLiteral("v"));
    EXPECT_EQ(window.List().Status(1), QStringLiteral("v")) << "the picture in hand is finished";
    EXPECT_EQ(window.List().Status(2), QString()) << "not reached: no result from the earlier run";
    EXPECT_EQ(window.List().Status(3), QString());
    ASSERT_FALSE(modal.texts().isEmpty());
    EXPECT_EQ(modal.texts().last(), kSomeFailed) << "the summary of a stopped run";
    // Exactly one summary, however the run was stopped.
    EXPECT_EQ(modal.texts().count(kSomeFailed), 1);
    // Closing during a run leaves the window open, and the start button is enabled again.
    EXPECT_TRUE(window.isVisible()) << "the window stays with the results";
    EXPECT_TRUE(kx::test::Child<QPushButton>(window, "Button_StartOperate")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(ExportVideo, VideoRunStopped,
                         ::testing::Values(StopBy::CancelButton, StopBy::Escape, StopBy::CloseWindow),
                         [](const auto& info) {
                             // Names each test after the way it stops.
                             return std::string(info.param == StopBy::CancelButton ? "CancelButton"
                                                : info.param == StopBy::Escape     ? "Escape"
                                                                                   : "CloseWindow");
                         });

} // namespace

namespace {

TEST(IdPhotoWindow, ChecksTheAreaAgainstThePhotoAndWritesOneSheetPerPerson)
{
    QTemporaryDir dir;
    auto store = kx::test::MemoryStore();
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dm;
    kx::common::TBatchToolServices services{*store, engine, dm};
    const TRegExportDefaultSet d = TRegExportDefaultSet::Defaults(300, true);  // 4R, 2寸, one person a sheet
    TFrmRegExport window(services, d);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PictureRecipe recipe;
    recipe.width = 1200;
    recipe.height = 1600;
    window.AddFiles({kx::test::WritePicture(dir.filePath(QStringLiteral("a.jpg")), recipe)});
    KX_WAIT_TRUE(window.CurrentLoaded(), 5000);
    // Before an area is set, the tool text gives the photo size and paper; after SetArea below it
    // gains "(裁剪)".
    EXPECT_EQ(window.List().ToolText(0, 0), QStringLiteral("2寸,4R"));

    // The target photo pixels come from the same layout functions used for 4R sheets of 2寸 photos,
    // so the cases follow their numbers.
    const TIdSheetLayout layout = IdSheetLayout(d, kIdPaper4R, kIdSize2Inch);
    const QSize photo = IdPhotoTarget(layout, d, kIdSize2Inch, false);
    struct Case {
        int width;
        QString prefix;
    } cases[] = {{photo.width(), QString()}, {photo.width() - 20, QStringLiteral("*")}, {photo.width() / 3, QStringLiteral("**")}};
    for (const Case& c : cases) {
        // The height keeps the target photo's aspect ratio.
        window.SetArea(QRect(0, 0, c.width, c.width * photo.height() / photo.width()));
        EXPECT_TRUE(window.Info_SelectAreaSizeInch->text().startsWith(c.prefix)) << c.width;
        // The label starts with "*" exactly when the case expects a prefix.
        EXPECT_EQ(window.Info_SelectAreaSizeInch->text().startsWith(QStringLiteral("*")), !c.prefix.isEmpty()) << c.width;
    }
    EXPECT_EQ(window.List().ToolText(0, 0), QStringLiteral("2寸,4R(裁剪)"));

    ModalResponder modal;
    const QString out = dir.filePath(QStringLiteral("out"));
    answerProcessDialog(modal, 0, out);
    QSignalSpy finished(&window, &TFrmRegExport::runFinished);
    window.Button_StartOperate->click();
    if (finished.isEmpty())
        ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(window.List().Status(0), QStringLiteral("v"));
    const QImage sheet(out + QStringLiteral("/4R2_a.JPG"));
    // One 4R sheet at 300 dpi: 6 × 4 inches is 1800 × 1200 pixels.
    EXPECT_EQ(sheet.size(), QSize(1800, 1200));
    EXPECT_TRUE(modal.boxes.empty()) << modal.texts().join(QLatin1Char('|')).toStdString();
}

} // namespace

namespace {

// In a mixed run on 2寸 sheets a picture may be switched to 1寸: its band takes the 1寸 photo's
// ratio, its area is checked against the 2寸 cell it sits in, and the run centres it there.
TEST(IdPhotoWindow, APictureSwitchedToOneInchInAMixedRunIsCentredInItsCell)
{
    QTemporaryDir dir;
    auto store = kx::test::MemoryStore();
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dm;
    kx::common::TBatchToolServices services{*store, engine, dm};
    TRegExportDefaultSet d = TRegExportDefaultSet::Defaults(300, true);
    // Mixed mode lets each picture choose its own photo size on the shared 2寸 sheet.
    d.MixMode = kIdMixed;  // 4R, 2寸
    TFrmRegExport window(services, d);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Two colours, so each picture can be told apart on the sheet.
    const QColor red(200, 40, 40), blue(40, 60, 200);
    window.AddFiles({kx::test::WritePicture(dir.filePath(QStringLiteral("a.jpg")), {1200, 1600, red}),
                     kx::test::WritePicture(dir.filePath(QStringLiteral("b.jpg")), {1200, 1600, blue})});
    KX_WAIT_TRUE(window.CurrentLoaded(), 5000);
    window.Button_NextPicClick();
    KX_WAIT_TRUE(window.CurrentLoaded() && window.Info_ImageFileIndex->text() == QStringLiteral("2/2"), 5000);
    auto* view = window.findChild<kx::imaging::ImageView*>(QStringLiteral("ImageEnView_Preview"));
    ASSERT_NE(view, nullptr);
    // In mixed mode the combined size is fixed and only the photo size can change.
    EXPECT_FALSE(window.ComboBox_ComboSizeIndex->isEnabled());
    EXPECT_TRUE(window.ComboBox_RegSizeIndex->isEnabled());
    // The whole picture is selected first; switching to 1寸 then reshapes the band.
    window.SetArea(QRect(0, 0, 1200, 1600));
    window.ComboBox_RegSizeIndex->setCurrentIndex(kIdSize1Inch);

    const TIdEntryFrame frame = IdEntryFrame(d, window.Entry(1));
    ASSERT_EQ(frame.photoSize, kIdSize1Inch);
    // The view's band takes the 1寸 target's ratio exactly.
    EXPECT_NEAR(view->selectionAspect(), double(frame.target.width()) / frame.target.height(), 1e-9);
    const TRegExportFileSet& e = window.Entry(1);
    // The selection's right and bottom are exclusive, so the inclusive corner is one less.
    const QRect area(QPoint(e.SelLeft, e.SelTop), QPoint(e.SelRight - 1, e.SelBottom - 1));
    // The stored area matches that ratio within 0.01, allowing for whole pixels.
    EXPECT_NEAR(double(area.width()) / area.height(), double(frame.target.width()) / frame.target.height(), 0.01);
    EXPECT_EQ(window.List().ToolText(1, 0), QStringLiteral("1寸,4R(裁剪)"));
    // The area with the centring margins is compared with the 2寸 cell: plenty here.
    EXPECT_FALSE(window.Info_SelectAreaSizeInch->text().startsWith(QLatin1Char('*')))
        << window.Info_SelectAreaSizeInch->text().toStdString();

    ModalResponder modal;
    const QString out = dir.filePath(QStringLiteral("out"));
    answerProcessDialog(modal, 1, out);  // ".BMP": exact pixels
    QSignalSpy finished(&window, &TFrmRegExport::runFinished);
    window.Button_StartOperate->click();
    if (finished.isEmpty())
        ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(window.List().Status(0), QStringLiteral("v"));
    EXPECT_EQ(window.List().Status(1), QStringLiteral("v"));
    const QStringList written = QDir(out).entryList(QDir::Files);
    // Both pictures go onto one sheet.
    ASSERT_EQ(written.size(), 1);
    const QImage sheet(QDir(out).filePath(written.first()));
    ASSERT_EQ(sheet.size(), QSize(1800, 1200));
    const TIdSheetLayout l = IdSheetLayout(d, kIdPaper4R, kIdSize2Inch);
    const TIdMargins& two = d.PhotoMargins[kIdSize2Inch];
    const TIdPosition& second = l.positions[1];
    // The origin of the 1寸 photo, centred in the second 2寸 cell from the cell's position, the 2寸
    // margins and the frame's margins.
    const QPoint at = IdPhotoOrigin(second, two, frame.margins);
    const auto near = [&](QPoint p, QColor c) {
        const QColor got = sheet.pixelColor(p);
        return std::abs(got.red() - c.red()) < 30 && std::abs(got.green() - c.green()) < 30 && std::abs(got.blue() - c.blue()) < 30;
    };
    // The first picture fills its cell, so red shows 2 pixels inside the cell's corner.
    EXPECT_TRUE(near(QPoint(l.positions[0].x + 2, l.positions[0].y + 2), red));
    // The blue picture sits at the centre of its photo.
    EXPECT_TRUE(near(at + QPoint(frame.target.width() / 2, frame.target.height() / 2), blue));
    // The smaller photo leaves the second cell's corner white.
    EXPECT_TRUE(near(QPoint(second.x + 2, second.y + 2), Qt::white));
    // The first picture has no area: the only question is the automatic crop.
    EXPECT_EQ(modal.texts(), QStringList{kAutoCropQuestion});
}

} // namespace
