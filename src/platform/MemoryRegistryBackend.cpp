/*
 * Each call forwards to the RegistryTree of the named hive, held in memory for the backend's
 * lifetime, so nothing is read from or written to disk.
 */
#include "platform/MemoryRegistryBackend.h"

namespace kx::platform {

bool MemoryRegistryBackend::keyExists(RegHive hive, const QString& keyPath)
{
    return tree(hive).keyExists(keyPath);
}

std::optional<RegValue> MemoryRegistryBackend::readValue(RegHive hive, const QString& keyPath, const QString& name)
{
    return tree(hive).value(keyPath, name);
}

bool MemoryRegistryBackend::writeValue(RegHive hive, const QString& keyPath, const QString& name,
                                       const RegValue& value)
{
    tree(hive).setValue(keyPath, name, value);
    // Writing cannot fail here, so true is returned for every hive, the local-machine one
    // included.
    return true;
}

bool MemoryRegistryBackend::deleteKey(RegHive hive, const QString& keyPath)
{
    return tree(hive).deleteKey(keyPath);
}

bool MemoryRegistryBackend::deleteValue(RegHive hive, const QString& keyPath, const QString& name)
{
    return tree(hive).deleteValue(keyPath, name);
}

} // namespace kx::platform
