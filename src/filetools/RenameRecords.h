#pragma once
// The rename tool's per-file records (maker, model, shooting time), read once per file and kept
// while the file stays as it was read. A record belongs to the file, not to the name it had: after
// a rename, or a file replaced under the same name, the name gets a fresh read.
#include "filetools/RenameFiles.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace kx::exif {
class CExifInfo;
}

namespace kx::filetools {

class TRenameRecords {
public:
    // The record of the file now at `path`; read with `engine` when none is kept for that file.
    const TOneFileInfoInRenameOperate& Of(kx::exif::CExifInfo& engine, const QString& path);
    // Forgets the records of every path not in `paths` (the rows left the list).
    void KeepOnly(const QStringList& paths);

private:
    // What tells one file at a path from another put there later: identity, size and change time.
    struct Stamp {
        quint64 device = 0, inode = 0, size = 0;
        qint64 modifiedNs = 0, changedNs = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);

    struct Kept {
        Stamp stamp;
        TOneFileInfoInRenameOperate info;
    };
    QHash<QString, Kept> m_records;  // by full path, letter case counting
};

} // namespace kx::filetools
