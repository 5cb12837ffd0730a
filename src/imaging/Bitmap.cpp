/*
 * Holds the process-wide pixel limit and pixel-loop thread count, the size checks that decoders
 * use, and the allocation and conversion of 24-bit bitmaps. Large bitmaps are placed on 2
 * MiB-aligned memory.
 */
#include "imaging/Bitmap.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sys/mman.h>
#include <thread>

namespace kx::imaging {

namespace {
std::atomic<qint64> g_pixelLimit{kMaxBitmapPixels};
std::atomic<int> g_threads{0};
}

void setPixelLoopThreads(int threads)
{
    g_threads = std::max(0, threads);
}

int pixelLoopThreads()
{
    const int n = g_threads.load();
    // 0 means automatic: the core count clamped to 1..8, so an unknown count of 0 still gives 1.
    return n > 0 ? n : std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
}

void setPixelLimit(qint64 pixels)
{
    g_pixelLimit = pixels;
}

bool bitmapSizeAllowed(qint64 width, qint64 height)
{
    // Both sides must be positive and at most kMaxBitmapSide, and the pixel count must be within
    // the current limit. qint64 keeps 65535 x 65535 from overflowing.
    return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide
           && width * height <= g_pixelLimit.load(std::memory_order_relaxed);
}

bool dataCanHold(quint64 available, quint64 rawBytes, quint64 bestRatio)
{
    if (bestRatio == 0)
        return false;
    // Ceiling division: 10 raw bytes at ratio 4 need 3 available bytes. A zero ratio always fails.
    return available >= rawBytes / bestRatio + (rawBytes % bestRatio != 0);
}

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

void freeAligned(void* p)
{
    std::free(p);
}

} // namespace

Bitmap makeBitmap(int width, int height)
{
    if (!bitmapSizeAllowed(width, height))
        return {};
    // Rows are padded to a multiple of 4 bytes; for example, width 5 gives 15 bytes and a stride
    // of 16.
    const qsizetype stride = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    const size_t bytes = size_t(stride) * size_t(height);
    // Only buffers of at least 8 MiB take the aligned path.
    if (bytes >= 4 * kHugePage) {
        // Camera-sized pixels on huge pages: the turns walk columns, and fewer page faults
        // and TLB misses make both allocation and the walk cheaper.
        void* p = nullptr;
        // Rounds up to whole 2 MiB pages, for example 9 MiB to 10 MiB, as the alignment requires.
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        if (posix_memalign(&p, kHugePage, rounded) == 0) {
            ::madvise(p, rounded, MADV_HUGEPAGE);
            Bitmap bmp(static_cast<uchar*>(p), width, height, stride, kBitmapFormat, freeAligned, p);
            if (!bmp.isNull())
                return bmp;
            // QImage refused the buffer, so it is freed here because no cleanup function has taken
            // it over.
            std::free(p);
        }
    }
    Bitmap bmp(width, height, kBitmapFormat);
    return bmp; // null when QImage could not allocate
}

bool isBitmap(const QImage& image)
{
    return !image.isNull() && image.format() == kBitmapFormat;
}

Bitmap toBitmap(const QImage& image)
{
    if (image.isNull())
        return {};
    if (image.format() == kBitmapFormat)
        return image;
    // Opaque images convert directly. Only images with alpha need compositing.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(kBitmapFormat);
    Bitmap out = makeBitmap(image.width(), image.height());
    if (out.isNull())
        return {};
    // Filled with white before painting, so transparent pixels end up laid over white.
    out.fill(Qt::white);
    {
        QPainter p(&out);
        p.drawImage(0, 0, image);
    }
    return out;
}

} // namespace kx::imaging
