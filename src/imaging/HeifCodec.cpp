/*
 * Reads HEIF and AVIF pictures through libheif, either from caller bytes in memory or from an open
 * QFile through a callback table, so libheif pulls only the boxes it asks for. Every entry point
 * first opens a context with openContext, which runs heif_init once and caps picture sides. It
 * then takes the primary image handle and either reports its header facts (probeContext, infoOf)
 * or decodes it (decodeHandle). libheif errors become an ImageError kind plus text through
 * failureOf. All libheif objects sit in unique_ptr wrappers whose deleters call the matching free
 * or release, so every early return gives back what was obtained.
 */
#include "imaging/HeifCodec.h"

#include "common/base/ByteReader.h"

#include <libheif/heif.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace kx::imaging {

namespace {

// Brands whose pictures libheif decodes (HEVC and AV1 coded, single pictures and sequences).
constexpr const char* kHeifBrands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs",
                                       "mif1", "mif2", "msf1", "avif", "avis"};

// Compares the four bytes at p with each listed brand and returns on the first match; the caller
// must guarantee four readable bytes at p.
bool isHeifBrand(const uint8_t* p)
{
    for (const char* b : kHeifBrands)
        if (std::memcmp(p, b, 4) == 0)
            return true;
    return false;
}

// Far more compatible brands than any writer lists; a bound on a lying box size.
constexpr uint32_t kMaxFtypBytes = 4096;

void initialiseOnce()
{
    static std::once_flag once;
    // std::call_once makes concurrent first calls safe. openContext calls this before allocating,
    // so libheif is initialised before any context exists.
    std::call_once(once, [] { heif_init(nullptr); });
}

struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;
using Image = std::unique_ptr<heif_image, ImageDeleter>;

// Prefers libheif's own message; when it is null or empty, falls back to the numeric code, so code
// 2 prints as "HEIF error 2".
QString errorWords(const heif_error& e)
{
    return e.message && *e.message ? QString::fromUtf8(e.message) : QStringLiteral("HEIF error %1").arg(int(e.code));
}

// Only allocation failure and the two unsupported codes are told apart; every other libheif code
// is reported as Corrupt.
ImageError errorKind(const heif_error& e)
{
    switch (e.code) {
    case heif_error_Memory_allocation_error: return ImageError::OutOfMemory;
    case heif_error_Unsupported_feature:
    case heif_error_Unsupported_filetype: return ImageError::Unsupported;
    default: return ImageError::Corrupt;
    }
}

// Why libheif refused, read while the context that owns its message still lives.
struct Failure {
    // None by default, so a Failure that nothing filled reads as no error.
    ImageError kind = ImageError::None;
    QString words;
};

Failure failureOf(const heif_error& e)
{
    return {errorKind(e), errorWords(e)};
}

// libheif reads a file through this, so only the boxes it asks for are read from disk (a
// thumbnail never reads the big picture's data).
struct FileReaderState {
    // Borrowed, not owned: the QFile must outlive the context that reads through it.
    QFile* file = nullptr;
    // File length taken once before the context opens; seeks and wait requests past it are
    // refused.
    int64_t size = 0;
};

int64_t readerPosition(void* user)
{
    return static_cast<FileReaderState*>(user)->file->pos();
}

int readerRead(void* data, size_t size, void* user)
{
    auto* s = static_cast<FileReaderState*>(user);
    // Returns 0 only when exactly `size` bytes arrived; a short read or a read error both report 1
    // to libheif.
    return s->file->read(static_cast<char*>(data), qint64(size)) == qint64(size) ? 0 : 1;
}

int readerSeek(int64_t position, void* user)
{
    auto* s = static_cast<FileReaderState*>(user);
    // Negative positions and positions past the end are refused; seeking exactly to the end is
    // allowed.
    if (position < 0 || position > s->size)
        return 1;
    return s->file->seek(position) ? 0 : 1;
}

heif_reader_grow_status readerWait(int64_t target, void* user)
{
    // The whole file is already present, so a target within the size is reached at once and
    // anything beyond is past end of file; libheif is never told to wait.
    return target > static_cast<FileReaderState*>(user)->size ? heif_reader_grow_status_size_beyond_eof
                                                                : heif_reader_grow_status_size_reached;
}

// Reader table version 1. libheif passes the FileReaderState pointer given at open time as `user`
// to each callback.
const heif_reader kFileReader = {1, readerPosition, readerRead, readerSeek, readerWait};

// A context over memory (bytes stay the caller's) or a file; null with `failure` set otherwise.
Context openContext(const uint8_t* data, size_t size, FileReaderState* file, Failure& failure)
{
    initialiseOnce();
    Context ctx(heif_context_alloc());
    if (!ctx) {
        failure = {ImageError::OutOfMemory, QStringLiteral("no memory")};
        return {};
    }
    // The decoders would otherwise accept sides up to libheif's own, far larger bound.
    heif_context_set_maximum_image_size_limit(ctx.get(), kMaxBitmapSide);
    // Without file state, libheif reads the caller's bytes in place, so `data` must stay valid for
    // as long as the returned context lives; with file state it reads through kFileReader.
    const heif_error error = file ? heif_context_read_from_reader(ctx.get(), &kFileReader, file, nullptr)
                                  : heif_context_read_from_memory_without_copy(ctx.get(), data, size, nullptr);
    if (error.code != heif_error_Ok) {
        failure = failureOf(error);
        return {};
    }
    return ctx;
}

