/*
 * Parses the command-line options that print-export and video-export share into the structures
 * those verbs hand to the export engine. Each parser returns true and leaves its target untouched
 * when its option is absent, so struct defaults stand. On a refused value a parser returns false
 * with a one-line message in error, which lets a verb chain the parsers with || and report the
 * first failure. ExportStampOption needs a stamping engine already built for the verb's mode,
 * because the default date format and the format check both come from it.
 */
#include "cli/VerbExportOptions.h"

#include "settings/ProgramValues.h"
#include "settings/VxRegistryControl.h"
#include "cli/CliVerb.h"
#include "common/PathText.h"
#include "export/ExportPicAndVideoBase.h"

#include <QDir>
#include <QRegularExpression>

namespace kx::cli {

// A value that is not a whole number, or lies outside lo..hi inclusive, is refused. For example,
// --dpi 5 with lo 10 and hi 65535 gives "--dpi needs a number from 10 to 65535".
bool ExportNumberOption(const CliArgs& a, const char* name, int lo, int hi, int& target, QString& error)
{
    if (!a.hasValue(name))
        return true;
    bool ok = false;
    const int v = QtValue(a, name).toInt(&ok);
    if (!ok || v < lo || v > hi) {
        error = QStringLiteral("--%1 needs a number from %2 to %3").arg(QLatin1String(name)).arg(lo).arg(hi);
        return false;
    }
    target = v;
    return true;
}

bool ExportTypeOption(const CliArgs& a, QString& extension, QString& error)
{
    if (!a.hasValue("type"))
        return true;
    const QString t = QtValue(a, "type");
    // The match is exact and case-sensitive, so ".Jpg", or "JPG" without the dot, is refused; an
    // accepted text is stored as written.
    static const QStringList allowed = {QStringLiteral(".JPG"), QStringLiteral(".BMP"), QStringLiteral(".jpg"),
                                        QStringLiteral(".bmp")};
    if (!allowed.contains(t)) {
        error = QStringLiteral("--type takes .JPG, .BMP, .jpg or .bmp");
        return false;
    }
    extension = t;
    return true;
}

bool ExportFolderOption(const CliArgs& a, QString& folder, QString& error)
{
    if (!a.hasValue("to"))
        return true;
    const QString to = QtValue(a, "to").trimmed();
    if (to.isEmpty()) {
        error = QStringLiteral("--to needs a folder");
        return false;
    }
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(to)) {
        error = QStringLiteral("cannot create the folder %1").arg(to);
        return false;
    }
    folder = common::WithTrailingBackslash(to);
    return true;
}

bool ExportStampOption(const CliArgs& a, exporter::CExportPicAndVideoBase& stamping, ExportStampOptions& o,
                       QString& error)
{
    // The two memo sources exclude each other. --memo must carry a value, while --memo-comment is
    // a bare switch.
    if (a.hasValue("memo") && a.has("memo-comment")) {
        error = QStringLiteral("give either --memo or --memo-comment");
        return false;
    }
    if (a.hasValue("memo")) {
        o.memoSource = exporter::kMemoCommonText;
        o.memo = QtValue(a, "memo");
        if (o.memo.isEmpty()) {
            error = QStringLiteral("--memo needs a text");
            return false;
        }
    } else if (a.has("memo-comment")) {
        o.memoSource = exporter::kMemoOwnComment;
    }
    // Either switch turns the date stamp on. An explicit --date-format wins; otherwise the
    // engine's mode picks the print or the video default. The chosen format is parsed at once, so
    // a bad format stops the verb before any file is read.
    if (a.hasValue("date-format") || a.has("date")) {
        o.addDate = true;
        o.dateFormat = a.hasValue("date-format") ? QtValue(a, "date-format")
                       : stamping.Mode() == exporter::ExportMode::Print
                           ? exporter::CExportPicAndVideoBase::kDefaultPrintDateFormat
                           : exporter::CExportPicAndVideoBase::kDefaultVideoDateFormat;
        const int e = stamping.ParseDateFormat(o.dateFormat);
        if (e != exporter::kDateFormatOk) {
            error = QStringLiteral("the date format has an error (%1)").arg(e);
            return false;
        }
    }
    // After trimming, the pattern checks only the layout of digits, slashes, the space and the
    // colons. o.fixedDate is filled before the check, so on failure it already holds the refused
    // text.
    if (a.hasValue("fixed-date")) {
        o.fixedDate = QtValue(a, "fixed-date").trimmed();
        static const QRegularExpression date(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
        if (!date.match(o.fixedDate).hasMatch()) {
            error = QStringLiteral("--fixed-date takes YYYY/MM/DD HH:MM:SS");
            return false;
        }
    }
    return true;
}

// The caller owns the store. The size table and the stamping engine are built on *store, so it
// must outlive them.
std::unique_ptr<settings::TVxRegistryControl> OpenExportSettings()
{
    auto store = std::make_unique<settings::TVxRegistryControl>();
    store->SetRootPath(settings::kSettingsRoot);
    return store;
}

QString ExportStampHelp()
{
    return QStringLiteral(
        "  --memo TEXT          stamp TEXT on every picture\n"
        "  --memo-comment       stamp each picture's own comment (the program's EXIF record)\n"
        "  --date               stamp the shooting date in the default format\n"
        "  --date-format F      stamp the shooting date in format F: literal text with the fields\n"
        "                       <Y:4> <Y:2> <M> <D> <H> <I> (minute) <S> <W> (week name) and <R:n>\n"
        "                       (line break, n = gap to the next line in the length unit)\n"
        "  --fixed-date D       stamp D (YYYY/MM/DD HH:MM:SS) on pictures without a shooting date\n"
        "  --type T             .JPG (default), .BMP, .jpg or .bmp\n"
        "  --quality Q          JPEG quality 1..100 (default 95)\n"
        "  --to DIR             output folder (created when missing); default: each picture's folder\n"
        "  --no-auto-rotate     do not turn pictures upright by their EXIF orientation\n"
        "The text looks (fonts, colours, places) are those the export windows saved in the settings.\n");
}

} // namespace kx::cli
