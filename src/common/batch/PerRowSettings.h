#pragma once
// What a batch window keeps per file of its list (an export's settings for a picture, a file's own
// turn): held by the file (its full path, letter case and all, as the list tells files apart), so
// it follows the row through sorting and moves, and dropped as soon as the file leaves the list.
#include "common/batch/BatchFileList.h"

#include <QHash>
#include <QObject>

#include <array>

namespace kx::common {

template <class T>
class TPerRowSettings {
public:
    explicit TPerRowSettings(TBatchFileList& list) : m_list(list)
    {
        const auto prune = [this] { Prune(); };
        m_pruning[0] = QObject::connect(&m_list, &QAbstractItemModel::rowsRemoved, prune);
        m_pruning[1] = QObject::connect(&m_list, &QAbstractItemModel::modelReset, prune);
    }
    ~TPerRowSettings()
    {
        for (const QMetaObject::Connection& c : m_pruning)
            QObject::disconnect(c);
    }
    TPerRowSettings(const TPerRowSettings&) = delete;
    TPerRowSettings& operator=(const TPerRowSettings&) = delete;

    // The row's value, made on first use; a value with a Path learns its file's path then.
    T& Of(int row)
    {
        const QString path = m_list.FullPath(row);
        auto it = m_values.find(path);
        if (it == m_values.end()) {
            it = m_values.insert(path, T{});
            if constexpr (requires(T& t) { t.Path = path; })
                it->Path = path;
        }
        return *it;
    }
    // The row's value when it has one (null otherwise, and for a row outside the list).
    const T* Find(int row) const
    {
        if (row < 0 || row >= m_list.Count())
            return nullptr;
        const auto it = m_values.constFind(m_list.FullPath(row));
        return it == m_values.constEnd() ? nullptr : &*it;
    }
    void Set(int row, T value) { Of(row) = std::move(value); }
    void Remove(int row)
    {
        if (row >= 0 && row < m_list.Count())
            m_values.remove(m_list.FullPath(row));
    }
    // Drops the values of files no longer listed (done by itself as rows leave).
    void Prune()
    {
        QHash<QString, T> kept;
        for (int i = 0; i < m_list.Count(); ++i) {
            const QString path = m_list.FullPath(i);
            if (const auto it = m_values.constFind(path); it != m_values.constEnd())
                kept.insert(path, *it);
        }
        m_values = std::move(kept);
    }
    int Size() const { return int(m_values.size()); }

private:
    TBatchFileList& m_list;
    QHash<QString, T> m_values;
    std::array<QMetaObject::Connection, 2> m_pruning;
};

} // namespace kx::common
