/*
 * Builds the ID-photo export defaults dialog from the settings store and writes back what the user
 * changed when OK is pressed. The constructor reads each stored number or choice, puts it into its
 * control and lays the controls out in groups. The sheet margin has two stored sets, and the radio
 * buttons decide which one is editable. Defaults() reads the controls as they stand into a
 * TRegExportDefaultSet, taking only the chosen sheet set. Button_OKClick stores the values and
 * accepts the dialog.
 */
#include "export/ui/FrmRegExport_PreProcess.h"

#include "settings/VxRegistryControl.h"
#include "export/ExportSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kx::exporter::ui {

namespace {

// A settings key with the default used when the store has no value for it; the same default is
// passed on reading in the constructor and on comparing in Button_OKClick.
struct StoredInt {
    const char* name;
    int def;
};
// Each margin set lists its sides in left, top, right, bottom order, matching kSides and the index
// order of the SpinEdit arrays. kReg1 and kReg2 are the photo margins of the two ID sizes; kSheetS
// and kSheetN are the two sheet-margin sets chosen by the radio buttons.
constexpr StoredInt kReg1[] = {{"RegLBlank0", 0}, {"RegTBlank0", 0}, {"RegRBlank0", 0}, {"RegBBlank0", 0}};
constexpr StoredInt kReg2[] = {{"RegLBlank1", 8}, {"RegTBlank1", 9}, {"RegRBlank1", 8}, {"RegBBlank1", 9}};
constexpr StoredInt kSheetS[] = {{"ComboLBlankS", 9}, {"ComboTBlankS", 5}, {"ComboRBlankS", 15}, {"ComboBBlankS", 5}};
constexpr StoredInt kSheetN[] = {{"ComboLBlankN", 50}, {"ComboTBlankN", 40}, {"ComboRBlankN", 50}, {"ComboBBlankN", 40}};
const char* const kSides[] = {"左", "上", "右", "下"};
// Upper bound of every gap and margin box, in tenths of a millimetre.
constexpr int kMaxTenths = 65535;

} // namespace

