/*
 * Builds the program icon from compiled-in resource PNGs, one for each listed size, each
 * registered at its own square size.
 */
#include "app/ProgramIcon.h"

#include <QString>

namespace kx::app {

QList<int> ProgramIconSizes()
{
    return {16, 22, 24, 32, 48, 64, 128, 256};
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : ProgramIconSizes())
        icon.addFile(QStringLiteral(":/kaleidopix/icons/%1x%1/apps/kaleidopix.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace kx::app
