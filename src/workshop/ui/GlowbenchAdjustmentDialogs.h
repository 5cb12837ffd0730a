#pragma once
// Which dialog each of the workshop's adjustments opens.
#include "workshop/ui/FrmGlowbench_Main.h"

#include <memory>

class QWidget;

namespace kx::workshop {

class IGlowbenchWorkbench;
class TGlowbench_LabPlanes;
class TFrmGlowbench_OptionsBase;

// The dialog of `adjustment` over the workbench; null for the adjustments that have none (the
// automatic ones). planes are the sharpening dialog's working planes, already allocated.
std::unique_ptr<TFrmGlowbench_OptionsBase> MakeGlowbenchAdjustmentDialog(TFrmGlowbench_Main::Adjustment adjustment,
                                                                        IGlowbenchWorkbench& workbench,
                                                                        TGlowbench_LabPlanes& planes, QWidget* parent);

} // namespace kx::workshop
