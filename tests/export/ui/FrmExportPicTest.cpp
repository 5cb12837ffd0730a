// The print and video export windows used as a user would (offscreen): what the per-picture
// settings do to an area drawn by hand, the memo list, the defaults dialogs' sizes and the
// preview's first zoom.
#include "ExportWindowFixture.h"

#include "export/ExportPreview.h"

#include <QAction>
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

    const int f = window.PreviewFactor();
    kx::test::DragOnPreview(window, QPoint(200, 200) / f, QPoint(1100, 800) / f);
    const QRect drawn = window.Entry(0).Selection();
    ASSERT_NE(drawn, before);
    EXPECT_NEAR(drawn.left(), 200, 2 * f);
    EXPECT_NEAR(drawn.top(), 200, 2 * f);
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
    kx::test::DragOnPreview(window, QPoint(300, 240) / f, QPoint(1300, 900) / f);
    const QRect drawn = window.Entry(0).Selection();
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
    kx::test::DragOnPreview(window, QPoint(150, 120) / f, QPoint(900, 700) / f);
    const QRect drawn = window.Entry(0).Selection();
    ASSERT_NEAR(drawn.left(), 150, 2 * f);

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
