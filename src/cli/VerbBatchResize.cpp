// batch-resize: the resize tool's run over many pictures, with its naming and result texts.
#include "cli/CliBatchHost.h"
#include "cli/CliVerb.h"
#include "cli/VerbImageOutput.h"
#include "imagetools/ImageOutput.h"
#include "imagetools/ResizeImage.h"

#include <QDir>
#include <QFileInfo>

using namespace kx::cli;
using namespace kx::imagetools;

namespace {

const char* const kVerb = "batch-resize";

// Help text for the verb, joined with CliCommonHelp() at run's help check; any option named here
// must also be in the lists passed to ParseVerbArgs, or it is rejected there.
const char* const kHelp =
    "Usage: kaleidopix-cli batch-resize (--width=W [--height=H] | --height=H | --percent=P) [--to=DIR]\n"
    "                                   [options] FILE...\n"
    "Writes each picture resized as a new file named Resize_<name>_<new width><ext> into DIR\n"
    "(created when missing), or beside its source without --to.\n\n"
    "  --width, --height   new size in pixels; with one of them the other side keeps the ratio,\n"
    "                      with both the picture is stretched (unless --keep says otherwise)\n"
    "  --keep=width|height|none   which side keeps the ratio in pixel mode\n"
    "  --percent=P         scale both sides by P percent instead (halves round to even)\n"
    "  --only-zoom-out     in pixel mode, never enlarge: a smaller picture keeps its size\n"
    "  --aspect=any|between:LO:HI|at-least:X|at-most:X   only pictures whose width/height ratio\n"
    "                      fits are written (default any)\n"
    "  --filter=lanczos3|auto|none   resampling filter (default lanczos3)\n"
    "  --ext=.JPG          output extension: .BMP .JPG .TIF .bmp .jpg .tif (default .JPG)\n"
    "  --quality=Q         JPEG quality 1..100 (default 95)\n"
    "  --no-prefix         leave out \"Resize_\"\n"
    "  --no-width          leave out \"_\" and the new width\n";

// Succeeds only for a readable, strictly positive number: "0.5" gives true, while "0", "-1" or "x"
// give false. value is written even when the check fails.
bool parseReal(const QString& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && value > 0;
}

// Matches the keyword together with the exact part count: "between:0.5:2" splits into 3 parts and
// sets Between with 0.5 and 2, while "between:1" has 2 parts and ends at false. parts[0] always
// exists because split keeps empty parts. The mode is set before the numbers are read, so a bad
// number still leaves the new mode in aspect.
bool parseAspect(const QString& text, TAspectFilter& aspect)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts[0] == QLatin1String("any") && parts.size() == 1) {
        aspect.mode = AspectMode::Any;
        return true;
    }
    if (parts[0] == QLatin1String("between") && parts.size() == 3) {
        aspect.mode = AspectMode::Between;
        // No order between the two bounds is checked here.
        return parseReal(parts[1], aspect.between1) && parseReal(parts[2], aspect.between2);
    }
    if (parts[0] == QLatin1String("at-least") && parts.size() == 2) {
        aspect.mode = AspectMode::AtLeast;
        return parseReal(parts[1], aspect.atLeast);
    }
    if (parts[0] == QLatin1String("at-most") && parts.size() == 2) {
        aspect.mode = AspectMode::AtMost;
        return parseReal(parts[1], aspect.atMost);
    }
    return false;
}

