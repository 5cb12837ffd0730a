#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

namespace kx::imaging {

// Writes a file without ever leaving it half written: the content goes to a temporary file in
// the same folder, which is flushed to disk and renamed over the target. On any failure the
// target is untouched and the temporary file is removed. `write` gets the open descriptor and
// returns false on failure. An existing target keeps its permission bits.
bool writeFileAtomically(const QString& path, const std::function<bool(int fd)>& write,
                         QString* errorMessage = nullptr);

bool writeBytesAtomically(const QString& path, const QByteArray& bytes, QString* errorMessage = nullptr);

} // namespace kx::imaging
