#pragma once
// What the image tools share about their output files: the extension list of the process
// dialogs, the destination folder check and the existing-file rule (overwrite, or the first free
// "_(001)" name).
#include "common/batch/BatchHost.h"
#include "common/batch/OverwritePolicy.h"

#include <QString>
#include <QStringList>

namespace kx::imagetools {

// ".BMP", ".JPG", ".TIF", ".bmp", ".jpg", ".tif": the index is what the settings store.
QStringList OutputExtensions();
QString OutputExtension(int index);  // ".JPG" for an index outside the list
bool IsJpegExtensionIndex(int index);

// Why an output folder was refused.
enum class FolderCheck { Ready, Empty, CreateFailed };
inline const QString kMsgEmptyFolder = QStringLiteral("保存文件的新路径名不能为空!");
inline const QString kMsgCreateFolderFailed = QStringLiteral("创建新路径失败, 请检查路径名是否正确!");
QString FolderCheckMessage(FolderCheck check);
// Trims the text, adds the trailing separator and creates the folder with its parents.
FolderCheck PrepareOutputFolder(const QString& text, QString& folder);

// The path to write for a wanted destination: the destination itself when it is missing or may
// be replaced, else the first free name beside it. Empty when no free name is left.
QString ResolveOutputPath(const QString& wanted, common::TOverwritePolicy& policy, common::IBatchHost& host);

// Per-entry result texts shared by the image tools.
inline const QString kResultReadFailed = QStringLiteral("读取原文件失败");
inline const QString kResultProcessFailed = QStringLiteral("处理失败");
inline const QString kResultSaveFailed = QStringLiteral("保存文件失败");

} // namespace kx::imagetools
