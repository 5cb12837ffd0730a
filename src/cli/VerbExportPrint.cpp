// kaleidopix-cli print-export: pictures prepared for a photo-print service, one file per print.
#include "settings/VxRegistryControl.h"
#include "cli/CliBatchHost.h"
#include "cli/CliVerb.h"
#include "cli/VerbExportOptions.h"
#include "exif/ExifInfo.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicRender.h"
#include "export/ExportPicSizeDefine.h"
#include "export/PrintExport.h"

using namespace kx::cli;
using namespace kx::exporter;

namespace {

// The list of print size names comes from the settings store, so the store has to be open before
// any help can be shown.
QString help(const CExportPicSizeDefine& sizes)
{
    return QStringLiteral(
               "Usage: kaleidopix-cli print-export [--size NAME] [--dpi N] [--to DIR] [--two-in-one [--gap G]]\n"
               "                                   [--margins] [--copies N] [--date | --date-format F]\n"
               "                                   [--memo TEXT | --memo-comment] [--filter F] FILE...\n"
               "\n"
               "Crops every picture to the print size's aspect (centred, largest area), resizes it to the\n"
               "size's pixels at the resolution, stamps the memo and the date, and writes\n"
               "[(NN)]SIZE_NAME.JPG: a portrait picture is turned to lie across (EXIF Orientation 6).\n"
               "  --size NAME      a print size of the settings (default 4R): %1\n"
               "  --dpi N          resolution 10..65535 (default 300)\n"
               "  --margins        keep the size's blank margins on a white paper\n"
               "  --two-in-one     two upright pictures of the same shape on one paper, the first on the right\n"
               "  --gap G          gap between them in 0.1 mm (default 3)\n"
               "  --copies N       number of prints, put in front of the name as (NN) (default 1)\n"
               "  --filter F       lanczos3 (default), auto or none\n")
               .arg(sizes.ComboLines().join(QStringLiteral(", ")))
        + ExportStampHelp() + CliCommonHelp();
}

int run(const QStringList& args)
{
    // The first list holds options that take a value and the second holds bare switches, matching
    // how the code below reads them with hasValue and has.
    const CliArgs a = ParseVerbArgs(args, {{"size", "dpi", "to", "gap", "copies", "date-format", "fixed-date", "memo",
                                            "filter", "type", "quality", "overwrite"},
                                           {"two-in-one", "margins", "date", "memo-comment", "no-auto-rotate"}});
    // The store is opened ahead of the help check, because help(sizes) needs the size table built
    // on it.
    const auto store = OpenExportSettings();
    CExportPicSizeDefine sizes(*store);
    int exitCode = kExitDone;
    if (EndsAtHelpOrError("print-export", a, help(sizes), exitCode))
        return exitCode;

    TExportPicDefaultSet defaults;
    TExportProcessOptions process;
    QString error;
    // The checks are chained, so only the first refused option's message is reported. Options not
    // given keep the defaults of TExportPicDefaultSet and TExportProcessOptions. --gap is counted
    // in 0.1 mm units.
    if (!ExportNumberOption(a, "dpi", 10, 65535, defaults.ExportDPI, error)
        || !ExportNumberOption(a, "gap", 1, 65535, defaults.BlankBP, error)
        || !ExportNumberOption(a, "copies", 1, 99, defaults.PrintNumber, error)
        || !ExportNumberOption(a, "quality", 1, 100, process.JpegQuality, error) || !ExportTypeOption(a, process.Extension, error))
        return ArgumentError("print-export", error);
    if (a.hasValue("size")) {
        // PositionOf gives a negative position for a name that is not in the size table; that case
        // is reported with the name as given.
        defaults.PhotoSize = sizes.PositionOf(QtValue(a, "size"));
        if (defaults.PhotoSize < 0)
            return ArgumentError("print-export", QStringLiteral("no print size named %1").arg(QtValue(a, "size")));
    }
    if (a.hasValue("filter")) {
        const QString f = QtValue(a, "filter");
        if (f == QLatin1String("none"))
            process.ResampleFilter = kResampleNone;
        else if (f == QLatin1String("auto"))
            process.ResampleFilter = kResampleAuto;
        else if (f == QLatin1String("lanczos3"))
            process.ResampleFilter = kResampleLanczos3;
        else
            return ArgumentError("print-export", QStringLiteral("--filter takes none, auto or lanczos3"));
    }
    TCliBatchHost::Mode mode;
    if (!TCliBatchHost::ReadMode(a, mode))
        return ArgumentError("print-export", TCliBatchHost::kModeError);
    // The engine is built in Print mode before ExportStampOption runs, because that function reads
    // the mode to choose the default print date format.
    CExportPicAndVideoBase stamping(*store, ExportMode::Print);
    ExportStampOptions stamp;
    if (!ExportStampOption(a, stamping, stamp, error))
        return ArgumentError("print-export", error);
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError("print-export", QStringLiteral("no files given"));
    // The folder is created only after every argument and the file list have been accepted.
    // Failing to create it counts as a run failure (kExitFailed), not an argument error.
    if (!ExportFolderOption(a, process.NewFolder, error)) {
        err(QStringLiteral("kaleidopix-cli print-export: %1\n").arg(error));
        return kExitFailed;
    }

    defaults.TwoInOne = a.has("two-in-one");
    defaults.AddBlank = a.has("margins");
    defaults.AutoRotate = !a.has("no-auto-rotate");
    // This runs after both --dpi and --gap are final. For example, the default gap of 3 (0.3 mm)
    // at 300 dpi comes to about 3.5 pixels before TenthMmToPixels applies its own rounding.
    defaults.GapPx = TenthMmToPixels(defaults.BlankBP, defaults.ExportDPI);
    defaults.MTextType = stamp.memoSource;
    defaults.MemoText = stamp.memo;
    defaults.AddDate = stamp.addDate;
    // The stamp for pictures without a shooting date is switched on only when --fixed-date
    // supplied a text.
    defaults.AddDateNP = !stamp.fixedDate.isEmpty();
    defaults.NoDateText = stamp.fixedDate;
    // Pixel sizes are computed from the final resolution, before the renderer uses the table.
    sizes.ComputePixels(defaults.ExportDPI);

    kx::exif::CExifInfo engine;
    CExportPicRender render(sizes, stamping, engine, defaults, process);
    CPrintExport exporter(render, sizes, defaults, process);
    std::vector<TExportFileSet> entries;
    // emplace_back returns the new entry, so only its Path is set here and every other field keeps
    // its default.
    for (const QString& f : files)
        entries.emplace_back().Path = f;
    TCliBatchHost host(mode);
    // Run's results, listed per file, go to PrintBatchResults, and its return value becomes the
    // verb's exit code.
    return PrintBatchResults(files, exporter.Run(entries, host), kx::cli::out);
}

} // namespace

KX_CLI_TEXT_VERB(printExport, "print-export", "prepare pictures for a photo-print service (size, crop, date stamp)", run);
