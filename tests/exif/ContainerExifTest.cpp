// The EXIF block of HEIF and WebP files, found through their boxes and chunks and read by the
// same engine as a JPEG's: item layouts writers use, the block at the end of the file, and boxes
// that lie about their sizes.
#include "exif/ContainerExif.h"
#include "exif/ExifInfo.h"
#include "support/ExifFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace kx::test;
using kx::exif::CExifInfo;

namespace {

// Byte helpers for building containers by hand: HEIF box fields are big-endian and RIFF chunk
// sizes little-endian, and each keeps only the low bytes of v.
Bytes be16(std::uint32_t v) { return {std::uint8_t(v >> 8), std::uint8_t(v)}; }
Bytes be32(std::uint32_t v) { return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)}; }
Bytes le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Joins the parts in the order given, so the order of the list is the order of the bytes in the
// file.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The size field counts the 8-byte header (size plus the four-character type) as well as the
// payload, so a 20-byte payload gives a size of 28; type must be exactly four characters.
Bytes box(const char* type, const Bytes& payload) { return cat({be32(std::uint32_t(payload.size() + 8)), text(type), payload}); }
// A full box puts a version byte and three zero flag bytes in front of the payload, all inside the
// plain box's size.
Bytes fullBox(const char* type, std::uint8_t version, const Bytes& payload) { return box(type, cat({Bytes{version, 0, 0, 0}, payload})); }

// Builds an EXIF segment with make, model and orientation in IFD0 (tags 271, 272, 274) and an
// original date in the Exif IFD, then drops the 10 bytes in front of the TIFF header, so the
// result begins at the byte-order mark.
Bytes tiff(int orientation)
{
    const TiffValues v(false);
    ExifLayout layout;
    layout.ifd0 = {v.asciiEntry(271, "samsung"), v.asciiEntry(272, "SM-G975F"), v.shortEntry(274, std::uint16_t(orientation))};
    layout.exifIfd = std::vector<TiffEntry>{v.asciiEntry(0x9003, "2020:06:30 11:27:59")};
    const Bytes segment = MakeExifSegment(layout);
    return Bytes(segment.begin() + 10, segment.end());
}

// The Exif item's data as HEIF stores it: the offset of the TIFF header, then "Exif\0\0".
Bytes exifItem(const Bytes& tiffData, bool zeroOffset = false)
{
    // The offset 6 skips the six "Exif\0\0" bytes to reach the TIFF header; zeroOffset writes 0 so
    // the reader has to find the header without that field.
    return cat({be32(zeroOffset ? 0 : 6), text(std::string("Exif\0\0", 6)), tiffData});
}

// AfterMeta puts the item at the start of mdat, EndOfFile in a free box after mdat, Idat inside
// meta's idat box (construction method 1), and TwoExtents splits it into two extents stored out of
// order.
enum class Where { AfterMeta, EndOfFile, Idat, TwoExtents };

// ilocVersion sets iloc's field widths (2 gives 32-bit item IDs and item count, 1 or more adds the
// construction-method field), and infeVersion 3 gives 32-bit IDs in the infe boxes.
struct HeifLayout {
    Where where = Where::AfterMeta;
    int ilocVersion = 1;
    int infeVersion = 2;
    bool zeroOffset = false;
};

