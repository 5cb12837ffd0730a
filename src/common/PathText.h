#pragma once
// The shared helpers for Qt text: paths go through their native bytes to the plain helpers of
// common/base, so both layers cut and name files the same way.
#include <QString>
#include <cstdint>

namespace kx::common {

QString WithTrailingBackslash(const QString& text);
QString NameWithoutExt(const QString& path);
QString UniqueFileName(const QString& path);
std::uint64_t FileSizeOf(const QString& path);
bool IsJpegExt(const QString& extension);
QString BitsText(int bits);
// 1-based position of ch in text at or after the 1-based start; 0 when none.
int PosFrom(const QString& text, QChar ch, int start);

} // namespace kx::common
