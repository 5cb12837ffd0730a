/*
 * Builds the print defaults dialog: the size list and export DPI, the print size, copy count and
 * two-in-one settings, two options, and the shared text stamping panel. Each non-spontaneous show
 * rereads the store and refills the controls from the defaults in force. OK takes only the enabled
 * controls into a copy of those defaults, writes each changed value to the print section of the
 * store, and keeps the result in m_defaults. ConfigureForWindow narrows the dialog for use from
 * the export window, and after it enableControls no longer changes any enable state.
 */
#include "export/ui/FrmExportPic_PreProcess.h"

#include "settings/VxRegistryControl.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ExportSettings.h"
#include "export/ExportUnits.h"
#include "export/ui/ExportMessages.h"
#include "export/ui/ExportDialogFit.h"

#include "export/ui/ExportStampingPanel.h"
#include "export/ui/FrmExportPicSizeDefineModify.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kx::exporter::ui {

namespace {
// Range of the export DPI box.
constexpr int kMinDpi = 10;
constexpr int kMaxDpi = 65535;
}

TFrmExportPic_PreProcess::TFrmExportPic_PreProcess(CExportPicSizeDefine& sizes, CExportPicAndVideoBase& stamping,
                                                   TFrmExportPicAndVideo_TextEffectSet& effectDialog,
                                                   settings::TVxRegistryControl& store, QWidget* parent)
    : QDialog(parent), m_sizes(sizes), m_stamping(stamping), m_store(store)
{
    setObjectName(QStringLiteral("FrmExportPic_PreProcess"));
    setWindowTitle(QStringLiteral("数码冲印导出－缺省值设置"));
    // Sets the object name and returns the widget, so each control is created and named in one
    // expression.
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    GroupBox_Size = named(new QGroupBox(QStringLiteral("导出分辨率及尺寸规格设置"), this), "GroupBox_Size");
    ListView_SizeItem = named(new QTreeWidget(GroupBox_Size), "ListView_SizeItem");
    ListView_SizeItem->setRootIsDecorated(false);
    ListView_SizeItem->setHeaderLabels({QStringLiteral("尺寸名称"), QStringLiteral("尺寸规格"), QStringLiteral("边缘空白")});
    ListView_SizeItem->setMinimumHeight(120);
    Button_SetSize = named(new QPushButton(QStringLiteral("修改及自定义尺寸规格"), GroupBox_Size), "Button_SetSize");
    // Without auto-default, Enter inside the dialog does not open the size list. Restore and
    // Cancel are set the same way below, which leaves Enter to OK.
    Button_SetSize->setAutoDefault(false);
    SpinEdit_ExportDPI = named(new QSpinBox(GroupBox_Size), "SpinEdit_ExportDPI");
    SpinEdit_ExportDPI->setRange(kMinDpi, kMaxDpi);
    SpinEdit_ExportDPI->setToolTip(QStringLiteral("缺省值为300"));
    auto* sl = new QGridLayout(GroupBox_Size);
    sl->addWidget(ListView_SizeItem, 0, 0, 1, 4);
    sl->addWidget(Button_SetSize, 1, 0);
    sl->addWidget(new QLabel(QStringLiteral("导出分辨率:"), GroupBox_Size), 1, 1);
    sl->addWidget(SpinEdit_ExportDPI, 1, 2);
    sl->addWidget(new QLabel(QStringLiteral("DPI"), GroupBox_Size), 1, 3);

    auto* print = new QGroupBox(QStringLiteral("冲印尺寸及冲印张数设置"), this);
    ComboBox_ExportSizeIndex = named(new QComboBox(print), "ComboBox_ExportSizeIndex");
    SpinEdit_PrintNumber = named(new QSpinBox(print), "SpinEdit_PrintNumber");
    SpinEdit_PrintNumber->setRange(1, 9999);
    CheckBox_2In1ExportFlag = named(new QCheckBox(QStringLiteral("二合一冲印导出"), print), "CheckBox_2In1ExportFlag");
    SpinEdit_BlankBetweenTwoPhotoMM = named(new QSpinBox(print), "SpinEdit_BlankBetweenTwoPhotoMM");
    // The gap between the two photos is in tenths of a millimetre, from 1 to 100000.
    SpinEdit_BlankBetweenTwoPhotoMM->setRange(1, 100000);
    auto* pl = new QGridLayout(print);
    pl->addWidget(new QLabel(QStringLiteral("冲印尺寸:"), print), 0, 0);
    pl->addWidget(ComboBox_ExportSizeIndex, 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("冲印张数:"), print), 0, 2);
    pl->addWidget(SpinEdit_PrintNumber, 0, 3);
    pl->addWidget(CheckBox_2In1ExportFlag, 1, 0, 1, 2);
    pl->addWidget(new QLabel(QStringLiteral("照片间距:"), print), 1, 2);
    pl->addWidget(SpinEdit_BlankBetweenTwoPhotoMM, 1, 3);
    pl->addWidget(new QLabel(QStringLiteral("(0.1mm)"), print), 1, 4);

    auto* options = new QGroupBox(QStringLiteral("选项"), this);
    CheckBox_AddPhotoBlank =
        named(new QCheckBox(QStringLiteral("导出后照片四周保留预设空白"), options), "CheckBox_AddPhotoBlank");
    CheckBox_AddPhotoBlank->setToolTip(QStringLiteral("用于应对冲印时的边缘切割"));
    CheckBox_AutoRotate =
        named(new QCheckBox(QStringLiteral("根据Exif信息中记录的拍摄方向自动旋转图片"), options), "CheckBox_AutoRotate");
    auto* ol = new QVBoxLayout(options);
    ol->addWidget(CheckBox_AddPhotoBlank);
    ol->addWidget(CheckBox_AutoRotate);

    Stamping = new TExportStampingPanel(stamping, store, effectDialog, this);
    // The load-from-picture buttons stay off here; ConfigureForWindow turns them on, because only
    // the export window has a picture to load from.
    Stamping->SetLoadButtonsEnabled(false);

    auto* restore = named(new QPushButton(QStringLiteral("缺省效果"), this), "Button_RestoreDefault");
    restore->setToolTip(QStringLiteral("将文本效果恢复为系统默认值"));
    restore->setAutoDefault(false);
    auto* ok = named(new QPushButton(QStringLiteral("确　定"), this), "Button_OK");
    auto* cancel = named(new QPushButton(QStringLiteral("取　消"), this), "Button_Cancel");
    cancel->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox_Size, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(print);
    right->addWidget(options);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(restore);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* body = new QVBoxLayout;
    body->addLayout(top);
    body->addWidget(Stamping);
    auto* root = new QVBoxLayout(this);
    root->addWidget(ScrollingBody(this, body), 1);
    root->addLayout(buttons);

    connect(Button_SetSize, &QPushButton::clicked, this, &TFrmExportPic_PreProcess::Button_SetSizeClick);
    connect(restore, &QPushButton::clicked, this, &TFrmExportPic_PreProcess::Button_RestoreDefaultClick);
    connect(ok, &QPushButton::clicked, this, &TFrmExportPic_PreProcess::Button_OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Toggling two-in-one swaps which of the gap and the copy count is enabled.
    connect(CheckBox_2In1ExportFlag, &QCheckBox::toggled, this, &TFrmExportPic_PreProcess::enableControls);

    readStored();
    // The first fill comes from the store, with the copy count at 1.
    SetDefaults(m_stored);
}

