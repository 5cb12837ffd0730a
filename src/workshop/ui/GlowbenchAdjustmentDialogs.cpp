/*
 * Maps each workshop adjustment to a newly made options dialog, owned by the caller through a
 * unique_ptr. Only the sharpening dialog also gets the caller's Lab planes, which it keeps by
 * reference, so they must outlive it. The two automatic adjustments have no dialog and give null.
 */
#include "workshop/ui/GlowbenchAdjustmentDialogs.h"

#include "workshop/ui/FrmGlowbench_AddSomeLight_Options.h"
#include "workshop/ui/FrmGlowbench_Brightness_Options.h"
#include "workshop/ui/FrmGlowbench_ChannelMixer_Options.h"
#include "workshop/ui/FrmGlowbench_ColorBalance_Options.h"
#include "workshop/ui/FrmGlowbench_HueSaturation_Options.h"
#include "workshop/ui/FrmGlowbench_Levels_Options.h"
#include "workshop/ui/FrmGlowbench_Nikon5700_Options.h"
#include "workshop/ui/FrmGlowbench_PSTZ_Options.h"
#include "workshop/ui/FrmGlowbench_RXFSMH_Options.h"
#include "workshop/ui/FrmGlowbench_SMTX_Options.h"
#include "workshop/ui/FrmGlowbench_USMSharp_Options.h"
#include "workshop/ui/FrmGlowbench_WBByPoint_Options.h"

namespace kx::workshop {

std::unique_ptr<TFrmGlowbench_OptionsBase> MakeGlowbenchAdjustmentDialog(TFrmGlowbench_Main::Adjustment adjustment,
                                                                        IGlowbenchWorkbench& wb,
                                                                        TGlowbench_LabPlanes& planes, QWidget* parent)
{
    using Adjustment = TFrmGlowbench_Main::Adjustment;
    // The switch has no default, so an enumerator added without a case leads to the null return.
    switch (adjustment) {
    case Adjustment::Levels: return std::make_unique<TFrmGlowbench_Levels_Options>(wb, parent);
    case Adjustment::AddSomeLight: return std::make_unique<TFrmGlowbench_AddSomeLight_Options>(wb, parent);
    case Adjustment::Brightness: return std::make_unique<TFrmGlowbench_Brightness_Options>(wb, parent);
    case Adjustment::SpecialEffects: return std::make_unique<TFrmGlowbench_SMTX_Options>(wb, parent);
    case Adjustment::SkinTone: return std::make_unique<TFrmGlowbench_RXFSMH_Options>(wb, parent);
    case Adjustment::ColorBalance: return std::make_unique<TFrmGlowbench_ColorBalance_Options>(wb, parent);
    case Adjustment::HueSaturation: return std::make_unique<TFrmGlowbench_HueSaturation_Options>(wb, parent);
    case Adjustment::WhiteBalanceByPoint: return std::make_unique<TFrmGlowbench_WBByPoint_Options>(wb, parent);
    case Adjustment::CameraCorrection: return std::make_unique<TFrmGlowbench_Nikon5700_Options>(wb, parent);
    case Adjustment::ChannelMixer: return std::make_unique<TFrmGlowbench_ChannelMixer_Options>(wb, parent);
    case Adjustment::ColorCast: return std::make_unique<TFrmGlowbench_PSTZ_Options>(wb, parent);
    // The only dialog bound to `planes`; the others ignore them.
    case Adjustment::Sharpen: return std::make_unique<TFrmGlowbench_USMSharp_Options>(wb, planes, parent);
    case Adjustment::AutoWhiteBalance:
    // The automatic adjustments run without options, so the caller must handle null.
    case Adjustment::AutoExposure: break;
    }
    return nullptr;
}

} // namespace kx::workshop