Handle primaryHandle(heif_context* ctx, Failure& failure)
{
    heif_image_handle* h = nullptr;
    // On failure an empty Handle is returned and `failure` is filled; a successful handle is
    // released by HandleDeleter.
    const heif_error error = heif_context_get_primary_image_handle(ctx, &h);
    if (error.code != heif_error_Ok) {
        failure = failureOf(error);
        return {};
    }
    return Handle(h);
}

ImageInfo infoOf(const heif_image_handle* h)
{
    ImageInfo info;
    info.format = ImageFormat::Heif;
    info.width = heif_image_handle_get_width(h);
    info.height = heif_image_handle_get_height(h);
    // A non-positive luma depth falls back to 8 bits, and alpha gives 4 samples instead of 3, so a
    // 10-bit picture with alpha reports 40 bits per pixel.
    const int bits = heif_image_handle_get_luma_bits_per_pixel(h);
    info.bitsPerSample = bits > 0 ? bits : 8;
    info.samplesPerPixel = heif_image_handle_has_alpha_channel(h) ? 4 : 3;
    info.bitsPerPixel = info.bitsPerSample * info.samplesPerPixel;
    if (info.width <= 0 || info.height <= 0)
        info.error = ImageError::ZeroSize;
    return info;
}

ImageInfo probeContext(heif_context* ctx, const Failure& opened)
{
    ImageInfo info;
    info.format = ImageFormat::Heif;
    // A null context means opening already failed, and `opened` carries that reason; otherwise the
    // only further failure is getting the primary handle.
    if (!ctx) {
        info.error = opened.kind;
        info.message = opened.words;
        return info;
    }
    Failure failure;
    const Handle h = primaryHandle(ctx, failure);
    if (!h) {
        info.error = failure.kind;
        info.message = failure.words;
        return info;
    }
    return infoOf(h.get());
}

// Decodes one picture of the file, upright, as a bitmap (alpha laid over white). `available`
// is the file's size: a picture it cannot hold is refused before anything is allocated.
DecodeResult decodeHandle(const heif_image_handle* h, quint64 available, const DecodeOptions& options)
{
    DecodeResult result;
    result.format = ImageFormat::Heif;
    const ImageInfo info = infoOf(h);
    if (!info.ok()) {
        result.error = info.error;
        return result;
    }
    if (!bitmapSizeAllowed(info.width, info.height)) {
        result.error = ImageError::TooLarge;
        return result;
    }
    // Refuses a pixel count that `available` bytes could not plausibly carry at
    // kMaxPixelsPerDataByte pixels per byte, before libheif allocates the decoded plane.
    if (!dataCanHold(available, quint64(info.width) * quint64(info.height), kMaxPixelsPerDataByte)) {
        result.error = ImageError::Truncated;
        result.message = QStringLiteral("file too short for a %1 x %2 picture").arg(info.width).arg(info.height);
        return result;
    }
    // Progress 0 is offered before any decoding; a false answer stops here with Aborted.
    if (options.progress && !options.progress(0)) {
        result.error = ImageError::Aborted;
        return result;
    }
    const bool alpha = heif_image_handle_has_alpha_channel(h) != 0;
    std::unique_ptr<heif_decoding_options, OptionsDeleter> decoding(heif_decoding_options_alloc());
    // If the options cannot be allocated, decoding still goes ahead with null options passed to
    // heif_decode_image.
    if (decoding) {
        decoding->ignore_transformations = 0;  // irot, imir and clap: see the header
        // Deep pictures are asked for as 8 bits per sample, matching the 8-bit interleaved formats
        // the QImage view below assumes.
        decoding->convert_hdr_to_8bit = 1;
    }
    heif_image* raw = nullptr;
    const heif_error error = heif_decode_image(h, &raw, heif_colorspace_RGB,
                                               alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                               decoding.get());
    // Wrapped at once so the image is released on every return path, including an error reported
    // together with a non-null image.
    const Image image(raw);
    if (error.code != heif_error_Ok || !image) {
        result.error = errorKind(error);
        result.message = errorWords(error);
        return result;
    }
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int hgt = heif_image_get_height(image.get(), heif_channel_interleaved);
    // The decoded plane's own sides are checked again, since they need not equal the handle's; a
    // plane that fails is reported as Corrupt.
    if (!plane || w <= 0 || hgt <= 0 || !bitmapSizeAllowed(w, hgt)) {
        result.error = ImageError::Corrupt;
        result.message = QStringLiteral("no picture plane");
        return result;
    }
    // The QImage wraps libheif's plane without copying, and `image` is released on return, so
    // toBitmap must yield pixels of its own. A null bitmap is taken as an allocation failure.
    const QImage view(plane, w, hgt, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    result.bitmap = toBitmap(view);
    if (result.bitmap.isNull()) {
        result.error = ImageError::OutOfMemory;
        return result;
    }
    // The answer to progress 100 is ignored; the bitmap is already complete.
    if (options.progress)
        options.progress(100);
    return result;
}

qint64 fileSizeOf(QFile& file)
{
    return file.size();
}

} // namespace

