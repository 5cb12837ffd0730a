#pragma once
// The command-line side of the batch tools in kaleidopix-cli: the overwrite answer from an option
// (or asked on the terminal) and the per-file result lines.
#include "cli/CliArgs.h"
#include "common/batch/BatchHost.h"
#include "exiftools/ExifBatch.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kx::cli {

// --overwrite=ask|yes|no|skip: ask prompts on the terminal (no terminal: No); yes = Yes to all;
// no = No for each file (the tool's no-path: a free name or a skip); skip = No to all.
class TCliBatchHost : public common::IBatchHost {
public:
    enum class Mode { Ask, Yes, No, Skip };
    explicit TCliBatchHost(Mode mode) : m_mode(mode) {}
    static bool ParseMode(const QString& text, Mode& mode);
    // The verb's --overwrite option: Ask when it is not given; false for a value that is none of
    // the four (then the verb reports kModeError as an argument error).
    static bool ReadMode(const CliArgs& args, Mode& mode);
    static inline const QString kModeError = QStringLiteral("--overwrite takes ask, yes, no or skip");

    void BeginRun(const QString&, int) override {}
    bool IsCancelled() override { return false; }
    void ReportFile(int, const QString&) override {}
    common::OverwriteAnswer AskOverwrite(const QString& message) override;
    void EndRun() override {}

private:
    Mode m_mode;
};

// "<file>: v" / "<file>: <reason>" for each reached file ("-" for one passed over); returns the
// exit code: 0 all done, 1 any failed.
int PrintBatchResults(const QStringList& files, const exiftools::BatchReport& report,
                      const std::function<void(const QString&)>& out);

// The common part of every batch verb's help.
QString CliCommonHelp();

} // namespace kx::cli
