#pragma once
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

class QCheckBox;
class QComboBox;

namespace kx::workshop {

class TGlowbench_SliderBox;

// "Nikon5700人像偏红修正": its settings are written at every change and shown again at the next opening.
class TFrmGlowbench_Nikon5700_Options : public TFrmGlowbench_OptionsBase {
    Q_OBJECT
public:
    TFrmGlowbench_Nikon5700_Options(IGlowbenchWorkbench& workbench, QWidget* parent = nullptr);
    TGlowbench_SliderBox* TrackBar_Amout;
protected:
    void Adjust(QImage& picture) override;
    void ApplyDefaults() override;
};

} // namespace kx::workshop
