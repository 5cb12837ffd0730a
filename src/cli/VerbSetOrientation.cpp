// set-orientation and auto-rotate: the orientation tools on the command line.
#include "cli/CliVerb.h"
#include "exif/ExifInfo.h"
#include "exiftools/AutoRotateImage.h"
#include "exiftools/ExifToolsCli.h"
#include "exiftools/ModifyOrientation.h"

using namespace kx::exiftools;

namespace {

int argumentError(const char* verb, const QString& text)
{
    kx::cli::err(QStringLiteral("kaleidopix-cli %1: %2 (see %1 --help)\n").arg(QLatin1String(verb), text));
    return 2;
}

bool hostFrom(const CliArgs& a, TCliBatchHost::Mode& mode)
{
    mode = TCliBatchHost::Mode::Ask;
    return !a.values.contains(QStringLiteral("overwrite"))
        || TCliBatchHost::ParseMode(a.value(QStringLiteral("overwrite")), mode);
}

int orientationValue(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v >= 1 && v <= 8 ? v : 0;
}

int runSetOrientation(const QStringList& args)
{
    const CliArgs a = ParseCliArgs(args, {"value", "own", "overwrite"}, {});
    if (a.has("help")) {
        kx::cli::out(QStringLiteral(
            "Usage: kaleidopix-cli set-orientation --value=N [--own=M FILE] FILE...\n"
            "Rewrites the EXIF Orientation value (1..8) of JPEG files in place; the picture data is not\n"
            "touched and a file without an Orientation entry keeps none.\n\n"
            "  --value=N     the value for every file (1..8)\n"
            "  --own=M       a value of its own for the file that follows this option\n")
            + CliCommonHelp());
        return 0;
    }
    if (!a.error.isEmpty())
        return argumentError("set-orientation", a.error);
    TCliBatchHost::Mode mode;
    if (!hostFrom(a, mode))
        return argumentError("set-orientation", QStringLiteral("--overwrite takes ask, yes, no or skip"));
    const int global = orientationValue(a.value("value"));
    if (global == 0)
        return argumentError("set-orientation", QStringLiteral("--value needs a number from 1 to 8"));
    if (a.files.isEmpty())
        return argumentError("set-orientation", QStringLiteral("no files given"));
    std::vector<int> own(size_t(a.files.size()), 0);
    // --own may be given several times; the values map is last-wins, so walk the raw arguments.
    int filesSeen = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--own") || arg.startsWith(QLatin1String("--own="))) {
            const QString v = arg.startsWith(QLatin1String("--own=")) ? arg.mid(6) : (i + 1 < args.size() ? args[++i] : QString());
            const int value = orientationValue(v);
            if (value == 0 || filesSeen >= a.files.size())
                return argumentError("set-orientation", QStringLiteral("--own needs a number from 1 to 8 and a file after it"));
            own[size_t(filesSeen)] = value;
        } else if (arg == QLatin1String("--value") || arg == QLatin1String("--overwrite")) {
            ++i;
        } else if (!arg.startsWith(QLatin1String("--"))) {
            ++filesSeen;
        }
    }
    kx::exif::CExifInfo engine;
    TCliBatchHost host(mode);
    return PrintBatchResults(a.files, CModifyOrientation(engine, global).Run(a.files, own, host), kx::cli::out);
}

int runAutoRotate(const QStringList& args)
{
    const CliArgs a = ParseCliArgs(args, {"type", "quality", "folder", "overwrite"}, {"no-prefix"});
    if (a.has("help")) {
        kx::cli::out(QStringLiteral(
            "Usage: kaleidopix-cli auto-rotate [--type=.JPG] [--quality=95] [--no-prefix] [--folder=DIR] FILE...\n"
            "Turns each picture upright by its EXIF Orientation and saves it as a new file\n"
            "(\"Rotate_\" + name + type) with a rebuilt EXIF thumbnail and Orientation 1. The source file\n"
            "is never changed. An existing target answered \"no\" is saved under a free name.\n\n"
            "  --type=EXT    .JPG (default), .BMP or .TIF, in the letter case wanted\n"
            "  --quality=N   JPEG quality 1..100 (default 95)\n"
            "  --no-prefix   no \"Rotate_\" before the name\n"
            "  --folder=DIR  save into DIR (created when missing) instead of each picture's folder\n")
            + CliCommonHelp());
        return 0;
    }
    if (!a.error.isEmpty())
        return argumentError("auto-rotate", a.error);
    TCliBatchHost::Mode mode;
    if (!hostFrom(a, mode))
        return argumentError("auto-rotate", QStringLiteral("--overwrite takes ask, yes, no or skip"));
    CAutoRotateImage::Options o;
    o.extension = a.value("type", QStringLiteral(".JPG"));
    if (!o.extension.startsWith(QLatin1Char('.')))
        o.extension.prepend(QLatin1Char('.'));
    if (!CAutoRotateImage::Extensions().contains(o.extension))
        return argumentError("auto-rotate", QStringLiteral("--type takes .JPG, .BMP or .TIF"));
    bool ok = true;
    o.jpegQuality = a.values.contains("quality") ? a.value("quality").toInt(&ok) : 95;
    if (!ok || o.jpegQuality < 1 || o.jpegQuality > 100)
        return argumentError("auto-rotate", QStringLiteral("--quality takes 1 to 100"));
    o.prefix = !a.has("no-prefix");
    if (a.values.contains("folder")) {
        QString folder = a.value("folder");
        const QString problem = CAutoRotateImage::PrepareFolder(folder);
        if (!problem.isEmpty()) {
            kx::cli::err(QStringLiteral("kaleidopix-cli auto-rotate: %1\n").arg(problem));
            return 1;
        }
        o.newFolder = folder;
    }
    if (a.files.isEmpty())
        return argumentError("auto-rotate", QStringLiteral("no files given"));
    kx::exif::CExifInfo engine;
    TCliBatchHost host(mode);
    return PrintBatchResults(a.files, CAutoRotateImage(engine, o).Run(a.files, host), kx::cli::out);
}

} // namespace

KX_CLI_VERB(setOrientation, "set-orientation", "rewrite the EXIF Orientation value of JPEG files", runSetOrientation);
KX_CLI_VERB(autoRotate, "auto-rotate", "turn pictures upright by their Orientation into new files", runAutoRotate);
