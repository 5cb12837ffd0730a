// Files under 1 KB through the whole dispatch at the real pixel limit: a header may claim any
// size, but no decode of so few bytes may ask for more than 64 MB in one allocation.
#include "FuzzDecode.h"
#include "imaging/ImageCodecs.h"

#include <QString>
#include <vector>

namespace {
constexpr size_t kSmallFile = 1024; // files shorter than this
char kMallocLimit[] = "-malloc_limit_mb=64";
char kMaxLength[] = "-max_len=1024"; // the option byte and a file of up to 1023 bytes
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // libFuzzer reads its flags after this returns, the last of a name winning: these two are
    // what the target is about, so they come after any the command line gives.
    static std::vector<char*> args(*argv, *argv + *argc);
    args.push_back(kMallocLimit);
    args.push_back(kMaxLength);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kx::imaging;
    if (size < 1 || size - 1 >= kSmallFile)
        return 0;
    // The first byte picks the JPEG scale and whether the name says TGA (which has no signature).
    DecodeOptions o;
    o.jpegScale = 1 << (data[0] & 3);
    const QString extension = (data[0] & 4) ? QStringLiteral("tga") : QString();
    fuzz::check(decodeBytes(data + 1, size - 1, o, extension));
    return 0;
}
