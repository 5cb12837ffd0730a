// kaleidopix-cli id-photo: ID photos laid out on 3R, 4R or 5R sheets.
#include "cli/CliBatchHost.h"
#include "cli/CliVerb.h"
#include "cli/VerbExportOptions.h"
#include "exif/ExifInfo.h"
#include "export/IdPhotoExport.h"

#include <QDateTime>

using namespace kx::cli;
using namespace kx::exporter;

namespace {

// The options listed here must match the lists passed to ParseVerbArgs below, which also accept
// --overwrite.
const char* const kHelp =
    "Usage: kaleidopix-cli id-photo [--paper 3R|4R|5R] [--size 1|2] [--dpi N] [--to DIR] [--mixed]\n"
    "                               [--fixed-layout] [--gap G] [--own-size=S FILE] FILE...\n"
    "\n"
    "Crops every picture to an ID photo (centred, largest area), resizes it with Lanczos3 and lays\n"
    "copies out on a white sheet with margins and gaps for cutting.\n"
    "  --paper P        sheet 3R (5x3.5 inches), 4R (6x4, default) or 5R (7x5)\n"
    "  --size S         1 (1x1.5 inches) or 2 (1.5x2, default)\n"
    "  --dpi N          resolution 10..65535 (default 300)\n"
    "  --mixed          the pictures fill the positions in turn (round robin) on sheets named by\n"
    "                   paper digit, size, start time and number: 42_YYYYMMDDHHMMSS_001.JPG for 4R\n"
    "                   sheets of size 2; otherwise one sheet per picture named by paper, size and\n"
    "                   the picture's name: 4R2_NAME.JPG\n"
    "  --fixed-layout   keep the photos' nominal size and fit as many as the sheet margins allow\n"
    "                   (default: shrink the photos to keep the sheet margins)\n"
    "  --gap G          gap between photos in 0.1 mm (default 3)\n"
    "  --own-size=S     an ID size of its own (1 or 2) for the file that follows: its own sheet\n"
    "                   of that size; with --mixed on 2-inch sheets, 1 puts a 1-inch photo\n"
    "                   centred in each 2-inch cell the file takes\n"
    "  --type T         .JPG (default), .BMP, .jpg or .bmp\n"
    "  --quality Q      JPEG quality 1..100 (default 95)\n"
    "  --to DIR         output folder (created when missing); default: the sheet's first picture's folder\n"
    "  --no-auto-rotate do not turn pictures upright by their EXIF orientation\n";

int run(const QStringList& args)
{
    const CliArgs a = ParseVerbArgs(args, {{"paper", "size", "dpi", "to", "gap", "type", "quality", "overwrite", "own-size"},
                                           {"mixed", "fixed-layout", "no-auto-rotate"}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError("id-photo", a, QString::fromLatin1(kHelp) + CliCommonHelp(), exitCode))
        return exitCode;
    // These defaults stay when --dpi or --gap is absent.
    int dpi = 300, gap = 3;
    TRegExportProcess process;
    QString error;
    // The checks stop at the first failure, so error holds the message of the option that failed.
    if (!ExportNumberOption(a, "dpi", 10, 65535, dpi, error) || !ExportNumberOption(a, "gap", 0, 65535, gap, error)
        || !ExportNumberOption(a, "quality", 1, 100, process.JpegQuality, error) || !ExportTypeOption(a, process.Extension, error))
        return ArgumentError("id-photo", error);
    // Maps "1" and "2" to the ID size constants and anything else to -1; it is shared by --size
    // and --own-size.
    const auto idSize = [](const QString& text) {
        return text == QLatin1String("1") ? kIdSize1Inch : text == QLatin1String("2") ? kIdSize2Inch : -1;
    };
    int paper = kIdPaper4R, size = kIdSize2Inch;
    if (a.hasValue("paper")) {
        // Upper-cased first, so "4r" is accepted as well.
        const QString p = QtValue(a, "paper").toUpper();
        paper = p == QLatin1String("3R") ? kIdPaper3R : p == QLatin1String("4R") ? kIdPaper4R : p == QLatin1String("5R") ? kIdPaper5R : -1;
        if (paper < 0)
            return ArgumentError("id-photo", QStringLiteral("--paper takes 3R, 4R or 5R"));
    }
    if (a.hasValue("size")) {
        size = idSize(QtValue(a, "size"));
        if (size < 0)
            return ArgumentError("id-photo", QStringLiteral("--size takes 1 or 2"));
    }
    TCliBatchHost::Mode mode;
    if (!TCliBatchHost::ReadMode(a, mode))
        return ArgumentError("id-photo", TCliBatchHost::kModeError);
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError("id-photo", QStringLiteral("no files given"));
    const bool mixed = a.has("mixed");
    // --own-size may be given several times, each for the file after it.
    std::vector<int> ownSize(size_t(files.size()), -1);
    // g.filesBefore counts the files before the option, which is the index of the file after it:
    // in "a.jpg --own-size=1 b.jpg" it is 1, meaning b.jpg. With no file after it, the index
    // equals the file count and is refused. A later --own-size for the same file overwrites an
    // earlier one.
    for (const CliArgs::Given& g : a.given) {
        if (g.name != "own-size")
            continue;
        const int s = idSize(QtText(g.value));
        if (s < 0 || g.filesBefore >= ownSize.size())
            return ArgumentError("id-photo", QStringLiteral("--own-size takes 1 or 2 and a file after it"));
        // In a mixed run an own size must equal --size, or be 1 on 2-inch sheets; --size=1 with
        // --own-size=2 is refused.
        if (mixed && s != size && !(size == kIdSize2Inch && s == kIdSize1Inch))
            return ArgumentError("id-photo", QStringLiteral("in a --mixed run only 2-inch sheets take a picture of another size (1)"));
        ownSize[g.filesBefore] = s;
    }
    // A folder problem here ends the run as a failure, not as an argument error.
    if (!ExportFolderOption(a, process.NewFolder, error)) {
        err(QStringLiteral("kaleidopix-cli id-photo: %1\n").arg(error));
        return kExitFailed;
    }
    // --fixed-layout turns off shrinking and picks the second set of first margins; the other two
    // margin sets are the same in both modes.
    const bool adjust = !a.has("fixed-layout");
    TRegExportDefaultSet defaults = TRegExportDefaultSet::FromTenths(
        dpi, gap, adjust ? TIdMargins{9, 5, 15, 5} : TIdMargins{50, 40, 50, 40}, TIdMargins{0, 0, 0, 0}, TIdMargins{8, 9, 8, 9});
    defaults.AdjustRS = adjust;
    defaults.MixMode = mixed ? kIdMixed : kIdOnePerson;
    defaults.ComboSize = paper;
    defaults.RegSize = size;
    defaults.AutoRotate = !a.has("no-auto-rotate");

    kx::exif::CExifInfo engine;
    CIdPhotoExport exporter(engine, defaults, process);
    std::vector<TRegExportFileSet> entries;
    // entries is parallel to files. Only files with an own size are marked Initialized with the
    // run's paper and their own size; the rest are left to the defaults.
    for (int i = 0; i < files.size(); ++i) {
        TRegExportFileSet& e = entries.emplace_back();
        e.Path = files[i];
        if (ownSize[size_t(i)] >= 0) {
            // Set as the window leaves a picture whose size was chosen by hand.
            e.Initialized = true;
            e.ComboSize = paper;
            e.RegSize = ownSize[size_t(i)];
        }
    }
    TCliBatchHost host(mode);
    // The start time is taken once for the whole run, so every mixed sheet of the run shares it in
    // its name.
    return PrintBatchResults(files, exporter.Run(entries, host, QDateTime::currentDateTime()), kx::cli::out);
}

} // namespace

KX_CLI_VERB(idPhoto, "id-photo", "lay ID photos out on 3R, 4R or 5R sheets", run);