Bytes heifFile(const HeifLayout& l, const Bytes& item)
{
    // Major brand, minor version 0, then the compatible brands.
    const Bytes ftyp = box("ftyp", cat({text("heic"), be32(0), text("mif1"), text("heic")}));
    // Handler with pre_defined 0, type "pict", 12 reserved zero bytes and an empty name.
    const Bytes hdlr = fullBox("hdlr", 0, cat({be32(0), text("pict"), Bytes(12, 0), Bytes{0}}));
    const auto id = [&](std::uint32_t v) { return l.infeVersion == 3 ? be32(v) : be16(v); };
    // Two item entries: item 1 is the picture and item 2 the Exif item, each with protection index
    // 0 and an empty name.
    const Bytes iinf = fullBox("iinf", 0, cat({be16(2), fullBox("infe", std::uint8_t(l.infeVersion), cat({id(1), be16(0), text("hvc1"), Bytes{0}})),
                                                fullBox("infe", std::uint8_t(l.infeVersion), cat({id(2), be16(0), text("Exif"), Bytes{0}}))}));
    const Bytes filler = Bytes(300, 0xAB);  // the "picture" data
    // meta is built from the two offsets so it can first be built with zeros just to measure it;
    // every field has a fixed width, so the size does not change when the real offsets go in.
    const auto metaWith = [&](std::uint32_t exifOffset, std::uint32_t pictureOffset) {
        const auto ilocId = [&](std::uint32_t v) { return l.ilocVersion == 2 ? be32(v) : be16(v); };
        const auto method = [&](std::uint16_t m) { return l.ilocVersion >= 1 ? be16(m) : Bytes{}; };
        Bytes extents;
        if (l.where == Where::TwoExtents) {
            // For a 50-byte item half is 25: the first extent reads the item's first 25 bytes at
            // exifOffset + 25 and the second its last 25 bytes at exifOffset.
            const std::uint32_t half = std::uint32_t(item.size() / 2);
            // The second half is stored first: extents are joined in their listed order.
            extents = cat({be16(2), be32(exifOffset + std::uint32_t(item.size() - half)), be32(half),
                           be32(exifOffset), be32(std::uint32_t(item.size() - half))});
        } else {
            // For Idat the offset 0 counts from the start of the idat payload, since construction
            // method 1 points into idat and not into the file.
            extents = cat({be16(1), be32(l.where == Where::Idat ? 0 : exifOffset), be32(std::uint32_t(item.size()))});
        }
        // 0x44 sets 4-byte offset and length fields and 0x00 leaves out the base offset; each item
        // then has its ID, its method (version 1 and up), data reference index 0 and its extents.
        const Bytes iloc = fullBox("iloc", std::uint8_t(l.ilocVersion),
                                   cat({Bytes{0x44, 0x00}, l.ilocVersion == 2 ? be32(2) : be16(2),
                                        ilocId(1), method(0), be16(0), be16(1), be32(pictureOffset), be32(std::uint32_t(filler.size())),
                                        ilocId(2), method(l.where == Where::Idat ? 1 : 0), be16(0), extents}));
        // Only the Idat layout carries the item inside meta, after iloc.
        const Bytes idat = l.where == Where::Idat ? box("idat", item) : Bytes{};
        return fullBox("meta", 0, cat({hdlr, iinf, iloc, idat}));
    };
    // Measured with zero offsets; the lambda builds the same bytes again once the offsets are
    // known.
    const std::size_t metaSize = metaWith(0, 0).size();
    // mdat starts right after ftyp and meta, and its payload begins past mdat's own 8-byte header.
    const std::uint32_t mdatStart = std::uint32_t(ftyp.size() + metaSize);
    const std::uint32_t pictureOffset = mdatStart + 8;
    Bytes mdatPayload;
    std::uint32_t exifOffset = 0;
    Bytes stored = item;
    if (l.where == Where::TwoExtents) {
        const std::size_t half = item.size() / 2;
        // Reorders the item to match the two extents: its last half first, then the rest.
        stored = cat({Bytes(item.begin() + std::ptrdiff_t(item.size() - half), item.end()), Bytes(item.begin(), item.begin() + std::ptrdiff_t(item.size() - half))});
    }
    switch (l.where) {
    case Where::AfterMeta:
    case Where::TwoExtents:
        exifOffset = pictureOffset;
        mdatPayload = cat({stored, filler});
        // The picture follows the stored item inside mdat, so its offset moves on by the item's
        // size.
        return cat({ftyp, metaWith(exifOffset, pictureOffset + std::uint32_t(stored.size())), box("mdat", mdatPayload)});
    case Where::EndOfFile: {
        const Bytes mdat = box("mdat", filler);
        // pictureOffset plus the 300 filler bytes reaches the end of mdat, and 8 more skips the
        // free box's header.
        exifOffset = pictureOffset + std::uint32_t(filler.size()) + 8;
        return cat({ftyp, metaWith(exifOffset, pictureOffset), mdat, box("free", item)});
    }
    case Where::Idat:
        // Nothing of the item goes into mdat; iloc points into idat.
        return cat({ftyp, metaWith(0, pictureOffset), box("mdat", filler)});
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

// Builds a WebP file as a RIFF container: a small image chunk padded to an even length, then the
// EXIF chunk.
Bytes webpFile(const Bytes& exifPayload)
{
    const Bytes vp8 = box("VP8 ", Bytes(7, 0x11));  // odd: a pad byte follows
    Bytes chunks = cat({text("VP8 "), le32(7), Bytes(7, 0x11), Bytes{0}, text("EXIF"), le32(std::uint32_t(exifPayload.size())), exifPayload});
    // RIFF pads odd chunks with one byte that the chunk's size field does not count.
    if (exifPayload.size() & 1)
        chunks.push_back(0);
    // The RIFF size covers the "WEBP" form type and all chunks, but not the first 8 bytes.
    return cat({text("RIFF"), le32(std::uint32_t(chunks.size() + 4)), text("WEBP"), chunks});
}

struct Read {
    int loaded = 0;
    std::string date, make, model;
    int orientation = 0;
};

// Runs three queries on one reader; make and model are taken after both calls, so they hold what
// those calls left in the object.
Read readThrough(const QString& path)
{
    CExifInfo x;
    Read r;
    r.loaded = x.LoadExifSegment(path.toStdString());
    x.GetShotDateTime(path.toStdString(), false, r.date, 0, true);
    r.make = x.CameraMake;
    r.model = x.CameraModel;
    r.orientation = x.GetOrientation(path.toStdString());
    return r;
}

} // namespace

TEST(ContainerExif, HeifItemLayoutsWritersUse)
{
    struct Case {
        const char* name;
        HeifLayout layout;
    } const cases[] = {
        {"after the meta box", {Where::AfterMeta, 1, 2, false}},
        {"at the end of the file", {Where::EndOfFile, 0, 2, false}},
        {"inside idat", {Where::Idat, 1, 2, false}},
        {"in two extents", {Where::TwoExtents, 1, 2, false}},
        {"32-bit item IDs", {Where::AfterMeta, 2, 3, false}},
        {"offset field left at zero", {Where::AfterMeta, 1, 2, true}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("p.HEIC"));
        // Every layout carries orientation 6 in the item, and each case overwrites the same file.
        ASSERT_TRUE(writeFileBytes(path, heifFile(c.layout, exifItem(tiff(6), c.layout.zeroOffset))));
        const Read r = readThrough(path);
        // A positive result larger than 10 means a segment was loaded; failures are negative
        // codes.
        EXPECT_GT(r.loaded, 10) << c.name;
        // The stored date has colons in its date part; the reader gives slashes.
        EXPECT_EQ(r.date, "2020/06/30 11:27:59") << c.name;
        EXPECT_EQ(r.make, "samsung") << c.name;
        EXPECT_EQ(r.model, "SM-G975F") << c.name;
        // The container's rotation already turned the picture.
        EXPECT_EQ(r.orientation, 1) << c.name;
    }
}

TEST(ContainerExif, FullReadKeepsTheStoredOrientationInTheItemTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.heif"));
    // Default layout: item after meta, iloc version 1, infe version 2.
    ASSERT_TRUE(writeFileBytes(path, heifFile({}, exifItem(tiff(6)))));
    CExifInfo x;
    x.ReadExifInfo(path.toStdString());
    EXPECT_TRUE(x.HasExif);
    // Item 4 holds the orientation: the raw 6 stays there and in OrientationValue while the
    // current orientation is 1.
    EXPECT_TRUE(x.ItemHasValue(4));
    EXPECT_EQ(x.OrientationValue, 6);
    EXPECT_EQ(x.GetCurrentOrientation(), 1);
}

TEST(ContainerExif, WebpChunkWithAndWithoutItsPrefix)
{
    QTemporaryDir dir;
    for (const bool prefix : {false, true}) {
        Bytes payload = tiff(6);
        if (prefix)
            payload.insert(payload.begin(), {'E', 'x', 'i', 'f', 0, 0});
        const QString path = dir.filePath(QStringLiteral("p.WebP"));
        ASSERT_TRUE(writeFileBytes(path, webpFile(payload)));
        const Read r = readThrough(path);
        EXPECT_EQ(r.date, "2020/06/30 11:27:59") << prefix;
        EXPECT_EQ(r.make, "samsung") << prefix;
        // WebP has no rotation of its own: the EXIF value stands.
        EXPECT_EQ(r.orientation, 6) << prefix;
    }
}

TEST(ContainerExif, OtherNamesAndMissingBlocksAreTold)
{
    QTemporaryDir dir;
    // One reader serves every call below, so each result comes from a fresh load of another file.
    CExifInfo x;
    const QString png = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(writeFileBytes(png, heifFile({}, exifItem(tiff(1)))));
    // -3 here comes from a HEIF body under a .png name, and below from a JPEG under a .heic name,
    // so neither the name nor the content alone decides.
    EXPECT_EQ(x.LoadExifSegment(png.toStdString()), -3);
    // A JPEG renamed .heic is not read as HEIF.
    const QString jpeg = dir.filePath(QStringLiteral("p.heic"));
    ASSERT_TRUE(writeFileBytes(jpeg, MakeJpeg(8, 8)));
    EXPECT_EQ(x.LoadExifSegment(jpeg.toStdString()), -3);
    const QString bare = dir.filePath(QStringLiteral("bare.webp"));
    // RIFF size 16 covers "WEBP", the chunk header and the 4-byte payload; there is no EXIF chunk,
    // which gives -2.
    ASSERT_TRUE(writeFileBytes(bare, cat({text("RIFF"), le32(16), text("WEBP"), text("VP8 "), le32(4), Bytes(4, 0)})));
    EXPECT_EQ(x.LoadExifSegment(bare.toStdString()), -2);
    // A path that does not exist gives -4.
    EXPECT_EQ(x.LoadExifSegment(dir.filePath(QStringLiteral("none.heic")).toStdString()), -4);
}

TEST(ContainerExif, LyingBoxesAndChunksAreDamageNotReads)
{
    const Bytes good = heifFile({}, exifItem(tiff(1)));
    // ftyp is 8 header bytes plus 16 payload bytes, so meta's size field starts at byte 24.
    const std::size_t metaAt = 8 + 16;  // after ftyp
    struct Case {
        const char* name;
        std::function<Bytes()> make;
    } const cases[] = {
        {"meta claims more than the file", [&] { Bytes b = good; b[metaAt] = 0x7F; return b; }},
        {"meta claims a 64-bit size", [&] { Bytes b = good; b[metaAt + 3] = 1; return b; }},
        {"file cut inside meta", [&] { return Bytes(good.begin(), good.begin() + std::ptrdiff_t(metaAt + 40)); }},
        {"file cut before the Exif data", [&] { return Bytes(good.begin(), good.end() - 320); }},
        {"Exif extent beyond the end", [&] {
             const Bytes b = heifFile({Where::EndOfFile}, exifItem(tiff(1)));
             // Cuts 10 bytes from the free box that holds the item.
             return Bytes(b.begin(), b.end() - 10);
         }},
        {"no TIFF header in the item", [&] { return heifFile({}, Bytes(40, 0x22)); }},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.heic"));
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFileBytes(path, c.make()));
        CExifInfo x;
        const int loaded = x.LoadExifSegment(path.toStdString());
        // Each damaged input must come out as damage (-1) or as no block (-2), never as a positive
        // read.
        EXPECT_TRUE(loaded == -1 || loaded == -2) << c.name << ": " << loaded;
    }
    // A WebP chunk claiming 4 GB.
    Bytes webp = webpFile(tiff(1));
    // Byte 12 is the first chunk after the RIFF header, and 12 + 4 starts its size field, which
    // now claims 0xFFFFFFFF bytes.
    webp[12 + 4] = 0xFF;
    webp[12 + 5] = 0xFF;
    webp[12 + 6] = 0xFF;
    webp[12 + 7] = 0xFF;
    ASSERT_TRUE(writeFileBytes(dir.filePath(QStringLiteral("bad.webp")), webp));
    CExifInfo x;
    EXPECT_EQ(x.LoadExifSegment(dir.filePath(QStringLiteral("bad.webp")).toStdString()), -1);
}

