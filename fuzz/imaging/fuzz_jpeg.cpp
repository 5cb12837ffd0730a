#include "FuzzDecode.h"
#include "imaging/JpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kx::imaging;
    fuzz::limitPixels();
    if (size < 1)
        return 0;
    // The first byte picks the DCT scale and the fast path; the rest is the file.
    DecodeOptions o;
    o.jpegScale = 1 << (data[0] & 3);
    o.fastJpeg = (data[0] & 4) != 0;
    fuzz::check(decodeJpeg(data + 1, size - 1, o));
    return 0;
}
