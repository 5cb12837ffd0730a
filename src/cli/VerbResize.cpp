// kaleidopix-cli resize: one picture through the batch resize engine (shrink on load, resample,
// write by the output's extension).
#include "cli/CliVerb.h"

#include "common/batch/OverwritePolicy.h"
#include "imagetools/ResizeImage.h"
#include "imaging/ImageCodecs.h"

#include <QElapsedTimer>
#include <QFileInfo>

using namespace kx::imaging;

namespace {

// The help text. The extension list decides which OUT names pass the writer check in parse.
const char* const kHelp =
    "Usage: kaleidopix-cli resize --width W [--height H] [--filter none|lanczos3|auto] [--quality Q] IN OUT\n"
    "\n"
    "Resizes the picture IN and writes OUT; the output format follows OUT's extension\n"
    "(.jpg .jpeg .jpe .bmp .dib .png .tif .tiff). With only one of --width and --height the\n"
    "other side keeps the aspect ratio; with both the picture is stretched to W x H.\n"
    "  --filter   lanczos3 (default), none (plain pixel resize) or auto (Lanczos3 for small\n"
    "             targets, enlargements and strong reductions, else none)\n"
    "  --quality  JPEG quality 1..100 (default 95)\n"
    "JPEG input is decoded at the smallest DCT scale (in eighths) that stays at or above the target.\n"
    "The JPEG segments of a JPEG input (EXIF among them) are carried into a JPEG output.\n"
    "A damaged or cut-short input fails, with nothing written.\n";

struct Options {
    int width = 0, height = 0;
    int filterSetting = 2;
    int quality = 95;
    QString in, out;
};

// A whole number from lo to hi in the option's value, when it was given.
bool numberOption(const kx::cli::CliArgs& a, const char* name, int lo, int hi, int& target, QString& error)
{
    if (!a.hasValue(name))
        return true;
    bool ok = false;
    const int v = kx::cli::QtValue(a, name).toInt(&ok);
    if (!ok || v < lo || v > hi) {
        error = QStringLiteral("--%1 needs a number from %2 to %3").arg(QLatin1String(name)).arg(lo).arg(hi);
        return false;
    }
    target = v;
    return true;
}

// The checks run in a fixed order and the first failure is returned: numbers, filter, exactly two
// files, at least one side, then a writer for OUT's extension. The input file itself is only
// opened by ResizePictureFile.
bool parse(const kx::cli::CliArgs& a, Options& o, QString& error)
{
    if (!numberOption(a, "width", 1, 65535, o.width, error) || !numberOption(a, "height", 1, 65535, o.height, error) ||
        !numberOption(a, "quality", 1, 100, o.quality, error))
        return false;
    if (a.hasValue("filter")) {
        const QString f = kx::cli::QtValue(a, "filter");
        if (f == QLatin1String("none"))
            o.filterSetting = 0;
        else if (f == QLatin1String("auto"))
            o.filterSetting = 1;
        else if (f == QLatin1String("lanczos3"))
            o.filterSetting = 2;
        else {
            error = QStringLiteral("--filter takes none, lanczos3 or auto");
            return false;
        }
    }
    const QStringList files = kx::cli::QtFiles(a);
    if (files.size() != 2) {
        error = QStringLiteral("give one input and one output file");
        return false;
    }
    if (o.width == 0 && o.height == 0) {
        error = QStringLiteral("give --width, --height or both");
        return false;
    }
    // Checking the output extension here refuses an unwritable target before the input is decoded.
    if (!canWriteExtension(QFileInfo(files[1]).suffix())) {
        error = QStringLiteral("no writer for the extension of %1").arg(files[1]);
        return false;
    }
    o.in = files[0];
    o.out = files[1];
    return true;
}

int run(const QStringList& args)
{
    const kx::cli::CliArgs a = kx::cli::ParseVerbArgs(args, {{"width", "height", "filter", "quality"}, {}});
    int exitCode = kx::cli::kExitDone;
    if (kx::cli::EndsAtHelpOrError("resize", a, QString::fromLatin1(kHelp), exitCode))
        return exitCode;
    Options o;
    QString error;
    if (!parse(a, o, error))
        return kx::cli::ArgumentError("resize", error);
    // The timer starts after parsing, so the reported milliseconds cover building the options and
    // ResizePictureFile.
    QElapsedTimer timer;
    timer.start();
    // Width alone keeps the ratio by the width, height alone by the height, both stretch.
    kx::imagetools::TResizeOptions options;
    options.size.mode = kx::imagetools::ResizeMode::Pixels;
    // With onlyZoomOut off, an enlargement is carried out rather than skipped.
    options.size.onlyZoomOut = false;
    options.size.newWidth = o.width;
    options.size.newHeight = o.height;
    // Example: --width 800 alone gives ByWidth with newHeight 0, so the height follows the
    // picture's ratio. --width 800 --height 600 gives None, and the picture is stretched to
    // 800x600.
    options.size.keep = o.height == 0  ? kx::imagetools::KeepRatio::ByWidth
                        : o.width == 0 ? kx::imagetools::KeepRatio::ByHeight
                                       : kx::imagetools::KeepRatio::None;
    options.aspect.mode = kx::imagetools::AspectMode::Any;
    options.filter = kx::imagetools::FilterSetting(o.filterSetting);
    options.jpegQuality = o.quality;
    const kx::imagetools::TResizeOutcome r =
        kx::imagetools::ResizePictureFile(o.in, options, [&](QSize) { return o.out; });
    if (!kx::common::IsResultDone(r.result)) {
        // A zero new size gets a fixed text. Otherwise the engine's reason is used, and when that
        // is empty, the result code itself is printed.
        const QString why = r.result == kx::imagetools::kResultBadNewSize ? QStringLiteral("new size is zero") : r.reason;
        kx::cli::out(QStringLiteral("%1: failed: %2\n").arg(o.in, why.isEmpty() ? r.result : why));
        return 1;
    }
    // Example from the help's decoding rule: 4000x3000 to a width of 800 decodes at 2/8 (1000
    // wide, not below 800), since 1/8 would give only 500.
    kx::cli::out(QStringLiteral("%1 -> %2: %3x%4 -> %5x%6, %7, decoded at %8/8, %9 ms\n")
                     .arg(o.in, o.out)
                     .arg(r.from.width())
                     .arg(r.from.height())
                     .arg(r.to.width())
                     .arg(r.to.height())
                     .arg(r.filter == ResampleFilter::Lanczos3 ? QStringLiteral("lanczos3") : QStringLiteral("no filter"))
                     .arg(r.decodeEighths)
                     .arg(timer.elapsed()));
    return 0;
}

} // namespace

KX_CLI_VERB(resize, "resize", "resize a picture (shrink on load, Lanczos3) and write it by extension", run);
