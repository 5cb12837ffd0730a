#pragma once
#include "workshop/Glowbench_ChannelMixerClass.h"
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

class QComboBox;

namespace kx::workshop {

class TGlowbench_SliderBox;

// "通道混合器": opens at identity; the weights are stored only on OK and recalled by "恢复".
class TFrmGlowbench_ChannelMixer_Options : public TFrmGlowbench_OptionsBase {
    Q_OBJECT
public:
    TFrmGlowbench_ChannelMixer_Options(IGlowbenchWorkbench& workbench, QWidget* parent = nullptr);

    void RestoreSetting();
    const TGlowbench_ChannelMixerClass& Mixer() const { return m_mixer; }

    QComboBox* ComboBox_Output;
    TGlowbench_SliderBox* TrackBar_Input[3];

protected:
    void Adjust(QImage& picture) override;
    void ApplyDefaults() override;
    void WriteOnOk() override;

private:
    void ShowRow();

    TGlowbench_ChannelMixerClass m_mixer;
};

} // namespace kx::workshop
