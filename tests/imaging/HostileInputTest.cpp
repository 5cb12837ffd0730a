// Files built to hurt: headers claiming far more pixels than the file holds, picture names on
// FIFOs and devices, JPEGs made of nothing but segments.
#include "support/TestImages.h"

#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/JpegCodec.h"
#include "imaging/GridThumbnail.h"

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kx::imaging;
using namespace kx::imaging::test;

namespace {

// The size every lying header below claims: about 1.2 GB as a 24-bit bitmap.
constexpr int kHuge = 19999;

QByteArray encodeOrFail(const Bitmap& bmp, const char* ext, const EncodeOptions& o = {})
{
    QByteArray out;
    EXPECT_EQ(encodeBytes(bmp, QString::fromLatin1(ext), o, out), ImageError::None) << ext;
    return out;
}

void putBe32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (24 - 8 * i));
}

uint32_t crc32Of(const char* p, int n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i) {
        c ^= uint8_t(p[i]);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A BMP with a 40-byte header and `dataBytes` bytes of pixel data (no palette).
QByteArray bmpFile(int w, int h, int bits, uint32_t compression, size_t dataBytes)
{
    std::vector<uint8_t> v = {'B', 'M'};
    put32(v, uint32_t(54 + dataBytes));
    put32(v, 0);
    put32(v, 54);
    put32(v, 40);
    put32(v, uint32_t(w));
    put32(v, uint32_t(h));
    put16(v, 1);
    put16(v, uint32_t(bits));
    put32(v, compression);
    for (int i = 0; i < 5; ++i)
        put32(v, 0);
    v.resize(v.size() + dataBytes, 0x40);
    return toBytes(v);
}

// A TGA (read by its extension) of type 2 (raw) or 10 (run-length), 24 bits.
QByteArray tgaFile(int w, int h, int type, size_t dataBytes)
{
    std::vector<uint8_t> v = {0, 0, uint8_t(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(v, uint32_t(w));
    put16(v, uint32_t(h));
    v.push_back(24);
    v.push_back(0x20);
    // Run-length data as runs of 128 pixels, the tightest packing there is.
    for (size_t i = 0; i < dataBytes; ++i)
        v.push_back(type == 10 && i % 4 == 0 ? 0xFF : 0x40);
    return toBytes(v);
}

// A 24-bit PCX (three planes) followed by `dataBytes` bytes of runs.
QByteArray pcxFile(int w, int h, size_t dataBytes)
{
    std::vector<uint8_t> v(128, 0);
    v[0] = 0x0A;
    v[1] = 5;
    v[2] = 1;
    v[3] = 8;
    v[8] = uint8_t((w - 1) & 255);
    v[9] = uint8_t((w - 1) >> 8);
    v[10] = uint8_t((h - 1) & 255);
    v[11] = uint8_t((h - 1) >> 8);
    v[65] = 3;
    v[66] = uint8_t(w & 255);
    v[67] = uint8_t(w >> 8);
    for (size_t i = 0; i < dataBytes; ++i)
        v.push_back(i % 2 == 0 ? 0xFF : 0x40); // runs of 63
    return toBytes(v);
}

// A one-strip 8-bit grey TIFF whose strip byte count claims `claimed` bytes and whose file holds
// `dataBytes` of them.
QByteArray tiffFile(int w, int h, uint16_t compression, uint32_t claimed, size_t dataBytes)
{
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    constexpr uint16_t kShort = 3, kLong = 4;
    constexpr uint32_t kEntries = 9, kDataAt = 8 + 2 + kEntries * 12 + 4;
    const Entry entries[kEntries] = {
        {256, kLong, uint32_t(w)}, {257, kLong, uint32_t(h)}, {258, kShort, 8},
        {259, kShort, compression}, {262, kShort, 1},        {273, kLong, kDataAt},
        {277, kShort, 1},          {278, kLong, uint32_t(h)}, {279, kLong, claimed},
    };
    std::vector<uint8_t> v = {'I', 'I', 42, 0};
    put32(v, 8);
    put16(v, kEntries);
    for (const Entry& e : entries) {
        put16(v, e.tag);
        put16(v, e.type);
        put32(v, 1);
        if (e.type == kShort) {
            put16(v, e.value);
            put16(v, 0);
        } else {
            put32(v, e.value);
        }
    }
    put32(v, 0);
    for (size_t i = 0; i < dataBytes; ++i)
        v.push_back(uint8_t(i * 7));
    return toBytes(v);
}

// A real small PNG whose header is made to claim w x h (with a correct checksum).
QByteArray pngClaiming(int w, int h)
{
    QByteArray b = encodeOrFail(smoothBitmap(8, 8), "png");
    putBe32(b, 16, uint32_t(w));
    putBe32(b, 20, uint32_t(h));
    putBe32(b, 29, crc32Of(b.constData() + 12, 17));
    return b;
}

// A real small JPEG whose frame header is made to claim w x h.
QByteArray jpegClaiming(int w, int h)
{
    QByteArray b = encodeOrFail(smoothBitmap(16, 16), "jpg");
    const int sof = b.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    b[sof + 5] = char(h >> 8);
    b[sof + 6] = char(h);
    b[sof + 7] = char(w >> 8);
    b[sof + 8] = char(w);
    return b;
}

QByteArray gifClaiming(int w, int h)
{
    std::vector<uint8_t> v = {'G', 'I', 'F', '8', '9', 'a'};
    put16(v, uint32_t(w));
    put16(v, uint32_t(h));
    for (uint8_t b : {0x80, 0, 0, 0, 0, 0, 255, 255, 255, 0x2C, 0, 0, 0, 0})
        v.push_back(b);
    return toBytes(v);
}

} // namespace

TEST(HostileInput, DataCanHoldCountsTheBestPacking)
{
    EXPECT_TRUE(dataCanHold(100, 100, 1));
    EXPECT_FALSE(dataCanHold(99, 100, 1));
    EXPECT_TRUE(dataCanHold(2, 255 * 2, 255));
    EXPECT_FALSE(dataCanHold(1, 255 + 1, 255)); // one byte more needs a second packet
    EXPECT_TRUE(dataCanHold(0, 0, 1));
    EXPECT_FALSE(dataCanHold(1000, 1, 0));
    // 19,999 squared 24-bit pixels need 1.2 GB raw, and 4.7 MB even at PackBits' 1 : 64.
    const quint64 raw = quint64(kHuge) * kHuge * 3;
    EXPECT_FALSE(dataCanHold(1024, raw, 64));
    EXPECT_TRUE(dataCanHold(raw / 64 + 1, raw, 64));
}

// Each format: a file of a few bytes whose header claims 19,999 x 19,999 pixels ends as
// truncated before any bitmap is allocated (a 1.2 GB allocation would have come first).
TEST(HostileInput, TinyFilesClaimingHugePicturesAreTruncated)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* extension;
    };
    const Case cases[] = {
        {"bmp raw", bmpFile(kHuge, kHuge, 24, 0, 4), "bmp"},
        {"bmp rle8", bmpFile(kHuge, kHuge, 8, 1, 4), "bmp"},
        {"tga raw", tgaFile(kHuge, kHuge, 2, 0), "tga"},
        {"tga rle", tgaFile(kHuge, kHuge, 10, 32), "tga"},
        {"pcx", pcxFile(kHuge, kHuge, 40), "pcx"},
        {"tiff none", tiffFile(kHuge, kHuge, 1, uint32_t(kHuge) * kHuge, 16), "tif"},
        {"tiff lzw", tiffFile(kHuge, kHuge, 5, 16, 16), "tif"},
        {"tiff packbits", tiffFile(kHuge, kHuge, 32773, 16, 16), "tif"},
        {"png", pngClaiming(kHuge, kHuge), "png"},
        {"jpeg", jpegClaiming(kHuge, kHuge), "jpg"},
        {"gif", gifClaiming(kHuge, kHuge), "gif"},
    };
    for (const Case& c : cases) {
        ASSERT_LT(c.bytes.size(), 1024) << c.name;
        const DecodeResult r = decodeBytes(u8(c.bytes), size_t(c.bytes.size()), {}, QString::fromLatin1(c.extension));
        EXPECT_EQ(r.error, ImageError::Truncated) << c.name << ": " << r.problem().toStdString();
        EXPECT_TRUE(r.bitmap.isNull()) << c.name;
        EXPECT_FALSE(r.clean()) << c.name;
    }
}

