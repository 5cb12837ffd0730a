// The defaults dialog as the print and video export windows open it ("修缺"), used as a user
// would (offscreen): what a cancelled opening leaves behind, and what the store keeps when a
// default is changed and later changed back.
#include "ExportWindowFixture.h"

#include "export/ui/ExportMemoCombo.h"
#include "export/ui/ExportStampingPanel.h"

#include <QLineEdit>
#include <QRadioButton>

using namespace kx::exporter;
using namespace kx::exporter::ui;
using kx::test::Child;
using kx::test::ModalResponder;

namespace {

const QString kApplyQuestion = QStringLiteral("是否将新设置应用到当前照片？   ");
const QString kCancelledMemo = QStringLiteral("cancelled memo");

struct WindowCase {
    const char* name;
    bool video;
    bool escape;  // the opening is left with Escape instead of "取　消"
};

// Either export window on one landscape picture, with its defaults dialog and store.
class DefaultsFromTheWindow : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override
    {
        if (GetParam().video) {
            video.open({video.picture(QStringLiteral("a.jpg"), 900, 600)});
            window = video.window.get();
            dialog = video.pre.get();
            store = video.store.get();
            stamping = &video.stamping;
            section = QStringLiteral("ExportVideo");
        } else {
            print.open({print.picture(QStringLiteral("a.jpg"), 900, 600)});
            window = print.window.get();
            dialog = print.pre.get();
            store = print.store.get();
            stamping = &print.stamping;
            section = QStringLiteral("ExportPic");
        }
        ASSERT_TRUE(window->Entry(0).HasSelection);
    }

    TExportStampingPanel& panel() const { return *dialog->findChild<TExportStampingPanel*>(); }
    QComboBox* memoPosition() const
    {
        return panel().Halves[kSlotHM]->findChild<QComboBox*>(QStringLiteral("ComboBox_Position"));
    }

    // Clicks "修缺"; `act` is the user's work in the dialog, which it ends with OK or Cancel.
    void modifyDefaults(ModalResponder& modal, std::function<void(QDialog&)> act)
    {
        modal.onDialog = [this, act](QDialog* shown, int) {
            if (shown != dialog)
                return false;
            act(*shown);
            return true;
        };
        Child<QPushButton>(*window, "Button_ModifyDefault")->click();
        KX_WAIT_TRUE(!dialog->isVisible(), 5000);
    }

    kx::test::PrintWindow print;
    kx::test::VideoWindow video;
    TFrmExportPic* window = nullptr;
    QDialog* dialog = nullptr;
    kx::settings::TVxRegistryControl* store = nullptr;
    CExportPicAndVideoBase* stamping = nullptr;
    QString section;
};

