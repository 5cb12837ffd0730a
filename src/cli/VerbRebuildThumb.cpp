// rebuild-thumb: new embedded EXIF thumbnails made from the pictures.
#include "cli/CliVerb.h"
#include "exif/ExifInfo.h"
#include "exiftools/ExifToolsCli.h"
#include "exiftools/RebuildThumb.h"

using namespace kx::exiftools;

namespace {

int runRebuildThumb(const QStringList& args)
{
    const CliArgs a = ParseCliArgs(args, {"quality", "overwrite"}, {});
    if (a.has("help")) {
        kx::cli::out(QStringLiteral(
            "Usage: kaleidopix-cli rebuild-thumb [--quality=95] FILE...\n"
            "Replaces the embedded EXIF thumbnail of JPEG files by a new one made from the picture\n"
            "(at most 160 x 120); the compressed picture data is not touched. A JPEG without EXIF gets\n"
            "the empty EXIF block with a thumbnail.\n\n"
            "  --quality=N   JPEG quality of the thumbnail, 1..100 (default 95)\n")
            + CliCommonHelp());
        return 0;
    }
    auto error = [](const QString& text) {
        kx::cli::err(QStringLiteral("kaleidopix-cli rebuild-thumb: %1 (see rebuild-thumb --help)\n").arg(text));
        return 2;
    };
    if (!a.error.isEmpty())
        return error(a.error);
    bool ok = true;
    const int quality = a.values.contains("quality") ? a.value("quality").toInt(&ok) : 95;
    if (!ok || quality < 1 || quality > 100)
        return error(QStringLiteral("--quality takes 1 to 100"));
    if (a.files.isEmpty())
        return error(QStringLiteral("no files given"));
    kx::exif::CExifInfo engine;
    TCliBatchHost host(TCliBatchHost::Mode::No);
    return PrintBatchResults(a.files, CRebuildThumb(engine, quality).Run(a.files, host), kx::cli::out);
}

} // namespace

KX_CLI_VERB(rebuildThumb, "rebuild-thumb", "rebuild the embedded EXIF thumbnail of JPEG files", runRebuildThumb);