// Uncompressed data must be there in full: at the exact size the picture decodes cleanly, one
// byte less and it is truncated, whatever the size.
TEST(HostileInput, UncompressedDataIsCheckedToTheByte)
{
    for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(17, 5), QSize(64, 33)}) {
        const int w = size.width(), h = size.height();
        const size_t bmpRow = size_t(w) * 3, bmpStride = (bmpRow + 3) & ~size_t(3);
        struct Case {
            const char* name;
            std::function<QByteArray(size_t)> file;
            size_t exact;
            const char* extension;
        };
        const Case cases[] = {
            // The last BMP row may go without its padding.
            {"bmp", [&](size_t n) { return bmpFile(w, h, 24, 0, n); }, bmpStride * size_t(h - 1) + bmpRow, "bmp"},
            {"tga", [&](size_t n) { return tgaFile(w, h, 2, n); }, size_t(w) * h * 3, "tga"},
            {"tiff", [&](size_t n) { return tiffFile(w, h, 1, uint32_t(w * h), n); }, size_t(w) * h, "tif"},
        };
        for (const Case& c : cases) {
            const QByteArray full = c.file(c.exact);
            const DecodeResult good = decodeBytes(u8(full), size_t(full.size()), {}, QString::fromLatin1(c.extension));
            EXPECT_TRUE(good.clean()) << c.name << " " << w << "x" << h << ": " << good.problem().toStdString();
            EXPECT_EQ(good.bitmap.size(), size) << c.name;
            const QByteArray shortFile = c.file(c.exact - 1);
            const DecodeResult cut =
                decodeBytes(u8(shortFile), size_t(shortFile.size()), {}, QString::fromLatin1(c.extension));
            EXPECT_EQ(cut.error, ImageError::Truncated) << c.name << " " << w << "x" << h;
        }
    }
}

