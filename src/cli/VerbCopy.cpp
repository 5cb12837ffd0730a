// copy and move: pictures into one folder, with their EXIF info files when asked.
#include "cli/CliBatchHost.h"
#include "cli/CliVerb.h"
#include "common/base/AtomicReplace.h"
#include "common/batch/FileOperation.h"
#include "filetools/CopyFiles.h"

#include <QFileInfo>

using namespace kx::cli;
using namespace kx::filetools;

namespace {

// Shared by copy and move: mode chooses the help wording and the operation, and verb prefixes
// every message.
int runCopyOrMove(const char* verb, CopyMode mode, const QStringList& args)
{
    const CliArgs a = ParseVerbArgs(args, {{"to", "overwrite"}, {"with-info-files"}});
    int exitCode = kExitDone;
    const QString what = mode == CopyMode::Copy ? QStringLiteral("Copies") : QStringLiteral("Moves");
    if (EndsAtHelpOrError(verb, a, QStringLiteral(
            "Usage: kaleidopix-cli %1 --to=DIR [--with-info-files] [--overwrite=ask|yes|no|skip] FILE...\n"
            "%2 the files into DIR, which is created with its missing parents. A file is never\n"
            "%3 into the folder it is in.\n\n"
            "  --to=DIR            the destination folder\n"
            "  --with-info-files   take each picture's EXIF info file (\"Exif Info/<name>.DEI\") along\n"
            "                      into DIR/Exif Info\n"
            "  --overwrite=MODE    for an existing destination file: ask (on a terminal; otherwise\n"
            "                      no), yes (replace all), no or skip (keep it, leave the file out)\n")
                                    .arg(QLatin1String(verb), what, QLatin1String(mode == CopyMode::Copy ? "copied" : "moved")),
                          exitCode))
        return exitCode;
    // --to has no default here; without it the run is refused.
    if (!a.hasValue("to"))
        return ArgumentError(verb, QStringLiteral("--to is required"));
    TCliBatchHost::Mode overwrite;
    if (!TCliBatchHost::ReadMode(a, overwrite))
        return ArgumentError(verb, TCliBatchHost::kModeError);
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError(verb, QStringLiteral("no files given"));

    // Each row holds the file's absolute folder with a trailing '/' and its bare name; run from
    // /home/x, "pics/a.jpg" gives "/home/x/pics/" and "a.jpg".
    std::vector<TCopyRow> rows;
    for (const QString& f : files) {
        const QFileInfo fi(f);
        rows.push_back({fi.absolutePath() + QLatin1Char('/'), fi.fileName()});
    }
    TCliBatchHost host(overwrite);
    kx::common::TFileOperation op;
    // The destination is made absolute before the copy, so a relative --to is read against the
    // working folder.
    const TCopyResult r = CCopyFiles::Run(mode, rows, QFileInfo(QtValue(a, "to")).absoluteFilePath(),
                                          a.has("with-info-files"), host, op);
    // A setup failure ends the run without any per-file lines.
    if (r.setup != CopySetup::Ready) {
        err(QStringLiteral("kaleidopix-cli %1: %2\n").arg(QLatin1String(verb), CCopyFiles::SetupMessage(r.setup)));
        return kExitFailed;
    }
    // The interrupt flag is read once, after Run has returned.
    const bool interrupted = kx::base::InterruptRequested();
    for (size_t i = 0; i < rows.size(); ++i) {
        // After an interrupt: the results so far, nothing for the files not reached.
        if (interrupted && r.status[i].isEmpty())
            continue;
        // r.status is indexed like rows and files; an empty status prints as "-" when the run was
        // not interrupted.
        out(files[qsizetype(i)] + QStringLiteral(": ") + (r.status[i].isEmpty() ? QStringLiteral("-") : r.status[i])
            + QLatin1Char('\n'));
    }
    if (interrupted)
        return kx::base::kInterruptedExitCode;
    // The run succeeds only when the result reports every row done.
    return r.AllDone() ? kExitDone : kExitFailed;
}

int runCopy(const QStringList& args)
{
    return runCopyOrMove("copy", CopyMode::Copy, args);
}

int runMove(const QStringList& args)
{
    return runCopyOrMove("move", CopyMode::Move, args);
}

} // namespace

KX_CLI_VERB(copy, "copy", "copy pictures into a folder, with their EXIF info files", runCopy);
KX_CLI_VERB(move, "move", "move pictures into a folder, with their EXIF info files", runMove);
