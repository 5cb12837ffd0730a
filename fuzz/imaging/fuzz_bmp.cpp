/*
 * Feeds arbitrary bytes to the BMP decoder under the shared pixel cap and result checks.
 */
#include "FuzzDecode.h"
#include "imaging/BmpCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kx::imaging::fuzz::limitPixels();
    kx::imaging::fuzz::check(kx::imaging::decodeBmp(data, size));
    return 0;
}
