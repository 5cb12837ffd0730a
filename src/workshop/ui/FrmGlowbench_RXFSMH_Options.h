#pragma once
#include "workshop/ui/FrmGlowbench_OptionsBase.h"

class QCheckBox;
class QComboBox;

namespace kx::workshop {

class TGlowbench_SliderBox;

// "人像肤色调整": its settings are written at every change and shown again at the next opening.
class TFrmGlowbench_RXFSMH_Options : public TFrmGlowbench_OptionsBase {
    Q_OBJECT
public:
    TFrmGlowbench_RXFSMH_Options(IGlowbenchWorkbench& workbench, QWidget* parent = nullptr);
    TGlowbench_SliderBox* TrackBar_RedG;
    TGlowbench_SliderBox* TrackBar_Amount;
protected:
    void Adjust(QImage& picture) override;
    void ApplyDefaults() override;
};

} // namespace kx::workshop