// An absent option counts as success and leaves target as it was, so the caller's default
// survives. A given value must read as an int within lo..hi inclusive: with 1..100, "0", "101" and
// "95x" all fail.
bool wholeNumber(const CliArgs& a, const char* name, int lo, int hi, int& target)
{
    if (!a.hasValue(name))
        return true;
    bool ok = false;
    const int v = QtValue(a, name).toInt(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    target = v;
    return true;
}

int run(const QStringList& args)
{
    // The first list names options that carry a value, the second plain switches; the code below
    // reads the first with hasValue/QtValue and the second with has.
    const CliArgs a = ParseVerbArgs(args, {{"width", "height", "percent", "keep", "aspect", "filter", "ext", "quality",
                                            "to", "overwrite"},
                                           {"only-zoom-out", "no-prefix", "no-width"}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError(kVerb, a, QString::fromLatin1(kHelp) + CliCommonHelp(), exitCode))
        return exitCode;

    TResizeOptions o;
    // Without --aspect every picture passes the ratio filter.
    o.aspect.mode = AspectMode::Any;
    o.size.onlyZoomOut = a.has("only-zoom-out");
    // 0 stands for "not given", since wholeNumber accepts only values of 1 or more for these.
    int width = 0, height = 0, percent = 0;
    if (!wholeNumber(a, "width", 1, 65535, width) || !wholeNumber(a, "height", 1, 65535, height) ||
        !wholeNumber(a, "percent", 1, 10000, percent) || !wholeNumber(a, "quality", 1, 100, o.jpegQuality))
        return ArgumentError(kVerb, QStringLiteral("--width/--height take 1..65535, --percent 1..10000, --quality 1..100"));
    if (percent > 0 && (width > 0 || height > 0))
        return ArgumentError(kVerb, QStringLiteral("give --percent or a size in pixels, not both"));
    if (percent == 0 && width == 0 && height == 0)
        return ArgumentError(kVerb, QStringLiteral("give --width, --height or --percent"));
    if (percent > 0) {
        o.size.mode = ResizeMode::Percent;
        o.size.percent = percent;
    } else {
        o.size.mode = ResizeMode::Pixels;
        o.size.newWidth = width;
        o.size.newHeight = height;
        // The ratio side follows from the sizes given: --width=800 alone gives ByWidth,
        // --height=600 alone gives ByHeight, and both together give None, which stretches the
        // picture.
        o.size.keep = height == 0 ? KeepRatio::ByWidth : width == 0 ? KeepRatio::ByHeight : KeepRatio::None;
        // An explicit --keep overrides the choice made above; an empty value leaves it.
        const QString keep = QtValue(a, "keep");
        if (keep == QLatin1String("width"))
            o.size.keep = KeepRatio::ByWidth;
        else if (keep == QLatin1String("height"))
            o.size.keep = KeepRatio::ByHeight;
        else if (keep == QLatin1String("none"))
            o.size.keep = KeepRatio::None;
        else if (!keep.isEmpty())
            return ArgumentError(kVerb, QStringLiteral("--keep takes width, height or none"));
        // The side that keeps the ratio must have a size: ByWidth needs width, ByHeight needs
        // height, and None needs both. For example, --height=600 --keep=width fails the first half
        // because width is 0, and --width=800 --keep=none fails the second half because height is
        // 0.
        if ((o.size.keep != KeepRatio::ByHeight && width == 0) || (o.size.keep != KeepRatio::ByWidth && height == 0))
            return ArgumentError(kVerb, QStringLiteral("the side that --keep uses needs its size"));
    }
    // Parsed only when given, so the Any set above stays otherwise.
    if (a.hasValue("aspect") && !parseAspect(QtValue(a, "aspect"), o.aspect))
        return ArgumentError(kVerb, QStringLiteral("--aspect takes any, between:LO:HI, at-least:X or at-most:X"));
    if (!o.aspect.Valid())
        return ArgumentError(kVerb, kMsgAspectBounds);
    // lanczos3 is used when --filter is absent.
    const QString filter = QtValue(a, "filter", QStringLiteral("lanczos3"));
    if (filter == QLatin1String("none"))
        o.filter = FilterSetting::None;
    else if (filter == QLatin1String("auto"))
        o.filter = FilterSetting::Automatic;
    else if (filter == QLatin1String("lanczos3"))
        o.filter = FilterSetting::Lanczos3;
    else
        return ArgumentError(kVerb, QStringLiteral("--filter takes lanczos3, auto or none"));
    // indexOf looks for an exact, case-sensitive match, so ".Jpg" gives -1 and is refused, while
    // ".JPG" is the default.
    o.extIndex = OutputExtensions().indexOf(QtValue(a, "ext", QStringLiteral(".JPG")));
    if (o.extIndex < 0)
        return ArgumentError(kVerb, QStringLiteral("--ext takes .BMP .JPG .TIF .bmp .jpg .tif"));
    o.prefix = !a.has("no-prefix");
    o.appendWidth = !a.has("no-width");
    TCliBatchHost::Mode overwrite;
    if (!TCliBatchHost::ReadMode(a, overwrite))
        return ArgumentError(kVerb, TCliBatchHost::kModeError);
    // The file list is checked only after every option, so an option error is reported first.
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError(kVerb, QStringLiteral("no files given"));
    // Without --to the outputs go beside their sources and o.folder is left unset.
    o.useNewPath = a.hasValue("to");
    if (o.useNewPath) {
        if (!PrepareToFolder(a, kVerb, o.folder))
            return kExitFailed;
    }
    TCliBatchHost host(overwrite);
    // The host carries the overwrite mode into the run; the value PrintBatchResults returns
    // becomes the exit code.
    return PrintBatchResults(files, CResizeImage(o).Run(files, host), kx::cli::out);
}

} // namespace

KX_CLI_VERB(batchResize, "batch-resize", "resize many pictures into new files (the resize tool's rules)", run);
