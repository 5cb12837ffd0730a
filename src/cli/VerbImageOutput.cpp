/*
 * Makes the --to value absolute, lets PrepareOutputFolder check and prepare it into folder, and on
 * any outcome but Ready prints the verb-tagged reason and returns false.
 */
#include "cli/VerbImageOutput.h"

#include "cli/CliVerb.h"
#include "imagetools/ImageOutput.h"

#include <QFileInfo>

namespace kx::cli {

bool PrepareToFolder(const CliArgs& a, const char* verb, QString& folder)
{
    using namespace kx::imagetools;
    const FolderCheck check = PrepareOutputFolder(QFileInfo(QtValue(a, "to")).absoluteFilePath(), folder);
    if (check == FolderCheck::Ready)
        return true;
    err(QStringLiteral("kaleidopix-cli %1: %2\n").arg(QLatin1String(verb), FolderCheckMessage(check)));
    return false;
}

} // namespace kx::cli