TEST(ContainerExif, CorpusBlocksMatchTheReference)
{
    const QString corpus = corpusDir();
    // Skips unless the corpus sits beside the checkout with a modern folder.
    if (corpus.isEmpty() || !QDir(corpus + QStringLiteral("/modern")).exists())
        GTEST_SKIP() << "phone and web picture corpus not available beside the checkout";
    struct Want {
        const char* name;
        const char* make;
        const char* date;
    } const wants[] = {
        {"iphone_img_1034.heic", "Apple", "2018/02/05 15:11:44"}, {"exif_at_eof.heic", "Apple", "2020/05/04 18:39:11"},
        {"samsung_rotated.heic", "samsung", "2020/06/30 11:27:59"}, {"htc_desire.webp", "HTC", "2011/05/06 09:59:48"},
        {"nikon_d1x.webp", "NIKON CORPORATION", "2003/08/06 18:04:34"},
    };
    for (const Want& w : wants) {
        const Read r = readThrough(corpus + QStringLiteral("/modern/") + QLatin1String(w.name));
        EXPECT_EQ(r.make, w.make) << w.name;
        EXPECT_EQ(r.date, w.date) << w.name;
    }
    const Read none = readThrough(corpus + QStringLiteral("/modern/cheers_1440x960.heic"));
    // This file has no EXIF block at all, so the load gives -2.
    EXPECT_EQ(none.loaded, -2);
}
