#pragma once
#include "platform/RegistryTypes.h"

#include <QString>
#include <optional>
#include <vector>

namespace kx::platform {

// Where settings live. Key paths are backslash paths inside a hive ("\Software\Zoma\X");
// names and paths are compared without letter case. No key is held open between calls.
class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;

    virtual bool keyExists(RegHive hive, const QString& keyPath) = 0;
    virtual std::optional<RegValue> readValue(RegHive hive, const QString& keyPath, const QString& name) = 0;
    // Creates the key and its missing parents. False when the change could not be stored.
    virtual bool writeValue(RegHive hive, const QString& keyPath, const QString& name, const RegValue& value) = 0;
    struct ValueWrite {
        QString KeyPath;
        QString Name;
        RegValue Value;
    };
    // Several values of one hive, in this order, as one change where the store can: a store on
    // disk is written once, not once per value. False when any could not be stored.
    virtual bool writeValues(RegHive hive, const std::vector<ValueWrite>& values)
    {
        bool stored = true;
        for (const ValueWrite& w : values)
            stored = writeValue(hive, w.KeyPath, w.Name, w.Value) && stored;
        return stored;
    }
    // Deletes the key with every sub-key and value; false when it did not exist or was not removed.
    virtual bool deleteKey(RegHive hive, const QString& keyPath) = 0;
    virtual bool deleteValue(RegHive hive, const QString& keyPath, const QString& name) = 0;
    // Why the latest write or deletion could not be stored; empty when it was stored or had
    // nothing to change.
    virtual QString lastWriteError() const { return QString(); }
};

} // namespace kx::platform