TEST(HostileInput, RunLengthDataIsCheckedAgainstTheTightestRuns)
{
    // 4096 x 4 pixels: TGA runs of 128 need 128 packets of 4 bytes, PCX runs of 63 need
    // ceil(3 * 4096 * 4 / 63) = 781 pairs.
    const QByteArray tgaEnough = tgaFile(4096, 4, 10, 128 * 4);
    EXPECT_TRUE(decodeBytes(u8(tgaEnough), size_t(tgaEnough.size()), {}, QStringLiteral("tga")).clean());
    const QByteArray tgaShort = tgaFile(4096, 4, 10, 128 * 4 - 1);
    EXPECT_EQ(decodeBytes(u8(tgaShort), size_t(tgaShort.size()), {}, QStringLiteral("tga")).error, ImageError::Truncated);
    const QByteArray pcxEnough = pcxFile(4096, 4, 781 * 2);
    EXPECT_TRUE(decodeBytes(u8(pcxEnough), size_t(pcxEnough.size())).clean());
    const QByteArray pcxShort = pcxFile(4096, 4, 780 * 2);
    EXPECT_EQ(decodeBytes(u8(pcxShort), size_t(pcxShort.size())).error, ImageError::Truncated);
}

namespace {

// Runs `call` on its own thread. Should it still wait on the FIFO at the deadline, the FIFO gets
// a writer, so the call ends and the test can fail instead of hanging.
template <typename Fn>
auto withFifoWatchdog(const QString& fifo, Fn call) -> decltype(call())
{
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        ADD_FAILURE() << "still waiting on the FIFO";
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    return done.get();
}

} // namespace

