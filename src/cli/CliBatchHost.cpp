/*
 * Turns the --overwrite option into a fixed answer, or asks on the terminal, for batch runs
 * started from the command line, and prints one result line per processed file together with the
 * exit code. The remaining host callbacks do nothing, and a run is never cancelled from here.
 */
#include "cli/CliBatchHost.h"

#include "cli/CliArgs.h"
#include "cli/CliVerb.h"
#include "common/base/AtomicReplace.h"
#include "common/batch/OverwritePolicy.h"

#include <cstdio>
#include <unistd.h>

namespace kx::cli {

bool TCliBatchHost::ReadMode(const CliArgs& args, Mode& mode)
{
    mode = Mode::Ask;
    // Ask when the option is absent; for an unknown value ParseMode returns false and leaves mode
    // at Ask.
    return !args.hasValue("overwrite") || ParseMode(QtValue(args, "overwrite"), mode);
}

bool TCliBatchHost::ParseMode(const QString& text, Mode& mode)
{
    if (text == QLatin1String("ask"))
        mode = Mode::Ask;
    else if (text == QLatin1String("yes"))
        mode = Mode::Yes;
    else if (text == QLatin1String("no"))
        mode = Mode::No;
    else if (text == QLatin1String("skip"))
        mode = Mode::Skip;
    else
        return false;
    return true;
}

common::OverwriteAnswer TCliBatchHost::AskOverwrite(const QString& message)
{
    switch (m_mode) {
    case Mode::Yes: return common::OverwriteAnswer::YesToAll;
    case Mode::No: return common::OverwriteAnswer::No;
    case Mode::Skip: return common::OverwriteAnswer::NoToAll;
    case Mode::Ask: break;
    }
    // Without a terminal on standard input nobody can answer, so each file gets No.
    if (!::isatty(STDIN_FILENO))
        return common::OverwriteAnswer::No;
    for (;;) {
        const QByteArray prompt = (message + QStringLiteral(" [y]es / [n]o / no to [A]ll / yes to a[L]l: ")).toUtf8();
        std::fwrite(prompt.constData(), 1, size_t(prompt.size()), stderr);
        std::fflush(stderr);
        char line[64];
        // End of input ends the questions with Closed.
        if (!std::fgets(line, sizeof line, stdin))
            return common::OverwriteAnswer::Closed;
        // Only the first character counts, and only lowercase y and n, while A/a and L/l are taken
        // in both cases; any other line, an empty one included, asks again.
        switch (line[0]) {
        case 'y': return common::OverwriteAnswer::Yes;
        case 'n': return common::OverwriteAnswer::No;
        case 'A': case 'a': return common::OverwriteAnswer::NoToAll;
        case 'L': case 'l': return common::OverwriteAnswer::YesToAll;
        default: break;
        }
    }
}

int PrintBatchResults(const QStringList& files, const exiftools::BatchReport& report,
                      const std::function<void(const QString&)>& out)
{
    // Lines are printed only for files the run reached, and never beyond the file list.
    for (int i = 0; i < report.processed && i < files.size(); ++i) {
        const QString shown = report.ShownResult(i);
        out(files[i] + QStringLiteral(": ") + (shown.isEmpty() ? QStringLiteral("-") : shown) + QLatin1Char('\n'));
    }
    // An interrupt's exit code wins over the success and failure codes; a cancelled run counts as
    // failed.
    if (base::InterruptRequested())
        return base::kInterruptedExitCode;
    return report.AnyFailed() || report.cancelled ? kExitFailed : kExitDone;
}

QString CliCommonHelp()
{
    return QString::fromUtf8(kCliCommonHelpText);
}

} // namespace kx::cli
