/*
 * Builds and reads RegValue payloads, with integers as four little-endian bytes, strings as UTF-8
 * and binary data kept as given, and names the hives.
 */
#include "platform/RegistryTypes.h"

namespace kx::platform {

RegValue RegValue::fromInteger(std::int32_t v)
{
    // Casting to unsigned keeps the bit pattern, e.g. -1 is stored as FF FF FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    RegValue r;
    r.kind = RegKind::Integer;
    r.data.resize(4);
    for (int i = 0; i < 4; ++i)
        r.data[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return r;
}

RegValue RegValue::fromString(const QString& s)
{
    return RegValue{RegKind::String, s.toUtf8()};
}

RegValue RegValue::fromBinary(const QByteArray& bytes)
{
    return RegValue{RegKind::Binary, bytes};
}

std::int32_t RegValue::integer() const
{
    std::uint32_t u = 0;
    // Data shorter than four bytes reads as zero in the missing high bytes, e.g. {05} gives 5;
    // bytes beyond the fourth are ignored.
    for (int i = 0; i < 4 && i < data.size(); ++i)
        u |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

QString RegValue::string() const
{
    return QString::fromUtf8(data);
}

QString hiveName(RegHive hive)
{
    switch (hive) {
    case RegHive::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case RegHive::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case RegHive::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    }
    // Reached only for a value outside the enum's named cases.
    return QString();
}

} // namespace kx::platform
