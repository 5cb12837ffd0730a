// The export dialogs: the print size list with its checks, the text effect dialog and the
// process dialog, used as a user would (offscreen).
#include "ExportFixtures.h"
#include "support/ModalResponder.h"

#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ui/FrmExportPicAndVideo_ProcessDialog.h"
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"
#include "export/ui/FrmExportPicSizeDefineModify.h"
#include "export/ui/FrmExportPicSizeDefineModify_New.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kx::exporter;
using namespace kx::exporter::ui;
using kx::test::ModalResponder;

namespace {

// The refusal message for a duplicate size name. The first test expects it twice in a row, once
// for the add and once for the edit.
const QString kExists = QStringLiteral("指定尺寸名称已经存在!");

// Builds an edit row with the given name and fixed values for every other field, so any refusal in
// these tests comes from the name alone.
TSizeEditRow row(const QString& name)
{
    return {name, QStringLiteral("6"), QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
            QStringLiteral("4")};
}

TEST(SizeDialog, RefusesANameThatDiffersOnlyInLetterCaseEvenForTheEditedRow)
{
    auto store = kx::test::MemoryStore();
    CExportPicSizeDefine sizes(*store);
    TFrmExportPicSizeDefineModify dialog(sizes);
    ModalResponder modal;
    // The default list already holds "3R", and "3r" differs only in letter case, so the add is
    // refused and the first message is shown.
    EXPECT_FALSE(dialog.AddRow(row(QStringLiteral("3r"))));
    // Finds the stored "3R" row, so the edit below targets that very row: the name check must not
    // skip the row being edited.
    const int threeR = sizes.PositionOf(QStringLiteral("3R"));
    EXPECT_FALSE(dialog.EditRow(threeR, row(QStringLiteral("3r"))));
    // A refused edit leaves the row untouched, so its name is still the stored "3R", not the typed
    // "3r".
    EXPECT_EQ(dialog.Rows()[size_t(threeR)].name, QStringLiteral("3R"));
    // A new name is accepted. The default list has nine rows (0 to 8, as the third test also
    // shows), so the added row is selected at index 9.
    EXPECT_TRUE(dialog.AddRow(row(QStringLiteral("Wallet"))));
    EXPECT_EQ(dialog.SelectedRow(), 9);
    // Two refusals give two identical messages, in order. The successful add adds none.
    EXPECT_EQ(modal.texts(), (QStringList{kExists, kExists}));
}

TEST(SizeDialog, StopsAtThirtySizesAndStoresTheRowsOnOk)
{
    auto store = kx::test::MemoryStore();
    CExportPicSizeDefine sizes(*store);
    TFrmExportPicSizeDefineModify dialog(sizes);
    ModalResponder modal;
    // Nine default rows plus S10 to S30 (21 rows) make exactly 30. ASSERT stops the test at once
    // if any of these adds is refused.
    for (int i = 10; i <= 30; ++i)
        ASSERT_TRUE(dialog.AddRow(row(QStringLiteral("S%1").arg(i))));
    int forms = 0;
    // Counts every dialog offered to the responder, so the check below shows that the add button
    // opened no entry form once the list was full.
    modal.onDialog = [&forms](QDialog*, int) {
        ++forms;
        return false;
    };
    // At 30 rows the add handler refuses before any form opens: no form, one limit message.
    dialog.Button_AddItemClick();
    EXPECT_EQ(forms, 0);
    EXPECT_EQ(modal.texts(), QStringList{QStringLiteral("最多只允许设置30种尺寸规格!")});
    // Moving "4R" up swaps it whole with "3R"; OK stores the list.
    dialog.SelectRow(2);
    dialog.Button_UpItemClick();
    EXPECT_EQ(dialog.SelectedRow(), 1);
    // OK writes the rows to the store the size list was built on.
    dialog.Button_OKClick();
    // A second size list read from the same store sees only what OK wrote. Slots run one ahead of
    // rows: row 1 becomes Slot(2) and row 29 (S30) becomes Slot(30).
    CExportPicSizeDefine reread(*store);
    EXPECT_EQ(reread.Slot(2).Name, QStringLiteral("4R"));
    // The 4R row's BRight value (14) arrives in slot 2 with the name, which shows the whole row
    // moved and not just its label.
    EXPECT_EQ(reread.Slot(2).BRight, 14);
    EXPECT_EQ(reread.Slot(3).Name, QStringLiteral("3R"));
    EXPECT_EQ(reread.Slot(30).Name, QStringLiteral("S30"));
}

TEST(SizeDialog, TheOriginalSizeCanBeNeitherEditedNorDeleted)
{
    auto store = kx::test::MemoryStore();
    CExportPicSizeDefine sizes(*store);
    TFrmExportPicSizeDefineModify dialog(sizes);
    ModalResponder modal;
    // Row 0 is the picture's own size. Selecting it disables both the delete and the edit buttons.
    dialog.SelectRow(0);
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("Button_DelItem"))->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("Button_Edit"))->isEnabled());
    // The handler called directly still refuses: nothing is removed and the message is shown. That
    // message is the only one this test expects.
    dialog.Button_DelItemClick();
    EXPECT_EQ(dialog.Rows().size(), 9u);
    // Deleting the last row (8) is allowed. The list shrinks to eight rows and the selection moves
    // to the new last row, 7.
    dialog.SelectRow(8);
    dialog.Button_DelItemClick();
    EXPECT_EQ(dialog.Rows().size(), 8u);
    EXPECT_EQ(dialog.SelectedRow(), 7);
    EXPECT_EQ(modal.texts(), QStringList{QStringLiteral("选定项目不能被删除!")});
}

