#pragma once
// Window-free contract between a batch engine and whoever runs it (a tool window or the CLI).
// Built with Qt Core only so engines and kaleidopix-cli can use it without Widgets.
#include <QString>

namespace kx::common {

// The four buttons of the overwrite question, plus closing it without a choice.
enum class OverwriteAnswer {
    Yes,
    No,
    NoToAll,
    YesToAll,
    Closed, // dialog closed: counts as No for this file, nothing is remembered
};

// What a batch run reports and asks while it walks its files. One run:
//   host.BeginRun(caption, count);
//   for each file i (from 1): if (host.IsCancelled()) break; host.ReportFile(i, name); ...
//       the overwrite question goes through TOverwritePolicy, which calls AskOverwrite;
//   host.EndRun();
class IBatchHost {
public:
    virtual ~IBatchHost() = default;

    // Before the loop: caption of the busy display ("复制文件", ...) and the number of files.
    virtual void BeginRun(const QString& caption, int fileCount) = 0;
    // Tested before every file; true stops the loop at once (files already done stay done).
    virtual bool IsCancelled() = 0;
    // The file being processed: position counts from 1; name is the file name shown to the user.
    virtual void ReportFile(int position, const QString& fileName) = 0;
    // The overwrite question for one existing destination. A window hides its busy dialog,
    // shows the question and shows the busy dialog again; the CLI answers from its option.
    virtual OverwriteAnswer AskOverwrite(const QString& message) = 0;
    // After the loop (also after a cancel).
    virtual void EndRun() = 0;
};

} // namespace kx::common
