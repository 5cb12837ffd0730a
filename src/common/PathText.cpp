/*
 * Qt-text wrappers over the plain helpers of kx::base: a path is encoded to its native bytes,
 * passed to the helper of the same name, and the result decoded back, so both layers cut and name
 * files alike. PosFrom alone works on the QString itself.
 */
#include "common/PathText.h"

#include "common/base/Helpers.h"

#include <QFile>

namespace kx::common {

namespace {

std::string native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString fromNative(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

} // namespace

QString WithTrailingBackslash(const QString& text)
{
    return fromNative(kx::base::WithTrailingBackslash(native(text)));
}

QString NameWithoutExt(const QString& path)
{
    return fromNative(kx::base::NameWithoutExt(native(path)));
}

QString UniqueFileName(const QString& path)
{
    return fromNative(kx::base::UniqueFileName(native(path)));
}

std::uint64_t FileSizeOf(const QString& path)
{
    return kx::base::FileSizeOf(native(path));
}

bool IsJpegExt(const QString& extension)
{
    return kx::base::IsJpegExt(extension.toStdString());
}

QString BitsText(int bits)
{
    return QString::fromStdString(kx::base::BitsText(bits));
}

int PosFrom(const QString& text, QChar ch, int start)
{
    // A start below 1 counts as 1. For example, text "a/b", ch '/' and start 1 give from 0 and
    // index 1, so the result is 2.
    const qsizetype from = start < 1 ? 0 : start - 1;
    // A start past the end finds nothing, giving 0.
    if (from >= text.size())
        return 0;
    const qsizetype i = text.indexOf(ch, from);
    return i < 0 ? 0 : static_cast<int>(i) + 1;
}

} // namespace kx::common
