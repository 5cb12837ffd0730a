/*
 * Checks the status-bar text functions directly, with no display involved. FileSizeText turns a
 * byte count into a size text. PictureStatusTexts turns one TPictureStatusFacts record into the
 * status fields: resolution, size, name, zoom, position and selection. Each test fills in facts
 * and compares the strings it gets back.
 */
#include "browse/PictureStatus.h"

#include <gtest/gtest.h>

namespace {

using kx::browse::FileSizeText;
using kx::browse::PictureStatusTexts;
using kx::browse::TPictureStatusFacts;

TEST(PictureStatus, SizeTextsRoundKilobytesHalfToEven)
{
    // Up to 2048 bytes the text is the byte count with thousands separators, and zero gives the
    // unit alone. From 2049 bytes it is kilobytes rounded half to even: 2560 is 2.5 and gives 2,
    // 3584 is 3.5 and gives 4, 1025536 is 1001.5 and gives 1002, and 2000000 is 1953.125 and gives
    // 1953.
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "字节"},
        {512, "512字节"},
        {2048, "2,048字节"},
        {2049, "2KB"},
        {2560, "2KB"},     // 2.5 KB: the even neighbour, as the workshop shows it
        {3584, "4KB"},     // 3.5 KB
        {3583, "3KB"},
        {1024 * 1000 + 512, "1,000KB"},
        {1024 * 1001 + 512, "1,002KB"},
        {2000000, "1,953KB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileSizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(PictureStatus, TextsOfAShownPicture)
{
    TPictureStatusFacts f;
    f.InfoValid = true;
    f.Loaded = true;
    f.FileWidth = 4000;
    f.FileHeight = 3000;
    f.BitsText = "24";
    f.FileSize = 2560;
    f.FilePath = "/pictures/a.jpg";
    f.ViewZoom = 50;
    f.Scale = 4;  // the bitmap is a quarter of the file: 50 % of it is 12.5 % of the file
    f.Selected = 2;
    f.Count = 9;
    f.SelectedCount = 1;
    const auto s = PictureStatusTexts(f);
    EXPECT_EQ(s.Resolution, "4000x3000x24");
    EXPECT_EQ(s.Size, "2KB");
    EXPECT_EQ(s.FileName, "a.jpg");
    EXPECT_FALSE(s.FileNameRed);
    // 50 divided by the scale of 4 is 12.5, which is shown as 12.
    EXPECT_EQ(s.Zoom, "12%");
    // The position is the selected index plus one over the count, so index 2 of 9 reads 3/9.
    EXPECT_EQ(s.Position, "3/9");
    EXPECT_EQ(s.Selection, QString::fromUtf8("选中:1"));
}

TEST(PictureStatus, FailedAndDisabledPicturesAreNamedInRed)
{
    // InfoValid and Loaded are left at their defaults while an entry is selected, so this reads as
    // a picture that failed to load.
    TPictureStatusFacts failed;
    failed.Selected = 0;
    failed.Count = 1;
    failed.FilePath = "/pictures/broken.jpg";
    const auto s = PictureStatusTexts(failed);
    EXPECT_EQ(s.FileName, QString::fromUtf8("[载入文件失败!]"));
    EXPECT_TRUE(s.FileNameRed);
    EXPECT_TRUE(s.Resolution.isEmpty());
    EXPECT_TRUE(s.Size.isEmpty());
    EXPECT_TRUE(s.Zoom.isEmpty());

    TPictureStatusFacts disabled = failed;
    disabled.DisplayDisabled = true;
    EXPECT_EQ(PictureStatusTexts(disabled).FileName, QString::fromUtf8("[禁止显示图片!]"));

    TPictureStatusFacts none;  // nothing selected: no notice, an empty name
    EXPECT_TRUE(PictureStatusTexts(none).FileName.isEmpty());
    EXPECT_FALSE(PictureStatusTexts(none).FileNameRed);
    EXPECT_EQ(PictureStatusTexts(none).Position, "0/0");
}

} // namespace
