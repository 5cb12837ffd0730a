#pragma once
#include "platform/RegistryBackend.h"
#include "platform/RegistryTree.h"

#include <array>

namespace kx::platform {

// Settings held in memory only (tests, and a fallback that never touches the disk).
class MemoryRegistryBackend final : public RegistryBackend {
public:
    bool keyExists(RegHive hive, const QString& keyPath) override;
    std::optional<RegValue> readValue(RegHive hive, const QString& keyPath, const QString& name) override;
    bool writeValue(RegHive hive, const QString& keyPath, const QString& name, const RegValue& value) override;
    bool deleteKey(RegHive hive, const QString& keyPath) override;
    bool deleteValue(RegHive hive, const QString& keyPath, const QString& name) override;

    RegistryTree& tree(RegHive hive) { return trees_[static_cast<size_t>(hive)]; }

private:
    std::array<RegistryTree, 3> trees_;
};

} // namespace kx::platform
