#pragma once
// The copy/move tool's engine: the destination set-up and the run over the pictures and their
// EXIF info files, with the shared overwrite rule.
#include "common/batch/BatchHost.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kx::common {
class TFileOperation;
}

namespace kx::filetools {

enum class CopyMode { Copy = 1, Move = 2 };

// Why a run did not start.
enum class CopySetup {
    Ready = 0,
    EmptyList,
    EmptyDestination,
    CreateDestinationFailed,
    CreateInfoFolderFailed,
};

inline const QString kMsgEmptyDestination = QStringLiteral("新路径名不能为空!");
inline const QString kMsgCreateDestinationFailed = QStringLiteral("创建新路径失败, 请检查路径名是否正确!");
inline const QString kMsgCreateInfoFolderFailed = QStringLiteral("创建新的Exif信息路径失败, 请检查路径名是否正确!");
inline const QString kStatusSameFolder = QStringLiteral("目的文件与源文件不能在同一个路径下!");
inline const QString kStatusNotOverwritten = QStringLiteral("用户不允许覆盖");
// A second source with the name of a file this run already wrote into the destination.
inline const QString kStatusSameNameInRun = QStringLiteral("目的路径下的同名文件是本次操作刚写入的, 未覆盖");

struct TCopyRow {
    QString folder;  // with trailing '/'
    QString name;
};

struct TCopyResult {
    CopySetup setup = CopySetup::Ready;
    QString destination;          // the prepared destination, with trailing '/'
    std::vector<QString> status;  // per row: "v", a failure text, or empty when not reached
    bool cancelled = false;  // stopped early by a cancel or an interrupt
    // Every row "v" (none failed or was left out by a cancel).
    bool AllDone() const;
};

class CCopyFiles {
public:
    // Caption of the window and the busy dialog, the section and the check box of each mode.
    static QString Caption(CopyMode mode);
    static QString Section(CopyMode mode);
    static QString NoInfoFilesCaption(CopyMode mode);
    // The status of a row whose picture went but whose info file was kept out by the overwrite
    // answer.
    static QString InfoFileNotOverwrittenStatus(CopyMode mode);
    // The message for a set-up failure (empty for Ready and EmptyList, which the list words).
    static QString SetupMessage(CopySetup setup);

    // Trims the text, adds the trailing '/', creates the folder with its parents and, when the
    // info files go along, its "Exif Info" folder. Returns Ready and the destination, or why not.
    static CopySetup PrepareDestination(const QString& text, bool withInfoFiles, QString& destination);

    // The whole run: set-up, then pictures, then info files (when withInfoFiles).
    static TCopyResult Run(CopyMode mode, const std::vector<TCopyRow>& rows, const QString& destinationText,
                           bool withInfoFiles, kx::common::IBatchHost& host, kx::common::TFileOperation& fileOp);
};

} // namespace kx::filetools
