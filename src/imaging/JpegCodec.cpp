/*
 * Decodes JPEG bytes into a BGR bitmap through libjpeg, encodes a bitmap as a JFIF file, and reads
 * the resolution stated in a kept EXIF segment. Before libjpeg runs, the decoder walks the raw
 * markers and refuses files with too many scans or an unsupported frame. Every libjpeg callback
 * reaches one heap DecodeState through cinfo->err. Errors, a false answer from the progress
 * callback and the size checks all longjmp back to the single setjmp in decodeJpeg. The APPn and
 * COM segments a decode keeps are the ones encodeJpeg writes after its own JFIF header, and the
 * ones exifResolution searches.
 */
#include "imaging/JpegCodec.h"

#include "common/base/ByteReader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace kx::imaging {

namespace {

// Everything the error path needs lives here, reached through a pointer, so nothing the
// longjmp skips over has to be a volatile local.
struct DecodeState {
    // Must stay the first member: cinfo->err points at it, and stateOf casts that pointer back to
    // the whole state.
    jpeg_error_mgr pub;
    // Target of every longjmp during a decode, armed by the single setjmp in decodeJpeg.
    jmp_buf jump;
    jpeg_progress_mgr progress;
    // Points at options.progress, which may hold an empty function; onProgress checks both the
    // pointer and the function.
    const ProgressFn* progressFn = nullptr;
    // Starts at -1 so that any first percentage differs and is reported.
    int lastPercent = -1;
    bool aborted = false;
    // Count of libjpeg warnings; only the text of the first is kept, in firstWarning.
    int warnings = 0;
    char firstWarning[JMSG_LENGTH_MAX] = {};
    char errorText[JMSG_LENGTH_MAX] = {};
    DecodeResult result;
    std::vector<uint8_t> cmykRow;
    bool keepMarkers = false;
    // Payload bytes kept so far, checked against kMaxKeptMarkerBytes.
    qsizetype keptBytes = 0;
    // Set for a multi-scan file once the header is read: the first warning ends the input.
    bool stopAtWarning = false;
};

// Segments kept for writing back; a file made of nothing but segments keeps the first ones.
constexpr size_t kMaxKeptMarkers = 1000;
// 32 << 20 is 32 MiB of kept payload.
constexpr qsizetype kMaxKeptMarkerBytes = qsizetype(32) << 20;

// Every 8 x 8 block of every component costs a Huffman-coded scan at least one bit, so a frame
// header claiming more pixels than that for the file's size is lying; arithmetic coding has no
// such floor, and gets a looser bound.
constexpr quint64 kHuffmanMaxPixelsPerByte = 8 * 64;
// The Huffman bound works out as 8 bits per byte times one 64-pixel block per bit, which gives 512
// pixels per byte; the arithmetic bound is eight times that.
constexpr quint64 kArithmeticMaxPixelsPerByte = 4096;

// 14 = 5 identifier bytes, 2 version bytes, 1 unit byte, 4 density bytes and 2 thumbnail-size
// bytes; a shorter APP0 payload is ignored.
constexpr int kJfifHeaderBytes = 14;
// The Adobe transform byte sits at offset 11, so 12 bytes are the least this needs.
constexpr int kAdobeHeaderBytes = 12;

DecodeState* stateOf(j_common_ptr cinfo)
{
    // Valid only because decodeJpeg sets cinfo.err to &st->pub, the first member.
    return reinterpret_cast<DecodeState*>(cinfo->err);
}

// Installed as error_exit: it formats libjpeg's message into errorText and jumps to decodeJpeg,
// never returning to libjpeg; an error code already set in the result survives the jump.
void onError(j_common_ptr cinfo)
{
    DecodeState* st = stateOf(cinfo);
    (*cinfo->err->format_message)(cinfo, st->errorText);
    longjmp(st->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
    // Negative levels are warnings, which libjpeg reports while carrying on; only those are
    // counted.
    if (level >= 0)
        return; // trace messages
    DecodeState* st = stateOf(cinfo);
    // Post-increment: the text is formatted on the first warning only, and later warnings just
    // raise the count.
    if (st->warnings++ == 0)
        (*cinfo->err->format_message)(cinfo, st->firstWarning);
}

// Called by libjpeg between units of work. It cuts off the input of a multi-scan file once a
// warning has been seen, then turns libjpeg's pass counters into a percentage for the caller.
void onProgress(j_common_ptr cinfo)
{
    DecodeState* st = stateOf(cinfo);
    // Between two calls of the input controller the source's state is all in the source manager,
    // so dropping the bytes left here reads as the end of the file (libjpeg inserts an EOI).
    if (st->stopAtWarning && st->warnings > 0 && cinfo->is_decompressor) {
        jpeg_source_mgr* src = reinterpret_cast<j_decompress_ptr>(cinfo)->src;
        if (src && src->bytes_in_buffer > 0) {
            src->next_input_byte += src->bytes_in_buffer;
            src->bytes_in_buffer = 0;
        }
    }
    const jpeg_progress_mgr* p = cinfo->progress;
    if (!st->progressFn || !*st->progressFn || p->pass_limit <= 0 || p->total_passes <= 0)
        return;
    // Example: 1 completed pass, counter 50 of limit 100, 3 passes in all gives 1.5 / 3 = 0.5, so
    // 50 percent.
    const double done = (p->completed_passes + double(p->pass_counter) / double(p->pass_limit)) / p->total_passes;
    // Capped at 99, so 100 only comes from decodeJpeg after the last row.
    const int percent = std::clamp(int(done * 100.0), 0, 99);
    if (percent == st->lastPercent)
        return;
    st->lastPercent = percent;
    // A false answer cancels the decode; aborted makes the error path report Aborted rather than
    // Corrupt.
    if (!(*st->progressFn)(percent)) {
        st->aborted = true;
        std::snprintf(st->errorText, sizeof st->errorText, "aborted");
        longjmp(st->jump, 1);
    }
}

// tagSize counts the NUL where the tag needs one, as in "JFIF" with 5.
bool startsWith(const JOCTET* data, size_t size, const char* tag, size_t tagSize)
{
    return size >= tagSize && std::memcmp(data, tag, tagSize) == 0;
}

// The facts libjpeg itself takes from its JFIF and Adobe segments (density, colour transform),
// which it no longer sees once our reader takes the segments over.
void examineSegment(j_decompress_ptr cinfo, int code, const JOCTET* d, size_t n)
{
    if (code == JPEG_APP0 && n >= size_t(kJfifHeaderBytes) && startsWith(d, n, "JFIF", 5)) {
        cinfo->saw_JFIF_marker = TRUE;
        cinfo->JFIF_major_version = d[5];
        cinfo->JFIF_minor_version = d[6];
        cinfo->density_unit = d[7];
        // Densities are big-endian: bytes 8 and 9 give X, bytes 10 and 11 give Y, so 0x00 0x48 is
        // 72.
        cinfo->X_density = UINT16((d[8] << 8) | d[9]);
        cinfo->Y_density = UINT16((d[10] << 8) | d[11]);
    } else if (code == JPEG_APP0 + 14 && n >= size_t(kAdobeHeaderBytes) && startsWith(d, n, "Adobe", 5)) {
        cinfo->saw_Adobe_marker = TRUE;
        // saw_Adobe_marker also makes decodeJpeg take CMYK samples as stored inverted.
        cinfo->Adobe_transform = d[11];
    }
}

// Reads one APPn or COM segment in constant time (libjpeg's own saving walks its whole list for
// every segment) and keeps it when it would be written back: everything but the JFIF header,
// which the encoder writes itself.
boolean readSegment(j_decompress_ptr cinfo)
{
    DecodeState* st = stateOf(reinterpret_cast<j_common_ptr>(cinfo));
    jpeg_source_mgr* src = cinfo->src;
    // unread_marker holds the code of the marker whose length field starts at next_input_byte.
    const int code = cinfo->unread_marker;
    // The whole file is in memory: a segment is either all there or cut by the end of the file.
    if (src->bytes_in_buffer < 2) {
        (*src->skip_input_data)(cinfo, long(src->bytes_in_buffer));
        return TRUE;
    }
    // A big-endian length that counts its own two bytes: 0x00 0x10 means 14 bytes of payload.
    const size_t length = (size_t(src->next_input_byte[0]) << 8) | src->next_input_byte[1];
    src->next_input_byte += 2;
    src->bytes_in_buffer -= 2;
    if (length < 2)
        return TRUE; // libjpeg reports the bytes that follow as extraneous
    const size_t n = length - 2;
    // here is below n when the file ends inside the segment; only the bytes present are examined,
    // and a cut segment is never kept.
    const size_t here = std::min(n, src->bytes_in_buffer);
    const JOCTET* d = src->next_input_byte;
    examineSegment(cinfo, code, d, here);
    // The JFIF header is left out of the kept list because encodeJpeg writes its own.
    const bool jfif = code == JPEG_APP0 && startsWith(d, here, "JFIF", 5);
    // Once either cap is reached, later segments are still examined and skipped but not kept; a
    // small segment after a rejected large one can still fit the byte cap.
    if (st->keepMarkers && here == n && !jfif && st->result.markers.size() < kMaxKeptMarkers
        && st->keptBytes + qsizetype(n) <= kMaxKeptMarkerBytes) {
        st->result.markers.push_back({code, QByteArray(reinterpret_cast<const char*>(d), qsizetype(n))});
        st->keptBytes += qsizetype(n);
    }
    // The full payload length is skipped, not just here, so a cut segment is left to the source
    // manager's end-of-data handling.
    if (n > 0)
        (*src->skip_input_data)(cinfo, long(n));
    return TRUE;
}

// JFIF density units.
constexpr int kDensityAspectOnly = 0;
constexpr int kDensityDotsPerInch = 1;
constexpr int kDensityDotsPerCm = 2;

int densityToDpi(int unit, int value)
{
    // 0 means unknown: aspect-only units, unknown units and non-positive values all give it.
    if (value <= 0)
        return 0;
    if (unit == kDensityDotsPerInch)
        return value;
    if (unit == kDensityDotsPerCm)
        return int(value * 2.54 + 0.5);
    return 0;
}

// Reads 4 bytes per pixel and writes 3, in B, G, R order; dst must hold width * 3 bytes.
void convertCmykRow(const uint8_t* src, uint8_t* dst, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, src += 4, dst += 3) {
        int c = src[0], m = src[1], y = src[2], k = src[3];
        // Data without an Adobe marker is complemented here, so that afterwards both forms hold
        // 255 for no ink.
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Each channel is its complemented ink times the complemented black, rounded: plain c = m
        // = y = k = 0 becomes 255 each, and (255 * 255 + 127) / 255 = 255, which is white.
        dst[0] = uint8_t((y * k + 127) / 255);
        dst[1] = uint8_t((m * k + 127) / 255);
        dst[2] = uint8_t((c * k + 127) / 255);
    }
}

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kMarkerSos = 0xDA;
constexpr uint8_t kMarkerEoi = 0xD9;
constexpr uint8_t kMarkerTem = 0x01;

bool isRestartMarker(uint8_t code)
{
    // RST0 to RST7 carry no length.
    return code >= 0xD0 && code <= 0xD7;
}

constexpr uint8_t kMarkerSof9 = 0xC9;          // the first arithmetic-coded frame
constexpr uint8_t kLosslessFrameBits = 0x03;   // SOF3, SOF7, SOF11, SOF15

// SOF0..SOF15 less DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool isFrameHeader(uint8_t code)
{
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

} // namespace

// Steps segment by segment from just after SOI, counting SOS markers and recording the first frame
// header's coding, lossless bit and precision. It stops at EOI, at the end of the data, at an
// unreadable length, or once scans passes kMaxJpegScans. Nothing is validated.
JpegStreamFacts walkJpegStream(const uint8_t* data, size_t size)
{
    JpegStreamFacts facts;
    const base::ByteReader r(data, size);
    // The two SOI bytes are assumed here, not checked.
    uint64_t pos = 2; // after SOI
    while (facts.scans <= kMaxJpegScans) {
        const auto prefix = r.read8(pos);
        if (!prefix)
            break;
        if (*prefix != kMarkerPrefix) {
            ++pos; // stray byte between segments: libjpeg skips it with a warning
            continue;
        }
        const auto code = r.read8(pos + 1);
        if (!code || *code == kMarkerEoi)
            break;
        // 0xFF 0xFF is a fill byte, so only one byte is passed and the second is read again as a
        // prefix; a stuffed zero, TEM and RSTn take two bytes and have no length.
        if (*code == kMarkerPrefix || *code == 0 || *code == kMarkerTem || isRestartMarker(*code)) {
            pos += *code == kMarkerPrefix ? 1 : 2; // fill byte or a marker without a length
            continue;
        }
        const auto length = r.readBE16(pos + 2);
        if (!length)
            break;
        // Only the first frame header counts, because precision stays 0 until one is read; the
        // precision byte follows the two length bytes, at pos + 4.
        if (isFrameHeader(*code) && facts.precision == 0) {
            // C9 to CF here means arithmetic coding, since isFrameHeader already excludes CC.
            facts.arithmetic = *code >= kMarkerSof9;
            // Frame codes with both low bits set are C3, C7, CB and CF.
            facts.lossless = (*code & kLosslessFrameBits) == kLosslessFrameBits;
            facts.precision = r.read8(pos + 4).value_or(0);
        }
        // The length counts itself, so 2 + length moves from this marker's 0xFF to the byte after
        // the segment.
        pos += 2 + *length;
        if (*code != kMarkerSos)
            continue;
        // For SOS, pos now sits at the start of the scan's entropy-coded data.
        ++facts.scans;
        // The entropy-coded data runs to the next marker that is neither a stuffed zero nor a
        // restart marker.
        while (pos < size) {
            const void* ff = std::memchr(data + pos, kMarkerPrefix, size - pos);
            if (!ff)
                return facts;
            pos = uint64_t(static_cast<const uint8_t*>(ff) - data);
            const auto next = r.read8(pos + 1);
            if (!next)
                return facts;
            if (*next == 0 || isRestartMarker(*next) || *next == kMarkerPrefix) {
                pos += *next == kMarkerPrefix ? 1 : 2;
                continue;
            }
            // pos is at a real marker, which the outer loop reads next.
            break;
        }
    }
    return facts;
}

bool jpegDataCanHold(size_t size, quint64 width, quint64 height, bool arithmetic)
{
    // The frame's stored size is used, not a scaled output, because the file codes every pixel at
    // any decode scale.
    return dataCanHold(size, width * height, arithmetic ? kArithmeticMaxPixelsPerByte : kHuffmanMaxPixelsPerByte);
}

DecodeResult decodeJpeg(const uint8_t* data, size_t size, const DecodeOptions& options)
{
    // The unique_ptr is declared before the setjmp, so the state is released on every return,
    // including those after a jump.
    auto owner = std::make_unique<DecodeState>();
    DecodeState* st = owner.get();
    st->result.format = ImageFormat::Jpeg;
    // Needs the SOI bytes 0xFF 0xD8; fewer than 4 bytes cannot hold a marker after them.
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        st->result.error = ImageError::UnknownFormat;
        return std::move(st->result);
    }

