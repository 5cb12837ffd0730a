// rebuild-thumb: new embedded EXIF thumbnails made from the pictures.
#include "cli/CliBatchHost.h"
#include "cli/CliVerb.h"
#include "exif/ExifInfo.h"
#include "exiftools/RebuildThumb.h"

using namespace kx::cli;
using namespace kx::exiftools;

namespace {

// Checks the arguments, then runs CRebuildThumb over every file with one EXIF engine, and prints
// the results per file.
int runRebuildThumb(const QStringList& args)
{
    const CliArgs a = ParseVerbArgs(args, {{"quality", "overwrite"}, {}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError("rebuild-thumb", a, QStringLiteral(
            "Usage: kaleidopix-cli rebuild-thumb [--quality=95] FILE...\n"
            "Replaces the embedded EXIF thumbnail of JPEG files by a new one made from the picture\n"
            "(at most 160 x 120); the compressed picture data is not touched. A JPEG without EXIF gets\n"
            "the empty EXIF block with a thumbnail.\n\n"
            "  --quality=N   JPEG quality of the thumbnail, 1..100 (default 95)\n")
            + CliCommonHelp(), exitCode))
        return exitCode;
    bool ok = true;
    // When --quality is absent, ok stays true and 95 is used, so the check below refuses only a
    // given value such as 0, 101 or non-numeric text.
    const int quality = a.hasValue("quality") ? QtValue(a, "quality").toInt(&ok) : 95;
    if (!ok || quality < 1 || quality > 100)
        return ArgumentError("rebuild-thumb", QStringLiteral("--quality takes 1 to 100"));
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError("rebuild-thumb", QStringLiteral("no files given"));
    kx::exif::CExifInfo engine;
    TCliBatchHost host(TCliBatchHost::Mode::No);
    // The exit code comes from PrintBatchResults over the results of Run.
    return PrintBatchResults(files, CRebuildThumb(engine, quality).Run(files, host), kx::cli::out);
}

} // namespace

KX_CLI_VERB(rebuildThumb, "rebuild-thumb", "rebuild the embedded EXIF thumbnail of JPEG files", runRebuildThumb);
