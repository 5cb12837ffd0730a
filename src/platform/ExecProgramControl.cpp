#include "platform/ExecProgramControl.h"

#include <QDir>

namespace kx::platform {

bool ExecProgramControl::Execute(const QString& program, const QStringList& arguments, const QString& startFolder)
{
    if (program.trimmed().isEmpty())
        return false;
    // A start folder that is gone would make the start fail; the program's own folder is no
    // better a guess than ours.
    const QString folder = !startFolder.isEmpty() && QDir(startFolder).exists() ? startFolder : QString();
    return runner_.StartDetached(program, arguments, folder);
}

} // namespace kx::platform
