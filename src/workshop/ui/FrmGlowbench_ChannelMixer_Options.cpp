/*
 * Builds the channel mixer dialog: an output-channel box and three input sliders from -200 to 200
 * that edit one row of the mixer's 3x3 weight table. Switching the output reloads the sliders from
 * that row, and moving a slider writes the weight into the row shown and calls SettingChanged.
 * Weights reach the registry only in WriteOnOk, and RestoreSetting reads them back; Adjust applies
 * the whole table with the module's progress.
 */
#include "workshop/ui/FrmGlowbench_ChannelMixer_Options.h"

#include "settings/VxRegistryControl.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/ui/GlowbenchSliderBox.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\ChMixer");
constexpr int kMinWeight = -200, kMaxWeight = 200, kIdentity = 100;
// The key is "RG" followed by the output index and then the input index, so output 2, input 0
// gives "RG20".
QString key(int output, int input) { return QStringLiteral("RG%1%2").arg(output).arg(input); }
}

TFrmGlowbench_ChannelMixer_Options::TFrmGlowbench_ChannelMixer_Options(IGlowbenchWorkbench& workbench, QWidget* parent)
    : TFrmGlowbench_OptionsBase(workbench, QStringLiteral("通道混合器"), kSection, Opening::Neutral, parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("输出通道:"), this));
    ComboBox_Output = new QComboBox(this);
    ComboBox_Output->setObjectName(QStringLiteral("ComboBox_Output"));
    ComboBox_Output->addItems({QStringLiteral("红"), QStringLiteral("绿"), QStringLiteral("蓝")});
    row->addWidget(ComboBox_Output);
    Content()->addLayout(row);
    connect(ComboBox_Output, &QComboBox::currentIndexChanged, this, &TFrmGlowbench_ChannelMixer_Options::ShowRow);
    const QString labels[3] = {QStringLiteral("红色:"), QStringLiteral("绿色:"), QStringLiteral("蓝色:")};
    for (int i = 0; i < 3; ++i) {
        // Only the red slider starts at 100, which matches the identity red row of output 0, the
        // row shown first.
        TrackBar_Input[i] = AddSlider(labels[i], kMinWeight, kMaxWeight, i == 0 ? kIdentity : 0);
        connect(TrackBar_Input[i], &TGlowbench_SliderBox::valueChanged, this, [this, i](int v) {
            // The weight goes into whichever output row is shown. The setValue calls in ShowRow
            // come back through here and write the same values into the row just loaded.
            m_mixer.weight[size_t(ComboBox_Output->currentIndex())][size_t(i)] = int16_t(v);
            SettingChanged();
        });
    }
    auto* buttons = new QHBoxLayout;
    auto* restore = new QPushButton(QStringLiteral("恢复"), this);
    restore->setObjectName(QStringLiteral("Button_RestoreSetting"));
    restore->setToolTip(QStringLiteral("恢复上一次按“确定”时的设置值"));
    auto* rest = new QPushButton(QStringLiteral("复位"), this);
    rest->setObjectName(QStringLiteral("Button_Rest"));
    rest->setToolTip(QStringLiteral("将所有通道的设置值复位为缺省设置"));
    buttons->addWidget(restore);
    buttons->addWidget(rest);
    Content()->addLayout(buttons);
    connect(restore, &QPushButton::clicked, this, &TFrmGlowbench_ChannelMixer_Options::RestoreSetting);
    connect(rest, &QPushButton::clicked, this, &TFrmGlowbench_OptionsBase::ResetToDefaults);
    SetHintText(QStringLiteral("输出通道的值是红、绿、蓝三个输入通道按百分比相加的结果。"));
    // Reset runs after the sliders are built, so the table starts at its own defaults whatever the
    // sliders set on the way.
    m_mixer.Reset();
}

void TFrmGlowbench_ChannelMixer_Options::ShowRow()
{
    const auto& w = m_mixer.weight[size_t(ComboBox_Output->currentIndex())];
    for (int i = 0; i < 3; ++i)
        TrackBar_Input[i]->setValue(w[size_t(i)]);
}

void TFrmGlowbench_ChannelMixer_Options::Adjust(QImage& picture) { m_mixer.Apply(picture, &Workbench().ProcModule().progress()); }

void TFrmGlowbench_ChannelMixer_Options::ApplyDefaults()
{
    m_mixer.Reset();
    ShowRow();
}

void TFrmGlowbench_ChannelMixer_Options::RestoreSetting()
{
    auto& reg = Workbench().Registry();
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 3; ++i)
            m_mixer.weight[size_t(o)][size_t(i)] = int16_t(
                std::clamp(reg.ReadInteger(kSection, key(o, i), o == i ? kIdentity : 0), kMinWeight, kMaxWeight));
    ShowRow();
    // Preview runs at the end so the picture shows the recalled weights, including rows not on
    // screen and cases where no visible slider moved.
    Preview();
}

void TFrmGlowbench_ChannelMixer_Options::WriteOnOk()
{
    // Writes all nine weights, not only the row shown, under the keys RestoreSetting reads.
    auto& reg = Workbench().Registry();
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 3; ++i)
            reg.WriteInteger(kSection, key(o, i), m_mixer.weight[size_t(o)][size_t(i)]);
}

} // namespace kx::workshop
