// rename: new names from a pattern, as the rename window makes them, and the undo of the last run.
#include "cli/CliVerb.h"
#include "common/base/AtomicReplace.h"
#include "common/batch/FileOperation.h"
#include "common/batch/OverwritePolicy.h"
#include "common/batch/UnattendedBatchHost.h"
#include "exif/ExifInfo.h"
#include "filetools/RenameFiles.h"
#include "filetools/RenameJournal.h"

#include <QDir>
#include <QFileInfo>

using namespace kx::cli;
using namespace kx::filetools;

namespace {

// The verb name used in every argument error below.
const char kVerb[] = "rename";

// "maker,model,date" -> the reset options.
bool parseResetBy(const QString& text, TRenameOptions& o)
{
    // Empty parts are skipped, and a repeated name just sets the same flag again. The first
    // unknown name returns false, but flags set by earlier parts stay set. An empty text sets
    // nothing and returns true.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p == QLatin1String("maker"))
            o.resetByMaker = true;
        else if (p == QLatin1String("model"))
            o.resetByModel = true;
        else if (p == QLatin1String("date"))
            o.resetByDate = true;
        else
            return false;
    }
    return true;
}

// "date,maker" -> the sort dialog's keys (first 0..3, then 0 none or 1..4).
bool parseSort(const QString& text, int keys[3])
{
    // The position in this list is the key number, so the order must match the sort keys of
    // CRenameFiles::SortOrder.
    const QStringList names{QStringLiteral("name"), QStringLiteral("date"), QStringLiteral("maker"), QStringLiteral("model")};
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // An empty list and more than three keys are both refused. A part that is blank after trimming
    // fails the lookup below.
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    keys[0] = keys[1] = keys[2] = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const int k = int(names.indexOf(parts[i].trimmed()));
        if (k < 0)
            return false;
        // The first key is used as is, and later keys are shifted up by one so that 0 can mean no
        // key. For example, "date,maker" gives keys {1, 3, 0}.
        keys[i] = i == 0 ? k : k + 1;
    }
    return true;
}

int undoLast()
{
    TRenameJournal journal;
    // journalError means the journal file could not be used at all, and hadRun false means it held
    // no run to undo. Otherwise restored and skipped list the outcome of each file.
    const TRenameJournal::UndoResult r = journal.UndoLast();
    if (r.journalError) {
        err(QStringLiteral("kaleidopix-cli rename: the rename journal %1 cannot be used: %2\n")
                .arg(journal.FilePath(), journal.LastError()));
        return kExitFailed;
    }
    if (!r.hadRun) {
        err(QStringLiteral("kaleidopix-cli rename: no rename to undo\n"));
        return kExitFailed;
    }
    for (const QString& line : r.restored)
        out(line + QLatin1Char('\n'));
    for (const QString& line : r.skipped)
        err(QStringLiteral("not restored: ") + line + QLatin1Char('\n'));
    // The undo counts as done only when every recorded file was put back.
    return r.skipped.isEmpty() ? kExitDone : kExitFailed;
}

