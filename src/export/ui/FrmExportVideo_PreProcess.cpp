/*
 * The video export's defaults dialog: a frame type with a custom width and height, a fill colour,
 * the upright-photo and EXIF options, and the shared stamping panel. The constructor loads the
 * stored type and the defaults from the store. Each show that is not spontaneous resets the
 * controls from the store and the last accepted defaults. OK takes the stamping choices first and
 * writes only values that differ from the store. ConfigureForWindow hides the type and disables
 * turning, so OK then keeps those parts of the defaults as they were.
 */
#include "export/ui/FrmExportVideo_PreProcess.h"

#include "settings/VxRegistryControl.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportSettings.h"
#include "export/ui/ExportColorButton.h"
#include "export/ui/ExportMessages.h"
#include "export/ui/ExportDialogFit.h"

#include "export/ui/ExportStampingPanel.h"
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kx::exporter::ui {

namespace {
// Used to clamp a stored type into the table.
constexpr int kTypeCount = int(std::size(kVideoTypes));
constexpr int kMaxFrameSide = 65535;
}

TFrmExportVideo_PreProcess::TFrmExportVideo_PreProcess(CExportPicAndVideoBase& stamping,
                                                       TFrmExportPicAndVideo_TextEffectSet& effectDialog,
                                                       settings::TVxRegistryControl& store, QWidget* parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("FrmExportVideo_PreProcess"));
    setWindowTitle(QStringLiteral("影像制作导出－缺省值设置"));
    // The shared effect dialog is switched to video mode for this dialog.
    effectDialog.SetMode(ExportMode::Video);
    GroupBox_VideoSize = new QGroupBox(QStringLiteral("影像尺寸选择"), this);
    ComboBox_VideoTypeIndex = new QComboBox(GroupBox_VideoSize);
    ComboBox_VideoTypeIndex->setObjectName(QStringLiteral("ComboBox_VideoTypeIndex"));
    // Items are added in table order, so the combo index is an index into kVideoTypes.
    for (const TVideoType& t : kVideoTypes)
        ComboBox_VideoTypeIndex->addItem(QString::fromUtf8(t.item));
    Edit_CustomVideoWidth = new QSpinBox(GroupBox_VideoSize);
    Edit_CustomVideoWidth->setObjectName(QStringLiteral("Edit_CustomVideoWidth"));
    Edit_CustomVideoWidth->setRange(1, kMaxFrameSide);
    Edit_CustomVideoHeight = new QSpinBox(GroupBox_VideoSize);
    Edit_CustomVideoHeight->setObjectName(QStringLiteral("Edit_CustomVideoHeight"));
    Edit_CustomVideoHeight->setRange(1, kMaxFrameSide);
    auto* custom = new QLabel(QStringLiteral("x"), GroupBox_VideoSize);
    auto* vl = new QHBoxLayout(GroupBox_VideoSize);
    vl->addWidget(new QLabel(QStringLiteral("影像格式:"), GroupBox_VideoSize));
    vl->addWidget(ComboBox_VideoTypeIndex);
    vl->addWidget(Edit_CustomVideoWidth);
    vl->addWidget(custom);
    vl->addWidget(Edit_CustomVideoHeight);
    vl->addStretch(1);
    // The label's visibility is set here; the width and height boxes are handled in typeChanged.
    connect(ComboBox_VideoTypeIndex, &QComboBox::currentIndexChanged, this, [this, custom] {
        typeChanged();
        custom->setVisible(ComboBox_VideoTypeIndex->currentIndex() == kCustomVideoType);
    });

    auto* options = new QGroupBox(QStringLiteral("选项"), this);
    ComboBox_FillColor = new TExportColorButton(options);
    ComboBox_FillColor->setObjectName(QStringLiteral("ComboBox_FillColor"));
    CheckBox_AutoNoAspectForSPhoto = new QCheckBox(QStringLiteral("自动对竖拍照片不保持宽高比"), options);
    CheckBox_AutoNoAspectForSPhoto->setObjectName(QStringLiteral("CheckBox_AutoNoAspectForSPhoto"));
    CheckBox_AutoRotate = new QCheckBox(QStringLiteral("根据Exif信息中记录的拍摄方向自动旋转图片"), options);
    CheckBox_AutoRotate->setObjectName(QStringLiteral("CheckBox_AutoRotate"));
    auto* ol = new QHBoxLayout(options);
    ol->addWidget(new QLabel(QStringLiteral("填充颜色:"), options));
    ol->addWidget(ComboBox_FillColor);
    ol->addWidget(CheckBox_AutoNoAspectForSPhoto);
    ol->addWidget(CheckBox_AutoRotate);
    ol->addStretch(1);

    Stamping = new TExportStampingPanel(stamping, store, effectDialog, this);
    // The load buttons stay off here; ConfigureForWindow turns them on for use from the window.
    Stamping->SetLoadButtonsEnabled(false);
    auto* restore = new QPushButton(QStringLiteral("缺省效果"), this);
    restore->setObjectName(QStringLiteral("Button_RestoreDefault"));
    restore->setToolTip(QStringLiteral("将文本效果恢复为系统默认值"));
    // Without auto-default, Enter in the dialog goes to OK rather than to this button.
    restore->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("确　定"), this);
    ok->setObjectName(QStringLiteral("Button_OK"));
    auto* cancel = new QPushButton(QStringLiteral("取　消"), this);
    cancel->setObjectName(QStringLiteral("Button_Cancel"));
    cancel->setAutoDefault(false);
    connect(restore, &QPushButton::clicked, this, [this] {
        // Only the text effects are restored, and only after a yes.
        if (AskExportYesNo(this, kCaptionConfirm, QStringLiteral("是否恢复系统缺省的文本效果？")))
            Stamping->RestoreDefaultEffects();
    });
    connect(ok, &QPushButton::clicked, this, &TFrmExportVideo_PreProcess::Button_OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(restore);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* body = new QVBoxLayout;
    body->addWidget(GroupBox_VideoSize);
    body->addWidget(options);
    body->addWidget(Stamping);
    auto* root = new QVBoxLayout(this);
    root->addWidget(ScrollingBody(this, body), 1);
    root->addLayout(buttons);

    // The combo starts at index 0; if the stored type is also 0, no change signal fires, so the
    // label is set directly.
    showStoredType();
    custom->setVisible(m_storedType == kCustomVideoType);
    SetDefaults(LoadExportVideoDefaults(store));
}

