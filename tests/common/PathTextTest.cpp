/*
 * Checks the path and text helpers on non-ASCII names: trimming with a trailing separator,
 * extension stripping and matching, 1-based character positions, and free-name and size lookups on
 * real files.
 */
#include "common/PathText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kx::common;

TEST(PathText, NonAsciiPathsSurviveTheTripThroughNativeBytes)
{
    // Surrounding spaces are trimmed before the '/' is added. A string of spaces alone gives an
    // empty string.
    EXPECT_EQ(WithTrailingBackslash(QString::fromUtf8(" /照片/二月 ")), QString::fromUtf8("/照片/二月/"));
    EXPECT_EQ(WithTrailingBackslash("  "), "");
    // Only the file name's last extension goes; the dot in the folder name stays.
    EXPECT_EQ(NameWithoutExt(QString::fromUtf8("/照片.d/图.JPG")), QString::fromUtf8("/照片.d/图"));
    EXPECT_TRUE(IsJpegExt("jpe"));
    EXPECT_FALSE(IsJpegExt(QString::fromUtf8(".jpg　")));
    EXPECT_EQ(BitsText(8), "8bit");
    EXPECT_EQ(BitsText(0), "");
}

TEST(PathText, PosFromCountsCharactersNotBytes)
{
    // In 图像=值=x the '=' signs sit at 1-based positions 3 and 5. A search from 6 finds none and
    // gives 0.
    EXPECT_EQ(PosFrom(QString::fromUtf8("图像=值=x"), '=', 1), 3);
    EXPECT_EQ(PosFrom(QString::fromUtf8("图像=值=x"), '=', 4), 5);
    EXPECT_EQ(PosFrom(QString::fromUtf8("图像=值=x"), '=', 6), 0);
    EXPECT_EQ(PosFrom("", '=', 1), 0);
}

TEST(PathText, UniqueFileNameAndFileSizeOnDisk)
{
    QTemporaryDir dir;
    const QString pic = dir.path() + QString::fromUtf8("/照片.jpg");
    QFile f(pic);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12345");
    f.close();
    EXPECT_EQ(FileSizeOf(pic), 5u);
    EXPECT_EQ(FileSizeOf(dir.path() + "/none"), 0u);
    // The first free name adds _(001) before the extension. Once that exists, the next is _(002).
    EXPECT_EQ(UniqueFileName(pic), dir.path() + QString::fromUtf8("/照片_(001).jpg"));
    QFile(dir.path() + QString::fromUtf8("/照片_(001).jpg")).open(QIODevice::WriteOnly);
    EXPECT_EQ(UniqueFileName(pic), dir.path() + QString::fromUtf8("/照片_(002).jpg"));
}

} // namespace
