/*
 * Builds byte-level inputs for the JPEG and Exif code: TIFF values in either byte order, Exif APP1
 * segments laid out from an ExifLayout, a small encoded JPEG, an XMP segment, segment splitting
 * and insertion, and file helpers. TiffWriter appends entries to one buffer whose index 0 is the
 * TIFF header. IFD offsets, value offsets and next-IFD offsets are all written as placeholders
 * first and patched afterwards with set32. MakeExifSegment chains IFD0, the optional Exif sub-IFD
 * and IFD1, then puts the APP1 head in front and fills in the segment length.
 */
#include "support/ExifFixtures.h"

#include "imaging/JpegCodec.h"

#include <QFile>
#include <QImage>

namespace kx::test {

// big_ puts the most significant byte first: 0x0102 gives {01, 02} big-endian and {02, 01}
// little-endian.
Bytes TiffValues::u16(std::uint16_t v) const
{
    return big_ ? Bytes{std::uint8_t(v >> 8), std::uint8_t(v)} : Bytes{std::uint8_t(v), std::uint8_t(v >> 8)};
}

Bytes TiffValues::u32(std::uint32_t v) const
{
    if (big_)
        return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// The numerator comes first, then the denominator, each as 4 bytes in the same byte order.
Bytes TiffValues::rational(std::uint32_t num, std::uint32_t den) const
{
    Bytes b = u32(num);
    const Bytes d = u32(den);
    b.insert(b.end(), d.begin(), d.end());
    return b;
}

// Text plus a terminating NUL, with type 2. A count resizes the value: "ab" gives 3 bytes, while a
// count of 2 drops the NUL and a count of 5 pads with two zeros.
TiffEntry TiffValues::asciiEntry(std::uint16_t tag, const std::string& text, std::optional<std::uint32_t> count) const
{
    Bytes v(text.begin(), text.end());
    v.push_back(0);
    const std::uint32_t n = count.value_or(std::uint32_t(v.size()));
    v.resize(n, 0);
    return {tag, 2, n, v};
}

namespace {

class TiffWriter {
public:
    explicit TiffWriter(bool big) : vals(big) {}
    TiffValues vals;
    Bytes data;

    void put(const Bytes& b) { data.insert(data.end(), b.begin(), b.end()); }
    // Overwrites 4 bytes that are already in data; at + 4 must not exceed data.size().
    void set32(std::size_t at, std::uint32_t v)
    {
        const Bytes b = vals.u32(v);
        std::copy(b.begin(), b.end(), data.begin() + long(at));
    }
    // Writes an IFD at the current end; returns the positions of each entry's value field and the
    // next-IFD field. Out-of-line values follow the directory.
    std::size_t writeIfd(const std::vector<TiffEntry>& entries, std::vector<std::size_t>& valueFields)
    {
        // Pads to an even offset so the IFD starts on a word boundary; out-of-line values are
        // padded the same way.
        if (data.size() % 2)
            data.push_back(0);
        const std::size_t start = data.size();
        put(vals.u16(std::uint16_t(entries.size())));
        for (const TiffEntry& e : entries) {
            put(vals.u16(e.tag));
            put(vals.u16(e.type));
            put(vals.u32(e.count));
            valueFields.push_back(data.size());
            // Values of at most 4 bytes sit inline, left-aligned and zero-padded. Longer values
            // get a zero placeholder that is later replaced with their offset.
            Bytes v = e.value.size() <= 4 ? e.value : Bytes(4, 0);
            v.resize(4, 0);
            put(v);
        }
        const std::size_t next = data.size();
        // The next-IFD offset starts at 0; its position is returned so the caller can link another
        // IFD there.
        put(vals.u32(0));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].value.size() > 4) {
                if (data.size() % 2)
                    data.push_back(0);
                set32(valueFields[valueFields.size() - entries.size() + i], std::uint32_t(data.size()));
                put(entries[i].value);
            }
        }
        (void)start;
        return next;
    }
};

} // namespace

Bytes MakeExifSegment(const ExifLayout& layout)
{
    TiffWriter w(layout.bigEndian);
    // The header's offset is 8, so IFD0 starts right after it.
    w.put(layout.bigEndian ? Bytes{'M', 'M', 0, 42, 0, 0, 0, 8} : Bytes{'I', 'I', 42, 0, 8, 0, 0, 0});
    std::vector<TiffEntry> ifd0 = layout.ifd0;
    // The Exif IFD pointer is added last with offset 0, so fields0.back() is the field patched
    // once the sub-IFD's position is known.
    if (layout.exifIfd)
        ifd0.push_back(w.vals.longEntry(0x8769, 0));
    std::vector<std::size_t> fields0;
    const std::size_t next0 = w.writeIfd(ifd0, fields0);
    if (layout.exifIfd) {
        std::vector<std::size_t> subFields;
        if (w.data.size() % 2)
            w.data.push_back(0);
        w.set32(fields0.back(), std::uint32_t(w.data.size()));
        w.writeIfd(*layout.exifIfd, subFields);
    }
    if (layout.ifd1) {
        std::vector<TiffEntry> ifd1 = *layout.ifd1;
        if (!layout.thumbnail.empty()) {
            // The thumbnail offset entry is second to last, so fields1[size - 2] gets the
            // thumbnail's position after IFD1. tailAfterThumbnail is appended whenever IFD1
            // exists, even without a thumbnail.
            ifd1.push_back(w.vals.longEntry(0x0201, 0));
            ifd1.push_back(w.vals.longEntry(0x0202, std::uint32_t(layout.thumbnail.size())));
        }
        if (w.data.size() % 2)
            w.data.push_back(0);
        w.set32(next0, std::uint32_t(w.data.size()));
        std::vector<std::size_t> fields1;
        w.writeIfd(ifd1, fields1);
        if (!layout.thumbnail.empty()) {
            w.set32(fields1[fields1.size() - 2], std::uint32_t(w.data.size()));
            w.put(layout.thumbnail);
        }
        w.put(layout.tailAfterThumbnail);
    }
    // Bytes 2–3 of the APP1 head are filled in at the end. len counts everything after the marker,
    // ownRecord included: a 100-byte segment stores 98, giving 0x00 0x62.
    static constexpr std::uint8_t kHead[] = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    Bytes seg;
    seg.reserve(sizeof kHead + w.data.size() + layout.ownRecord.size());
    seg.assign(std::begin(kHead), std::end(kHead));
    seg.insert(seg.end(), w.data.begin(), w.data.end());
    seg.insert(seg.end(), layout.ownRecord.begin(), layout.ownRecord.end());
    const std::size_t len = seg.size() - 2;
    seg[2] = std::uint8_t(len >> 8);
    seg[3] = std::uint8_t(len);
    return seg;
}

