/*
 * Builds the colour balance dialog: three range buttons (shadows, midtones, highlights), three
 * sliders from -100 to 100 and a preserve-luminosity box. They all edit one balance object that
 * holds a value per slider per range. Picking a range reloads the sliders from that range, and
 * moving a slider writes into the checked range and calls SettingChanged. The dialog opens reset,
 * on midtones. Values reach the registry only in WriteOnOk and come back through RestoreSetting;
 * Adjust hands the whole object to Apply.
 */
#include "workshop/ui/FrmGlowbench_ColorBalance_Options.h"

#include "settings/VxRegistryControl.h"
#include "workshop/ui/GlowbenchSliderBox.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\CoBal");
const QString kKLut = QStringLiteral("KLut");
// Builds a key from a prefix and a range index, so key("CRSet", 2) gives "CRSet2".
QString key(const char* prefix, int range) { return QString::fromLatin1(prefix) + QString::number(range); }
}

TFrmGlowbench_ColorBalance_Options::TFrmGlowbench_ColorBalance_Options(IGlowbenchWorkbench& workbench, QWidget* parent)
    : TFrmGlowbench_OptionsBase(workbench, QStringLiteral("色彩平衡"), kSection, Opening::Neutral, parent)
{
    auto* ranges = new QHBoxLayout;
    const QString names[3] = {QStringLiteral("暗调"), QStringLiteral("中间调"), QStringLiteral("高光")};
    for (int i = 0; i < 3; ++i) {
        RadioButton_Range[i] = new QRadioButton(names[i], this);
        RadioButton_Range[i]->setObjectName(QStringLiteral("RadioButton_Range%1").arg(i));
        ranges->addWidget(RadioButton_Range[i]);
        // toggled fires both for the button turned off and for the one turned on; only the one
        // turned on reloads the sliders.
        connect(RadioButton_Range[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ShowRange();
        });
    }
    Content()->addLayout(ranges);
    TrackBar_CR = AddSlider(QStringLiteral("青色/红色"), -100, 100, 0);
    TrackBar_MG = AddSlider(QStringLiteral("洋红/绿色"), -100, 100, 0);
    TrackBar_YB = AddSlider(QStringLiteral("黄色/蓝色"), -100, 100, 0);
    // Each slider writes into the range that Range() returns when it moves. The setValue calls in
    // ShowRange come back through here and write the same values into the range just shown.
    connect(TrackBar_CR, &TGlowbench_SliderBox::valueChanged, this, [this](int v) { m_balance.SetCyanRed(Range(), v); SettingChanged(); });
    connect(TrackBar_MG, &TGlowbench_SliderBox::valueChanged, this, [this](int v) { m_balance.SetMagentaGreen(Range(), v); SettingChanged(); });
    connect(TrackBar_YB, &TGlowbench_SliderBox::valueChanged, this, [this](int v) { m_balance.SetYellowBlue(Range(), v); SettingChanged(); });
    CheckBox_KLut = new QCheckBox(QStringLiteral("保持亮度"), this);
    CheckBox_KLut->setObjectName(QStringLiteral("CheckBox_KLut"));
    // Checked at opening, matching the true default that RestoreSetting uses when no flag is
    // stored.
    CheckBox_KLut->setChecked(true);
    Content()->addWidget(CheckBox_KLut);
    connect(CheckBox_KLut, &QCheckBox::clicked, this, [this](bool on) {
        m_balance.preserveLuminosity = on;
        SettingChanged();
    });
    auto* row = new QHBoxLayout;
    auto* restore = new QPushButton(QStringLiteral("恢复"), this);
    restore->setObjectName(QStringLiteral("Button_RestoreSetting"));
    restore->setToolTip(QStringLiteral("恢复上一次按“确定”时的设置值"));
    auto* rest = new QPushButton(QStringLiteral("复位"), this);
    rest->setObjectName(QStringLiteral("Button_Rest"));
    rest->setToolTip(QStringLiteral("将所有通道的设置值复位为缺省设置"));
    row->addWidget(restore);
    row->addWidget(rest);
    Content()->addLayout(row);
    connect(restore, &QPushButton::clicked, this, &TFrmGlowbench_ColorBalance_Options::RestoreSetting);
    connect(rest, &QPushButton::clicked, this, &TFrmGlowbench_OptionsBase::ResetToDefaults);
    SetHintText(QStringLiteral("先选择暗调、中间调或高光，再移动滑块使颜色偏向所需的一端。"));
    // Reset runs before midtones is checked, so the toggle from setChecked, which calls ShowRange,
    // puts the reset values on the sliders.
    m_balance.Reset();
    RadioButton_Range[TGlowbench_ColorBalanceClass::Midtones]->setChecked(true);
}

// Falls back to midtones when no button is checked, as happens before the constructor checks one.
int TFrmGlowbench_ColorBalance_Options::Range() const
{
    for (int i = 0; i < 3; ++i)
        if (RadioButton_Range[i]->isChecked())
            return i;
    return TGlowbench_ColorBalanceClass::Midtones;
}

void TFrmGlowbench_ColorBalance_Options::ShowRange()
{
    const int r = Range();
    TrackBar_CR->setValue(m_balance.cyanRed[r]);
    TrackBar_MG->setValue(m_balance.magentaGreen[r]);
    TrackBar_YB->setValue(m_balance.yellowBlue[r]);
}

void TFrmGlowbench_ColorBalance_Options::Adjust(QImage& picture) { m_balance.Apply(picture, &Workbench().ProcModule().progress()); }

void TFrmGlowbench_ColorBalance_Options::ApplyDefaults()
{
    m_balance.Reset();
    // setChecked does not emit clicked, so this line changes only the box and not m_balance.
    CheckBox_KLut->setChecked(true);
    ShowRange();
}

void TFrmGlowbench_ColorBalance_Options::RestoreSetting()
{
    auto& reg = Workbench().Registry();
    for (int r = 0; r < 3; ++r) {
        // A missing key gives 0 for that slider and range.
        m_balance.SetCyanRed(r, reg.ReadInteger(kSection, key("CRSet", r), 0));
        m_balance.SetMagentaGreen(r, reg.ReadInteger(kSection, key("MGSet", r), 0));
        m_balance.SetYellowBlue(r, reg.ReadInteger(kSection, key("YBSet", r), 0));
    }
    m_balance.preserveLuminosity = reg.ReadBool(kSection, kKLut, true);
    m_guard = true;
    CheckBox_KLut->setChecked(m_balance.preserveLuminosity);
    ShowRange();
    m_guard = false;
    // Preview runs at the end so the picture shows the recalled values of all three ranges, not
    // only the values of the range on screen.
    Preview();
}

void TFrmGlowbench_ColorBalance_Options::WriteOnOk()
{
    // Writes every range and the flag under the same keys that RestoreSetting reads.
    auto& reg = Workbench().Registry();
    for (int r = 0; r < 3; ++r) {
        reg.WriteInteger(kSection, key("CRSet", r), m_balance.cyanRed[r]);
        reg.WriteInteger(kSection, key("MGSet", r), m_balance.magentaGreen[r]);
        reg.WriteInteger(kSection, key("YBSet", r), m_balance.yellowBlue[r]);
    }
    reg.WriteBool(kSection, kKLut, m_balance.preserveLuminosity);
}

} // namespace kx::workshop
