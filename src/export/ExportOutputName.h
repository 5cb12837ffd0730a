#pragma once
// Output names shared by the export runs: the folder, and the overwrite question with the free
// name that "no" leads to.
#include "common/batch/OverwritePolicy.h"

#include <QSet>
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

// The destinations of one export run: the overwrite answers given so far and the paths the run
// has already taken.
class TRunDestinations {
public:
    // folderEmptied: the output folder was emptied of the output type just before the run, so a
    // name still found there is a leftover that is replaced without asking. A name this run
    // wrote itself (two pictures of one name from two folders) is still asked about.
    explicit TRunDestinations(bool folderEmptied = false) : m_folderEmptied(folderEmptied) {}

    // The path to write: the path itself when it is free or may be replaced, otherwise the first
    // free name "<name>_(NNN)<ext>".
    QString Settle(const QString& path, common::IBatchHost& host);

private:
    common::TOverwritePolicy m_policy;
    bool m_folderEmptied;
    QSet<QString> m_taken;
};

} // namespace kx::exporter
