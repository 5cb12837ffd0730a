/*
 * Finds the shared camera corpus, lists its JPEGs, and reads or writes whole files as byte
 * vectors. corpusDir takes KX_CORPUS_DIR when it is set, or else the built-in KX_TEST_CORPUS_DIR.
 * It accepts the folder only when the folder holds MANIFEST.md, so an absent corpus gives empty
 * results rather than errors.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace kx::test {

QString corpusDir()
{
    QByteArray env = qgetenv("KX_CORPUS_DIR");
    QString dir = env.isEmpty() ? QString::fromUtf8(KX_TEST_CORPUS_DIR) : QString::fromLocal8Bit(env);
    QDir d(dir);
    if (!d.exists() || !d.exists(QStringLiteral("MANIFEST.md")))
        return {};
    return d.absolutePath();
}

std::vector<std::string> corpusJpegs()
{
    std::vector<std::string> out;
    QString dir = corpusDir();
    if (dir.isEmpty())
        return out;
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files, QDir::Name);
    for (const QString& n : names)
        out.push_back((dir + QLatin1Char('/') + n).toStdString());
    // Sorting the full paths as byte strings gives one fixed order for both the *.jpg and the
    // *.JPG names.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<unsigned char> readFileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray b = f.readAll();
    return std::vector<unsigned char>(b.begin(), b.end());
}

bool writeFileBytes(const QString& path, const std::vector<unsigned char>& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

} // namespace kx::test
