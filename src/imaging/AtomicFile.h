#pragma once
// The atomic file write of common/base for Qt paths and byte arrays: a temporary file in the
// target's folder, flushed and renamed over the target (a link is followed, owner and mode kept,
// a read-only target refused); on any failure the target is untouched.
#include "common/base/AtomicReplace.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>

namespace kx::imaging {

inline bool writeFileAtomically(const QString& path, const std::function<bool(int fd)>& write,
                                QString* errorMessage = nullptr)
{
    std::string reason;
    const bool ok = base::WriteFileAtomically(QFile::encodeName(path).toStdString(), write, &reason);
    if (!ok && errorMessage)
        *errorMessage = QString::fromStdString(reason);
    return ok;
}

bool writeBytesAtomically(const QString& path, const QByteArray& bytes, QString* errorMessage = nullptr);

} // namespace kx::imaging
