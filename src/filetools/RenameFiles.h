#pragma once
// The rename tool's engine: the per-file record, the preview of the new names with its checks,
// and the run that renames the pictures and lets their EXIF info files follow.
#include "common/batch/BatchHost.h"
#include "filetools/RenamePattern.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kx::exif {
class CExifInfo;
}
namespace kx::common {
class TFileOperation;
}

namespace kx::filetools {

class TRenameJournal;

// What the quick scan found in a picture, read once when its row is added.
struct TOneFileInfoInRenameOperate {
    QString maker;     // trimmed EXIF Make, empty when absent
    QString model;     // trimmed EXIF Model, empty when absent
    QString shotTime;  // "YYYY/MM/DD HH:MM:SS", empty when absent

    static TOneFileInfoInRenameOperate Read(kx::exif::CExifInfo& engine, const QString& path);
};

// The extension option: "不改变大小写", "强制大写", "强制小写".
enum class ExtCase { Keep = 0, Upper = 1, Lower = 2 };

struct TRenameOptions {
    QString pattern;
    ExtCase extCase = ExtCase::Keep;
    bool resetByMaker = false;
    bool resetByModel = false;
    bool resetByDate = false;
    std::int64_t valueAfterReset = 1;
};

struct TRenameRow {
    QString folder;   // with trailing '/'
    QString oldName;  // with extension
    TOneFileInfoInRenameOperate info;

    QString OldPath() const { return folder + oldName; }
};

struct TRenamePreview {
    PatternResult parse = PatternResult::Ok;
    QStringList newNames;  // one per row; empty where the row cannot be named
    bool missingData = false;
    bool exists = false;
    bool duplicate = false;
    bool invalidName = false;  // a name the file system refuses: empty, "." or "..", too long
    bool listedTwice = false;  // one file in the list more than once

    bool Clean() const
    {
        return parse == PatternResult::Ok && !missingData && !exists && !duplicate && !invalidName && !listedTwice;
    }
    // The messages to show, in their order (the pattern message alone when parsing failed).
    QStringList Messages() const;
};

inline const QString kMsgNoShotTime = QStringLiteral("部分文件没有拍摄时间信息, 处理失败!");
inline const QString kMsgNameExists = QStringLiteral("某些改名后的文件已经存在, 处理失败!");
inline const QString kMsgNameDuplicate = QStringLiteral("新文件名有重复, 处理失败!");
inline const QString kMsgNameInvalid = QStringLiteral("某些文件无法得到有效的新文件名, 处理失败!");
inline const QString kMsgFileListedTwice = QStringLiteral("文件列表中有重复的文件, 处理失败!");
// The longest file name the file system takes, in bytes.
inline constexpr qsizetype kMaxNameBytes = 255;
inline const QString kMsgNoPattern = QStringLiteral("请输入新的文件名!");
inline const QString kRenameCaption = QStringLiteral("重命名文件");
inline const QString kRenameFailed = QStringLiteral("处理失败");
inline const QString kInfoFileFailed = QStringLiteral("处理Exif信息文件失败");

struct TRenameRunResult {
    std::vector<QString> status;   // per row: "v", a failure text, or empty when not reached
    std::vector<QString> reasons;  // per row: what the system said about a failure, or empty
    bool cancelled = false;        // stopped early by a cancel or an interrupt
    QString journalError;          // why the journal could not be written, empty when it was
    bool AnyFailed() const;
    // Row i's status as the window and the command line show it: the reason follows in brackets.
    QString ShownStatus(size_t i) const;
};

class CRenameFiles {
public:
    static TRenamePreview Preview(const std::vector<TRenameRow>& rows, const TRenameOptions& options);

    // Renames every row to its new name (rows with an empty new name fail), then moves each
    // renamed picture's "Exif Info/<old>.DEI" to "Exif Info/<new>.DEI". A cancel or an interrupt
    // stops the pictures after the one in hand; the info files of those renamed still follow.
    // Every rename done is written to the journal when one is given.
    static TRenameRunResult Run(const std::vector<TRenameRow>& rows, const QStringList& newNames,
                                kx::common::IBatchHost& host, kx::common::TFileOperation& fileOp,
                                TRenameJournal* journal);

    // Sort keys: the first 0 old name (folder + name), 1 shooting date, 2 maker, 3 model; the
    // second and third 0 none, then the same four from 1. Texts compare by the locale, letter
    // case ignored; equal rows keep their order. Returns the row indexes in their new order.
    enum SortKey { SortNone = 0, SortOldName = 1, SortDate = 2, SortMaker = 3, SortModel = 4 };
    static std::vector<int> SortOrder(const std::vector<TRenameRow>& rows, int first, int second, int third);

    // "YYYY/MM/DD ..." split; false when the text holds no complete date.
    static bool SplitTime(const QString& time, int& year, int& month, int& day, int& hour, int& minute, int& second);
};

// The folder of a picture's EXIF info files ("Exif Info/" beside it) and the info file's path.
QString InfoFilePath(const QString& folder, const QString& pictureName);

} // namespace kx::filetools
