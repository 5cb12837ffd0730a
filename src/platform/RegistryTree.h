#pragma once
#include "platform/RegistryTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace kx::platform {

// One hive in memory: keys addressed by backslash paths, names compared without letter case as
// the registry does, each key holding named values of a kind. The hive's top key (path "")
// always exists. Also reads and writes the store file format.
class RegistryTree {
public:
    // "\A\\B\" and "a\b" name the same key; returns the canonical "A\B" spelling of the input.
    static QString canonicalPath(const QString& keyPath);

    bool keyExists(const QString& keyPath) const;
    std::optional<RegValue> value(const QString& keyPath, const QString& name) const;
    // Creates the key and every missing parent; replaces a value of that name whatever its kind.
    void setValue(const QString& keyPath, const QString& name, const RegValue& value);
    void createKey(const QString& keyPath);
    // Removes the key with all sub-keys and values; false for a missing key or the top key.
    bool deleteKey(const QString& keyPath);
    bool deleteValue(const QString& keyPath, const QString& name);

    QStringList keyPaths() const;
    QStringList valueNames(const QString& keyPath) const;
    bool isEmpty() const { return keys_.empty(); }

    // The store file: magic, format version, payload length, CRC-32 of the payload, payload.
    static constexpr qsizetype kHeaderSize = 8 + 4 + 8 + 4;
    // No store file is larger. The program keeps window places, option sets and short history
    // lists, tens of kilobytes in all; the bound keeps a damaged or foreign file from being read
    // into memory whole, and the writer refuses to go beyond it so that every file it leaves is
    // one it reads back.
    static constexpr qsizetype kMaxFileSize = qsizetype(16) << 20;
    QByteArray serialize() const;
    // The whole file's size as the header states it; empty (with the reason) for a header that
    // is not a store file's, or that states more than kMaxFileSize. Needs kHeaderSize bytes.
    static std::optional<qsizetype> fileSizeFromHeader(const QByteArray& header, QString* error = nullptr);
    // Empty optional for anything that is not a complete, intact store file.
    static std::optional<RegistryTree> deserialize(const QByteArray& bytes, QString* error = nullptr);

    friend bool operator==(const RegistryTree& a, const RegistryTree& b);

private:
    struct Value {
        QString name;
        RegValue value;
    };
    struct Key {
        QString path;
        std::map<QString, Value> values;  // by case-folded name
    };
    static QString fold(const QString& s) { return s.toCaseFolded(); }
    Key* find(const QString& canonical);
    const Key* find(const QString& canonical) const;

    std::map<QString, Key> keys_;  // by case-folded canonical path; the top key is implicit
};

} // namespace kx::platform
