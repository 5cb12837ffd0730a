#include "common/FolderNames.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kx::common {

namespace {
// A listing and a snapshot of the watched folder may run together.
constexpr int kFolderWorkers = 2;
} // namespace

QThreadPool& FolderWorkPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kFolderWorkers);
        p->setObjectName(QStringLiteral("folder work"));
        // A job still running when the program ends answers through the application object: it
        // ends while that object is still there, as the jobs of Qt's own pool do.
        qAddPostRoutine([] {
            pool->clear();
            pool->waitForDone();
        });
        return p;
    }();
    return *pool;
}

QStringList ListEntries(const QString& folder, TEntryKind kind, const std::function<bool(const QString& name)>& wanted)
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
    const unsigned char plain = kind == TEntryKind::Folder ? DT_DIR : DT_REG;
    QStringList names;
    while (const dirent* e = ::readdir(dir.get())) {
        if (e->d_type != plain && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
            continue;
        QString name = QFile::decodeName(e->d_name);
        if (name == QLatin1String(".") || name == QLatin1String("..") || !wanted(name))
            continue;
        if (e->d_type != plain) {
            // A link counts as what it leads to; an entry of unknown kind is asked about.
            struct stat st {};
            if (::fstatat(dirFd, e->d_name, &st, 0) != 0 || (kind == TEntryKind::Folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)))
                continue;
        }
        names << std::move(name);
    }
    return names;
}

QStringList ListSubfolders(const QString& folder, TSubfolders which)
{
    QStringList names = ListEntries(folder, TEntryKind::Folder, [which](const QString& name) {
        return which == TSubfolders::WithHidden || !name.startsWith(QLatin1Char('.'));
    });
    SortNames(names, TNameOrder::NumbersByValue);
    return names;
}

void SortNames(QStringList& names, TNameOrder order)
{
    // One collation key per name: comparing keys is far cheaper than collating the names again
    // in every comparison of the sort.
    const QCollator collator = NameCollator(order);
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
    names = std::move(sorted);
}

QCollator NameCollator(TNameOrder order)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(order == TNameOrder::NumbersByValue);
    return collator;
}

bool NameBefore(const QCollator& collator, const QString& a, const QString& b)
{
    // By the sort keys, as SortNames orders: in some locales (the "C" one) the collator's own
    // compare ignores letter case where its keys do not.
    const int c = collator.sortKey(a).compare(collator.sortKey(b));
    return c != 0 ? c < 0 : a < b;
}

} // namespace kx::common