    const JpegStreamFacts facts = walkJpegStream(data, size);
    // Counting stops at kMaxJpegScans + 1, so that is the only count above the limit.
    if (facts.scans > kMaxJpegScans) {
        st->result.error = ImageError::Corrupt;
        st->result.message = QStringLiteral("more than %1 scans").arg(kMaxJpegScans);
        return std::move(st->result);
    }
    if (facts.unsupported()) {
        st->result.error = ImageError::Unsupported;
        st->result.message = facts.lossless ? QStringLiteral("lossless JPEG")
                                            : QStringLiteral("%1-bit JPEG").arg(facts.precision);
        return std::move(st->result);
    }

    jpeg_decompress_struct cinfo;
    // Zeroed so that the fields the error path hands to jpeg_destroy_decompress have defined
    // values.
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&st->pub);
    st->pub.error_exit = onError;
    st->pub.emit_message = onMessage;
    st->progressFn = &options.progress;

    // Every longjmp lands here with 1. The bitmap and kept markers are dropped; an error chosen
    // before the jump (ZeroSize, TooLarge, Truncated, OutOfMemory) is kept, otherwise the result
    // is Aborted or Corrupt.
    if (setjmp(st->jump)) {
        // A decode that produced all its rows before the failure is still worth showing,
        // but an error exit never leaves rows we can trust, so it is an error.
        jpeg_destroy_decompress(&cinfo);
        st->result.bitmap = Bitmap();
        st->result.markers.clear();
        if (st->aborted) {
            st->result.error = ImageError::Aborted;
        } else if (st->result.error == ImageError::None) {
            st->result.error = ImageError::Corrupt;
        }
        st->result.message = QString::fromLatin1(st->errorText);
        return std::move(st->result);
    }

    jpeg_create_decompress(&cinfo);
    // 1024 * 1024 * 1024 bytes, that is 1 GiB, for libjpeg's own memory.
    cinfo.mem->max_memory_to_use = 1024L * 1024L * 1024L;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    st->progress.progress_monitor = onProgress;
    cinfo.progress = &st->progress;
    // Set before jpeg_read_header, because reading the header is what meets the APPn and COM
    // segments.
    if (options.keepMarkers) {
        st->keepMarkers = true;
        for (int m = 0; m < 16; ++m)
            jpeg_set_marker_processor(&cinfo, JPEG_APP0 + m, readSegment);
        jpeg_set_marker_processor(&cinfo, JPEG_COM, readSegment);
    }

    // TRUE demands an image, so a stream that holds only tables ends in an error exit.
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0) {
        st->result.error = ImageError::ZeroSize;
        std::snprintf(st->errorText, sizeof st->errorText, "zero image size");
        longjmp(st->jump, 1);
    }

    constexpr int kEighths = 8;
    // Example: jpegScale 4 gives scale 4 and 2 eighths; an unlisted value such as 3 gives scale 1
    // and 8 eighths.
    int scale = (options.jpegScale == 2 || options.jpegScale == 4 || options.jpegScale == 8) ? options.jpegScale : 1;
    int eighths = kEighths / scale;
    if (options.jpegEighths >= 1 && options.jpegEighths <= kEighths) {
        eighths = options.jpegEighths;
        // Maps eighths back to a divisor where one exists: 4 gives 2 and 1 gives 8, but 3, 5, 6
        // and 7 give 1, so eighths gives the true size.
        scale = kEighths % eighths == 0 ? kEighths / eighths : 1;
    }
    cinfo.scale_num = static_cast<unsigned>(eighths);
    cinfo.scale_denom = kEighths;
    if (options.fastJpeg) {
        cinfo.dct_method = JDCT_IFAST;
        cinfo.do_fancy_upsampling = FALSE;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // Grey and colour both decode straight to BGR in the bitmap rows; only CMYK and YCCK go
    // through cmykRow.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;

    // The output size depends on scale_num and scale_denom, so this call must come after they are
    // set.
    jpeg_calc_output_dimensions(&cinfo);
    const qint64 ow = cinfo.output_width, oh = cinfo.output_height;
    if (!bitmapSizeAllowed(ow, oh)) {
        st->result.error = ImageError::TooLarge;
        std::snprintf(st->errorText, sizeof st->errorText, "picture too large (%lld x %lld)", ow, oh);
        longjmp(st->jump, 1);
    }
    // Checked before makeBitmap allocates anything, against the frame size the header claims.
    if (!jpegDataCanHold(size, cinfo.image_width, cinfo.image_height, cinfo.arith_code)) {
        st->result.error = ImageError::Truncated;
        std::snprintf(st->errorText, sizeof st->errorText, "file too short for a %u x %u picture",
                      unsigned(cinfo.image_width), unsigned(cinfo.image_height));
        longjmp(st->jump, 1);
    }
    st->result.bitmap = makeBitmap(int(ow), int(oh));
    if (st->result.bitmap.isNull()) {
        st->result.error = ImageError::OutOfMemory;
        std::snprintf(st->errorText, sizeof st->errorText, "out of memory");
        longjmp(st->jump, 1);
    }
    if (cmyk)
        st->cmykRow.resize(size_t(ow) * 4);

    if (options.progress)
        options.progress(0);
    // Set after the header and before jpeg_start_decompress, because for a multi-scan file that
    // call reads the scans, and onProgress then cuts the input at the first warning.
    st->stopAtWarning = jpeg_has_multiple_scans(&cinfo);
    jpeg_start_decompress(&cinfo);

    Bitmap& bmp = st->result.bitmap;
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        if (cmyk) {
            JSAMPROW row = st->cmykRow.data();
            // A short read means libjpeg produced no row; the rows left are handled after the
            // loop.
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
                break;
            convertCmykRow(st->cmykRow.data(), bmp.scanLine(y), bmp.width(), inverted);
        } else {
            JSAMPROW rows[16];
            // Up to 16 rows per call, never past the last row; libjpeg may return fewer, and the
            // loop resumes from output_scanline.
            const int n = std::min<int>(16, int(cinfo.output_height) - y);
            for (int i = 0; i < n; ++i)
                rows[i] = bmp.scanLine(y + i);
            if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(n)) == 0)
                break;
        }
    }

    if (cinfo.saw_JFIF_marker) {
        st->result.xDpi = densityToDpi(cinfo.density_unit, cinfo.X_density);
        st->result.yDpi = densityToDpi(cinfo.density_unit, cinfo.Y_density);
    }
    // Scale and eighths are reported for partial pictures as well.
    st->result.scale = scale;
    st->result.eighths = eighths;

    if (cinfo.output_scanline < cinfo.output_height) {
        // Rows stopped early; the rest stays grey rather than uninitialised.
        for (int y = int(cinfo.output_scanline); y < bmp.height(); ++y)
            std::memset(bmp.scanLine(y), 0x80, size_t(bmp.width()) * 3);
        // Aborted rather than finished, since finishing with rows unread is itself an error in
        // libjpeg.
        jpeg_abort_decompress(&cinfo);
        st->result.damaged = true;
    } else {
        jpeg_finish_decompress(&cinfo);
    }
    // Warnings alone also mark the picture damaged, even when every row came out; the first
    // warning becomes the message.
    if (st->warnings > 0) {
        st->result.damaged = true;
        st->result.message = QString::fromLatin1(st->firstWarning);
    }
    jpeg_destroy_decompress(&cinfo);
    if (options.progress)
        options.progress(100);
    return std::move(st->result);
}

