// set-comment, set-copyright and clear-record: the program's own record on the command line.
#include "cli/CliVerb.h"
#include "exif/ExifInfo.h"
#include "exiftools/ExifToolsCli.h"
#include "exiftools/ModifyExifRecord.h"

using namespace kx::exiftools;

namespace {

int argumentError(const char* verb, const QString& text)
{
    kx::cli::err(QStringLiteral("kaleidopix-cli %1: %2 (see %1 --help)\n").arg(QLatin1String(verb), text));
    return 2;
}

// Lines are joined by CR LF in the record, as the comment box joins them.
QString crlfLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

int runTextVerb(const char* verb, const QStringList& args, bool comment)
{
    const CliArgs a = ParseCliArgs(args, {"text", "overwrite"}, {"clear"});
    if (a.has("help")) {
        kx::cli::out(QStringLiteral("Usage: kaleidopix-cli %1 (--text=TEXT | --clear) FILE...\n"
                                    "Sets or clears the %2 kept in the program's own record at the end of the EXIF\n"
                                    "block (shown in place of %3); the camera's tags are not changed. A JPEG without\n"
                                    "EXIF gets the empty EXIF block first. The text is cut to 255 characters.\n\n"
                                    "  --text=TEXT   the new %2%4\n"
                                    "  --clear       remove it from the record\n")
                         .arg(QLatin1String(verb), comment ? QStringLiteral("comment") : QStringLiteral("copyright"),
                              comment ? QStringLiteral("UserComment") : QStringLiteral("Copyright"),
                              comment ? QStringLiteral(" (line breaks are kept)") : QString())
                     + CliCommonHelp());
        return 0;
    }
    if (!a.error.isEmpty())
        return argumentError(verb, a.error);
    if (a.has("clear") == a.values.contains("text"))
        return argumentError(verb, QStringLiteral("give either --text or --clear"));
    if (a.files.isEmpty())
        return argumentError(verb, QStringLiteral("no files given"));
    CModifyExifRecord::Options o;
    const CModifyExifRecord::Mode mode = a.has("clear") ? CModifyExifRecord::Mode::Clear : CModifyExifRecord::Mode::Change;
    if (comment) {
        o.memoMode = mode;
        o.memo = crlfLines(a.value("text"));
    } else {
        o.copyrightMode = mode;
        o.copyright = a.value("text");
    }
    kx::exif::CExifInfo engine;
    TCliBatchHost host(TCliBatchHost::Mode::No);
    return PrintBatchResults(a.files, CModifyExifRecord(engine, o).Run(a.files, host), kx::cli::out);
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
    const CliArgs a = ParseCliArgs(args, {"overwrite"}, {"date", "comment", "copyright"});
    if (a.has("help")) {
        kx::cli::out(QStringLiteral(
            "Usage: kaleidopix-cli clear-record [--date] [--comment] [--copyright] FILE...\n"
            "Clears parts of the program's own record (all three when none is named); a record left\n"
            "without any text is removed. The camera's tags are not changed.\n\n")
            + CliCommonHelp());
        return 0;
    }
    if (!a.error.isEmpty())
        return argumentError("clear-record", a.error);
    if (a.files.isEmpty())
        return argumentError("clear-record", QStringLiteral("no files given"));
    const bool all = !a.has("date") && !a.has("comment") && !a.has("copyright");
    CModifyExifRecord::Options o;
    const auto pick = [&](const char* part) {
        return all || a.has(QLatin1String(part)) ? CModifyExifRecord::Mode::Clear : CModifyExifRecord::Mode::Keep;
    };
    o.dateMode = pick("date");
    o.memoMode = pick("comment");
    o.copyrightMode = pick("copyright");
    kx::exif::CExifInfo engine;
    TCliBatchHost host(TCliBatchHost::Mode::No);
    return PrintBatchResults(a.files, CModifyExifRecord(engine, o).Run(a.files, host), kx::cli::out);
}

} // namespace

KX_CLI_VERB(setComment, "set-comment", "set or clear the comment of the own EXIF record", runSetComment);
KX_CLI_VERB(setCopyright, "set-copyright", "set or clear the copyright of the own EXIF record", runSetCopyright);
KX_CLI_VERB(clearRecord, "clear-record", "clear date, comment and/or copyright of the own EXIF record", runClearRecord);
