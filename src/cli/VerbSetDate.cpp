// set-date, shift-date and restore-date: the shooting date tools on the command line.
#include "cli/CliVerb.h"
#include "exif/ExifInfo.h"
#include "exiftools/ExifToolsCli.h"
#include "exiftools/ModifyDateTime.h"
#include "exiftools/ModifyExifRecord.h"
#include "exiftools/ShiftDateTime.h"

#include <QRegularExpression>

using namespace kx::exiftools;

namespace {

int argumentError(const char* verb, const QString& text)
{
    kx::cli::err(QStringLiteral("kaleidopix-cli %1: %2 (see %1 --help)\n").arg(QLatin1String(verb), text));
    return 2;
}

// Six numbers separated by ':', '/', ' ' or '-' (the sign of a shift is taken off before).
bool parseSix(const QString& text, int f[6])
{
    const QStringList parts = text.trimmed().split(QRegularExpression(QStringLiteral("[:/ T-]+")), Qt::SkipEmptyParts);
    if (parts.size() != 6)
        return false;
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        f[i] = parts[i].toInt(&ok);
        if (!ok || f[i] < 0 || f[i] > 65535)
            return false;
    }
    return true;
}

bool validDate(const int f[6])
{
    return f[0] >= 1 && f[1] >= 1 && f[1] <= 12 && f[2] >= 1 && f[2] <= 31 && f[3] <= 23 && f[4] <= 59 && f[5] <= 59;
}

bool hostFrom(const CliArgs& a, TCliBatchHost::Mode& mode)
{
    mode = TCliBatchHost::Mode::Ask;
    return !a.values.contains(QStringLiteral("overwrite"))
        || TCliBatchHost::ParseMode(a.value(QStringLiteral("overwrite")), mode);
}

int runSetDate(const QStringList& args)
{
    const CliArgs a = ParseCliArgs(args, {"date", "overwrite"}, {"zoma"});
    if (a.has("help")) {
        kx::cli::out(QStringLiteral(
            "Usage: kaleidopix-cli set-date (--date=\"YYYY:MM:DD HH:MM:SS\" | --zoma) FILE...\n"
            "Writes the date into each JPEG's DateTimeOriginal entry (same length, no tag added); a JPEG\n"
            "without EXIF gets the empty EXIF block first. The own record, when present, is kept.\n\n"
            "  --date=DATE   the date to set (year 1..65535, the others as on a clock)\n"
            "  --zoma        copy each picture's own-record date into DateTimeOriginal instead\n")
            + CliCommonHelp());
        return 0;
    }
    if (!a.error.isEmpty())
        return argumentError("set-date", a.error);
    TCliBatchHost::Mode mode;
    if (!hostFrom(a, mode))
        return argumentError("set-date", QStringLiteral("--overwrite takes ask, yes, no or skip"));
    CModifyDateTime::Options o;
    o.zomaTime = a.has("zoma");
    if (o.zomaTime == a.values.contains("date"))
        return argumentError("set-date", QStringLiteral("give either --date or --zoma"));
    if (!o.zomaTime) {
        int f[6];
        if (!parseSix(a.value("date"), f) || !validDate(f))
            return argumentError("set-date", QStringLiteral("'%1' is not a date YYYY:MM:DD HH:MM:SS").arg(a.value("date")));
        o.year = f[0], o.month = f[1], o.day = f[2], o.hour = f[3], o.minute = f[4], o.second = f[5];
    }
    if (a.files.isEmpty())
        return argumentError("set-date", QStringLiteral("no files given"));
    // Setting one date asks nothing and gives the same file whatever the order, so the files are
    // shared among threads, each with its own engine.
    // Each thread flushes its files as one write group; a file whose replacement fails at the
    // commit gets the failure text after all.
    const BatchReport report = RunChunksInParallel(a.files, [&](const QStringList& chunk) {
        kx::exif::CExifInfo engine;
        TCliBatchHost host(mode);
        engine.BeginWriteGroup();
        BatchReport r = CModifyDateTime(engine, o).Run(chunk, host);
        const std::vector<std::string> failed = engine.CommitWriteGroup();
        for (const std::string& f : failed) {
            for (int i = 0; i < r.processed && i < chunk.size(); ++i) {
                if (NativePath(chunk[i]) == f)
                    r.results[size_t(i)] = QStringLiteral("对图形文件操作失败");
            }
        }
        return r;
    });
    return PrintBatchResults(a.files, report, kx::cli::out);
}

