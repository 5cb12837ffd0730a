#include "FuzzDecode.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kx::imaging;
    fuzz::limitPixels();
    // Header reading of every format, then the whole dispatch (TGA by its extension).
    probeBytes(data, size, QStringLiteral("tga"));
    fuzz::check(decodeBytes(data, size, {}, QStringLiteral("tga")));
    return 0;
}
