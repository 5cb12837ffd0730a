#pragma once
// Output names shared by the export runs: the folder, and the overwrite question with the free
// name that "no" leads to.
#include <QString>

namespace kx::common {
class IBatchHost;
class TOverwritePolicy;
}

namespace kx::exporter {

// The new folder when one is given, else the picture's own folder (with trailing separator).
QString OutputFolder(const QString& newFolder, const QString& picturePath);
// The picture's file name without its extension.
QString BaseNameOf(const QString& picturePath);

// "文件[" path "]已经存在, 是否覆盖?"
QString ExportOverwriteQuestion(const QString& path);

// The path to write: the path itself when it is free or may be replaced, otherwise the first free
// name "<name>_(NNN)<ext>". Answers of the host are remembered by the policy.
QString SettleOutputPath(const QString& path, common::TOverwritePolicy& policy, common::IBatchHost& host);

} // namespace kx::exporter
