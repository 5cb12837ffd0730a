#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace kx::platform {

// The hives the program addresses; each one is a store of its own.
enum class RegHive : std::uint8_t {
    CurrentUser = 0,
    ClassesRoot = 1,
    LocalMachine = 2,
};

// Value kinds as the registry keeps them; the numbers are the registry's type codes and are
// what the store files record.
enum class RegKind : std::uint8_t {
    String = 1,   // REG_SZ: Unicode text (UTF-8 in the store)
    Binary = 3,   // REG_BINARY: raw bytes
    Integer = 4,  // REG_DWORD: signed 32-bit, little-endian
};

struct RegValue {
    RegKind kind = RegKind::Binary;
    QByteArray data;

    static RegValue fromInteger(std::int32_t v);
    static RegValue fromString(const QString& s);
    static RegValue fromBinary(const QByteArray& bytes);

    // Only meaningful for kind Integer with four bytes.
    std::int32_t integer() const;
    QString string() const;

    friend bool operator==(const RegValue& a, const RegValue& b)
    {
        return a.kind == b.kind && a.data == b.data;
    }
};

QString hiveName(RegHive hive);

} // namespace kx::platform
