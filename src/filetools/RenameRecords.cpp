/*
 * Caches each file's rename record by path and reads it again whenever the file's stat stamp
 * differs from the one kept. Of compares a fresh stamp with the kept one, and KeepOnly drops every
 * path that left the list.
 */
#include "filetools/RenameRecords.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

namespace kx::filetools {

TRenameRecords::Stamp TRenameRecords::stampOf(const QString& path)
{
    Stamp s;
    struct stat st {};
    // A path that stat cannot read yields the default stamp, with exists left false.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.device = quint64(st.st_dev);
    s.inode = quint64(st.st_ino);
    s.size = quint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

const TOneFileInfoInRenameOperate& TRenameRecords::Of(kx::exif::CExifInfo& engine, const QString& path)
{
    const Stamp now = stampOf(path);
    auto it = m_records.find(path);
    if (it == m_records.end())
        it = m_records.insert(path, {now, TOneFileInfoInRenameOperate::Read(engine, path)});
    else if (!(it->stamp == now))
        *it = {now, TOneFileInfoInRenameOperate::Read(engine, path)};
    return it->info;
}

void TRenameRecords::KeepOnly(const QStringList& paths)
{
    const QSet<QString> listed(paths.begin(), paths.end());
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (listed.contains(it.key()))
            ++it;
        else
            it = m_records.erase(it);
    }
}

} // namespace kx::filetools
