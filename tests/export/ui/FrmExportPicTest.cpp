// The print and video export windows used as a user would (offscreen): what the per-picture
// settings do to an area drawn by hand, the memo list, the defaults dialogs' sizes and the
// preview's first zoom.
#include "ExportWindowFixture.h"

#include "export/ExportPreview.h"
#include "export/ui/FrmExportPicAndVideo_BatchProcOptions.h"

#include <cstdlib>

#include <QAction>
#include <QColorDialog>
#include <QScreen>
#include <QScrollArea>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QContextMenuEvent>
#include <QRadioButton>
#include <QSpinBox>

using namespace kx::exporter;
using namespace kx::exporter::ui;
using kx::test::Child;

namespace {

// A user's edit of one per-picture setting that leaves the area's ratio as it is.
struct SettingEdit {
    const char* name;
    void (*edit)(TFrmExportPic& window);
};

void toggle(TFrmExportPic& w, const char* name)
{
    Child<QCheckBox>(w, name)->click();
}

const SettingEdit kEditsKeepingTheRatio[] = {
    {"AddDate", [](TFrmExportPic& w) { toggle(w, "CheckBox_AddDate"); }},
    {"AddMemo", [](TFrmExportPic& w) { toggle(w, "CheckBox_AddMemo"); }},
    {"MemoVertical",
     [](TFrmExportPic& w) {
         if (!Child<QCheckBox>(w, "CheckBox_AddMemo")->isChecked())
             toggle(w, "CheckBox_AddMemo");
         Child<QRadioButton>(w, "RadioButton_MemoVertical")->click();
     }},
    {"Copies", [](TFrmExportPic& w) { Child<QSpinBox>(w, "SpinEdit_ExportNumber")->stepUp(); }},
    {"MustFillArea",
     [](TFrmExportPic& w) {
         // Without the ratio the area is free; the drawn one stays as it is.
         toggle(w, "CheckBox_KeepAspect");
         toggle(w, "CheckBox_MustFillArea");
     }},
};

class PrintDrawnArea : public ::testing::TestWithParam<SettingEdit> {};

TEST_P(PrintDrawnArea, DrawingSwitchesToHandChosenAndASettingNeverRecomputesIt)
{
    kx::test::PrintWindow w;
    w.open({w.picture(QStringLiteral("a.jpg"), 1800, 1200)});
    TFrmExportPic& window = *w.window;
    auto* areaType = Child<QComboBox>(window, "ComboBox_SelectAreaType");
    ASSERT_EQ(areaType->currentText(), QStringLiteral("最大尺寸"));
    const QRect before = window.Entry(0).Selection();

    // The largest area covers the whole picture, so the user reshapes it by its top-left corner.
    const int f = window.PreviewFactor();
    kx::test::DragOnPreview(window, before.topLeft() / f, QPoint(200, 200) / f);
    const QRect drawn = window.Entry(0).Selection();
    ASSERT_NE(drawn, before);
    EXPECT_NEAR(drawn.right(), before.right(), 2 * f) << "the opposite corner stays";
    EXPECT_NEAR(drawn.bottom(), before.bottom(), 2 * f);
    EXPECT_TRUE(std::abs(drawn.left() - 200) <= 2 * f || std::abs(drawn.top() - 200) <= 2 * f)
        << "the dragged corner follows the pointer along the side the ratio leaves free";
    EXPECT_EQ(areaType->currentText(), QStringLiteral("手工选择")) << "the type says what the area is";

    GetParam().edit(window);
    EXPECT_EQ(window.Entry(0).Selection(), drawn);
    EXPECT_EQ(window.PreviewArea(), QRect(drawn.topLeft() / f, drawn.size() / f));
    EXPECT_EQ(areaType->currentText(), QStringLiteral("手工选择"));
}

INSTANTIATE_TEST_SUITE_P(ExportPrint, PrintDrawnArea, ::testing::ValuesIn(kEditsKeepingTheRatio),
                         [](const auto& info) { return std::string(info.param.name); });

// A new print size changes the ratio the area keeps: the drawn area stays where it is and takes
// the new ratio inside itself, centred, instead of becoming the largest area of the picture.
TEST(PrintDrawnArea, ANewSizeKeepsTheDrawnAreaAndTakesTheNewRatioInsideIt)
{
    kx::test::PrintWindow w;
    w.open({w.picture(QStringLiteral("a.jpg"), 1800, 1200)});
    TFrmExportPic& window = *w.window;
    const int f = window.PreviewFactor();
    const QRect largest = window.Entry(0).Selection();
    kx::test::DragOnPreview(window, largest.topLeft() / f, QPoint(300, 240) / f);
    const QRect drawn = window.Entry(0).Selection();
    ASSERT_NE(drawn, largest);
    auto* size = Child<QComboBox>(window, "ComboBox_PhotoSizeIndex");
    const QSize ratioBefore = drawn.size();
    // Some other size with another ratio than the drawn one.
    int other = -1;
    for (int i = 1; i < size->count() && other < 0; ++i) {
        size->setCurrentIndex(i);
        const QRect now = window.Entry(0).Selection();
        if (now.size() != ratioBefore)
            other = i;
    }
    ASSERT_GE(other, 0) << "no size of another ratio in the list";
    const QRect now = window.Entry(0).Selection();
    EXPECT_NEAR(now.center().x(), drawn.center().x(), 2);
    EXPECT_NEAR(now.center().y(), drawn.center().y(), 2);
    EXPECT_TRUE(drawn.contains(now)) << now.x() << "," << now.y() << " " << now.width() << "x" << now.height();
    EXPECT_TRUE(now.width() == drawn.width() || now.height() == drawn.height());
}

class VideoDrawnArea : public ::testing::TestWithParam<SettingEdit> {};

TEST_P(VideoDrawnArea, KeepsTheBandThroughEverySetting)
{
    kx::test::VideoWindow w;
    w.open({w.picture(QStringLiteral("a.jpg"), 1500, 1000)});
    TFrmExportPic& window = *w.window;
    const int f = window.PreviewFactor();
    const QRect before = window.Entry(0).Selection();
    kx::test::DragOnPreview(window, before.topLeft() / f, (before.topLeft() + QPoint(150, 120)) / f);
    const QRect drawn = window.Entry(0).Selection();
    ASSERT_NE(drawn, before);
    EXPECT_NEAR(drawn.right(), before.right(), 2 * f) << "the opposite corner stays";
    EXPECT_NEAR(drawn.bottom(), before.bottom(), 2 * f);

    GetParam().edit(window);
    EXPECT_EQ(window.Entry(0).Selection(), drawn);
    EXPECT_EQ(window.PreviewArea(), QRect(drawn.topLeft() / f, drawn.size() / f));
}

const SettingEdit kVideoEdits[] = {
    {"AddDate", [](TFrmExportPic& w) { toggle(w, "CheckBox_AddDate"); }},
    {"AddMemo", [](TFrmExportPic& w) { toggle(w, "CheckBox_AddMemo"); }},
    {"MustFillArea",
     [](TFrmExportPic& w) {
         toggle(w, "CheckBox_KeepAspect");
         toggle(w, "CheckBox_MustFillArea");
     }},
};

INSTANTIATE_TEST_SUITE_P(ExportVideo, VideoDrawnArea, ::testing::ValuesIn(kVideoEdits),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A memo of a few hundred characters, as pasted from elsewhere.
QString longMemo()
{
    return QStringLiteral("海边的日落与归来的渔船，").repeated(30);
}

// How wide a window or dialog wants to be (its layout's minimum and its preferred width), on a
// store whose recent memo texts are given.
struct Widths {
    int minimum = 0;
    int preferred = 0;
};

Widths widthsOf(QWidget& w)
{
    w.show();
    return {w.minimumSizeHint().width(), w.sizeHint().width()};
}

struct MemoWidthCase {
    const char* name;
    Widths (*open)(const QString& recentMemo);
};

Widths printWindow(const QString& recentMemo)
{
    kx::test::PrintWindow w;
    w.store->WriteString(QStringLiteral("ExportPic"), QStringLiteral("MemoText01"), recentMemo);
    w.open({w.picture(QStringLiteral("a.jpg"), 900, 600)});
    Child<QCheckBox>(*w.window, "CheckBox_AddMemo")->click();
    EXPECT_TRUE(Child<QComboBox>(*w.window, "ComboBox_MemoText")->isVisible());
    return widthsOf(*w.window);
}

Widths videoWindow(const QString& recentMemo)
{
    kx::test::VideoWindow w;
    w.store->WriteString(QStringLiteral("ExportVideo"), QStringLiteral("MemoText01"), recentMemo);
    w.open({w.picture(QStringLiteral("a.jpg"), 900, 600)});
    Child<QCheckBox>(*w.window, "CheckBox_AddMemo")->click();
    return widthsOf(*w.window);
}

Widths printDefaults(const QString& recentMemo)
{
    auto store = kx::test::MemoryStore();
    store->WriteString(QStringLiteral("ExportPic"), QStringLiteral("MemoText01"), recentMemo);
    CExportPicSizeDefine sizes(*store);
    CExportPicAndVideoBase stamping(*store, ExportMode::Print);
    TFrmExportPicAndVideo_TextEffectSet effects(ExportMode::Print);
    TFrmExportPic_PreProcess dialog(sizes, stamping, effects, *store);
    return widthsOf(dialog);
}

Widths videoDefaults(const QString& recentMemo)
{
    auto store = kx::test::MemoryStore();
    store->WriteString(QStringLiteral("ExportVideo"), QStringLiteral("MemoText01"), recentMemo);
    CExportPicAndVideoBase stamping(*store, ExportMode::Video);
    TFrmExportPicAndVideo_TextEffectSet effects(ExportMode::Video);
    TFrmExportVideo_PreProcess dialog(stamping, effects, *store);
    return widthsOf(dialog);
}

class LongMemo : public ::testing::TestWithParam<MemoWidthCase> {};

TEST_P(LongMemo, NeverWidensTheWindow)
{
    const Widths plain = GetParam().open(QStringLiteral("春游"));
    const Widths withLong = GetParam().open(longMemo());
    EXPECT_EQ(withLong.minimum, plain.minimum);
    EXPECT_EQ(withLong.preferred, plain.preferred);
}

INSTANTIATE_TEST_SUITE_P(Export, LongMemo,
                         ::testing::Values(MemoWidthCase{"PrintWindow", printWindow},
                                           MemoWidthCase{"VideoWindow", videoWindow},
                                           MemoWidthCase{"PrintDefaults", printDefaults},
                                           MemoWidthCase{"VideoDefaults", videoDefaults}),
                         [](const auto& info) { return std::string(info.param.name); });

// The text box's menu clears the recent memo texts, in the list and in the store, and keeps what
// is typed; the next window starts without them.
TEST(LongMemo, TheRecentTextsCanBeClearedFromTheTextMenu)
{
    kx::test::PrintWindow w;
    w.store->WriteString(QStringLiteral("ExportPic"), QStringLiteral("MemoText01"), longMemo());
    w.store->WriteString(QStringLiteral("ExportPic"), QStringLiteral("MemoText02"), QStringLiteral("春游"));
    w.open({w.picture(QStringLiteral("a.jpg"), 900, 600)});
    Child<QCheckBox>(*w.window, "CheckBox_AddMemo")->click();
    auto* memo = Child<QComboBox>(*w.window, "ComboBox_MemoText");
    ASSERT_EQ(memo->count(), 2);
    memo->setEditText(QStringLiteral("正在输入"));

    // The menu opens modal at the right click; it is answered once it shows.
    bool chosen = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        answer.stop();
        auto* clear = menu->findChild<QAction*>(QStringLiteral("Action_ClearMemoTexts"));
        if (clear && clear->isEnabled()) {
            clear->trigger();
            chosen = true;
        }
        menu->close();
    });
    answer.start(10);
    QLineEdit* edit = memo->lineEdit();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, edit->rect().center(), edit->mapToGlobal(edit->rect().center()));
    QApplication::sendEvent(edit, &rightClick);
    EXPECT_TRUE(chosen) << "the menu offers the clearing while there are recent texts";
    EXPECT_EQ(memo->count(), 0);
    EXPECT_EQ(memo->currentText(), QStringLiteral("正在输入"));
    for (const char* name : {"MemoText01", "MemoText02"})
        EXPECT_EQ(w.store->ReadString(QStringLiteral("ExportPic"), QLatin1String(name)), QString()) << name;
}

} // namespace