TFrmRegExport_PreProcess::TFrmRegExport_PreProcess(settings::TVxRegistryControl& store, QWidget* parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("FrmRegExport_PreProcess"));
    setWindowTitle(QStringLiteral("证件照冲印导出－缺省值设置"));
    const QString& s = kIdSection;
    // Each box gets its range before its value, and the stored value is clamped into that range,
    // so a stored DPI of 5 shows as 10.
    auto spin = [&](QWidget* parent, int lo, int hi, int value) {
        auto* box = new QSpinBox(parent);
        box->setRange(lo, hi);
        box->setValue(std::clamp(value, lo, hi));
        return box;
    };
    auto* sizes = new QGroupBox(QStringLiteral("尺寸及编排模式设置"), this);
    SpinEdit_ExportDPI = spin(sizes, 10, 65535, store.ReadInteger(s, QStringLiteral("ExportDPI"), 300));
    SpinEdit_ExportDPI->setObjectName(QStringLiteral("SpinEdit_ExportDPI"));
    SpinEdit_ExportDPI->setToolTip(QStringLiteral("缺省值为300"));
    ComboBox_MixMode = new QComboBox(sizes);
    ComboBox_MixMode->setObjectName(QStringLiteral("ComboBox_MixMode"));
    ComboBox_MixMode->addItems({QStringLiteral("单人单排"), QStringLiteral("多人混排")});
    ComboBox_ComboSizeIndex = new QComboBox(sizes);
    ComboBox_ComboSizeIndex->setObjectName(QStringLiteral("ComboBox_ComboSizeIndex"));
    ComboBox_ComboSizeIndex->addItems({QStringLiteral("3R(5x3.5寸)"), QStringLiteral("4R(6x4寸)"), QStringLiteral("5R(7x5寸)")});
    ComboBox_RegSizeIndex = new QComboBox(sizes);
    ComboBox_RegSizeIndex->setObjectName(QStringLiteral("ComboBox_RegSizeIndex"));
    ComboBox_RegSizeIndex->addItems({QStringLiteral("1寸(1x1.5寸)"), QStringLiteral("2寸(1.5x2寸)")});
    // The combos and the auto-rotate box take their start values from the loaded default set,
    // while the DPI, gap and margin boxes read the store directly by key.
    const TRegExportDefaultSet d = LoadRegExportDefaults(store);
    ComboBox_MixMode->setCurrentIndex(d.MixMode);
    ComboBox_ComboSizeIndex->setCurrentIndex(d.ComboSize);
    ComboBox_RegSizeIndex->setCurrentIndex(d.RegSize);
    auto* sl = new QGridLayout(sizes);
    sl->addWidget(new QLabel(QStringLiteral("导出分辨率:"), sizes), 0, 0);
    sl->addWidget(SpinEdit_ExportDPI, 0, 1);
    sl->addWidget(new QLabel(QStringLiteral("DPI"), sizes), 0, 2);
    sl->addWidget(new QLabel(QStringLiteral("编排模式:"), sizes), 1, 0);
    sl->addWidget(ComboBox_MixMode, 1, 1);
    sl->addWidget(new QLabel(QStringLiteral("合成尺寸:"), sizes), 2, 0);
    sl->addWidget(ComboBox_ComboSizeIndex, 2, 1);
    sl->addWidget(new QLabel(QStringLiteral("单张尺寸:"), sizes), 3, 0);
    sl->addWidget(ComboBox_RegSizeIndex, 3, 1);

    auto* options = new QGroupBox(QStringLiteral("选　　项"), this);
    CheckBox_AutoRotate = new QCheckBox(QStringLiteral("根据Exif信息中记录的拍摄方向自动旋转图片"), options);
    CheckBox_AutoRotate->setObjectName(QStringLiteral("CheckBox_AutoRotate"));
    CheckBox_AutoRotate->setChecked(d.AutoRotate);
    (new QVBoxLayout(options))->addWidget(CheckBox_AutoRotate);

    auto* blanks = new QGroupBox(QStringLiteral("单张证件照边缘空白设置"), this);
    auto* bl = new QGridLayout(blanks);
    SpinEdit_BlankBetweenRegs = spin(blanks, 0, kMaxTenths, store.ReadInteger(s, QStringLiteral("BlankBRegs"), 3));
    SpinEdit_BlankBetweenRegs->setObjectName(QStringLiteral("SpinEdit_BlankBetweenRegs"));
    auto* gapLabel = new QLabel(QStringLiteral("证件照之间的空白(0.1mm):"), blanks);
    gapLabel->setToolTip(QStringLiteral("方便用户冲印后的切割"));
    bl->addWidget(gapLabel, 0, 0);
    bl->addWidget(SpinEdit_BlankBetweenRegs, 0, 1);
    // Builds one group of four boxes for a side list and fills the caller's array. Index i goes to
    // grid row i / 2, with its label in column (i % 2) * 2 and its box beside it, so i = 3
    // (bottom) lands in row 1, columns 2 and 3. Each box is named "SpinEdit_" plus its key.
    auto marginBox = [&](const QString& title, const StoredInt (&stored)[4], std::array<QSpinBox*, 4>& boxes, QWidget* parent) {
        auto* g = new QGroupBox(title, parent);
        auto* l = new QGridLayout(g);
        for (int i = 0; i < 4; ++i) {
            boxes[size_t(i)] = spin(g, 0, kMaxTenths, store.ReadInteger(s, QLatin1String(stored[i].name), stored[i].def));
            boxes[size_t(i)]->setObjectName(QStringLiteral("SpinEdit_") + QLatin1String(stored[i].name));
            l->addWidget(new QLabel(QString::fromUtf8(kSides[i]), g), i / 2, (i % 2) * 2);
            l->addWidget(boxes[size_t(i)], i / 2, (i % 2) * 2 + 1);
        }
        return g;
    };
    bl->addWidget(marginBox(QStringLiteral("1寸证件照(0.1mm)"), kReg1, SpinEdit_Reg1Blank, blanks), 1, 0);
    bl->addWidget(marginBox(QStringLiteral("2寸证件照(0.1mm)"), kReg2, SpinEdit_Reg2Blank, blanks), 1, 1);

    auto* keep = new QGroupBox(QStringLiteral("合成后照片边缘空白保留方式"), this);
    auto* kl = new QVBoxLayout(keep);
    RadioButton_AdjustRegSize = new QRadioButton(QStringLiteral("自动调整单张证件照的尺寸以保证合成后的边缘空白"), keep);
    RadioButton_AdjustRegSize->setObjectName(QStringLiteral("RadioButton_AdjustRegSize"));
    RadioButton_AdjustLayout = new QRadioButton(QStringLiteral("调整版式安排以保证合成后的边缘空白"), keep);
    RadioButton_AdjustLayout->setObjectName(QStringLiteral("RadioButton_AdjustLayout"));
    kl->addWidget(RadioButton_AdjustRegSize);
    kl->addWidget(marginBox(QStringLiteral("合成后边缘空白:"), kSheetS, SpinEdit_SheetBlankS, keep));
    kl->addWidget(RadioButton_AdjustLayout);
    kl->addWidget(marginBox(QStringLiteral("合成后边缘空白:"), kSheetN, SpinEdit_SheetBlankN, keep));
    (d.AdjustRS ? RadioButton_AdjustRegSize : RadioButton_AdjustLayout)->setChecked(true);
    // Both radio buttons have the same group box as parent and so exclude each other; choosing
    // either one toggles RadioButton_AdjustRegSize, the only button watched.
    connect(RadioButton_AdjustRegSize, &QRadioButton::toggled, this, &TFrmRegExport_PreProcess::enableControls);

    auto* ok = new QPushButton(QStringLiteral("确　定"), this);
    ok->setObjectName(QStringLiteral("Button_OK"));
    auto* cancel = new QPushButton(QStringLiteral("取　消"), this);
    cancel->setObjectName(QStringLiteral("Button_Cancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFrmRegExport_PreProcess::Button_OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(sizes);
    left->addWidget(options);
    top->addLayout(left);
    top->addWidget(blanks);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(keep);
    root->addLayout(buttons);
    // The radio button was checked before the connection was made, so the enabled state of the two
    // sheet sets is set here once by hand.
    enableControls();
}

void TFrmRegExport_PreProcess::enableControls()
{
    // Exactly one sheet set is editable: the S set while single photo sizes are adjusted, the N
    // set while the layout is.
    const bool adjust = RadioButton_AdjustRegSize->isChecked();
    for (QSpinBox* b : SpinEdit_SheetBlankS)
        b->setEnabled(adjust);
    for (QSpinBox* b : SpinEdit_SheetBlankN)
        b->setEnabled(!adjust);
}

TRegExportDefaultSet TFrmRegExport_PreProcess::Defaults() const
{
    const bool adjust = RadioButton_AdjustRegSize->isChecked();
    // Only the sheet set of the chosen way reaches the default set; the other set's boxes keep
    // their values but are ignored.
    const auto& sheet = adjust ? SpinEdit_SheetBlankS : SpinEdit_SheetBlankN;
    auto margins = [](const std::array<QSpinBox*, 4>& b) {
        return TIdMargins{b[0]->value(), b[1]->value(), b[2]->value(), b[3]->value()};
    };
    // The box values are tenths of a millimetre, as the labels say, and FromTenths gets them
    // together with the resolution; the remaining fields are set from the controls afterwards.
    TRegExportDefaultSet d = TRegExportDefaultSet::FromTenths(SpinEdit_ExportDPI->value(), SpinEdit_BlankBetweenRegs->value(),
                                                              margins(sheet), margins(SpinEdit_Reg1Blank),
                                                              margins(SpinEdit_Reg2Blank));
    d.AdjustRS = adjust;
    d.MixMode = ComboBox_MixMode->currentIndex();
    d.ComboSize = ComboBox_ComboSizeIndex->currentIndex();
    d.RegSize = ComboBox_RegSizeIndex->currentIndex();
    d.AutoRotate = CheckBox_AutoRotate->isChecked();
    return d;
}

void TFrmRegExport_PreProcess::Button_OKClick()
{
    const QString& s = kIdSection;
    // A key is written only when its value differs from what the store returns with the same
    // default. An unchanged value whose key was never stored therefore stays unstored: DPI 300
    // with no ExportDPI key writes nothing.
    auto storeInt = [&](const char* name, int def, int value) {
        if (m_store.ReadInteger(s, QLatin1String(name), def) != value)
            m_store.WriteInteger(s, QLatin1String(name), value);
    };
    storeInt("ExportDPI", 300, SpinEdit_ExportDPI->value());
    storeInt("MixMode", kIdOnePerson, ComboBox_MixMode->currentIndex());
    storeInt("ComboSize", kIdPaper4R, ComboBox_ComboSizeIndex->currentIndex());
    storeInt("RegSize", kIdSize2Inch, ComboBox_RegSizeIndex->currentIndex());
    storeInt("BlankBRegs", 3, SpinEdit_BlankBetweenRegs->value());
    // The two booleans follow the same compare-then-write rule, each read with true as its
    // default.
    if (m_store.ReadBool(s, QStringLiteral("AutoRotate"), true) != CheckBox_AutoRotate->isChecked())
        m_store.WriteBool(s, QStringLiteral("AutoRotate"), CheckBox_AutoRotate->isChecked());
    const bool adjust = RadioButton_AdjustRegSize->isChecked();
    if (m_store.ReadBool(s, QStringLiteral("AdjustRS"), true) != adjust)
        m_store.WriteBool(s, QStringLiteral("AdjustRS"), adjust);
    for (int i = 0; i < 4; ++i) {
        storeInt(kReg1[i].name, kReg1[i].def, SpinEdit_Reg1Blank[size_t(i)]->value());
        storeInt(kReg2[i].name, kReg2[i].def, SpinEdit_Reg2Blank[size_t(i)]->value());
        // Only the margin set of the chosen way is stored.
        if (adjust)
            storeInt(kSheetS[i].name, kSheetS[i].def, SpinEdit_SheetBlankS[size_t(i)]->value());
        else
            storeInt(kSheetN[i].name, kSheetN[i].def, SpinEdit_SheetBlankN[size_t(i)]->value());
    }
    // The dialog closes as accepted only after every write above has been made.
    accept();
}

} // namespace kx::exporter::ui
