// kaleidopix-cli video-export: pictures as frames of one video size.
#include "settings/VxRegistryControl.h"
#include "cli/CliBatchHost.h"
#include "cli/CliVerb.h"
#include "cli/VerbExportOptions.h"
#include "exif/ExifInfo.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportSource.h"
#include "export/VideoExport.h"

#include <QRegularExpression>

using namespace kx::cli;
using namespace kx::exporter;

namespace {

const char* const kHelp =
    "Usage: kaleidopix-cli video-export --frame WxH [--to DIR] [--no-aspect] [--fill-area]\n"
    "                                   [--fill-colour RRGGBB] [--date | --date-format F] [--memo TEXT] FILE...\n"
    "\n"
    "Makes every picture a frame of W x H pixels named AVI_NAME.JPG: a landscape picture is cropped\n"
    "to the frame's aspect (centred, largest area); a portrait one is fitted inside and framed with\n"
    "the fill colour. Texts are stamped in pixel units.\n"
    "  --frame WxH          frame size, for example 720x576 (PAL DVD) or 720x480 (NTSC DVD)\n"
    "  --keep-aspect        crop portrait pictures to the frame's aspect too\n"
    "  --no-aspect          fit every picture inside the frame instead of cropping it\n"
    "  --fill-area          with --no-aspect: stretch to the whole frame\n"
    "  --fill-colour RRGGBB colour around a fitted picture (default 0000FF, blue)\n";

int run(const QStringList& args)
{
    const CliArgs a = ParseVerbArgs(args, {{"frame", "to", "fill-colour", "date-format", "fixed-date", "memo", "type",
                                            "quality", "overwrite"},
                                           {"keep-aspect", "no-aspect", "fill-area", "date", "memo-comment",
                                            "no-auto-rotate"}});
    int exitCode = kExitDone;
    // Unlike print-export, the help needs nothing from the settings, so the store is opened only
    // after every argument check has passed.
    if (EndsAtHelpOrError("video-export", a, QString::fromLatin1(kHelp) + ExportStampHelp() + CliCommonHelp(), exitCode))
        return exitCode;
    TExportVideoDefaultSet defaults;
    TExportProcessOptions process;
    QString error;
    if (!ExportNumberOption(a, "quality", 1, 100, process.JpegQuality, error) || !ExportTypeOption(a, process.Extension, error))
        return ArgumentError("video-export", error);
    if (a.hasValue("frame")) {
        // Each side takes 1 to 5 digits, with optional spaces around the x, so "720 x 576" is
        // accepted. A text that does not match yields 0 for both sides. "0x576" and "99999x1" fail
        // the range check and get the same message. Without --frame, the sizes in
        // TExportVideoDefaultSet stay as they are.
        static const QRegularExpression frame(QStringLiteral("^(\\d{1,5})\\s*x\\s*(\\d{1,5})$"));
        const QRegularExpressionMatch m = frame.match(QtValue(a, "frame").trimmed());
        const int w = m.hasMatch() ? m.captured(1).toInt() : 0, h = m.hasMatch() ? m.captured(2).toInt() : 0;
        if (w < 1 || h < 1 || w > 65535 || h > 65535)
            return ArgumentError("video-export", QStringLiteral("--frame takes WxH, for example 720x576"));
        defaults.VideoWidth = w;
        defaults.VideoHeight = h;
    }
    if (a.hasValue("fill-colour")) {
        bool ok = false;
        const QString c = QtValue(a, "fill-colour");
        // The value is read as hexadecimal. The length check also refuses short forms such as
        // "FFF".
        const uint rgb = c.toUInt(&ok, 16);
        if (!ok || c.size() != 6)
            return ArgumentError("video-export", QStringLiteral("--fill-colour takes RRGGBB in hexadecimal"));
        defaults.FillColor = Rgb(int(rgb >> 16), int(rgb >> 8), int(rgb));
    }
    if (a.has("keep-aspect") && a.has("no-aspect"))
        return ArgumentError("video-export", QStringLiteral("give either --keep-aspect or --no-aspect"));
    TCliBatchHost::Mode mode;
    if (!TCliBatchHost::ReadMode(a, mode))
        return ArgumentError("video-export", TCliBatchHost::kModeError);
    // The store is opened only now, once every argument has been accepted.
    const auto store = OpenExportSettings();
    // Video mode makes ExportStampOption fall back to the video date format when only --date is
    // given.
    CExportPicAndVideoBase stamping(*store, ExportMode::Video);
    ExportStampOptions stamp;
    if (!ExportStampOption(a, stamping, stamp, error))
        return ArgumentError("video-export", error);
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError("video-export", QStringLiteral("no files given"));
    if (!ExportFolderOption(a, process.NewFolder, error)) {
        err(QStringLiteral("kaleidopix-cli video-export: %1\n").arg(error));
        return kExitFailed;
    }
    // The cropping-to-aspect default is set for every picture unless --keep-aspect was given.
    defaults.NoAspectSP = !a.has("keep-aspect");
    defaults.AutoRotate = !a.has("no-auto-rotate");
    defaults.MTextType = stamp.memoSource;
    defaults.MemoText = stamp.memo;
    defaults.AddDate = stamp.addDate;
    defaults.AddDateNP = !stamp.fixedDate.isEmpty();
    defaults.NoDateText = stamp.fixedDate;

    kx::exif::CExifInfo engine;
    CExportVideo exporter(stamping, engine, defaults, process);
    std::vector<TExportFileSet> entries;
    for (const QString& f : files) {
        TExportFileSet e;
        e.Path = f;
        // Only with --no-aspect or --fill-area does the entry get the picture's own defaults, read
        // from the file through the EXIF engine. Otherwise the entry carries only its path.
        if (a.has("no-aspect") || a.has("fill-area")) {
            // The picture's own defaults first, then the command line's choice over them.
            exporter.ApplyDefaults(e, ReadPictureFacts(f, engine));
            // --no-aspect forces KeepAspect off. With --fill-area alone, the value set by
            // ApplyDefaults is kept.
            e.KeepAspect = !a.has("no-aspect") ? e.KeepAspect : false;
            e.MustFillArea = a.has("fill-area");
        }
        entries.push_back(e);
    }
    TCliBatchHost host(mode);
    // The results per file, together with PrintBatchResults, give the exit code, just as in
    // print-export.
    return PrintBatchResults(files, exporter.Run(entries, host), kx::cli::out);
}

} // namespace

KX_CLI_TEXT_VERB(videoExport, "video-export", "make pictures into video frames of one size (crop, fill, stamps)", run);