void TFrmExportVideo_PreProcess::showStoredType()
{
    // A stored type outside the table is clamped to its first or last entry; a missing one reads
    // as 1. A stored width or height below 1 becomes 1, and missing ones read as 704 and 576.
    m_storedType = std::clamp(m_store.ReadInteger(kVideoSection, QStringLiteral("VideoType"), 1), 0, kTypeCount - 1);
    m_storedWidth = std::max(1, m_store.ReadInteger(kVideoSection, QStringLiteral("CustomVWidth"), 704));
    m_storedHeight = std::max(1, m_store.ReadInteger(kVideoSection, QStringLiteral("CustomVHeight"), 576));
    Edit_CustomVideoWidth->setValue(m_storedWidth);
    Edit_CustomVideoHeight->setValue(m_storedHeight);
    ComboBox_VideoTypeIndex->setCurrentIndex(m_storedType);
}

void TFrmExportVideo_PreProcess::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each opening starts from what is in force: nothing typed into a cancelled one stays in the
    // controls for a later OK to take, and OK compares with the store as this opening found it.
    // A window coming back from being minimised keeps what the user is doing.
    if (!event->spontaneous()) {
        showStoredType();
        // The option boxes go back to the last accepted defaults, and the stamping panel to the
        // store.
        SetDefaults(m_defaults);
        Stamping->Reload();
    }
    FitIntoWorkArea(this);
}

void TFrmExportVideo_PreProcess::typeChanged()
{
    const bool custom = ComboBox_VideoTypeIndex->currentIndex() == kCustomVideoType;
    Edit_CustomVideoWidth->setVisible(custom);
    Edit_CustomVideoHeight->setVisible(custom);
}

