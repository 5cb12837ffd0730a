#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kx::exif {

// Text bytes inside pictures are in the system code page of the machine that wrote them
// (GBK on the Windows systems this data comes from); GB18030 is its superset. Bytes that are
// valid UTF-8 (as modern tools write) are taken as UTF-8. Everything inside the engine is UTF-8.
// Each codec owns its own converters, so an engine on a worker thread never shares one.
class ExifTextCodec {
public:
    ExifTextCodec() = default;
    ~ExifTextCodec();
    ExifTextCodec(const ExifTextCodec&) = delete;
    ExifTextCodec& operator=(const ExifTextCodec&) = delete;

    // Raw picture bytes -> UTF-8. Pure ASCII is returned as is; undecodable bytes become U+FFFD.
    std::string toUtf8(std::string_view raw);
    // UTF-8 -> GB18030 bytes for writing into a picture; pure ASCII is returned as is.
    std::string toSystem(std::string_view utf8);

    static bool isAscii(std::string_view s);
    static bool isValidUtf8(std::string_view s);
    // Length of the well-formed UTF-8 sequence at p (no overlong forms, surrogates or code points
    // above U+10FFFF); 0 when the bytes there are not one.
    static std::size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end);

private:
    void* toUtf8Cd_ = nullptr;    // iconv_t GB18030 -> UTF-8, opened on first use
    void* toSystemCd_ = nullptr;  // iconv_t UTF-8 -> GB18030
};

} // namespace kx::exif