namespace {

// The encoder's counterpart of DecodeState: pub comes first so onEncodeError can cast cinfo->err
// back. jpeg_mem_dest fills buffer and size, and whichever path returns frees buffer.
struct EncodeState {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char errorText[JMSG_LENGTH_MAX] = {};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

void onEncodeError(j_common_ptr cinfo)
{
    auto* st = reinterpret_cast<EncodeState*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, st->errorText);
    longjmp(st->jump, 1);
}

bool isJfif(const JpegMarker& m)
{
    // The 5-byte tag includes the NUL after "JFIF".
    return m.code == JPEG_APP0 && m.data.startsWith(QByteArray("JFIF\0", 5));
}

} // namespace

ImageError encodeJpeg(const Bitmap& bitmap, const EncodeOptions& options, QByteArray& out)
{
    // Cleared first, so any failure leaves out empty.
    out.clear();
    if (!isBitmap(bitmap))
        return ImageError::InvalidBitmap;

    auto owner = std::make_unique<EncodeState>();
    EncodeState* st = owner.get();
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&st->pub);
    st->pub.error_exit = onEncodeError;

    // Any libjpeg error lands here with 1; the buffer is freed and every cause is reported as
    // WriteFailed.
    if (setjmp(st->jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(st->buffer);
        return ImageError::WriteFailed;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &st->buffer, &st->size);
    cinfo.image_width = JDIMENSION(bitmap.width());
    cinfo.image_height = JDIMENSION(bitmap.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    // in_color_space must be set before jpeg_set_defaults, and the colour space, quality and
    // density must be set after it, since it resets them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&cinfo, std::clamp(options.jpegQuality, 1, 100), TRUE);
    cinfo.write_JFIF_header = TRUE;
    if (options.xDpi > 0 && options.yDpi > 0) {
        cinfo.density_unit = kDensityDotsPerInch;
        // 65535 is the largest value the 16-bit density fields hold.
        cinfo.X_density = UINT16(std::clamp(options.xDpi, 1, 65535));
        cinfo.Y_density = UINT16(std::clamp(options.yDpi, 1, 65535));
    } else {
        cinfo.density_unit = kDensityAspectOnly;
        cinfo.X_density = 1;
        cinfo.Y_density = 1;
    }
    // Starting compression writes SOI and the JFIF header, so the markers written next follow that
    // header and come before the frame.
    jpeg_start_compress(&cinfo, TRUE);
    if (options.keepMarkers) {
        for (const JpegMarker& m : options.markers) {
            const bool validCode = (m.code >= JPEG_APP0 && m.code <= JPEG_APP0 + 15) || m.code == JPEG_COM;
            // 65533 is 65535 minus the two length bytes that a segment's length counts.
            if (!validCode || isJfif(m) || m.data.size() > 65533)
                continue;
            jpeg_write_marker(&cinfo, m.code, reinterpret_cast<const JOCTET*>(m.data.constData()),
                              unsigned(m.data.size()));
        }
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[16];
        const int y = int(cinfo.next_scanline);
        const int n = std::min<int>(16, bitmap.height() - y);
        for (int i = 0; i < n; ++i)
            rows[i] = const_cast<JSAMPROW>(bitmap.constScanLine(y + i));
        jpeg_write_scanlines(&cinfo, rows, JDIMENSION(n));
    }
    jpeg_finish_compress(&cinfo);
    // Copied out before the buffer is freed.
    out = QByteArray(reinterpret_cast<const char*>(st->buffer), qsizetype(st->size));
    jpeg_destroy_compress(&cinfo);
    std::free(st->buffer);
    return ImageError::None;
}

namespace {

constexpr std::uint16_t kTagXResolution = 0x011A;
constexpr std::uint16_t kTagYResolution = 0x011B;
constexpr std::uint16_t kTagResolutionUnit = 0x0128;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeRational = 5;
// ResolutionUnit values.
constexpr int kUnitNone = 1;
constexpr int kUnitCentimetre = 3;
// Offsets inside the EXIF data count from the TIFF header, which starts after these 6 bytes.
constexpr int kExifHeaderBytes = 6;   // "Exif\0\0" in front of the TIFF header
constexpr int kTiffHeaderBytes = 8;
constexpr int kIfdEntryBytes = 12;
constexpr quint16 kBigEndianMark = 0x4D4D;

} // namespace

JpegResolution exifResolution(const JpegMarkers& markers)
{
    // Only the first APP1 segment with the Exif header is read.
    const auto exif = std::find_if(markers.begin(), markers.end(), [](const JpegMarker& m) {
        return m.code == JPEG_APP0 + 1 && m.data.startsWith(QByteArray("Exif\0\0", kExifHeaderBytes));
    });
    if (exif == markers.end() || exif->data.size() < kExifHeaderBytes + kTiffHeaderBytes)
        return {};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(exif->data.constData()) + kExifHeaderBytes;
    const std::size_t size = std::size_t(exif->data.size()) - kExifHeaderBytes;
    // Any byte-order mark other than "MM" is read as little-endian.
    const bool big = base::ByteReader(bytes, size).readBE16(0) == kBigEndianMark;
    const base::ByteReader tiff(bytes, size, big);
    const auto ifd0 = tiff.read32(4);
    const auto count = ifd0 ? tiff.read16(*ifd0) : std::nullopt;
    if (!count)
        return {};
    double x = 0, y = 0;
    // 2 means inches, the unit assumed when no ResolutionUnit entry is found.
    int unit = 2;
    // A RATIONAL entry holds at +8 the offset of two 32-bit values, numerator then denominator; an
    // unreadable value or a zero denominator gives 0, which counts as not stated. Example: 72/1
    // gives 72.
    auto rational = [&](std::uint64_t entry) -> double {
        if (tiff.read16(entry + 2) != kTypeRational)
            return 0;
        const auto at = tiff.read32(entry + 8);
        const auto num = at ? tiff.read32(*at) : std::nullopt;
        const auto den = at ? tiff.read32(std::uint64_t(*at) + 4) : std::nullopt;
        return num && den && *den != 0 ? double(*num) / *den : 0;
    };
    for (std::uint32_t i = 0; i < *count; ++i) {
        // Each 12-byte entry follows the 2-byte count: tag at +0, type at +2, value or offset at
        // +8.
        const std::uint64_t entry = std::uint64_t(*ifd0) + 2 + std::uint64_t(i) * kIfdEntryBytes;
        const auto tag = tiff.read16(entry);
        // A tag that cannot be read ends the walk, which bounds a count larger than the data.
        if (!tag)
            break;
        if (*tag == kTagXResolution)
            x = rational(entry);
        else if (*tag == kTagYResolution)
            y = rational(entry);
        else if (*tag == kTagResolutionUnit && tiff.read16(entry + 2) == kTypeShort)
            unit = tiff.read16(entry + 8).value_or(unit);
    }
    if (unit == kUnitNone || x <= 0 || y <= 0)
        return {};
    const double toInch = unit == kUnitCentimetre ? 2.54 : 1.0;
    // Example: 118/1 per centimetre is 299.72 dots per inch, which rounds to 300; results are
    // clamped to 0..65535.
    auto dpi = [toInch](double v) { return int(std::clamp(std::lround(v * toInch), 0L, 65535L)); };
    return {dpi(x), dpi(y)};
}

} // namespace kx::imaging
