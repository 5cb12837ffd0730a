#include "exif/ExifTextCodec.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace kx::exif {

namespace {

const iconv_t kNoCd = reinterpret_cast<iconv_t>(-1);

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
    if (cd == kNoCd) {
        for (unsigned char c : in)
            out += c < 0x80 ? std::string(1, char(c)) : std::string(bad);
        return out;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[1024];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, size_t(dst - buf));
        if (r == size_t(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a sequence cut off at the end): drop one byte and go on.
            out += bad;
            ++src;
            --srcLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, size_t(dst - buf));
    return out;
}

} // namespace

ExifTextCodec::~ExifTextCodec()
{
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

bool ExifTextCodec::isValidUtf8(std::string_view s)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i < len)
            return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        const std::uint32_t minCp[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minCp[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

std::string ExifTextCodec::toUtf8(std::string_view raw)
{
    if (isAscii(raw) || isValidUtf8(raw))
        return std::string(raw);
    return convert(openCd(toUtf8Cd_, "UTF-8", "GB18030"), raw, "\xEF\xBF\xBD");
}

std::string ExifTextCodec::toSystem(std::string_view utf8)
{
    if (isAscii(utf8))
        return std::string(utf8);
    return convert(openCd(toSystemCd_, "GB18030", "UTF-8"), utf8, "?");
}

} // namespace kx::exif
