// set-comment, set-copyright and clear-record: the program's own record on the command line.
#include "cli/CliBatchHost.h"
#include "cli/CliVerb.h"
#include "exif/ExifInfo.h"
#include "exiftools/ModifyExifRecord.h"

using namespace kx::cli;
using namespace kx::exiftools;

namespace {

// Lines are joined by CR LF in the record, as the comment box joins them.
QString crlfLines(QString text)
{
    // Normalising first keeps existing CR LF pairs from doubling. "a\r\nb" becomes "a\nb" and then
    // "a\r\nb"; without this step it would become "a\r\r\nb". A lone CR is left as it is.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

int runTextVerb(const char* verb, const QStringList& args, bool comment)
{
    const CliArgs a = ParseVerbArgs(args, {{"text", "overwrite"}, {"clear"}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError(verb, a, QStringLiteral("Usage: kaleidopix-cli %1 (--text=TEXT | --clear) FILE...\n"
                                    "Sets or clears the %2 kept in the program's own record at the end of the EXIF\n"
                                    "block (shown in place of %3); the camera's tags are not changed. A JPEG without\n"
                                    "EXIF gets the empty EXIF block first. The text is cut to 255 characters.\n\n"
                                    "  --text=TEXT   the new %2%4\n"
                                    "  --clear       remove it from the record\n")
                         .arg(QLatin1String(verb), comment ? QStringLiteral("comment") : QStringLiteral("copyright"),
                              comment ? QStringLiteral("UserComment") : QStringLiteral("Copyright"),
                              comment ? QStringLiteral(" (line breaks are kept)") : QString())
                     + CliCommonHelp(), exitCode))
        return exitCode;
    // Exactly one must be given. Having both, or neither, makes the two tests equal and is
    // rejected.
    if (a.has("clear") == a.hasValue("text"))
        return ArgumentError(verb, QStringLiteral("give either --text or --clear"));
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError(verb, QStringLiteral("no files given"));
    CModifyExifRecord::Options o;
    // Clear is chosen whenever --clear is present; Change carries the --text value.
    const CModifyExifRecord::Mode mode = a.has("clear") ? CModifyExifRecord::Mode::Clear : CModifyExifRecord::Mode::Change;
    if (comment) {
        o.memoMode = mode;
        o.memo = crlfLines(QtValue(a, "text"));
    } else {
        o.copyrightMode = mode;
        o.copyright = QtValue(a, "text");
    }
    kx::exif::CExifInfo engine;
    TCliBatchHost host(TCliBatchHost::Mode::No);
    // Every file goes through CModifyExifRecord with the host fixed at Mode::No. The exit code is
    // whatever PrintBatchResults derives from the per-file results.
    return PrintBatchResults(files, CModifyExifRecord(engine, o).Run(files, host), kx::cli::out);
}

int runSetComment(const QStringList& args)
{
    return runTextVerb("set-comment", args, true);
}

int runSetCopyright(const QStringList& args)
{
    return runTextVerb("set-copyright", args, false);
}

int runClearRecord(const QStringList& args)
{
    const CliArgs a = ParseVerbArgs(args, {{"overwrite"}, {"date", "comment", "copyright"}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError("clear-record", a, QStringLiteral(
            "Usage: kaleidopix-cli clear-record [--date] [--comment] [--copyright] FILE...\n"
            "Clears parts of the program's own record (all three when none is named); a record left\n"
            "without any text is removed. The camera's tags are not changed.\n\n")
            + CliCommonHelp(), exitCode))
        return exitCode;
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError("clear-record", QStringLiteral("no files given"));
    // Naming none of the three flags means clearing all three.
    const bool all = !a.has("date") && !a.has("comment") && !a.has("copyright");
    CModifyExifRecord::Options o;
    const auto pick = [&](const char* part) {
        return all || a.has(part) ? CModifyExifRecord::Mode::Clear : CModifyExifRecord::Mode::Keep;
    };
    o.dateMode = pick("date");
    o.memoMode = pick("comment");
    o.copyrightMode = pick("copyright");
    kx::exif::CExifInfo engine;
    TCliBatchHost host(TCliBatchHost::Mode::No);
    return PrintBatchResults(files, CModifyExifRecord(engine, o).Run(files, host), kx::cli::out);
}

} // namespace

// Each macro registers one verb name, its summary and its runner.
KX_CLI_VERB(setComment, "set-comment", "set or clear the comment of the own EXIF record", runSetComment);
KX_CLI_VERB(setCopyright, "set-copyright", "set or clear the copyright of the own EXIF record", runSetCopyright);
KX_CLI_VERB(clearRecord, "clear-record", "clear date, comment and/or copyright of the own EXIF record", runClearRecord);
