// set-orientation and auto-rotate: the orientation tools on the command line.
#include "cli/CliBatchHost.h"
#include "cli/CliVerb.h"
#include "exif/ExifInfo.h"
#include "exiftools/AutoRotateImage.h"
#include "exiftools/ModifyOrientation.h"

using namespace kx::cli;
using namespace kx::exiftools;

namespace {

// Returns 0 for anything that is not a whole number from 1 to 8. The 0 doubles as the "no own
// value" mark in the own vector below.
int orientationValue(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    // Examples: "3" gives 3, while "9", "0" and "x" all give 0.
    return ok && v >= 1 && v <= 8 ? v : 0;
}

int runSetOrientation(const QStringList& args)
{
    // value, own and overwrite take values; --own may appear more than once.
    const CliArgs a = ParseVerbArgs(args, {{"value", "own", "overwrite"}, {}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError("set-orientation", a, QStringLiteral(
            "Usage: kaleidopix-cli set-orientation --value=N [--own=M FILE] FILE...\n"
            "Rewrites the EXIF Orientation value (1..8) of JPEG files in place; the picture data is not\n"
            "touched and a file without an Orientation entry keeps none.\n\n"
            "  --value=N     the value for every file (1..8)\n"
            "  --own=M       a value of its own for the file that follows this option\n")
            + CliCommonHelp(), exitCode))
        return exitCode;
    TCliBatchHost::Mode mode;
    if (!TCliBatchHost::ReadMode(a, mode))
        return ArgumentError("set-orientation", TCliBatchHost::kModeError);
    // A missing --value yields empty text, which fails toInt and is rejected as 0.
    const int global = orientationValue(QtValue(a, "value"));
    if (global == 0)
        return ArgumentError("set-orientation", QStringLiteral("--value needs a number from 1 to 8"));
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError("set-orientation", QStringLiteral("no files given"));
    // --own may be given several times, each for the file after it.
    std::vector<int> own(size_t(files.size()), 0);
    // The loop walks the given options in command-line order. filesBefore counts the files before
    // the option, which is the index of the file after it. In "--value=1 a.jpg --own=6 b.jpg",
    // filesBefore is 1, so own[1] = 6 applies to b.jpg. An --own after the last file has
    // filesBefore equal to the file count and is rejected. A second --own before the same file
    // overwrites the first.
    for (const CliArgs::Given& g : a.given) {
        if (g.name != "own")
            continue;
        const int value = orientationValue(QtText(g.value));
        if (value == 0 || g.filesBefore >= own.size())
            return ArgumentError("set-orientation", QStringLiteral("--own needs a number from 1 to 8 and a file after it"));
        own[g.filesBefore] = value;
    }
    kx::exif::CExifInfo engine;
    TCliBatchHost host(mode);
    // own is indexed like files, with 0 for files that got no --own. global is passed alongside
    // it.
    return PrintBatchResults(files, CModifyOrientation(engine, global).Run(files, own, host), kx::cli::out);
}

int runAutoRotate(const QStringList& args)
{
    // type, quality, folder and overwrite take values; no-prefix is a bare flag.
    const CliArgs a = ParseVerbArgs(args, {{"type", "quality", "folder", "overwrite"}, {"no-prefix"}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError("auto-rotate", a, QStringLiteral(
            "Usage: kaleidopix-cli auto-rotate [--type=.JPG] [--quality=95] [--no-prefix] [--folder=DIR] FILE...\n"
            "Turns each picture upright by its EXIF Orientation and saves it as a new file\n"
            "(\"Rotate_\" + name + type) with a rebuilt EXIF thumbnail and Orientation 1. The source file\n"
            "is never changed. An existing target answered \"no\" is saved under a free name.\n\n"
            "  --type=EXT    .JPG (default), .BMP or .TIF, in the letter case wanted\n"
            "  --quality=N   JPEG quality 1..100 (default 95)\n"
            "  --no-prefix   no \"Rotate_\" before the name\n"
            "  --folder=DIR  save into DIR (created when missing) instead of each picture's folder\n")
            + CliCommonHelp(), exitCode))
        return exitCode;
    TCliBatchHost::Mode mode;
    if (!TCliBatchHost::ReadMode(a, mode))
        return ArgumentError("auto-rotate", TCliBatchHost::kModeError);
    CAutoRotateImage::Options o;
    // The default is .JPG. A missing dot is added, so "jpg" becomes ".jpg" before the check
    // against Extensions().
    o.extension = QtValue(a, "type", QStringLiteral(".JPG"));
    if (!o.extension.startsWith(QLatin1Char('.')))
        o.extension.prepend(QLatin1Char('.'));
    if (!CAutoRotateImage::Extensions().contains(o.extension))
        return ArgumentError("auto-rotate", QStringLiteral("--type takes .JPG, .BMP or .TIF"));
    bool ok = true;
    // ok starts true so that an absent --quality passes the check with 95.
    o.jpegQuality = a.hasValue("quality") ? QtValue(a, "quality").toInt(&ok) : 95;
    if (!ok || o.jpegQuality < 1 || o.jpegQuality > 100)
        return ArgumentError("auto-rotate", QStringLiteral("--quality takes 1 to 100"));
    o.prefix = !a.has("no-prefix");
    if (a.hasValue("folder")) {
        QString folder = QtValue(a, "folder");
        // folder is passed by reference to PrepareFolder. A non-empty return is a problem text,
        // reported on the error stream with kExitFailed rather than as an argument error.
        const QString problem = CAutoRotateImage::PrepareFolder(folder);
        if (!problem.isEmpty()) {
            kx::cli::err(QStringLiteral("kaleidopix-cli auto-rotate: %1\n").arg(problem));
            return kExitFailed;
        }
        o.newFolder = folder;
    }
    // The folder has already been prepared when this check runs.
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError("auto-rotate", QStringLiteral("no files given"));
    kx::exif::CExifInfo engine;
    TCliBatchHost host(mode);
    // Each source is read and a new file written per the options; PrintBatchResults turns the
    // results into the exit code.
    return PrintBatchResults(files, CAutoRotateImage(engine, o).Run(files, host), kx::cli::out);
}

} // namespace

KX_CLI_VERB(setOrientation, "set-orientation", "rewrite the EXIF Orientation value of JPEG files", runSetOrientation);
KX_CLI_VERB(autoRotate, "auto-rotate", "turn pictures upright by their Orientation into new files", runAutoRotate);
