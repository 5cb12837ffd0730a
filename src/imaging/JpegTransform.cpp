#include "imaging/JpegTransform.h"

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
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (source.isEmpty() || tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0 ||
        subsampling < 0 || subsampling >= TJ_NUMSAMP) {
        result.status = LosslessTurnStatus::NotJpeg;
        result.message = QString::fromLocal8Bit(tjGetErrorStr2(handle.get()));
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
        if (tjTransform(handle.get(), data, size, 1, &outBuffer, &outSize, &transform, TJFLAG_NOREALLOC) == 0
            && outBuffer == reserved && outSize <= worst) {
            result.jpeg.truncate(qsizetype(outSize));
            result.status = LosslessTurnStatus::Done;
            return result;
        }
        result.jpeg = QByteArray();
    }
    unsigned char* outBuffer = nullptr;
    unsigned long outSize = 0;
    const int rc = tjTransform(handle.get(), data, size, 1, &outBuffer, &outSize, &transform, 0);
    if (rc != 0 || !outBuffer) {
        result.message = QString::fromLocal8Bit(tjGetErrorStr2(handle.get()));
        tjFree(outBuffer);
        return result;
    }
    result.jpeg = QByteArray(reinterpret_cast<const char*>(outBuffer), qsizetype(outSize));
    tjFree(outBuffer);
    result.status = LosslessTurnStatus::Done;
    return result;
}

} // namespace kx::imaging
