/*
 * Checks that writes go through a temporary file that replaces the target only on success. A
 * failing writer callback or encoder must leave the old bytes and no stray file. A successful
 * encodeFile must keep the target's permission bits, and decodeFile must tell a missing file from
 * unreadable content.
 */
#include "support/TestImages.h"

#include "common/base/Helpers.h"
#include "imaging/AtomicFile.h"
#include "imaging/ImageCodecs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kx::imaging;
using namespace kx::imaging::test;

namespace {

// Returns an empty array when the file cannot be opened, so a vanished file compares unequal to
// "original".
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AtomicWrite, FailedWriteLeavesTheOriginalAndNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.jpg");
    ASSERT_TRUE(writeBytesAtomically(path, "original"));
    // The callback gets the open descriptor and returns false after writing seven bytes; that
    // refusal must discard the partial write.
    EXPECT_FALSE(writeFileAtomically(path, [](int fd) {
        kx::base::WriteAll(fd, "partial", 7);
        return false;
    }));
    EXPECT_EQ(readAll(path), QByteArray("original"));
    // QDir::Hidden is included so that a hidden temporary name left behind would also be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"picture.jpg"});
}

TEST(AtomicWrite, EncodeFailuresLeaveTheOriginal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.png");
    ASSERT_TRUE(writeBytesAtomically(path, "original"));
    EXPECT_EQ(encodeFile(path, Bitmap()), ImageError::InvalidBitmap);
    EXPECT_EQ(readAll(path), QByteArray("original"));
    EXPECT_EQ(encodeFile(dir.filePath("no/such/folder/x.png"), patternBitmap(2, 2)), ImageError::WriteFailed);
}

TEST(AtomicWrite, ReplacesContentAndKeepsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.bmp");
    ASSERT_TRUE(writeBytesAtomically(path, "original"));
    ::chmod(QFile::encodeName(path).constData(), 0640);
    const Bitmap b = patternBitmap(5, 5);
    ASSERT_EQ(encodeFile(path, b), ImageError::None);
    const DecodeResult r = decodeFile(path);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(meanAbsDiff(r.bitmap, b), 0.0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(DecodeFile, MissingAndUnknown)
{
    QTemporaryDir dir;
    EXPECT_EQ(decodeFile(dir.filePath("missing.jpg")).error, ImageError::FileMissing);
    ASSERT_TRUE(writeBytesAtomically(dir.filePath("text.jpg"), "hello, world"));
    // The .jpg name does not force JPEG decoding: content that matches no format gives
    // UnknownFormat.
    EXPECT_EQ(decodeFile(dir.filePath("text.jpg")).error, ImageError::UnknownFormat);
}
