#pragma once
// The remembered-answer rule of the overwrite question, shared by every batch tool.
#include "common/batch/BatchHost.h"

#include <QString>

namespace kx::common {

// What the caller does with one destination.
enum class OverwriteDecision {
    Write,     // destination does not exist: write normally
    Overwrite, // destination exists and may be replaced
    No,        // the tool's no-path for this file (skip, or write under UniqueFileName)
    NoToAll,   // the tool's no-path, reached through "No to all" (some tools skip then)
};

// True when the decision means the tool must not replace the existing file.
inline bool IsNoPath(OverwriteDecision d) { return d == OverwriteDecision::No || d == OverwriteDecision::NoToAll; }

class TOverwritePolicy {
public:
    enum class Remembered { None, YesToAll, NoToAll };

    // Forget the remembered answer; every run of a tool starts with this.
    void Reset() { m_remembered = Remembered::None; }
    Remembered remembered() const { return m_remembered; }

    // Decides for one destination, asking the host only when the rule needs an answer:
    //  1. remembered Yes to all: overwrite without asking;
    //  2. destination missing: write;
    //  3. remembered No to all: the no-path without asking;
    //  4. otherwise ask, remember Yes to all / No to all, and act on the answer.
    OverwriteDecision Decide(bool destinationExists, const QString& message, IBatchHost& host);
    // Same, testing the destination path on disk.
    OverwriteDecision DecideForPath(const QString& destinationPath, const QString& message, IBatchHost& host);

private:
    Remembered m_remembered = Remembered::None;
};

// The question of the copy and move tools for one file name.
QString OverwriteQuestionText(const QString& fileName);

// Result texts of batch lists: "v" is done, any other text is the entry's failure reason.
inline const QString kResultDone = QStringLiteral("v");
inline bool IsResultDone(const QString& result) { return result == kResultDone; }
// Shown at the end of a run when any entry failed.
inline const QString kSomeOperationsFailed = QStringLiteral("有文件操作未获成功, 请检查失败原因!");

} // namespace kx::common