Bytes MakeOwnRecord(const std::string& date, std::optional<std::string> comment, std::optional<std::string> copyright)
{
    Bytes r;
    auto le16 = [&](std::uint32_t v) {
        r.push_back(std::uint8_t(v));
        r.push_back(std::uint8_t(v >> 8));
    };
    std::uint32_t total = 0;
    if (copyright) {
        r.insert(r.end(), copyright->begin(), copyright->end());
        total += std::uint32_t(copyright->size());
    }
    le16(copyright ? std::uint32_t(copyright->size()) : 0xFFFF);
    r.insert(r.end(), date.begin(), date.end());
    r.push_back(std::uint8_t(date.size()));
    total += std::uint32_t(date.size());
    if (comment) {
        r.insert(r.end(), comment->begin(), comment->end());
        total += std::uint32_t(comment->size());
    }
    le16(comment ? std::uint32_t(comment->size()) : 0xFFFF);
    le16(total + 7);
    r.push_back(1);
    const Bytes sig = {0xB3, 0xD5, 0xC2, 0x5D, 0x4D, 0x2B, 0x3E, 0xA3};
    r.insert(r.end(), sig.begin(), sig.end());
    return r;
}

Bytes MakeJpeg(int width, int height)
{
    // A fixed gradient encoded at quality 90, so the same size always gives the same bytes.
    QImage img(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
    imaging::EncodeOptions options;
    options.jpegQuality = 90;
    QByteArray out;
    imaging::encodeJpeg(img, options, out);
    return Bytes(out.begin(), out.end());
}

Bytes InsertAfterSoi(const Bytes& jpeg, const std::vector<Bytes>& segments)
{
    // Keeps the first two bytes (SOI), inserts the segments in the given order, then appends the
    // rest of the original JPEG.
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    for (const Bytes& s : segments)
        out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

Bytes MakeXmpSegment()
{
    // The namespace identifier ends with a NUL before the packet; the length field is the payload
    // size plus the 2 length bytes.
    const std::string payload = std::string("http://ns.adobe.com/xap/1.0/") + '\0'
        + "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'/></x:xmpmeta>";
    Bytes seg = {0xFF, 0xE1, std::uint8_t((payload.size() + 2) >> 8), std::uint8_t(payload.size() + 2)};
    seg.insert(seg.end(), payload.begin(), payload.end());
    return seg;
}

std::vector<Bytes> SplitSegments(const Bytes& jpeg, Bytes* scan)
{
    std::vector<Bytes> segs;
    // Starts just after SOI. Each segment runs from its fill bytes to pos + 2 + length, cut off at
    // the end of the file. At SOS the loop stops and returns the segments before it; if scan is
    // given, it gets everything from that point on, fill bytes included.
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size()) {
        // Fill bytes go with the segment they stand before.
        const std::size_t start = pos;
        while (pos + 5 <= jpeg.size() && jpeg[pos] == 0xFF && jpeg[pos + 1] == 0xFF)
            ++pos;
        if (jpeg[pos] == 0xFF && jpeg[pos + 1] == 0xDA) {
            if (scan)
                scan->assign(jpeg.begin() + long(start), jpeg.end());
            return segs;
        }
        const std::size_t len = std::size_t((jpeg[pos + 2] << 8) | jpeg[pos + 3]);
        const std::size_t end = std::min(jpeg.size(), pos + 2 + len);
        segs.emplace_back(jpeg.begin() + long(start), jpeg.begin() + long(end));
        pos = end;
    }
    return segs;
}

bool IsExifSegment(const Bytes& s)
{
    // OR-ing with 0x20 makes the "Exif" check case-insensitive. Byte 8 must be NUL, and byte 9 is
    // not checked.
    return s.size() >= 10 && s[0] == 0xFF && s[1] == 0xE1 && (s[4] | 0x20) == 'e' && (s[5] | 0x20) == 'x'
        && (s[6] | 0x20) == 'i' && (s[7] | 0x20) == 'f' && s[8] == 0;
}

Bytes ReadAll(const QString& path)
{
    QFile f(path);
    // Returns an empty buffer when the file cannot be opened.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return Bytes(b.begin(), b.end());
}

void WriteAll(const QString& path, const Bytes& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

std::string Native(const QString& path)
{
    // The path in the local file-system encoding, for APIs that take narrow strings.
    const QByteArray n = QFile::encodeName(path);
    return std::string(n.constData(), std::size_t(n.size()));
}

} // namespace kx::test