void TFrmExportPic_PreProcess::readStored()
{
    // The number of occupied sizes is passed to the loader. The copy count is set to 1, because OK
    // never writes it to the store.
    m_stored = LoadExportPicDefaults(m_store, int(m_sizes.Occupied().size()));
    m_stored.PrintNumber = 1;
}

void TFrmExportPic_PreProcess::fillSizes(int keep)
{
    ListView_SizeItem->clear();
    for (const QStringList& row : m_sizes.SummaryRows()) {
        auto* item = new QTreeWidgetItem(ListView_SizeItem, row);
        // The tooltip index is the item just added, counted from the top.
        item->setToolTip(0, m_sizes.SummaryTooltip(ListView_SizeItem->topLevelItemCount() - 1));
    }
    ComboBox_ExportSizeIndex->clear();
    ComboBox_ExportSizeIndex->addItems(m_sizes.ComboLines());
    // The previous combo index is clamped into the new list. Example: keep 7 with five sizes
    // selects index 4.
    ComboBox_ExportSizeIndex->setCurrentIndex(std::clamp(keep, 0, ComboBox_ExportSizeIndex->count() - 1));
}

void TFrmExportPic_PreProcess::SetDefaults(const TExportPicDefaultSet& d)
{
    // OK starts from this copy, so the fields of controls that are disabled keep these values.
    m_defaults = d;
    fillSizes(d.PhotoSize);
    SpinEdit_ExportDPI->setValue(d.ExportDPI);
    SpinEdit_PrintNumber->setValue(d.PrintNumber);
    CheckBox_2In1ExportFlag->setChecked(d.TwoInOne);
    SpinEdit_BlankBetweenTwoPhotoMM->setValue(d.BlankBP);
    CheckBox_AddPhotoBlank->setChecked(d.AddBlank);
    CheckBox_AutoRotate->setChecked(d.AutoRotate);
    enableControls();
}

void TFrmExportPic_PreProcess::enableControls()
{
    const bool pair = CheckBox_2In1ExportFlag->isChecked();
    // Once the dialog is configured for the window, the enable states set there are left as they
    // are.
    if (m_fromWindow)
        return;
    SpinEdit_BlankBetweenTwoPhotoMM->setEnabled(pair);
    SpinEdit_PrintNumber->setEnabled(!pair);
}

