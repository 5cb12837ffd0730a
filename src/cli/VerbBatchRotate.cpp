// batch-rotate: the rotate/flip tool's run over many pictures, with its naming, EXIF update and
// result texts; --lossless turns JPEG files without compressing them again.
#include "cli/CliBatchHost.h"
#include "cli/CliVerb.h"
#include "cli/VerbImageOutput.h"
#include "exif/ExifInfo.h"
#include "imagetools/ImageOutput.h"
#include "imagetools/RotateImage.h"

#include <QFileInfo>

using namespace kx::cli;
using namespace kx::imagetools;

namespace {

const char* const kVerb = "batch-rotate";

const char* const kHelp =
    "Usage: kaleidopix-cli batch-rotate (--turn=90|180|270 | --mirror=h|v) [--to=DIR] [options] FILE...\n"
    "Writes each picture turned or mirrored as a new file named Rotate_<name><ext> into DIR\n"
    "(created when missing), or beside its source without --to. The source's EXIF block goes\n"
    "along into a JPEG output; its thumbnail is then made anew and its orientation set to 1.\n\n"
    "  --turn=90|180|270   quarter turn clockwise, half turn, quarter turn counter-clockwise\n"
    "  --mirror=h|v        mirror left-right (h) or top-bottom (v)\n"
    "  --lossless          JPEG to JPEG: turn the compressed blocks, without compressing again\n"
    "  --trim              with --lossless: drop the partial blocks at the right or bottom edge\n"
    "                      that cannot be turned (otherwise such a picture is passed with a message)\n"
    "  --ext=.JPG          output extension: .BMP .JPG .TIF .bmp .jpg .tif (default .JPG)\n"
    "  --quality=Q         JPEG quality 1..100 (default 95)\n"
    "  --no-prefix         leave out \"Rotate_\"\n"
    "  --keep-exif         leave the EXIF thumbnail and orientation as they were\n"
    "  --keep-orientation  make the thumbnail anew but leave the orientation\n";

int run(const QStringList& args)
{
    const CliArgs a = ParseVerbArgs(args, {{"turn", "mirror", "ext", "quality", "to", "overwrite"},
                                           {"lossless", "trim", "no-prefix", "keep-exif", "keep-orientation"}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError(kVerb, a, QString::fromLatin1(kHelp) + CliCommonHelp(), exitCode))
        return exitCode;
    TRotateOptions o;
    const QString turn = QtValue(a, "turn"), mirror = QtValue(a, "mirror");
    // The two sides are equal when both options or neither are given, so exactly one of them is
    // required.
    if (a.hasValue("turn") == a.hasValue("mirror"))
        return ArgumentError(kVerb, QStringLiteral("give either --turn or --mirror"));
    // turn is tested first; because only one option is present, the other one is an empty string
    // and cannot match. A value such as --turn=45 falls through to the error.
    if (turn == QLatin1String("90"))
        o.globalCode = RotateCode::Clockwise90;
    else if (turn == QLatin1String("180"))
        o.globalCode = RotateCode::Half;
    else if (turn == QLatin1String("270"))
        o.globalCode = RotateCode::CounterClockwise90;
    else if (mirror == QLatin1String("h"))
        o.globalCode = RotateCode::MirrorLeftRight;
    else if (mirror == QLatin1String("v"))
        o.globalCode = RotateCode::MirrorTopBottom;
    else
        return ArgumentError(kVerb, QStringLiteral("--turn takes 90, 180 or 270; --mirror takes h or v"));
    bool ok = true;
    // 95 is used when --quality is absent; an unreadable value sets ok to false and is refused
    // below.
    o.jpegQuality = a.hasValue("quality") ? QtValue(a, "quality").toInt(&ok) : 95;
    if (!ok || o.jpegQuality < 1 || o.jpegQuality > 100)
        return ArgumentError(kVerb, QStringLiteral("--quality takes 1 to 100"));
    // The extension must match an entry of OutputExtensions() exactly, including case.
    o.extIndex = OutputExtensions().indexOf(QtValue(a, "ext", QStringLiteral(".JPG")));
    if (o.extIndex < 0)
        return ArgumentError(kVerb, QStringLiteral("--ext takes .BMP .JPG .TIF .bmp .jpg .tif"));
    // --trim only counts together with --lossless, so using it alone is an error rather than
    // silently ignored.
    if (a.has("trim") && !a.has("lossless"))
        return ArgumentError(kVerb, QStringLiteral("--trim goes with --lossless"));
    o.lossless = a.has("lossless");
    o.allowTrim = a.has("trim");
    o.prefix = !a.has("no-prefix");
    o.updateThumbnail = !a.has("keep-exif");
    // --keep-exif turns off both EXIF updates; --keep-orientation turns off only the orientation
    // update, and the thumbnail is still made anew.
    o.updateOrientation = o.updateThumbnail && !a.has("keep-orientation");
    TCliBatchHost::Mode overwrite;
    if (!TCliBatchHost::ReadMode(a, overwrite))
        return ArgumentError(kVerb, TCliBatchHost::kModeError);
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError(kVerb, QStringLiteral("no files given"));
    o.useNewPath = a.hasValue("to");
    if (o.useNewPath) {
        if (!PrepareToFolder(a, kVerb, o.folder))
            return kExitFailed;
    }
    // The EXIF engine lives for the whole run, since the CRotateImage built from it is used within
    // this scope.
    kx::exif::CExifInfo engine;
    TCliBatchHost host(overwrite);
    return PrintBatchResults(files, CRotateImage(o, engine).Run(files, {}, host), kx::cli::out);
}

} // namespace

KX_CLI_VERB(batchRotate, "batch-rotate", "turn or mirror many pictures into new files (optionally lossless)", run);