TEST(SizeForm, AnEmptyNameKeepsTheFormOpen)
{
    TFrmExportPicSizeDefineModify_New form;
    ModalResponder modal;
    // A name of spaces only counts as empty: the form stays Rejected and shows the message.
    form.Edit_SizeName->setText(QStringLiteral("   "));
    form.Button_OKClick();
    EXPECT_EQ(form.result(), int(QDialog::Rejected));
    EXPECT_EQ(modal.texts(), QStringList{QStringLiteral("\"尺寸名称\"项不能为空!")});
    // The name is trimmed to "12R", and the width is stored as text with three decimals: 15.12345
    // becomes "15.123".
    form.Edit_SizeName->setText(QStringLiteral(" 12R "));
    form.SpinEdit_NewWidth->setValue(15.12345);
    form.Button_OKClick();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(form.Row().name, QStringLiteral("12R"));
    EXPECT_EQ(form.Row().width, QStringLiteral("15.123"));
}

TEST(TextEffectDialog, FieldsItDisablesKeepTheirValues)
{
    TFrmExportPicAndVideo_TextEffectSet dialog(ExportMode::Print);
    TTextEffectSet effect;
    // No frame and a solid background leave the frame width and the background transparency with
    // no use, so the dialog disables their spin boxes.
    effect.HasFrame = false;
    effect.FrameWidth = 7;
    effect.FrameColor = Rgb(1, 2, 3);
    effect.BackType = kBackSolid;
    effect.BackTranst = 33;
    effect.DispPos = kPosBottomRight;
    dialog.SetEffects(effect, effect);
    auto* width = dialog.findChild<QSpinBox*>(QStringLiteral("SpinEdit_MFrameWidth"));
    auto* transparency = dialog.findChild<QSpinBox*>(QStringLiteral("SpinEdit_MBackTranst"));
    ASSERT_TRUE(width && transparency);
    EXPECT_FALSE(width->isEnabled());
    EXPECT_FALSE(transparency->isEnabled());
    // Values typed into the disabled spins must not reach MemoEffect: it still returns the 7 and
    // 33 it was given, and the position is untouched.
    width->setValue(1);
    transparency->setValue(90);
    const TTextEffectSet out = dialog.MemoEffect();
    EXPECT_EQ(out.FrameWidth, 7);
    EXPECT_EQ(out.BackTranst, 33);
    EXPECT_EQ(out.DispPos, int(kPosBottomRight));
    // A semi-transparent background enables the transparency spin, and from then on its current
    // value (90) is the one read back.
    dialog.findChild<QComboBox*>(QStringLiteral("ComboBox_MBackType"))->setCurrentIndex(kBackSemiTransparent);
    EXPECT_TRUE(transparency->isEnabled());
    EXPECT_EQ(dialog.MemoEffect().BackTranst, 90);
}