int runShiftDate(const QStringList& args)
{
    const CliArgs a = ParseCliArgs(args, {"by", "overwrite"}, {});
    if (a.has("help")) {
        kx::cli::out(QStringLiteral(
            "Usage: kaleidopix-cli shift-date --by=[+|-]Y:M:D:H:M:S FILE...\n"
            "Moves each JPEG's shooting date (own record, else DateTimeOriginal, DateTimeDigitized or\n"
            "DateTime) forward (+, the default) or backward (-) by the distance and writes the result\n"
            "into DateTimeOriginal. Each field is 0..65535; a result before the year 1000 fails.\n\n"
            "  --by=DIST     for example --by=+0:0:0:8:0:0 (8 hours later) or --by=-0:0:1:0:0:0\n")
            + CliCommonHelp());
        return 0;
    }
    if (!a.error.isEmpty())
        return argumentError("shift-date", a.error);
    TCliBatchHost::Mode mode;
    if (!hostFrom(a, mode))
        return argumentError("shift-date", QStringLiteral("--overwrite takes ask, yes, no or skip"));
    QString by = a.value("by").trimmed();
    CShiftDateTime::Options o;
    if (by.startsWith(QLatin1Char('-')) || by.startsWith(QLatin1Char('+'))) {
        o.backward = by.startsWith(QLatin1Char('-'));
        by.remove(0, 1);
    }
    int f[6];
    if (!parseSix(by, f))
        return argumentError("shift-date", QStringLiteral("--by needs [+|-]Y:M:D:H:M:S"));
    o.distance = {f[0], f[1], f[2], f[3], f[4], f[5]};
    if (a.files.isEmpty())
        return argumentError("shift-date", QStringLiteral("no files given"));
    kx::exif::CExifInfo engine;
    TCliBatchHost host(mode);
    return PrintBatchResults(a.files, CShiftDateTime(engine, o).Run(a.files, host), kx::cli::out);
}

int runRestoreDate(const QStringList& args)
{
    const CliArgs a = ParseCliArgs(args, {"overwrite"}, {});
    if (a.has("help")) {
        kx::cli::out(QStringLiteral(
            "Usage: kaleidopix-cli restore-date FILE...\n"
            "Brings back the camera's own shooting date: clears the date of the program's own record\n"
            "(which overrides the camera's tags when read); its comment and copyright stay. A record\n"
            "left without any text is removed. The camera's tags are not touched.\n\n")
            + CliCommonHelp());
        return 0;
    }
    if (!a.error.isEmpty())
        return argumentError("restore-date", a.error);
    if (a.files.isEmpty())
        return argumentError("restore-date", QStringLiteral("no files given"));
    CModifyExifRecord::Options o;
    o.dateMode = CModifyExifRecord::Mode::Clear;
    kx::exif::CExifInfo engine;
    TCliBatchHost host(TCliBatchHost::Mode::No);
    return PrintBatchResults(a.files, CModifyExifRecord(engine, o).Run(a.files, host), kx::cli::out);
}

} // namespace

KX_CLI_VERB(setDate, "set-date", "set DateTimeOriginal of JPEG files (given date or own-record date)", runSetDate);
KX_CLI_VERB(shiftDate, "shift-date", "move the shooting date of JPEG files forward or backward", runShiftDate);
KX_CLI_VERB(restoreDate, "restore-date", "clear the own-record date so the camera's date shows again", runRestoreDate);
