// set-date, shift-date and restore-date: the shooting date tools on the command line.
#include "cli/CliBatchHost.h"
#include "cli/CliVerb.h"
#include "cli/SetDateCommand.h"
#include "exif/ExifInfo.h"
#include "exiftools/ModifyExifRecord.h"
#include "exiftools/ShiftDateTime.h"
#include "exiftools/plain/TimeZoneShift.h"

using namespace kx::cli;
using namespace kx::exiftools;

namespace {

// The same code as in the front program, so both give the same answers.
int runSetDate(const QStringList& args)
{
    // Each argument is converted with NativePath and handed to RunSetDateCommand. That is the same
    // entry the front program calls for set-date, so both paths parse the arguments identically.
    std::vector<std::string> native;
    for (const QString& a : args)
        native.push_back(NativePath(a));
    return kx::cli::RunSetDateCommand(native);
}

int runShiftDate(const QStringList& args)
{
    // by, tz-from, tz-to and overwrite take values; there are no bare flags.
    const CliArgs a = ParseVerbArgs(args, {{"by", "tz-from", "tz-to", "overwrite"}, {}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError("shift-date", a, QStringLiteral(
            "Usage: kaleidopix-cli shift-date [--by=[+|-]Y:M:D:H:M:S] [--tz-from=OFFSET --tz-to=OFFSET] FILE...\n"
            "Moves each JPEG's shooting date (own record, else DateTimeOriginal, DateTimeDigitized or\n"
            "DateTime) forward (+, the default) or backward (-) by the distance and writes the result\n"
            "into DateTimeOriginal. Each field is 0..65535; a result before the year 1000 fails.\n\n"
            "  --by=DIST     for example --by=+0:0:0:8:0:0 (8 hours later) or --by=-0:0:1:0:0:0\n"
            "  --tz-from=OFFSET --tz-to=OFFSET\n"
            "                the dates were taken in the first UTC offset and are to read in the second\n"
            "                (for example --tz-from=+08:00 --tz-to=+01:00 moves them 7 hours back); the\n"
            "                OffsetTimeOriginal tag a picture carries (the zone of DateTimeOriginal) is\n"
            "                set to the second offset; none is added. OffsetTime, the zone of DateTime,\n"
            "                is left as it is, as DateTime is. Either option needs the other; --by may\n"
            "                then be left out, and when given its distance is added to the zones'.\n")
            + CliCommonHelp(), exitCode))
        return exitCode;
    TCliBatchHost::Mode mode;
    // ReadMode reads the overwrite choice from the arguments; an unreadable value is reported with
    // kModeError.
    if (!TCliBatchHost::ReadMode(a, mode))
        return ArgumentError("shift-date", TCliBatchHost::kModeError);
    CShiftDateTime::Options o;
    // One zone without the other is rejected before either is parsed.
    if (a.hasValue("tz-from") != a.hasValue("tz-to"))
        return ArgumentError("shift-date", QStringLiteral("--tz-from and --tz-to go together"));
    if (a.hasValue("tz-from")) {
        // Surrounding spaces are trimmed. ParseUtcOffset yields no value for text it cannot read,
        // which is reported once for both options.
        const std::optional<int> from = ParseUtcOffset(QtValue(a, "tz-from").trimmed().toStdString());
        const std::optional<int> to = ParseUtcOffset(QtValue(a, "tz-to").trimmed().toStdString());
        if (!from || !to)
            return ArgumentError("shift-date", QStringLiteral("a UTC offset is [+|-]HH:MM, at most 14:00"));
        o.zoneShift = true;
        o.zoneFrom = *from;
        o.zoneTo = *to;
        // The distance is reset so that the zones alone define the shift unless --by adds to it
        // below.
        o.distance = {};
    }
    QString by = QtValue(a, "by").trimmed();
    // A leading sign is stripped. Without a sign o.backward keeps its default, which the help text
    // describes as forward.
    if (by.startsWith(QLatin1Char('-')) || by.startsWith(QLatin1Char('+'))) {
        o.backward = by.startsWith(QLatin1Char('-'));
        by.remove(0, 1);
    }
    if (!by.isEmpty() || !o.zoneShift) {
        int f[6];
        if (!kx::cli::ParseSixNumbers(by.toStdString(), f))
            return ArgumentError("shift-date", QStringLiteral("--by needs [+|-]Y:M:D:H:M:S"));
        // The six numbers are taken in the order Y, M, D, H, M, S.
        o.distance = {f[0], f[1], f[2], f[3], f[4], f[5]};
    }
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError("shift-date", QStringLiteral("no files given"));
    kx::exif::CExifInfo engine;
    // Unlike set-comment and restore-date, this host uses the overwrite mode read from the
    // arguments.
    TCliBatchHost host(mode);
    return PrintBatchResults(files, CShiftDateTime(engine, o).Run(files, host), kx::cli::out);
}

int runRestoreDate(const QStringList& args)
{
    // Only overwrite is accepted; there are no other options.
    const CliArgs a = ParseVerbArgs(args, {{"overwrite"}, {}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError("restore-date", a, QStringLiteral(
            "Usage: kaleidopix-cli restore-date FILE...\n"
            "Brings back the camera's own shooting date: clears the date of the program's own record\n"
            "(which overrides the camera's tags when read); its comment and copyright stay. A record\n"
            "left without any text is removed. The camera's tags are not touched.\n\n")
            + CliCommonHelp(), exitCode))
        return exitCode;
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError("restore-date", QStringLiteral("no files given"));
    CModifyExifRecord::Options o;
    o.dateMode = CModifyExifRecord::Mode::Clear;
    kx::exif::CExifInfo engine;
    TCliBatchHost host(TCliBatchHost::Mode::No);
    // The host is fixed at Mode::No, as for the record verbs.
    return PrintBatchResults(files, CModifyExifRecord(engine, o).Run(files, host), kx::cli::out);
}

} // namespace

// set-date is also registered here, so the full program handles it through runSetDate.
KX_CLI_VERB(setDate, "set-date", "set DateTimeOriginal of JPEG files (given date or own-record date)", runSetDate);
KX_CLI_VERB(shiftDate, "shift-date", "move the shooting date of JPEG files forward or backward", runShiftDate);
KX_CLI_VERB(restoreDate, "restore-date", "clear the own-record date so the camera's date shows again", runRestoreDate);
