#include "DisplayFixture.h"
#include "browse/PictureDisplay.h"
#include "exif/ExifInfo.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageView.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace {

using kx::browse::TPictureDisplay;
using kx::browse::testing::RequestAndWait;

// An APP1 segment holding only IFD0 with Orientation (SHORT, 1 value).
QByteArray orientationSegment(int orientation)
{
    const unsigned char bytes[] = {
        0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,   // APP1, length 34
        'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,       // little endian, IFD0 at 8
        0x01, 0x00,                                         // one entry
        0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,     // Orientation, SHORT, 1
        static_cast<unsigned char>(orientation), 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00,                             // no next IFD
    };
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A 64 x 32 JPEG, left half red and right half blue, carrying the given orientation.
QString writeOrientedJpeg(const QString& path, int orientation)
{
    kx::imaging::Bitmap bm = kx::imaging::makeBitmap(64, 32);
    bm.fill(Qt::blue);
    QPainter(&bm).fillRect(0, 0, 32, 32, Qt::red);
    EXPECT_EQ(kx::imaging::encodeFile(path, bm), kx::imaging::ImageError::None);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray jpeg = f.readAll();
    f.close();
    jpeg.insert(2, orientationSegment(orientation));  // right after SOI
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(jpeg);
    return path;
}

bool isRed(QRgb c)
{
    return qRed(c) > 160 && qBlue(c) < 100;
}

bool isBlue(QRgb c)
{
    return qBlue(c) > 160 && qRed(c) < 100;
}

class Orientation : public ::testing::Test {
protected:
    void SetUp() override
    {
        d.SetExifEngine(&engine);
        view.resize(802, 602);
        view.setScrollBarsShown(false);
        d.SetView(&view);
        d.SetHost(&list);
    }

    // Two pictures, the first selected.
    struct TwoPictures : kx::browse::TPictureDisplayHost {
        int SelectedIndex() const override { return 0; }
        int PictureCount() const override { return 2; }
        int SelectedCount() const override { return 1; }
    } list;
    QTemporaryDir dir;
    kx::imaging::ImageView view;
    kx::exif::CExifInfo engine;
    TPictureDisplay d;
};

// Orientation 6 (stored turned a quarter counter-clockwise): with AutoRotate the picture is
// turned a quarter clockwise, so the stored left half (red) becomes the top half and the
// sizes swap; without AutoRotate it shows as stored. Both from a fresh decode and from the
// preloaded copy, which is turned only when it is taken.
TEST_F(Orientation, SixTurnsAQuarterClockwiseOnlyWithAutoRotate)
{
    const QString path = writeOrientedJpeg(dir.filePath("six.jpg"), 6);
    const struct {
        bool autoRotate;
        bool preloaded;
        const char* resolution;
        int w, h;
    } cases[] = {
        {true, false, "32x64x24bit", 32, 64},
        {true, true, "32x64x24bit", 32, 64},
        {false, false, "64x32x24bit", 64, 32},
        {false, true, "64x32x24bit", 64, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "AutoRotate " << c.autoRotate << " preloaded " << c.preloaded);
        d.ClearPicture();
        d.SetAutoRotate(c.autoRotate);
        if (c.preloaded)
            d.PreloadPicture(path);
        ASSERT_EQ(RequestAndWait(d, path), TPictureDisplay::Done);
        d.ShowPicture();
        EXPECT_EQ(d.Shown().Orientation, 6);
        EXPECT_EQ(d.Shown().Rotated, c.autoRotate);
        EXPECT_EQ(d.CurrentStatus().Resolution, c.resolution);
        EXPECT_EQ(d.Shown().BitmapWidth, c.w);
        EXPECT_EQ(d.Shown().BitmapHeight, c.h);
        const kx::imaging::Bitmap& shown = view.bitmap();
        ASSERT_EQ(shown.size(), QSize(c.w, c.h));
        if (c.autoRotate) {
            EXPECT_TRUE(isRed(shown.pixel(16, 8)));   // top half
            EXPECT_TRUE(isBlue(shown.pixel(16, 56))); // bottom half
        } else {
            EXPECT_TRUE(isRed(shown.pixel(8, 16)));   // left half
            EXPECT_TRUE(isBlue(shown.pixel(56, 16))); // right half
        }
    }
}

// A camera picture stored 450 x 600 with orientation 6: upright it is a 600 x 450 landscape.
TEST_F(Orientation, CameraPictureWithOrientationSixShowsUpright)
{
    KX_REQUIRE_CORPUS();
    const QString path = kx::test::corpusDir() + "/orient_landscape_6.jpg";
    if (!QFile::exists(path))
        GTEST_SKIP() << "orient_landscape_6.jpg not in the corpus";
    ASSERT_EQ(RequestAndWait(d, path), TPictureDisplay::Done);
    EXPECT_EQ(d.Shown().Orientation, 6);
    EXPECT_EQ(QSize(d.Shown().FileWidth, d.Shown().FileHeight), QSize(600, 450));
    EXPECT_EQ(QSize(d.Shown().BitmapWidth, d.Shown().BitmapHeight), QSize(600, 450));
    d.ClearPicture();
    d.SetAutoRotate(false);
    ASSERT_EQ(RequestAndWait(d, path), TPictureDisplay::Done);
    EXPECT_EQ(QSize(d.Shown().FileWidth, d.Shown().FileHeight), QSize(450, 600));
    EXPECT_EQ(QSize(d.Shown().BitmapWidth, d.Shown().BitmapHeight), QSize(450, 600));
}

} // namespace

