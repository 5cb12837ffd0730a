/*
 * Implements the `set-date` verb. It checks --overwrite for its spelling, requires exactly one of
 * --date and --zoma, and reads a given date through ParseSixNumbers and validDate into the
 * DateSetOptions. RunChunksInParallel then hands chunks of the file list to threads. Each chunk
 * gets its own engine and write group, runs SetDateInFile per file and, after CommitWriteGroup,
 * marks the files whose replacement failed. The merged report is printed in argument order for
 * every file that was reached, and the exit code reflects interruption, failures and cancellation.
 */
#include "cli/SetDateCommand.h"

#include "cli/CliArgs.h"
#include "common/base/AtomicReplace.h"
#include "exif/ExifInfo.h"
#include "exiftools/plain/DateWrite.h"
#include "exiftools/plain/ParallelChunks.h"

#include <cctype>
#include <cstdio>
#include <set>

namespace kx::cli {

namespace {

using exiftools::ChunkReport;

const char kHelp[] =
    "Usage: kaleidopix-cli set-date (--date=\"YYYY:MM:DD HH:MM:SS\" | --zoma) FILE...\n"
    "Writes the date into each JPEG's DateTimeOriginal entry (same length, no tag added); a JPEG\n"
    "without EXIF gets the empty EXIF block first. The own record, when present, is kept.\n\n"
    "  --date=DATE   the date to set (year 1..9999, the others as on a clock)\n"
    "  --zoma        copy each picture's own-record date into DateTimeOriginal instead\n";

const char kVerb[] = "set-date";

// DateTimeOriginal holds exactly "YYYY:MM:DD HH:MM:SS": a year of five digits has no room.
constexpr int kLastYear = 9999;

// Checks ranges only: year 1..9999, month 1..12, day 1..31 for any month, and hour, minute and
// second up to their clock limits. The parser never yields negatives, so no lower bound is needed
// for the last three.
bool validDate(const int f[6])
{
    return f[0] >= 1 && f[0] <= kLastYear && f[1] >= 1 && f[1] <= 12 && f[2] >= 1 && f[2] <= 31 && f[3] <= 23 && f[4] <= 59 && f[5] <= 59;
}

} // namespace

static bool isSeparator(char c)
{
    return c == ':' || c == '/' || c == ' ' || c == 'T' || c == '-';
}

// Six numbers 0..65535 separated by runs of ':', '/', ' ', 'T' or '-'.
bool ParseSixNumbers(const std::string& text, int f[6])
{
    // Whitespace at both ends is trimmed. Each number may carry one leading '+' and at most nine
    // digits, so the long cannot overflow before the 65535 check. Because '-' is a separator, "-5"
    // reads as 5. "1:2:3 4:5:6" gives 1 to 6, while five or seven numbers fail.
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace((unsigned char)text[b]))
        ++b;
    while (e > b && std::isspace((unsigned char)text[e - 1]))
        --e;
    int count = 0;
    std::size_t i = b;
    while (i < e) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < e && !isSeparator(text[j]))
            ++j;
        std::size_t k = i;
        if (text[k] == '+')
            ++k;
        if (k == j || j - k > 9 || count == 6)
            return false;
        long value = 0;
        for (; k < j; ++k) {
            if (!std::isdigit((unsigned char)text[k]))
                return false;
            value = value * 10 + (text[k] - '0');
        }
        if (value > 65535)
            return false;
        f[count++] = int(value);
        i = j;
    }
    return count == 6;
}

int RunSetDateCommand(const std::vector<std::string>& args)
{
    const CliArgs a = ParseCliArgs(args, {{"date", "overwrite"}, {"zoma"}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError(kVerb, a, std::string(kHelp) + kCliCommonHelpText, exitCode))
        return exitCode;
    // Setting one date asks nothing, so the overwrite answer is only checked for its spelling.
    if (a.hasValue("overwrite")) {
        static const std::set<std::string> kModes = {"ask", "yes", "no", "skip"};
        if (!kModes.count(a.value("overwrite")))
            return ArgumentError(kVerb, "--overwrite takes ask, yes, no or skip");
    }
    exiftools::DateSetOptions o;
    o.zomaTime = a.has("zoma");
    // Equality means both options were given or neither was; each case is an argument error.
    if (o.zomaTime == a.hasValue("date"))
        return ArgumentError(kVerb, "give either --date or --zoma");
    if (!o.zomaTime) {
        const std::string date = a.value("date");
        int f[6];
        if (!ParseSixNumbers(date, f) || !validDate(f))
            return ArgumentError(kVerb, "'" + date + "' is not a date YYYY:MM:DD HH:MM:SS");
        o.year = f[0], o.month = f[1], o.day = f[2], o.hour = f[3], o.minute = f[4], o.second = f[5];
    }
    if (a.files.empty())
        return ArgumentError(kVerb, "no files given");

    // The same date gives the same file whatever the order, so the files are shared among
    // threads, each with its own engine flushing its files as one write group. A file whose
    // replacement fails at the commit gets the failure text after all.
    const base::InterruptibleWork interruptible;
    // Each chunk's engine collects its writes in one group. CommitWriteGroup returns the paths
    // whose replacement failed, and every result whose chunk path matches one is replaced by the
    // failure text, while its recorded reason stays.
    const ChunkReport report = exiftools::RunChunksInParallel(a.files, [&](std::span<const std::string> chunk) {
        exif::CExifInfo engine;
        engine.BeginWriteGroup();
        ChunkReport r;
        for (const std::string& file : chunk) {
            // After Ctrl-C the file in hand is finished; no further one is started.
            if (base::InterruptRequested()) {
                r.cancelled = true;
                break;
            }
            engine.LastWriteReason.clear();
            r.results.emplace_back(exiftools::SetDateInFile(engine, file, o));
            // The reason is kept only for results other than done. It is cleared before each file
            // so that no reason carries over from the previous file.
            r.reasons.push_back(r.results.back() == exiftools::kDateResultDone ? std::string() : engine.LastWriteReason);
            ++r.processed;
        }
        for (const std::string& failed : engine.CommitWriteGroup()) {
            for (std::size_t i = 0; i < r.results.size(); ++i) {
                if (chunk[i] == failed)
                    r.results[i] = "对图形文件操作失败";
            }
        }
        return r;
    });

    std::string out;
    bool anyFailed = report.cancelled;
    for (std::size_t i = 0; i < a.files.size(); ++i) {
        // Files that were never reached print nothing. An empty result prints "-" and does not
        // count as a failure, but a cancelled run does.
        if (i >= report.reached.size() || !report.reached[i])
            continue;
        const std::string& r = report.results[i];
        out += a.files[i];
        out += ": ";
        out += r.empty() ? std::string("-") : r;
        if (i < report.reasons.size() && !report.reasons[i].empty())
            out += " (" + report.reasons[i] + ")";
        out += '\n';
        anyFailed = anyFailed || (!r.empty() && r != exiftools::kDateResultDone);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // An interrupt overrides both 0 and 1 with the interrupted exit code.
    if (base::InterruptRequested())
        return base::kInterruptedExitCode;
    return anyFailed ? 1 : 0;
}

} // namespace kx::cli
