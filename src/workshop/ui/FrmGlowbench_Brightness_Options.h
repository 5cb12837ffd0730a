#pragma once
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

class QCheckBox;
class QComboBox;

namespace kx::workshop {

class TGlowbench_SliderBox;

// "亮度/对比度": its settings are written at every change and shown again at the next opening.
class TFrmGlowbench_Brightness_Options : public TFrmGlowbench_OptionsBase {
    Q_OBJECT
public:
    TFrmGlowbench_Brightness_Options(IGlowbenchWorkbench& workbench, QWidget* parent = nullptr);
    TGlowbench_SliderBox* TrackBar_Bright;
    TGlowbench_SliderBox* TrackBar_Cont;
    QComboBox* ComboBox_Channel;
protected:
    void Adjust(QImage& picture) override;
    void ApplyDefaults() override;
};

} // namespace kx::workshop