TEST(ProcessDialog, EmptiesTheNewFolderOfTheChosenTypeOnly)
{
    // QTemporaryDir deletes the folder and all it holds when the test ends.
    QTemporaryDir dir;
    auto store = kx::test::MemoryStore();
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dm;
    kx::common::TBatchToolServices services{*store, engine, dm};
    // Two levels below the temporary folder, made by mkpath, so the dialog gets a folder that
    // exists.
    const QString out = dir.filePath(QStringLiteral("out/deeper"));
    ASSERT_TRUE(QDir().mkpath(out));
    // Two JPEG names that differ in letter case and one BMP. Empty files are enough, since the
    // check goes by name and extension.
    for (const char* name : {"x.JPG", "y.jpg", "z.bmp"}) {
        QFile f(out + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // "ExportPic" is the settings section the dialog writes its folder to, read back near the end
    // of the test.
    TFrmExportPicAndVideo_ProcessDialog dialog(services, QStringLiteral("ExportPic"), false, QString());
    // Index 0 is the JPEG type, so the removal targets .JPG/.jpg files.
    dialog.ComboBox_NewFileExt->setCurrentIndex(0);
    dialog.CheckBox_UseNewPath->setChecked(true);
    dialog.ComboBox_NewFileSavePath->setEditText(out);
    dialog.CheckBox_DelAllSameTypeFile->setChecked(true);
    dialog.CheckBox_MoveToRecy->setChecked(false);
    dialog.Button_OKClick();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(dialog.FolderEmptied());
    EXPECT_TRUE(dialog.Options().OverwriteAll) << "what is still there after the emptying is replaced unasked";
    // Both x.JPG and y.jpg are gone, so the type match ignores letter case. The BMP of another
    // type stays.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("z.bmp")});
    // The chosen folder comes back with a trailing slash, in the options and under FileSavePath01
    // in the store alike.
    EXPECT_EQ(dialog.Options().NewFolder, out + QLatin1Char('/'));
    EXPECT_EQ(store->ReadString(QStringLiteral("ExportPic"), QStringLiteral("FileSavePath01")), out + QLatin1Char('/'));
    // Changing the type unchecks the removal.
    dialog.ComboBox_NewFileExt->setCurrentIndex(1);
    EXPECT_FALSE(dialog.CheckBox_DelAllSameTypeFile->isChecked());
    EXPECT_EQ(dialog.CheckBox_DelAllSameTypeFile->text(), QStringLiteral("操作前移除目的路径下的所有BMP文件"));
}

TEST(ProcessDialog, ANewFolderNeedsAName)
{
    auto store = kx::test::MemoryStore();
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dm;
    kx::common::TBatchToolServices services{*store, engine, dm};
    TFrmExportPicAndVideo_ProcessDialog dialog(services, QStringLiteral("ExportPic"), false, QString());
    ModalResponder modal;
    dialog.CheckBox_UseNewPath->setChecked(true);
    // A folder of spaces only counts as no folder, so the dialog stays Rejected with one message.
    dialog.ComboBox_NewFileSavePath->setEditText(QStringLiteral("  "));
    dialog.Button_OKClick();
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(modal.texts(), QStringList{QStringLiteral("请输入新文件保存的路径!")});
}

} // namespace

#include "export/ExportPicAndVideoBase.h"
#include "export/ui/ExportMemoCombo.h"
#include "export/ui/ExportStampingPanel.h"
#include "export/ui/FrmExportPic_PreProcess.h"

#include <QRadioButton>

namespace {

// One case of the print defaults dialog: the memo option and text, the date format, and the
// refusal expected. An empty message means OK must accept.
struct StampingCase {
    const char* name;
    bool commonMemo;
    QString memo;
    QString format;
    QString message;  // empty: accepted
};

class PrintDefaultsDialog : public ::testing::TestWithParam<StampingCase> {};

TEST_P(PrintDefaultsDialog, RefusesMissingTextsAndBadFormatsAndStoresTheRest)
{
    const StampingCase& c = GetParam();
    auto store = kx::test::MemoryStore();
    CExportPicSizeDefine sizes(*store);
    CExportPicAndVideoBase stamping(*store, ExportMode::Print);
    TFrmExportPicAndVideo_TextEffectSet effects(ExportMode::Print);
    // OK in this dialog writes to the same store the size list and the stamping settings were
    // built on, which the checks below read.
    TFrmExportPic_PreProcess dialog(sizes, stamping, effects, *store);
    ModalResponder modal;
    TExportStampingPanel& panel = *dialog.Stamping;
    (c.commonMemo ? panel.RadioButton_SameMemoText : panel.RadioButton_NoMemoText)->setChecked(true);
    panel.ComboBox_MemoText->setEditText(c.memo);
    panel.ComboBox_DateFormat->setEditText(c.format);
    // 254 dpi makes the pixel counts whole numbers: 6 inches come to 6 × 254 = 1524 pixels.
    dialog.SpinEdit_ExportDPI->setValue(254);
    dialog.Button_OKClick();
    const QString section = QStringLiteral("ExportPic");
    // A refused OK stores nothing: the date format key stays empty, and ExportDPI still reads the
    // fallback of 300 passed here.
    if (!c.message.isEmpty()) {
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
        EXPECT_EQ(modal.texts(), QStringList{c.message});
        EXPECT_EQ(store->ReadString(section, QStringLiteral("DateFormat01")), QString());
        EXPECT_EQ(store->ReadInteger(section, QStringLiteral("ExportDPI"), 300), 300);
        return;
    }
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(modal.boxes.empty());
    EXPECT_EQ(store->ReadString(section, QStringLiteral("DateFormat01")), c.format);
    // MTextType is 2 after the common-memo option. With no memo the read returns -1, the fallback
    // passed here.
    EXPECT_EQ(store->ReadInteger(section, QStringLiteral("MTextType"), -1), c.commonMemo ? 2 : -1);
    EXPECT_EQ(store->ReadInteger(section, QStringLiteral("ExportDPI"), 300), 254);
    // The defaults keep the memo text only with the common-memo option; otherwise it is empty.
    EXPECT_EQ(dialog.Defaults().MemoText, c.commonMemo ? c.memo : QString());
    // The size pixels follow the new resolution: 4R at 254 dpi.
    EXPECT_EQ(sizes.Slot(3).WidthPx, 1524);
}

// The four cases are an empty common memo, a format of spaces, a format with a bad field (<Y:3>),
// and an accepted one. The lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Stamping, PrintDefaultsDialog,
    ::testing::Values(StampingCase{"EmptyCommonMemo", true, QString(), QStringLiteral("<Y:4>"),
                                   QStringLiteral("统一的注释文本串不能为空!")},
                      StampingCase{"EmptyFormat", false, QString(), QStringLiteral("  "), QStringLiteral("日期格式串不能为空!")},
                      StampingCase{"BadField", false, QString(), QStringLiteral("<Y:3>"), QStringLiteral("日期格式串有错误!")},
                      StampingCase{"Accepted", true, QStringLiteral("春游"), QStringLiteral("<Y:2>-<M>"), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
