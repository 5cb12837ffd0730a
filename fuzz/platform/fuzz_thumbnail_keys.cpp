// The text keys of a cached desktop thumbnail, which any program may have written.
#include "platform/ThumbnailCache.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray png = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const kx::platform::TThumbnailCache::Keys keys = kx::platform::TThumbnailCache::ReadKeys(png);
    (void)keys;
    return 0;
}
