#include "cli/SetDateCommand.h"

#include "common/base/AtomicReplace.h"
#include "exif/ExifInfo.h"
#include "exiftools/plain/DateWrite.h"
#include "exiftools/plain/ParallelChunks.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <set>

namespace kx::cli {

namespace {

using exiftools::ChunkReport;

const char kHelp[] =
    "Usage: kaleidopix-cli set-date (--date=\"YYYY:MM:DD HH:MM:SS\" | --zoma) FILE...\n"
    "Writes the date into each JPEG's DateTimeOriginal entry (same length, no tag added); a JPEG\n"
    "without EXIF gets the empty EXIF block first. The own record, when present, is kept.\n\n"
    "  --date=DATE   the date to set (year 1..65535, the others as on a clock)\n"
    "  --zoma        copy each picture's own-record date into DateTimeOriginal instead\n";

int argumentError(const std::string& text)
{
    std::fprintf(stderr, "kaleidopix-cli set-date: %s (see set-date --help)\n", text.c_str());
    return 2;
}

struct Args {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::vector<std::string> files;
    std::string error;
};

// "--name=value" or "--name value" for options with a value, bare "--flag" for flags, anything
// else (and everything after "--") a file; the first unknown option ends the parse.
Args parseArgs(const std::vector<std::string>& args)
{
    static const std::set<std::string> kValued = {"date", "overwrite"};
    static const std::set<std::string> kFlags = {"zoma", "help"};
    Args out;
    bool filesOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (filesOnly || a.rfind("--", 0) != 0 || a.size() == 2) {
            if (!filesOnly && a == "--")
                filesOnly = true;
            else
                out.files.push_back(a);
            continue;
        }
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        if (kValued.count(name)) {
            if (eq != std::string::npos) {
                out.values[name] = a.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                out.values[name] = args[++i];
            } else {
                out.error = "option --" + name + " needs a value";
                return out;
            }
        } else if (eq == std::string::npos && kFlags.count(name)) {
            out.flags.insert(name);
        } else {
            out.error = "unknown option '" + a + "'";
            return out;
        }
    }
    return out;
}

bool validDate(const int f[6])
{
    return f[0] >= 1 && f[1] >= 1 && f[1] <= 12 && f[2] >= 1 && f[2] <= 31 && f[3] <= 23 && f[4] <= 59 && f[5] <= 59;
}

} // namespace

static bool isSeparator(char c)
{
    return c == ':' || c == '/' || c == ' ' || c == 'T' || c == '-';
}

// Six numbers 0..65535 separated by runs of ':', '/', ' ', 'T' or '-'.
bool ParseSixNumbers(const std::string& text, int f[6])
{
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
    const Args a = parseArgs(args);
    if (a.flags.count("help")) {
        std::fputs(kHelp, stdout);
        std::fputs(exiftools::kCliCommonHelpText, stdout);
        return 0;
    }
    if (!a.error.empty())
        return argumentError(a.error);
    // Setting one date asks nothing, so the overwrite answer is only checked for its spelling.
    if (const auto it = a.values.find("overwrite"); it != a.values.end()) {
        static const std::set<std::string> kModes = {"ask", "yes", "no", "skip"};
        if (!kModes.count(it->second))
            return argumentError("--overwrite takes ask, yes, no or skip");
    }
    exiftools::DateSetOptions o;
    o.zomaTime = a.flags.count("zoma") > 0;
    const auto date = a.values.find("date");
    if (o.zomaTime == (date != a.values.end()))
        return argumentError("give either --date or --zoma");
    if (!o.zomaTime) {
        int f[6];
        if (!ParseSixNumbers(date->second, f) || !validDate(f))
            return argumentError("'" + date->second + "' is not a date YYYY:MM:DD HH:MM:SS");
        o.year = f[0], o.month = f[1], o.day = f[2], o.hour = f[3], o.minute = f[4], o.second = f[5];
    }
    if (a.files.empty())
        return argumentError("no files given");

    // The same date gives the same file whatever the order, so the files are shared among
    // threads, each with its own engine flushing its files as one write group. A file whose
    // replacement fails at the commit gets the failure text after all.
    const base::InterruptibleWork interruptible;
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
    if (base::InterruptRequested())
        return base::kInterruptedExitCode;
    return anyFailed ? 1 : 0;
}

} // namespace kx::cli
