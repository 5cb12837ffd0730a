/*
 * Exercises decodeForView, which opens an image file, reads its header and, unless only the header
 * is asked for, decodes it shrunk by a divisor (1, 2, 4 or 8 in these cases). The divisor depends
 * on the view size, on whether the sides are swapped for display, and on the format. Helpers put
 * raw bytes or an encoded solid bitmap into a temporary folder. The tests then check the scale,
 * bitmap size and header facts of good files, the outcome and headerKnown for each kind of
 * failure, and that the progress callback runs and can stop the decode by returning false.
 */
#include "support/TestImages.h"

#include "imaging/ImageCodecs.h"
#include "imaging/ViewDecode.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::imaging;
using namespace kx::imaging::test;

namespace {

QString written(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // EXPECT, not ASSERT: a fatal gtest assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QString encodedFile(const QTemporaryDir& dir, const QString& name, int w, int h)
{
    const QString path = dir.filePath(name);
    // A solid colour is encoded, so only the sizes and the format differ between files.
    EXPECT_EQ(encodeFile(path, solidBitmap(w, h, 160, 90, 40)), ImageError::None);
    return path;
}

// The divisor follows the view, the sides as the picture will be shown, and the format.
TEST(ViewDecode, PicksTheDivisorForTheViewAndReturnsTheFacts)
{
    QTemporaryDir dir;
    const QString big = encodedFile(dir, "big.jpg", 4000, 3000);
    const QString wide = encodedFile(dir, "wide.jpg", 2400, 600);
    const QString png = encodedFile(dir, "big.png", 2400, 600);
    struct Case {
        QString path;
        QSize view;
        bool swapped;
        int scale;
        QSize bitmap;
    } cases[] = {
        {big, {800, 600}, false, 4, {1000, 750}},
        {big, {}, false, 1, {4000, 3000}},           // no view: full scale
        {wide, {800, 300}, false, 2, {1200, 300}},   // r = 3
        {wide, {800, 300}, true, 8, {300, 75}},      // shown upright it is 600 x 2400: r = 8
        {png, {800, 300}, false, 1, {2400, 600}},    // only JPEG shrinks on load
    };
    for (const Case& c : cases) {
        ViewDecodeRequest request;
        request.view = c.view;
        request.sidesSwapped = c.swapped;
        // The bitmap keeps its stored orientation: the swapped case gives 2400/8 x 600/8 = 300 x
        // 75.
        const ViewDecodeResult r = decodeForView(c.path, request);
        ASSERT_EQ(r.outcome, ViewDecodeOutcome::Decoded) << c.path.toStdString();
        EXPECT_EQ(r.scale, c.scale) << c.path.toStdString() << " " << c.view.width();
        EXPECT_EQ(r.bitmap.size(), c.bitmap) << c.path.toStdString() << " " << c.view.width();
        EXPECT_EQ(r.bitsPerPixel, 24);
        EXPECT_TRUE(r.headerKnown());
    }
    // The third field asks for the header only: the sizes and bit depth come back, but no pixels
    // are decoded.
    const ViewDecodeResult header = decodeForView(big, {QSize(800, 600), false, true, {}});
    EXPECT_EQ(header.outcome, ViewDecodeOutcome::HeaderOnly);
    EXPECT_TRUE(header.bitmap.isNull());
    EXPECT_EQ(header.info.width, 4000);
    EXPECT_EQ(header.info.height, 3000);
    EXPECT_EQ(header.bitsPerPixel, 24);
}

TEST(ViewDecode, EachFailureSaysHowFarItGot)
{
    QTemporaryDir dir;
    QByteArray zeroWide;
    ASSERT_EQ(encodeBytes(solidBitmap(8, 8, 1, 2, 3), "png", {}, zeroWide), ImageError::None);
    // A PNG has an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type, so bytes
    // 16 to 19 hold the width.
    zeroWide[16] = zeroWide[17] = zeroWide[18] = zeroWide[19] = 0;  // IHDR width
    QByteArray headerOnly;
    ASSERT_EQ(encodeBytes(smoothBitmap(64, 64), "jpg", {}, headerOnly), ImageError::None);
    // FF DA is the JPEG start-of-scan marker; cutting the data there keeps the frame header but
    // drops all pixel data.
    const int sos = int(headerOnly.indexOf("\xFF\xDA"));
    ASSERT_GT(sos, 0);
    headerOnly.truncate(sos);  // frame header, but no scan at all
    struct Case {
        QString path;
        ViewDecodeOutcome outcome;
        bool headerKnown;
    } cases[] = {
        {dir.filePath("gone.jpg"), ViewDecodeOutcome::FileMissing, false},
        {written(dir, "junk.jpg", "not a picture, only words"), ViewDecodeOutcome::UnknownFormat, false},
        {written(dir, "zero.png", zeroWide), ViewDecodeOutcome::ZeroSize, false},
        {written(dir, "noscan.jpg", headerOnly), ViewDecodeOutcome::DecodeFailed, true},
    };
    for (const Case& c : cases) {
        const ViewDecodeResult r = decodeForView(c.path, {QSize(800, 600), false, false, {}});
        EXPECT_EQ(r.outcome, c.outcome) << c.path.toStdString();
        EXPECT_EQ(r.headerKnown(), c.headerKnown) << c.path.toStdString();
        // Every kind of failure leaves the bitmap null.
        EXPECT_TRUE(r.bitmap.isNull()) << c.path.toStdString();
    }
}

TEST(ViewDecode, ProgressReachesTheCallerAndCanStopTheDecode)
{
    QTemporaryDir dir;
    const QString path = encodedFile(dir, "a.jpg", 1200, 900);
    int reports = 0;
    ViewDecodeRequest request;
    // The callback counts its calls and returns true to let the decode go on; an empty view
    // decodes at full scale.
    request.progress = [&reports](int) {
        ++reports;
        return true;
    };
    EXPECT_EQ(decodeForView(path, request).outcome, ViewDecodeOutcome::Decoded);
    EXPECT_GT(reports, 1);
    // Returning false makes the decode fail and deliver no bitmap.
    request.progress = [](int) { return false; };
    const ViewDecodeResult stopped = decodeForView(path, request);
    EXPECT_EQ(stopped.outcome, ViewDecodeOutcome::DecodeFailed);
    EXPECT_TRUE(stopped.bitmap.isNull());
}

} // namespace
