#pragma once
// What an adjustment dialog needs from the workshop window: the picture it previews on, the
// full-resolution picture for OK, taking back a preview, the shared auto-preview timer, the
// processing module and the settings store.
#include <QImage>

class QTimer;
namespace kx::settings { class TVxRegistryControl; }

namespace kx::workshop {

class TGlowbench_ProcModule;

class IGlowbenchWorkbench {
public:
    virtual ~IGlowbenchWorkbench() = default;
    // The picture previews change (the reduced copy for the reduced dialogs).
    virtual QImage& WorkingBitmap() = 0;
    // Puts the full-resolution picture back as the current one, records it as the undo step and
    // returns it for the adjustment to run on.
    virtual QImage& RestoreFullAndRecordUndo() = 0;
    // Takes the shown preview back (the working picture returns to the undo step).
    virtual void UndoPreview() = 0;
    // Shows the working picture again after it changed.
    virtual void RepaintView() = 0;
    // Picture size / working copy size; 1 when the dialog works on the full picture.
    virtual double ReductionFactor() const = 0;
    // The 500 ms timer of this run; null when none could be made.
    virtual QTimer* PreviewTimer() = 0;
    virtual TGlowbench_ProcModule& ProcModule() = 0;
    virtual kx::settings::TVxRegistryControl& Registry() = 0;
};

} // namespace kx::workshop