// Only the fill colour and the two boxes come from the set; the type and frame size come from the
// store via showStoredType.
void TFrmExportVideo_PreProcess::SetDefaults(const TExportVideoDefaultSet& d)
{
    m_defaults = d;
    ComboBox_FillColor->SetColor(d.FillColor);
    CheckBox_AutoNoAspectForSPhoto->setChecked(d.NoAspectSP);
    CheckBox_AutoRotate->setChecked(d.AutoRotate);
    typeChanged();
}

QString TFrmExportVideo_PreProcess::VideoTypeText() const
{
    const int type = ComboBox_VideoTypeIndex->currentIndex();
    QString text = ComboBox_VideoTypeIndex->currentText();
    if (type == kCustomVideoType)
        text += QStringLiteral("(%1 x %2)").arg(Edit_CustomVideoWidth->value()).arg(Edit_CustomVideoHeight->value());
    return text;
}

void TFrmExportVideo_PreProcess::ConfigureForWindow()
{
    // Once hidden, the type and frame size are left out of OK, and turning is not taken either.
    GroupBox_VideoSize->hide();
    CheckBox_AutoRotate->setEnabled(false);
    Stamping->SetFormatVisible(false);
    Stamping->SetLoadButtonsEnabled(true);
}

void TFrmExportVideo_PreProcess::Button_OKClick()
{
    TStampChoices stamp;
    // When the stamping choices fail, the dialog stays open and nothing else is written.
    if (!Stamping->TakeAndStore(0, stamp))
        return;
    const QString& s = kVideoSection;
    // The store is read again here, so each value is compared with what is stored at the moment of
    // OK.
    const TExportVideoDefaultSet stored = LoadExportVideoDefaults(m_store);
    // Starting from the last defaults keeps the frame size and turning when their controls are
    // hidden or disabled.
    TExportVideoDefaultSet d = m_defaults;
    // isHidden is true only after an explicit hide, whereas isVisible would also be false before
    // the dialog is shown.
    if (!GroupBox_VideoSize->isHidden()) {
        const int type = ComboBox_VideoTypeIndex->currentIndex();
        // The type is compared with the value read when this opening began.
        if (type != m_storedType)
            m_store.WriteInteger(s, QStringLiteral("VideoType"), type);
        if (type == kCustomVideoType) {
            if (Edit_CustomVideoWidth->value() != m_storedWidth)
                m_store.WriteInteger(s, QStringLiteral("CustomVWidth"), Edit_CustomVideoWidth->value());
            if (Edit_CustomVideoHeight->value() != m_storedHeight)
                m_store.WriteInteger(s, QStringLiteral("CustomVHeight"), Edit_CustomVideoHeight->value());
            d.VideoWidth = Edit_CustomVideoWidth->value();
            d.VideoHeight = Edit_CustomVideoHeight->value();
        } else {
            // A preset type takes its frame size from the table row matching the combo index.
            d.VideoWidth = kVideoTypes[type].width;
            d.VideoHeight = kVideoTypes[type].height;
        }
    }
    d.FillColor = ComboBox_FillColor->Color();
    if (d.FillColor != stored.FillColor)
        m_store.WriteInteger(s, QStringLiteral("FillColor"), std::int32_t(d.FillColor));
    d.NoAspectSP = CheckBox_AutoNoAspectForSPhoto->isChecked();
    if (d.NoAspectSP != stored.NoAspectSP)
        m_store.WriteBool(s, QStringLiteral("NoAspectSP"), d.NoAspectSP);
    // Turning is taken only while its box is enabled; otherwise the earlier value stays.
    if (CheckBox_AutoRotate->isEnabled()) {
        d.AutoRotate = CheckBox_AutoRotate->isChecked();
        if (d.AutoRotate != stored.AutoRotate)
            m_store.WriteBool(s, QStringLiteral("AutoRotate"), d.AutoRotate);
    }
    // The stamping choices taken above become part of the accepted defaults.
    d.MTextType = stamp.memoSource;
    d.MemoText = stamp.memoText;
    d.AddDate = stamp.addDate;
    d.AddDateNP = stamp.addDateNP;
    d.NoDateText = stamp.fixedDate;
    m_defaults = d;
    accept();
}

} // namespace kx::exporter::ui
