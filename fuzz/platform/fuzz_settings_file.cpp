// The settings file as read from disk: a damaged file must be refused with a reason, never
// crash; what is accepted must write back to bytes that read as the same tree.
#include "platform/RegistryTree.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kx::platform::RegistryTree;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString why;
    RegistryTree::fileSizeFromHeader(bytes.left(RegistryTree::kHeaderSize), &why);
    const auto tree = RegistryTree::deserialize(bytes, &why);
    if (!tree)
        return 0;
    const QByteArray written = tree->serialize();
    const auto again = RegistryTree::deserialize(written, &why);
    if (!again || again->serialize() != written)
        std::abort();
    return 0;
}