bool looksLikeHeif(const uint8_t* d, size_t n)
{
    // Needs 16 bytes at least: box size, "ftyp", the major brand and its minor version.
    if (!d || n < 16 || std::memcmp(d + 4, "ftyp", 4) != 0)
        return false;
    const base::ByteReader r(d, n, true);
    const uint32_t boxSize = r.read32(0).value_or(0);
    // A missing size, or one under 16, cannot hold a major brand and version, so the bytes are
    // rejected.
    if (boxSize < 16)
        return false;
    if (isHeifBrand(d + 8))
        return true;
    // Compatible brands follow the major brand and its version.
    const uint64_t end = std::min<uint64_t>({boxSize, n, kMaxFtypBytes});
    for (uint64_t p = 16; p + 4 <= end; p += 4)
        if (isHeifBrand(d + p))
            return true;
    return false;
}

ImageInfo probeHeif(const uint8_t* data, size_t size)
{
    Failure failure;
    // The context reads `data` in place and is freed before this returns, so the caller's bytes
    // need only live for the call.
    const Context ctx = openContext(data, size, nullptr, failure);
    return probeContext(ctx.get(), failure);
}

ImageInfo probeHeifFile(QFile& file)
{
    // The reader reports the QFile's own position to libheif, so the file is rewound first; a
    // failed seek gives ReadFailed.
    if (!file.seek(0)) {
        ImageInfo info;
        info.format = ImageFormat::Heif;
        info.error = ImageError::ReadFailed;
        return info;
    }
    // Declared before ctx, so it is destroyed after the context that points at it.
    FileReaderState state{&file, fileSizeOf(file)};
    Failure failure;
    const Context ctx = openContext(nullptr, 0, &state, failure);
    return probeContext(ctx.get(), failure);
}

DecodeResult decodeHeif(const uint8_t* data, size_t size, const DecodeOptions& options)
{
    DecodeResult result;
    result.format = ImageFormat::Heif;
    Failure failure;
    const Context ctx = openContext(data, size, nullptr, failure);
    // Declared after ctx, so the handle is released before its context.
    Handle h = ctx ? primaryHandle(ctx.get(), failure) : Handle();
    if (!h) {
        result.error = failure.kind;
        result.message = failure.words;
        return result;
    }
    // The byte count serves as `available` for the truncation bound.
    return decodeHandle(h.get(), size, options);
}

DecodeResult decodeHeifThumbnailFile(QFile& file, QSize atLeast)
{
    DecodeResult result;
    result.format = ImageFormat::Heif;
    if (!file.seek(0)) {
        result.error = ImageError::ReadFailed;
        return result;
    }
    FileReaderState state{&file, fileSizeOf(file)};
    Failure failure;
    const Context ctx = openContext(nullptr, 0, &state, failure);
    const Handle primary = ctx ? primaryHandle(ctx.get(), failure) : Handle();
    if (!primary) {
        result.error = failure.kind;
        result.message = failure.words;
        return result;
    }
    // No thumbnails gives a result with no bitmap and error None.
    const int count = heif_image_handle_get_number_of_thumbnails(primary.get());
    if (count <= 0)
        return result;
    // At most 16 IDs are asked for; `listed` is the count libheif actually filled.
    std::vector<heif_item_id> ids(size_t(std::min(count, 16)));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), ids.data(), int(ids.size()));
    Handle best;
    qint64 bestArea = 0;
    for (int i = 0; i < listed; ++i) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_thumbnail(primary.get(), ids[size_t(i)], &raw).code != heif_error_Ok)
            continue;
        Handle thumb(raw);
        const int w = heif_image_handle_get_width(thumb.get()), h = heif_image_handle_get_height(thumb.get());
        // Either side reaching the request counts: for atLeast 320×240 a 320×180 thumbnail covers
        // and 160×120 does not. Among covering thumbnails the smallest area wins, and on a tie the
        // first one found stays.
        const bool covers = w >= atLeast.width() || h >= atLeast.height();
        const qint64 area = qint64(w) * h;
        if (covers && (!best || area < bestArea)) {
            best = std::move(thumb);
            bestArea = area;
        }
    }
    if (!best)
        return result;
    // The whole file size serves as `available`, and default options mean no progress callback.
    return decodeHandle(best.get(), quint64(state.size), DecodeOptions());
}

} // namespace kx::imaging