namespace {

struct DefaultsDialogCase {
    const char* name;
    bool video;
};

class DefaultsDialogOnASmallScreen : public ::testing::TestWithParam<DefaultsDialogCase> {};

// The whole dialog, its OK and Cancel included, lies inside the work area of its screen; what
// does not fit scrolls.
TEST_P(DefaultsDialogOnASmallScreen, FitsTheWorkAreaWithItsButtonsInView)
{
    auto store = kx::test::MemoryStore();
    CExportPicSizeDefine sizes(*store);
    const ExportMode mode = GetParam().video ? ExportMode::Video : ExportMode::Print;
    CExportPicAndVideoBase stamping(*store, mode);
    TFrmExportPicAndVideo_TextEffectSet effects(mode);
    std::unique_ptr<QDialog> dialog;
    if (GetParam().video)
        dialog = std::make_unique<TFrmExportVideo_PreProcess>(stamping, effects, *store);
    else
        dialog = std::make_unique<TFrmExportPic_PreProcess>(sizes, stamping, effects, *store);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Where there is room the dialog asks for all of its body.
    auto* body = dialog->findChild<QScrollArea*>(QStringLiteral("ScrollBox_Body"));
    ASSERT_NE(body, nullptr);
    EXPECT_GE(dialog->sizeHint().height(), body->widget()->sizeHint().height());
    const QRect work = dialog->screen()->availableGeometry();
    EXPECT_TRUE(work.contains(dialog->frameGeometry()))
        << "work " << work.width() << "x" << work.height() << ", dialog " << dialog->frameGeometry().width() << "x"
        << dialog->frameGeometry().height() << " at " << dialog->frameGeometry().y();
    for (const char* name : {"Button_OK", "Button_Cancel"}) {
        auto* button = Child<QPushButton>(*dialog, name);
        EXPECT_TRUE(button->isVisible()) << name;
        const QRect onDialog(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(dialog->rect().contains(onDialog)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Export, DefaultsDialogOnASmallScreen,
                         ::testing::Values(DefaultsDialogCase{"Print", false}, DefaultsDialogCase{"Video", true}),
                         [](const auto& info) { return std::string(info.param.name); });

bool atTheFit(TFrmExportPic& window)
{
    kx::imaging::ImageView* view = window.View();
    return window.CurrentLoaded() && !view->bitmap().isNull() &&
           std::abs(view->zoom() - FitZoomPercent(view->bitmap().size(), view->viewport()->size())) < 0.01;
}

// The window manager settles a window's size after it shows; the picture follows to the new fit
// instead of staying at the first, larger zoom with its bottom cut off.
TEST(ExportPreview, FollowsTheViewToTheFitWhenTheWindowSettles)
{
    kx::test::PrintWindow w;
    w.open({w.picture(QStringLiteral("a.jpg"), 2400, 1600)});
    TFrmExportPic& window = *w.window;
    KX_WAIT_TRUE(atTheFit(window), 5000);
    const double first = window.View()->zoom();
    window.resize(window.width(), window.height() - 60);
    KX_WAIT_TRUE(atTheFit(window) && window.View()->zoom() < first, 5000);
    // The area of the picture is the same picture area, shown smaller.
    const QRect full = window.Entry(0).Selection();
    const int f = window.PreviewFactor();
    EXPECT_EQ(window.PreviewArea(), QRect(full.left() / f, full.top() / f, full.width() / f, full.height() / f));
}

// A list filled before the window shows (as the main window opens it): the size warning comes
// once, over the shown export window.
TEST(PrintWindowAreaCheck, WarnsOnceOverTheShownWindowWhenFilledBeforeShowing)
{
    kx::test::ModalResponder modal;
    int warnings = 0;
    bool overShownWindow = true;
    modal.onDialog = [&](QDialog* d, int) {
        if (d->objectName() != QLatin1String("FrmExportPic_SizeWarning"))
            return false;
        ++warnings;
        overShownWindow = overShownWindow && d->parentWidget() && d->parentWidget()->isVisible();
        d->accept();
        return true;
    };
    kx::test::PrintWindow w;
    // 600 x 400 is short of 4R's 1800 x 1200 at 300 dpi.
    const QString small = w.picture(QStringLiteral("small.jpg"), 600, 400);
    w.open({small}, false, true, true);
    // The shown window looks at its picture again for the view's real size, and warns then.
    KX_WAIT_TRUE(warnings >= 1, 5000);
    KX_WAIT_TRUE(w.window->CurrentLoaded(), 5000);
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(overShownWindow);
}

// "批量" visits the pictures without settings and then gives back the picture the user was on,
// with its area, and the area type chosen before.
TEST(PrintWindowBatch, GivesBackThePictureAndTheAreaTypeOfBefore)
{
    kx::test::PrintWindow w;
    w.open({w.picture(QStringLiteral("a.jpg"), 2000, 1400), w.picture(QStringLiteral("b.jpg"), 2000, 1400),
            w.picture(QStringLiteral("c.jpg"), 2000, 1400)});
    TFrmExportPic& window = *w.window;
    auto* areaType = Child<QComboBox>(window, "ComboBox_SelectAreaType");
    areaType->setCurrentIndex(kAreaBest);
    auto* list = Child<QTreeView>(window, "ListView_FileList");
    list->setCurrentIndex(window.List().index(1, 0));
    KX_WAIT_TRUE(window.CurrentRow() == 1 && window.CurrentLoaded(), 5000);
    const int f = window.PreviewFactor();
    const QRect area = window.Entry(1).Selection();
    EXPECT_EQ(area.size(), QSize(1800, 1200)) << "the best size of 4R";

    kx::test::ModalResponder modal;
    modal.onDialog = [](QDialog* d, int) {
        auto* options = qobject_cast<TFrmExportPicAndVideo_BatchProcOptions*>(d);
        if (!options)
            return false;
        options->SpinEdit_DelayTime->setValue(0);
        options->Button_OKClick();
        return true;
    };
    QSignalSpy finished(&window, &TFrmExportPic::batchSettingFinished);
    Child<QPushButton>(window, "Button_Batch")->click();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(window.Entry(2).HasSelection) << "the batch set the third picture";
    KX_WAIT_TRUE(window.CurrentRow() == 1 && window.CurrentLoaded(), 5000);
    EXPECT_EQ(areaType->currentText(), QStringLiteral("最佳尺寸"));
    EXPECT_EQ(window.Entry(1).Selection(), area);
    EXPECT_EQ(window.PreviewArea(), QRect(area.left() / f, area.top() / f, area.width() / f, area.height() / f));
}

// The colour dialog of the fill swatch is a dialog of the window: it is not painted in the
// swatch's colour.
TEST(VideoWindowFill, TheColourDialogIsNotPaintedInTheSwatchColour)
{
    kx::test::VideoWindow w;
    w.open({w.picture(QStringLiteral("a.jpg"), 900, 600)});
    auto* swatch = Child<QPushButton>(*w.window, "ComboBox_FillColor");
    ASSERT_TRUE(swatch->isVisible());
    kx::test::ModalResponder modal;
    bool seen = false;
    QColor background;
    bool insideSwatch = true;
    modal.onDialog = [&](QDialog* d, int) {
        if (!qobject_cast<QColorDialog*>(d))
            return false;
        seen = true;
        insideSwatch = swatch->isAncestorOf(d);
        background = d->grab().toImage().pixelColor(2, 2);
        d->reject();
        return true;
    };
    swatch->click();
    ASSERT_TRUE(seen);
    EXPECT_FALSE(insideSwatch);
    EXPECT_NE(background, QColor(0, 0, 255)) << "the default blue fill";
    EXPECT_EQ(background, w.window->palette().color(QPalette::Window));
}

} // namespace
