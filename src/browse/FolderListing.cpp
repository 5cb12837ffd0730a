#include "browse/FolderListing.h"

#include "imaging/ImageCodecs.h"

#include <QCollator>
#include <QFile>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace kx::browse {

bool IsPictureFileName(const QString& name)
{
    static const QSet<QString> extensions = [] {
        QSet<QString> set;
        for (const QString& p : kx::imaging::pictureNameFilters())
            set.insert(p.mid(p.indexOf(QLatin1Char('.'))).toLower());
        return set;
    }();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && extensions.contains(name.mid(dot).toLower());
}

QStringList ListPictureFiles(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const QByteArray native = QFile::encodeName(folder);
    const int dirFd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return {};
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(dirFd), &::closedir);
    if (!dir) {
        ::close(dirFd);
        return {};
    }
    QStringList names;
    while (const dirent* e = ::readdir(dir.get())) {
        if (e->d_type != DT_REG && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
            continue;
        const QString name = QFile::decodeName(e->d_name);
        if (!IsPictureFileName(name))
            continue;
        if (e->d_type != DT_REG) {
            // A link counts as what it leads to; an entry of unknown kind is asked about.
            struct stat st {};
            if (::fstatat(dirFd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        names << name;
    }
    // One collation key per name: comparing keys is far cheaper than collating the names again
    // in every comparison of the sort.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, int>> keys;
    keys.reserve(size_t(names.size()));
    for (int i = 0; i < names.size(); ++i)
        keys.emplace_back(collator.sortKey(names[i]), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : names[a.second] < names[b.second];
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const auto& k : keys)
        sorted << std::move(names[k.second]);
    return sorted;
}

} // namespace kx::browse
