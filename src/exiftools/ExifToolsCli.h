#pragma once
// The command-line front of the EXIF tools for kaleidopix-cli: the overwrite answer from an option
// (or asked on the terminal), argument parsing and the per-file result lines.
#include "common/ui/BatchHost.h"
#include "exiftools/ExifBatch.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace kx::exiftools {

// --overwrite=ask|yes|no|skip: ask prompts on the terminal (no terminal: No); yes = Yes to all;
// no = No for each file (the tool's no-path: a free name or a skip); skip = No to all.
class TCliBatchHost : public common::IBatchHost {
public:
    enum class Mode { Ask, Yes, No, Skip };
    explicit TCliBatchHost(Mode mode) : m_mode(mode) {}
    static bool ParseMode(const QString& text, Mode& mode);

    void BeginRun(const QString&, int) override {}
    bool IsCancelled() override { return false; }
    void ReportFile(int, const QString&) override {}
    common::OverwriteAnswer AskOverwrite(const QString& message) override;
    void EndRun() override {}

private:
    Mode m_mode;
};

// Arguments of one verb: "--name=value" or "--name value" for options that take a value, bare
// "--flag" for flags, everything else (and all after "--") a file. Unknown options are errors.
struct CliArgs {
    QMap<QString, QString> values;
    QStringList flags;
    QStringList files;
    // Options with a value in the order given, each with the number of files seen before it.
    QList<QPair<QString, int>> order;
    QString error;

    bool has(const QString& flag) const { return flags.contains(flag); }
    QString value(const QString& name, const QString& fallback = {}) const { return values.value(name, fallback); }
};

CliArgs ParseCliArgs(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions);

// "<file>: v" / "<file>: <reason>" for each reached file ("-" for one passed over); returns the
// exit code: 0 all done, 1 any failed.
int PrintBatchResults(const QStringList& files, const BatchReport& report, const std::function<void(const QString&)>& out);

// The common part of every EXIF verb's help.
QString CliCommonHelp();

} // namespace kx::exiftools