TEST(HostileInput, FifosAndFoldersNamedLikePicturesAreRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const DecodeResult decoded = withFifoWatchdog(fifo, [&] { return decodeFile(fifo); });
    EXPECT_EQ(decoded.error, ImageError::ReadFailed);
    EXPECT_EQ(decoded.message, QStringLiteral("not a regular file"));
    EXPECT_EQ(withFifoWatchdog(fifo, [&] { return probeFile(fifo); }).error, ImageError::ReadFailed);
    // The grid's maker looks for an embedded thumbnail first; that must not wait either.
    const ThumbResult thumb = withFifoWatchdog(fifo, [&] {
        return makeThumbnail(fifo, thumbCellSize(3), defaultEmbeddedThumbnailReader());
    });
    EXPECT_EQ(thumb.source, ThumbSource::Failed);
    EXPECT_EQ(thumb.error, ImageError::ReadFailed);

    QDir(dir.path()).mkdir(QStringLiteral("folder.png"));
    EXPECT_EQ(decodeFile(dir.filePath("folder.png")).error, ImageError::FileMissing);
    EXPECT_EQ(probeFile(dir.filePath("folder.png")).error, ImageError::FileMissing);
    EXPECT_EQ(decodeFile(dir.filePath("none.png")).error, ImageError::FileMissing);
    EXPECT_EQ(decodeFile(QStringLiteral("/dev/zero")).error, ImageError::ReadFailed);
}

namespace {

QByteArray segment(int code, const QByteArray& payload)
{
    QByteArray s;
    s.append(char(0xFF)).append(char(code));
    s.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 255));
    return s + payload;
}

} // namespace

// A file of thousands of segments keeps those an encode writes back, in order and up to the
// cap, and still decodes to the same picture.
TEST(HostileInput, SegmentHeavyJpegKeepsTheFirstSegmentsAndItsPicture)
{
    const QByteArray plain = encodeOrFail(smoothBitmap(48, 32), "jpg");
    ASSERT_EQ(uint8_t(plain[3]), 0xE0); // SOI, then our JFIF segment
    const int afterJfif = 4 + ((uint8_t(plain[4]) << 8) | uint8_t(plain[5]));
    const QByteArray exif("Exif\0\0MM\0*\0\0\0\x08\0\0", 16);
    const QByteArray jfxx("JFXX\0\x13", 6);
    QByteArray heavy = plain.left(afterJfif) + segment(0xE1, exif) + segment(0xFE, QByteArray("note")) + segment(0xE0, jfxx);
    for (int i = 0; i < 5000; ++i)
        heavy += segment(0xE2, i % 2 ? QByteArray() : QByteArray::number(i));
    heavy += plain.mid(afterJfif);

    const DecodeResult r = decodeJpeg(u8(heavy), size_t(heavy.size()));
    ASSERT_TRUE(r.clean()) << r.problem().toStdString();
    EXPECT_EQ(meanAbsDiff(r.bitmap, decodeJpeg(u8(plain), size_t(plain.size())).bitmap), 0.0);
    EXPECT_EQ(r.xDpi, 300); // the JFIF density is still read, though the segment is not kept
    ASSERT_EQ(r.markers.size(), 1000u);
    EXPECT_EQ(r.markers[0].code, 0xE1);
    EXPECT_EQ(r.markers[0].data, exif);
    EXPECT_EQ(r.markers[1].code, 0xFE);
    EXPECT_EQ(r.markers[1].data, QByteArray("note"));
    EXPECT_EQ(r.markers[2].code, 0xE0); // an APP0 that is no JFIF header is written back
    EXPECT_EQ(r.markers[2].data, jfxx);
    for (size_t i = 3; i < r.markers.size(); ++i) {
        const int n = int(i) - 3;
        ASSERT_EQ(r.markers[i].code, 0xE2) << i;
        ASSERT_EQ(r.markers[i].data, n % 2 ? QByteArray() : QByteArray::number(n)) << i;
    }
    DecodeOptions noMarkers;
    noMarkers.keepMarkers = false;
    const DecodeResult bare = decodeJpeg(u8(heavy), size_t(heavy.size()), noMarkers);
    EXPECT_TRUE(bare.clean());
    EXPECT_TRUE(bare.markers.empty());

    // A segment cut by the end of the file is damage, and not kept.
    const QByteArray cut = plain.left(afterJfif) + segment(0xE1, exif).left(10);
    const DecodeResult c = decodeJpeg(u8(cut), size_t(cut.size()));
    EXPECT_FALSE(c.clean());
    EXPECT_TRUE(c.markers.empty());
}
