/*
 * Writes a byte array to `path` through writeFileAtomically. The write step is WriteAll of all its
 * bytes on the temporary file's descriptor.
 */
#include "imaging/AtomicFile.h"

#include "common/base/Helpers.h"

namespace kx::imaging {

bool writeBytesAtomically(const QString& path, const QByteArray& bytes, QString* errorMessage)
{
    return writeFileAtomically(
        path, [&](int fd) { return base::WriteAll(fd, bytes.constData(), std::size_t(bytes.size())); }, errorMessage);
}

} // namespace kx::imaging
