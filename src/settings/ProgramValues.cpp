/*
 * Holds the single program-wide values object, made on first use, and the settings-store accessor.
 */
#include "settings/ProgramValues.h"

#include <QtGlobal>

namespace kx::settings {

TProgramValues& Program()
{
    static TProgramValues values;
    return values;
}

TVxRegistryControl& Registry()
{
    Q_ASSERT(Program().Registry);
    return *Program().Registry;
}

} // namespace kx::settings