void TFrmExportPic_PreProcess::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each opening starts from what is in force: nothing typed into a cancelled one stays in the
    // controls for a later OK to take, and OK compares with the store as this opening found it
    // (a default set in one opening and set back in the next is stored again). A window coming
    // back from being minimised keeps what the user is doing.
    if (!event->spontaneous()) {
        readStored();
        SetDefaults(m_defaults);
        Stamping->Reload();
    }
    FitIntoWorkArea(this);
}

// m_fromWindow is set here and never cleared by the shown code. The size group is hidden, which
// also stops OK from taking the DPI or recomputing the size pixels. With two-in-one, the count,
// the blank option and the size stay as in the defaults.
void TFrmExportPic_PreProcess::ConfigureForWindow(bool twoInOne)
{
    m_fromWindow = true;
    GroupBox_Size->hide();
    CheckBox_2In1ExportFlag->setEnabled(false);
    SpinEdit_BlankBetweenTwoPhotoMM->setEnabled(false);
    SpinEdit_PrintNumber->setEnabled(!twoInOne);
    CheckBox_AddPhotoBlank->setEnabled(!twoInOne);
    ComboBox_ExportSizeIndex->setEnabled(!twoInOne);
    CheckBox_AutoRotate->setEnabled(false);
    Stamping->SetFormatVisible(false);
    Stamping->SetLoadButtonsEnabled(true);
}

void TFrmExportPic_PreProcess::Button_SetSizeClick()
{
    TFrmExportPicSizeDefineModify dialog(m_sizes, this);
    // The combo index is taken before the size dialog opens, so the same position can be restored
    // after refilling.
    const int keep = ComboBox_ExportSizeIndex->currentIndex();
    dialog.exec();
    // A restore done before cancelling stays in the list object, so refill either way.
    fillSizes(keep);
}

void TFrmExportPic_PreProcess::Button_RestoreDefaultClick()
{
    if (AskExportYesNo(this, kCaptionConfirm, QStringLiteral("是否恢复系统缺省的文本效果？")))
        Stamping->RestoreDefaultEffects();
}

void TFrmExportPic_PreProcess::Button_OKClick()
{
    TStampChoices stamp;
    // The stamping panel takes and stores its choices first. If it refuses, the dialog stays open
    // and nothing else is stored.
    if (!Stamping->TakeAndStore(SpinEdit_ExportDPI->value(), stamp))
        return;
    const QString& s = kPrintSection;
    // A value is written only when it differs from what the store held when this opening read it.
    auto storeInt = [&](const char* name, int value, int old) {
        if (value != old)
            m_store.WriteInteger(s, QLatin1String(name), value);
    };
    auto storeBool = [&](const char* name, bool value, bool old) {
        if (value != old)
            m_store.WriteBool(s, QLatin1String(name), value);
    };
    TExportPicDefaultSet d = m_defaults;
    // The DPI is taken only while the size group shows; from the window it keeps the value in
    // m_defaults.
    if (SpinEdit_ExportDPI->isEnabled() && !GroupBox_Size->isHidden()) {
        d.ExportDPI = SpinEdit_ExportDPI->value();
        storeInt("ExportDPI", d.ExportDPI, m_stored.ExportDPI);
    }
    if (ComboBox_ExportSizeIndex->isEnabled()) {
        d.PhotoSize = ComboBox_ExportSizeIndex->currentIndex();
        storeInt("PhotoSize", d.PhotoSize, m_stored.PhotoSize);
    }
    // The copy count goes into the defaults but is never written to the store.
    if (SpinEdit_PrintNumber->isEnabled())
        d.PrintNumber = SpinEdit_PrintNumber->value();
    if (CheckBox_2In1ExportFlag->isEnabled()) {
        d.TwoInOne = CheckBox_2In1ExportFlag->isChecked();
        storeBool("2In1", d.TwoInOne, m_stored.TwoInOne);
    }
    if (SpinEdit_BlankBetweenTwoPhotoMM->isEnabled()) {
        d.BlankBP = SpinEdit_BlankBetweenTwoPhotoMM->value();
        storeInt("BlankBP", d.BlankBP, m_stored.BlankBP);
    }
    if (CheckBox_AddPhotoBlank->isEnabled()) {
        d.AddBlank = CheckBox_AddPhotoBlank->isChecked();
        storeBool("AddBlank", d.AddBlank, m_stored.AddBlank);
    }
    if (CheckBox_AutoRotate->isEnabled()) {
        d.AutoRotate = CheckBox_AutoRotate->isChecked();
        storeBool("AutoRotate", d.AutoRotate, m_stored.AutoRotate);
    }
    // The gap in pixels is recomputed on every OK, so it always matches the gap and DPI being
    // kept, edited or not.
    d.GapPx = TenthMmToPixels(d.BlankBP, d.ExportDPI);
    if (!GroupBox_Size->isHidden())
        m_sizes.ComputePixels(d.ExportDPI);
    d.MTextType = stamp.memoSource;
    d.MemoText = stamp.memoText;
    d.AddDate = stamp.addDate;
    d.AddDateNP = stamp.addDateNP;
    d.NoDateText = stamp.fixedDate;
    m_defaults = d;
    accept();
}

} // namespace kx::exporter::ui