// Whatever was changed in a cancelled opening is gone at the next one: it shows what is in
// force, and its OK stores and applies none of the cancelled memo source, memo text, date source
// or text position.
TEST_P(DefaultsFromTheWindow, ACancelledOpeningLeavesNothingForTheNextOk)
{
    const int position = stamping->Slots[kSlotHM].DispPos;
    ModalResponder modal;
    modifyDefaults(modal, [&](QDialog& d) {
        TExportStampingPanel& p = panel();
        p.RadioButton_SameMemoText->click();
        QLineEdit* memo = p.ComboBox_MemoText->lineEdit();
        memo->selectAll();
        QTest::keyClicks(memo, kCancelledMemo);
        p.RadioButton_NoDateText->click();
        QComboBox* place = memoPosition();
        place->setFocus();
        QTest::keyClick(place, position < 5 ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_NE(place->currentIndex(), position);
        if (GetParam().escape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            Child<QPushButton>(d, "Button_Cancel")->click();
    });
    EXPECT_TRUE(modal.boxes.empty());

    struct Shown {
        bool noMemo = false, sameMemo = false, ownDate = false;
        QString memo;
        int position = -1;
    } shown;
    modifyDefaults(modal, [&](QDialog& d) {
        TExportStampingPanel& p = panel();
        shown = {p.RadioButton_NoMemoText->isChecked(), p.RadioButton_SameMemoText->isChecked(),
                 p.RadioButton_OwnerDateText->isChecked(), p.ComboBox_MemoText->currentText(),
                 memoPosition()->currentIndex()};
        Child<QPushButton>(d, "Button_OK")->click();
    });
    EXPECT_TRUE(shown.noMemo);
    EXPECT_FALSE(shown.sameMemo);
    EXPECT_TRUE(shown.ownDate);
    EXPECT_NE(shown.memo, kCancelledMemo);
    EXPECT_EQ(shown.position, position);
    EXPECT_EQ(modal.texts(), QStringList{kApplyQuestion});

    EXPECT_EQ(store->ReadInteger(section, QStringLiteral("MTextType"), kMemoNone), kMemoNone);
    EXPECT_EQ(store->ReadString(section, QStringLiteral("MemoText01")), QString());
    EXPECT_TRUE(store->ReadBool(section, QStringLiteral("AddDate"), true));
    const QString memoSlot = section + QStringLiteral("\\TextEffect\\HM");
    EXPECT_EQ(store->ReadInteger(memoSlot, QStringLiteral("DispPos"), -1), position);
    EXPECT_EQ(stamping->Slots[kSlotHM].DispPos, position);

    // The "yes" to the question set the picture again from the defaults.
    const TExportFileSet& e = window->Entry(0);
    EXPECT_FALSE(e.AddMemo);
    EXPECT_NE(e.MemoText, kCancelledMemo);
    EXPECT_TRUE(e.AddDate);
    EXPECT_EQ(e.MemoEffect.DispPos, position);
}

INSTANTIATE_TEST_SUITE_P(Export, DefaultsFromTheWindow,
                         ::testing::Values(WindowCase{"Print", false, false}, WindowCase{"Video", true, false},
                                           WindowCase{"PrintLeftWithEscape", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A default the user changes in one opening and changes back in a later one.
struct ChangedBack {
    const char* name;
    bool video;
    const char* section;
    const char* value;
    int before;  // as stored, or the default read when nothing is
    // Changes the default in the dialog (back: to how it was before).
    void (*change)(QDialog& dialog, bool back);
};

void clickCheckBox(QDialog& d, const char* name)
{
    Child<QCheckBox>(d, name)->click();
}

const ChangedBack kChangedBack[] = {
    {"PrintSize", false, "ExportPic", "PhotoSize", 2,
     [](QDialog& d, bool back) {
         auto* size = Child<QComboBox>(d, "ComboBox_ExportSizeIndex");
         size->setFocus();
         QTest::keyClick(size, back ? Qt::Key_Up : Qt::Key_Down);
     }},
    {"PrintMargins", false, "ExportPic", "AddBlank", 0,
     [](QDialog& d, bool) { clickCheckBox(d, "CheckBox_AddPhotoBlank"); }},
    {"PrintMemoSource", false, "ExportPic", "MTextType", kMemoNone,
     [](QDialog& d, bool back) {
         Child<QRadioButton>(d, back ? "RadioButton_NoMemoText" : "RadioButton_OwnerMemoText")->click();
     }},
    {"VideoPortraitAspect", true, "ExportVideo", "NoAspectSP", 1,
     [](QDialog& d, bool) { clickCheckBox(d, "CheckBox_AutoNoAspectForSPhoto"); }},
    {"VideoMemoSource", true, "ExportVideo", "MTextType", kMemoNone,
     [](QDialog& d, bool back) {
         Child<QRadioButton>(d, back ? "RadioButton_NoMemoText" : "RadioButton_OwnerMemoText")->click();
     }},
};

class DefaultChangedBack : public ::testing::TestWithParam<ChangedBack> {};

// Each OK stores what the user left in the dialog, compared with the store as that opening
// found it: a default changed and then changed back is stored as it was before, and the next
// export starts with it.
TEST_P(DefaultChangedBack, IsStoredAsItWasBefore)
{
    const ChangedBack& c = GetParam();
    kx::test::PrintWindow print;
    kx::test::VideoWindow video;
    TFrmExportPic* window;
    QDialog* dialog;
    kx::settings::TVxRegistryControl* store;
    if (c.video) {
        video.open({video.picture(QStringLiteral("a.jpg"), 900, 600)});
        window = video.window.get();
        dialog = video.pre.get();
        store = video.store.get();
    } else {
        print.open({print.picture(QStringLiteral("a.jpg"), 900, 600)});
        window = print.window.get();
        dialog = print.pre.get();
        store = print.store.get();
    }
    const QString section = QLatin1String(c.section);
    const QString value = QLatin1String(c.value);
    const int unset = -12345;
    ASSERT_EQ(store->ReadInteger(section, value, unset), unset);

    ModalResponder modal;
    modal.boxDefault = QMessageBox::No;  // the current picture keeps its settings
    for (bool back : {false, true}) {
        modal.onDialog = [&](QDialog* shown, int) {
            if (shown != dialog)
                return false;
            c.change(*shown, back);
            Child<QPushButton>(*shown, "Button_OK")->click();
            return true;
        };
        Child<QPushButton>(*window, "Button_ModifyDefault")->click();
        KX_WAIT_TRUE(!dialog->isVisible(), 5000);
        if (!back)
            ASSERT_NE(store->ReadInteger(section, value, c.before), c.before) << "the change was stored";
    }
    EXPECT_EQ(modal.texts(), (QStringList{kApplyQuestion, kApplyQuestion}));
    EXPECT_EQ(store->ReadInteger(section, value, c.before), c.before);
}

INSTANTIATE_TEST_SUITE_P(Export, DefaultChangedBack, ::testing::ValuesIn(kChangedBack),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
