#include "imaging/JpegTransform.h"

#include "imaging/ImageCodecs.h"
#include "imaging/JpegCodec.h"

#include <turbojpeg.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace kx::imaging {

namespace {

int transformOp(Turn turn)
{
    switch (turn) {
    case Turn::Clockwise90:
        return TJXOP_ROT90;
    case Turn::CounterClockwise90:
        return TJXOP_ROT270;
    case Turn::Half:
        return TJXOP_ROT180;
    case Turn::MirrorLeftRight:
        return TJXOP_HFLIP;
    case Turn::MirrorTopBottom:
        return TJXOP_VFLIP;
    }
    return TJXOP_NONE;
}

// A damaged file is refused at its first warning rather than turned with its damage copied, so
// a file of bogus scans costs no more than its first scans.
constexpr int kTransformFlags = TJFLAG_STOPONWARNING;

struct HandleCloser {
    void operator()(void* h) const { tjDestroy(h); }
};

} // namespace

bool losslessTurnNeedsTrim(Turn turn, int width, int height, int mcuWidth, int mcuHeight)
{
    const bool partialRight = mcuWidth > 0 && width % mcuWidth != 0;
    const bool partialBottom = mcuHeight > 0 && height % mcuHeight != 0;
    switch (turn) {
    case Turn::MirrorLeftRight:
    case Turn::CounterClockwise90:
        return partialRight;
    case Turn::MirrorTopBottom:
    case Turn::Clockwise90:
        return partialBottom;
    case Turn::Half:
        return partialRight || partialBottom;
    }
    return true;
}

LosslessTurnResult losslessTurnJpeg(const QByteArray& source, Turn turn, bool allowTrim)
{
    LosslessTurnResult result;
    std::unique_ptr<void, HandleCloser> handle(tjInitTransform());
    if (!handle) {
        result.message = QString::fromLocal8Bit(tjGetErrorStr2(nullptr));
        return result;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(source.constData());
    const unsigned long size = static_cast<unsigned long>(source.size());
    const JpegStreamFacts facts = walkJpegStream(data, size_t(size));
    if (facts.unsupported()) {
        result.status = LosslessTurnStatus::NotJpeg;
        result.message = errorText(ImageError::Unsupported, facts.lossless ? QStringLiteral("lossless JPEG")
                                                                           : QStringLiteral("%1-bit JPEG").arg(facts.precision));
        return result;
    }
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (source.isEmpty() || tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0 ||
        subsampling < 0 || subsampling >= TJ_NUMSAMP) {
        result.status = LosslessTurnStatus::NotJpeg;
        result.message = QString::fromLocal8Bit(tjGetErrorStr2(handle.get()));
        return result;
    }
    // The same checks as a decode, before the transformer allocates for the whole frame: a
    // header may claim far more blocks than the file codes, and a file of repeated scans makes
    // every scan a pass over all of them.
    if (!jpegDataCanHold(size_t(size), quint64(width), quint64(height), facts.arithmetic)) {
        result.message = errorText(ImageError::Truncated, QStringLiteral("file too short for a %1 x %2 picture").arg(width).arg(height));
        return result;
    }
    if (facts.scans > kMaxJpegScans) {
        result.message = errorText(ImageError::Corrupt, QStringLiteral("more than %1 scans").arg(kMaxJpegScans));
        return result;
    }
    const bool needsTrim = losslessTurnNeedsTrim(turn, width, height, tjMCUWidth[subsampling], tjMCUHeight[subsampling]);
    if (needsTrim && !allowTrim) {
        result.status = LosslessTurnStatus::PartialBlocks;
        return result;
    }

    tjtransform transform{};
    transform.op = transformOp(turn);
    transform.options = needsTrim ? TJXOPT_TRIM : TJXOPT_PERFECT;
    // The turned file is written straight into the result: the room the library reckons with
    // for the worst case is reserved (only the pages it writes are ever touched), so nothing is
    // copied or grown on the way. Its reckoning leaves out the copied segments; a small picture
    // with large ones takes the way where the library allocates and grows the buffer itself.
    const unsigned long worst = std::max(tjBufSize(width, height, subsampling), tjBufSize(height, width, subsampling));
    if (worst != static_cast<unsigned long>(-1) && worst <= static_cast<unsigned long>(std::numeric_limits<int>::max())) {
        result.jpeg = QByteArray(qsizetype(worst), Qt::Uninitialized);
        auto* reserved = reinterpret_cast<unsigned char*>(result.jpeg.data());
        unsigned char* outBuffer = reserved;
        unsigned long outSize = worst;
        if (tjTransform(handle.get(), data, size, 1, &outBuffer, &outSize, &transform, kTransformFlags | TJFLAG_NOREALLOC) == 0
            && outBuffer == reserved && outSize <= worst) {
            result.jpeg.truncate(qsizetype(outSize));
            result.status = LosslessTurnStatus::Done;
            return result;
        }
        result.jpeg = QByteArray();
    }
    unsigned char* outBuffer = nullptr;
    unsigned long outSize = 0;
    const int rc = tjTransform(handle.get(), data, size, 1, &outBuffer, &outSize, &transform, kTransformFlags);
    if (rc != 0 || !outBuffer) {
        result.message = errorText(ImageError::Corrupt, QString::fromLocal8Bit(tjGetErrorStr2(handle.get())));
        tjFree(outBuffer);
        return result;
    }
    result.jpeg = QByteArray(reinterpret_cast<const char*>(outBuffer), qsizetype(outSize));
    tjFree(outBuffer);
    result.status = LosslessTurnStatus::Done;
    return result;
}

} // namespace kx::imaging