int runRename(const QStringList& args)
{
    // The first list holds options that take a value and the second holds bare switches.
    const CliArgs a = ParseVerbArgs(args, {{"pattern", "ext", "reset-by", "reset-value", "sort"}, {"dry-run", "undo-last"}});
    int exitCode = kExitDone;
    if (EndsAtHelpOrError(kVerb, a, QStringLiteral(
            "Usage: kaleidopix-cli rename --pattern=P [options] FILE...\n"
            "       kaleidopix-cli rename --undo-last\n"
            "Gives every file a new name in its own folder, built from the pattern: text mixed with\n"
            "the fields <C begin+step:width> (a counter), <Y:4> <Y:2> <M> <D> <H> <I> <S> (parts of the\n"
            "shooting date), <F> (maker), <E> (model), <N> <UN> <LN> (the old name as it is, upper,\n"
            "lower). Prints \"old -> new\" for each file. Nothing is renamed when any file cannot get\n"
            "a name (no shooting date, the name exists, two files get the same name, a name the file\n"
            "system refuses, a file listed twice). A \"/\" in a maker or model becomes \"_\".\n\n"
            "  --ext=keep|upper|lower   letter case of the extension (default keep)\n"
            "  --reset-by=LIST          restart the counters at a new maker, model and/or date\n"
            "                           (comma-separated: maker,model,date)\n"
            "  --reset-value=N          the counters' value after a restart (default 1)\n"
            "  --sort=KEYS              order the files first, by up to three of name,date,maker,model\n"
            "  --dry-run                only print the new names\n"
            "  --undo-last              put back the names of the last rename (also one made in the\n"
            "                           window); files changed or removed since are left as they are\n"),
            exitCode))
        return exitCode;
    if (a.has("undo-last")) {
        // --undo-last stands alone: it reads its file list from the journal, so a pattern or files
        // given beside it are refused.
        if (!a.files.empty() || a.hasValue("pattern"))
            return ArgumentError(kVerb, QStringLiteral("--undo-last takes no pattern and no files"));
        return undoLast();
    }
    if (!a.hasValue("pattern"))
        return ArgumentError(kVerb, QStringLiteral("--pattern is required"));
    const QStringList files = QtFiles(a);
    if (files.isEmpty())
        return ArgumentError(kVerb, QStringLiteral("no files given"));

    TRenameOptions o;
    o.pattern = QtValue(a, "pattern");
    // Without --ext, the extension keeps its letter case.
    const QString ext = QtValue(a, "ext", QStringLiteral("keep"));
    if (ext == QLatin1String("keep"))
        o.extCase = ExtCase::Keep;
    else if (ext == QLatin1String("upper"))
        o.extCase = ExtCase::Upper;
    else if (ext == QLatin1String("lower"))
        o.extCase = ExtCase::Lower;
    else
        return ArgumentError(kVerb, QStringLiteral("--ext must be keep, upper or lower"));
    if (!parseResetBy(QtValue(a, "reset-by"), o))
        return ArgumentError(kVerb, QStringLiteral("--reset-by takes maker, model and date"));
    bool ok = true;
    // Without --reset-value, the counters restart at 1. The accepted range runs from 0 to
    // kCounterBeginMax.
    o.valueAfterReset = QtValue(a, "reset-value", QStringLiteral("1")).toInt(&ok);
    if (!ok || o.valueAfterReset < 0 || o.valueAfterReset > kCounterBeginMax)
        return ArgumentError(kVerb, QStringLiteral("--reset-value must be a number from 0 to 65535"));

    std::vector<TRenameRow> rows;
    kx::exif::CExifInfo engine;
    for (const QString& f : files) {
        const QFileInfo fi(f);
        // Every file is checked before anything is read or renamed, and the first one that is not
        // a regular file stops the verb.
        if (!fi.isFile()) {
            // A FIFO, a device or a folder is there but is no picture: say so, not "missing".
            const QString why = fi.exists() ? QStringLiteral("not a regular file") : QStringLiteral("no such file");
            err(QStringLiteral("kaleidopix-cli rename: %1: %2\n").arg(f, why));
            return kExitFailed;
        }
        const QString path = fi.absoluteFilePath();
        // The folder part ends in '/', so folder + new name gives a full path. Each file's facts
        // are read once here and reused by sorting, preview and run.
        rows.push_back({fi.absolutePath() + QLatin1Char('/'), fi.fileName(), TOneFileInfoInRenameOperate::Read(engine, path)});
    }
    if (a.hasValue("sort")) {
        int keys[3];
        if (!parseSort(QtValue(a, "sort"), keys))
            return ArgumentError(kVerb, QStringLiteral("--sort takes up to three of name, date, maker, model"));
        std::vector<TRenameRow> sorted;
        // SortOrder returns row positions in sorted order, and the rows are copied into that
        // order. The new names are therefore numbered in the sorted order.
        for (int i : CRenameFiles::SortOrder(rows, keys[0], keys[1], keys[2]))
            sorted.push_back(rows[size_t(i)]);
        rows = std::move(sorted);
    }

    // The preview computes every new name without touching any file. If it is not clean, nothing
    // is renamed: rows with an empty new name are listed (up to the shorter of the two lengths),
    // then the preview's own messages are shown.
    const TRenamePreview preview = CRenameFiles::Preview(rows, o);
    if (!preview.Clean()) {
        for (size_t i = 0; i < rows.size() && i < size_t(preview.newNames.size()); ++i)
            if (preview.newNames[qsizetype(i)].isEmpty())
                err(rows[i].OldPath() + QStringLiteral(": no new name\n"));
        for (const QString& m : preview.Messages())
            err(QStringLiteral("kaleidopix-cli rename: ") + m + QLatin1Char('\n'));
        return kExitFailed;
    }
    if (a.has("dry-run")) {
        for (size_t i = 0; i < rows.size(); ++i)
            out(rows[i].OldPath() + QStringLiteral(" -> ") + rows[i].folder + preview.newNames[qsizetype(i)] + QLatin1Char('\n'));
        return kExitDone;
    }
    kx::common::TUnattendedBatchHost host;
    kx::common::TFileOperation op;
    TRenameJournal journal;
    // Passing the journal records the run, so a later --undo-last can reverse it. status holds one
    // entry for each row.
    const TRenameRunResult r = CRenameFiles::Run(rows, preview.newNames, host, op, &journal);
    // The interrupt flag is read after Run returns. Rows whose status is still empty were never
    // reached, and the loop skips them.
    const bool interrupted = kx::base::InterruptRequested();
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString& s = r.status[i];
        // After an interrupt: the results so far, nothing for the files not reached.
        if (interrupted && s.isEmpty())
            continue;
        if (kx::common::IsResultDone(s))
            out(rows[i].OldPath() + QStringLiteral(" -> ") + rows[i].folder + preview.newNames[qsizetype(i)] + QLatin1Char('\n'));
        else
            out(rows[i].OldPath() + QStringLiteral(": ") + (s.isEmpty() ? QStringLiteral("-") : r.ShownStatus(i))
                + QLatin1Char('\n'));
    }
    // A journal that could not be written makes an otherwise finished run fail. After an
    // interrupt, the interrupt exit code is returned instead.
    if (!r.journalError.isEmpty()) {
        err(QStringLiteral("kaleidopix-cli rename: the rename journal %1 could not be written, --undo-last cannot put "
                           "these names back: %2\n")
                .arg(journal.FilePath(), r.journalError));
        if (!interrupted)
            return kExitFailed;
    }
    if (interrupted)
        return kx::base::kInterruptedExitCode;
    // Any failed row, or a cancelled run, gives kExitFailed.
    return r.AnyFailed() || r.cancelled ? kExitFailed : kExitDone;
}

} // namespace

KX_CLI_VERB(rename, "rename", "rename files by a pattern with EXIF-date fields and counters; undo the last rename", runRename);
