#pragma once
// The batch convert engine: JPEG/BMP round trip, the emptying of the output folder before a run,
// and the run over the list.
#include "common/batch/OverwritePolicy.h"
#include "exiftools/ExifBatch.h"

#include <QString>
#include <QStringList>

namespace kx::common {
class TFileOperation;
}

namespace kx::imagetools {

enum class ConvertTarget { Jpeg = 0, Bmp = 1 };

inline const QString kConvertSection = QStringLiteral("ConvertFile");
inline const QString kConvertCaption = QStringLiteral("批量转换");
inline const QString kMsgDeleteInBrowsingFolder =
    QStringLiteral("你选择了删除当前浏览路径下的所有文件, 是否继续?");

// The target preselected when the window opens: the other one than the stored "ExtIndex".
ConvertTarget PreselectedTarget(int storedExtIndex);
// ".JPG"/".BMP", lower case when asked.
QString ConvertExtension(ConvertTarget target, bool lowerCase);
// "操作前删除目的路径下的所有BMP文件" / "...JPEG文件".
QString DeleteOptionCaption(ConvertTarget target);
// Whether deleting in `folder` must be confirmed first: it is the folder being browsed (the same
// folder to the file system, reached by any spelling or link).
bool DeleteNeedsQuestion(const QString& folder, const QString& browsingFolder);
// True when `folder` is the folder of one of the sources.
bool FolderHoldsSource(const QString& folder, const QStringList& sources);

struct TConvertOptions {
    ConvertTarget target = ConvertTarget::Bmp;
    bool lowerCase = false;
    int jpegQuality = 95;
    bool useNewPath = true;
    QString folder;            // with trailing separator, when useNewPath
    bool deleteSameType = false;
    bool toTrash = false;
};

// The question the window asks before the output folder is emptied, empty when none is due: the
// browsing folder's question, or for any other folder one before a permanent deletion.
QString DeleteQuestion(const TConvertOptions& options, const QString& browsingFolder);

class CConvertFile {
public:
    explicit CConvertFile(const TConvertOptions& options) : m_options(options) {}

    // Deletes the target type's files of the output folder (when asked), but never one of the
    // sources (by any name); the overwrite question is not asked afterwards. False when a
    // deletion failed (the run may still go on).
    bool PrepareFolder(common::TFileOperation& fileOp, const QStringList& sources);
    // Per file "v" or the result text, with the reason beside it in the report.
    exiftools::BatchReport Run(const QStringList& files, common::IBatchHost& host);
    QString ProcessFile(const QString& file, common::IBatchHost& host, QString* written = nullptr,
                        QString* reason = nullptr);

private:
    TConvertOptions m_options;
    common::TOverwritePolicy m_policy;
    bool m_overwriteAll = false;
};

} // namespace kx::imagetools
