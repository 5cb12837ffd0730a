/*
 * Gives access to the single program-wide values object, which is created on first call, and to
 * its settings store.
 */
#include "app/ProgramValues.h"

#include <QtGlobal>

namespace kx::app {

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

} // namespace kx::app
