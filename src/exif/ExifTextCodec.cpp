/*
 * Converts text between the bytes stored in pictures and UTF-8 through iconv descriptors that each
 * ExifTextCodec object opens the first time it needs them. toUtf8 returns ASCII or well-formed
 * UTF-8 unchanged, as checked by utf8SequenceLength, and decodes anything else as GB18030.
 * toSystem encodes non-ASCII UTF-8 as GB18030. Each descriptor slot is nullptr before first use,
 * the pointer value -1 after a failed iconv_open, or an open descriptor that the destructor
 * closes. If no descriptor can be opened, convert keeps only the ASCII bytes and puts the
 * placeholder in place of each other byte.
 */
#include "exif/ExifTextCodec.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace kx::exif {

namespace {

// iconv_open reports failure with (iconv_t)-1; this constant is compared against that.
const iconv_t kNoCd = reinterpret_cast<iconv_t>(-1);

// A failed open is stored as -1 rather than left null, so it is not retried on every call.
iconv_t openCd(void*& slot, const char* to, const char* from)
{
    if (!slot) {
        iconv_t cd = iconv_open(to, from);
        slot = (cd == kNoCd) ? reinterpret_cast<void*>(-1) : reinterpret_cast<void*>(cd);
    }
    return reinterpret_cast<iconv_t>(slot);
}

// Converts with iconv; an unconvertible byte is replaced by `bad` and skipped.
std::string convert(iconv_t cd, std::string_view in, std::string_view bad)
{
    std::string out;
    // Without a descriptor, each non-ASCII byte gets its own placeholder, so a two-byte GBK
    // character becomes two placeholders.
    if (cd == kNoCd) {
        for (unsigned char c : in)
            out += c < 0x80 ? std::string(1, char(c)) : std::string(bad);
        return out;
    }
    // Resets the conversion state so nothing left from an earlier call affects this input.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[1024];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Whatever iconv produced before stopping is kept, whether it stopped on success, a full
        // buffer or an error.
        out.append(buf, size_t(dst - buf));
        if (r == size_t(-1)) {
            // E2BIG means only that buf filled up; the loop starts over with an empty buffer and
            // the same input position.
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a sequence cut off at the end): drop one byte and go on.
            out += bad;
            // Skips the offending byte so the loop always moves forward; a malformed 3-byte run
            // costs up to three placeholders.
            ++src;
            --srcLeft;
            // Resets the state after skipping, because the skipped byte may have left a partial
            // sequence.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    // A null input asks iconv to write any closing shift sequence of the target encoding.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, size_t(dst - buf));
    return out;
}

} // namespace

ExifTextCodec::~ExifTextCodec()
{
    // Both slots are visited, but only real descriptors are closed; nullptr (never opened) and -1
    // (open failed) are skipped.
    for (void* cd : {toUtf8Cd_, toSystemCd_}) {
        if (cd && cd != reinterpret_cast<void*>(-1))
            iconv_close(reinterpret_cast<iconv_t>(cd));
    }
}

bool ExifTextCodec::isAscii(std::string_view s)
{
    for (unsigned char c : s) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

std::size_t ExifTextCodec::utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a sequence. 0xC0 and 0xC1 could only start
    // overlong forms. Example: E0 A0 80 gives 3, while E0 9F 80 gives 0 because the second byte is
    // below lo.
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;   // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;   // overlong
        if (c == 0xED)
            hi = 0x9F;   // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;   // overlong
        if (c == 0xF4)
            hi = 0x8F;   // above U+10FFFF
    } else {
        return 0;
    }
    // Also rejects a sequence cut off by end before checking any of its continuation bytes.
    if (std::size_t(end - p) < n || p[1] < lo || p[1] > hi)
        return 0;
    for (std::size_t i = 2; i < n; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    }
    return n;
}

bool ExifTextCodec::isValidUtf8(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const std::size_t n = utf8SequenceLength(p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

std::string ExifTextCodec::toUtf8(std::string_view raw)
{
    // Any ASCII text is valid UTF-8 as well; isAscii only settles the common case early.
    if (isAscii(raw) || isValidUtf8(raw))
        return std::string(raw);
    // U+FFFD is written as its UTF-8 bytes.
    return convert(openCd(toUtf8Cd_, "UTF-8", "GB18030"), raw, "\xEF\xBF\xBD");
}

std::string ExifTextCodec::toSystem(std::string_view utf8)
{
    if (isAscii(utf8))
        return std::string(utf8);
    // GB18030 can encode every Unicode code point, so "?" appears only for malformed UTF-8 input
    // or when the descriptor could not be opened.
    return convert(openCd(toSystemCd_, "GB18030", "UTF-8"), utf8, "?");
}

} // namespace kx::exif
