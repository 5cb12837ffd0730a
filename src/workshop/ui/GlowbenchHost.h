#pragma once
// What the workshop asks of the program around it: the image basket, the folder being browsed
// and the external programs configured in the main window. Every part may be missing.
#include <QString>
#include <QStringList>

namespace kx::workshop {

class IGlowbenchHost {
public:
    virtual ~IGlowbenchHost() = default;
    virtual QStringList BasketFiles() = 0;
    virtual void AddToBasket(const QString& path) = 0;
    // The folder the main window shows (the add dialog's first folder).
    virtual QString BrowseFolder() = 0;
    // Captions of the five external programs; an empty caption hides its menu item.
    virtual QStringList ExternalProgramCaptions() = 0;
    // Starts external program `slot` (0..4) on the picture, in `workingFolder`.
    virtual void RunExternalProgram(int slot, const QString& path, const QString& workingFolder) = 0;
};

} // namespace kx::workshop
