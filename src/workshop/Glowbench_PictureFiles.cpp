/*
 * Loads and saves the workshop picture. The free functions do the work on the calling thread, and
 * TGlowbench_PictureFiles runs one such job at a time through QtConcurrent, with future watchers
 * reporting back on the owner's thread. A load decodes with markers kept, computes the histogram
 * and an optional reduced display copy, then picks the markers and resolution a save will reuse. A
 * save encodes JPEG into memory, writes it to a temporary file beside the target, rebuilds any
 * EXIF thumbnail there and renames it over the target. m_busy guards both start calls, and a
 * shared atomic flag lets AbortLoad stop a load.
 */
#include "workshop/Glowbench_PictureFiles.h"

#include "common/base/AtomicReplace.h"
#include "common/base/Helpers.h"
#include "exif/ContainerExif.h"
#include "exif/ExifInfo.h"
#include "exiftools/ExifBatch.h"
#include "exiftools/ImagingThumbnailEncoder.h"
#include "imagetools/CarriedExif.h"
#include "imaging/DisplayCopy.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/JpegCodec.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>

namespace kx::workshop {

using kx::imaging::ImageError;

namespace {

// Whether the file's EXIF block carries a thumbnail picture.
bool HasExifThumbnail(kx::exif::CExifInfo& exif, const std::string& file)
{
    // A non-positive size means no EXIF segment was read, so there can be no thumbnail.
    const int size = exif.LoadExifSegment(file);
    if (size <= 0)
        return false;
    kx::exif::ThumbnailLocation location;
    exif.FindThumbnail(std::span<const std::uint8_t>(exif.Segment.data(), std::size_t(size)), location);
    // A thumbnail position of 0 is taken to mean none was found.
    return location.ThumbPos != 0;
}

} // namespace

bool IsGlowbenchModernSource(const QString& path)
{
    // Only the file name is consulted; any name that maps to an EXIF container other than None
    // counts as modern.
    return kx::exif::ContainerOfName(QFileInfo(path).fileName().toStdString()) != kx::exif::ExifContainer::None;
}

TGlowbench_LoadedPicture LoadGlowbenchPicture(const QString& path, const kx::imaging::ProgressFn& progress,
                                              const TGlowbench_ViewFit& fit)
{
    TGlowbench_LoadedPicture loaded;
    loaded.path = path;
    bool stopped = false;
    kx::imaging::DecodeOptions options;
    options.keepMarkers = true;
    // The wrapper remembers whether the caller asked to stop, so an abort is told apart from a
    // decode error afterwards. Without a progress function it never stops.
    options.progress = [&](int percent) {
        stopped = progress && !progress(percent);
        return !stopped;
    };
    kx::imaging::DecodeResult decoded = kx::imaging::decodeFile(path, options);
    if (stopped) {
        loaded.aborted = true;
        return loaded;
    }
    if (!decoded.ok()) {
        // A failed decode that reports no error is marked Corrupt, so a failed load always carries
        // an error code.
        loaded.error = decoded.error == ImageError::None ? ImageError::Corrupt : decoded.error;
        return loaded;
    }
    loaded.picture = kx::imaging::toBitmap(decoded.bitmap);
    loaded.histogram.Compute(loaded.picture);
    if (!fit.view.isEmpty()) {
        const double percent = GlowbenchZoomPercent(fit.mode, fit.view, loaded.picture.size(), fit.fixedPercent);
        // The reduced copy is made only below 100 %; otherwise shown stays null and the window
        // paints picture itself.
        if (percent < 100)
            loaded.shown = kx::imaging::displayCopy(loaded.picture, kx::imaging::displayedSizeAt(loaded.picture.size(), percent));
    }
    // A HEIF or WebP source gives the saved JPEG its EXIF block the way convert does.
    loaded.markers = IsGlowbenchModernSource(path) ? kx::imagetools::ExifCarriedIntoJpeg(path) : std::move(decoded.markers);
    // The JFIF header's figure first, as a camera's EXIF block may disagree with an editor's.
    kx::imaging::JpegResolution resolution{decoded.xDpi, decoded.yDpi};
    // The EXIF resolution is consulted only when the JFIF header states none.
    if (!resolution.stated())
        resolution = kx::imaging::exifResolution(loaded.markers);
    loaded.xDpi = resolution.xDpi;
    loaded.yDpi = resolution.yDpi;
    // Bits per pixel come from probing the file, not from the decoded bitmap, which has already
    // been converted.
    loaded.bitsPerPixel = kx::imaging::probeFile(path).bitsPerPixel;
    loaded.fileSize = QFileInfo(path).size();
    return loaded;
}

TGlowbench_SavedPicture SaveGlowbenchPicture(const TGlowbench_SaveRequest& request)
{
    TGlowbench_SavedPicture saved;
    saved.path = request.path;
    kx::imaging::EncodeOptions options;
    options.jpegQuality = request.jpegQuality;
    options.xDpi = request.xDpi;
    options.yDpi = request.yDpi;
    options.keepMarkers = true;
    options.markers = request.markers;
    QByteArray encoded;
    // Encoding happens entirely in memory first, so an encoder failure returns before any file is
    // touched.
    saved.error = kx::imaging::encodeJpeg(request.picture, options, encoded);
    if (!saved.ok()) {
        saved.message = kx::imaging::errorText(saved.error);
        return saved;
    }
    // The file is made whole beside its target, thumbnail included, before it replaces anything.
    const std::string target = kx::exiftools::NativePath(request.path);
    kx::base::AtomicReplace output(target);
    // Every failure abandons the temporary file, leaving the target as it was, and returns the
    // filled-in result.
    auto fail = [&](const std::string& reason) {
        output.Abandon();
        saved.error = ImageError::WriteFailed;
        saved.message = QString::fromStdString(reason);
        return saved;
    };
    // Begin receives the target's extension with a leading dot.
    if (!output.Begin(kx::exiftools::NativePath(QStringLiteral(".") + QFileInfo(request.path).suffix())))
        return fail(output.Reason());
    // errno is cleared so that a failing write or flush leaves its own code, which is recorded
    // only if AtomicReplace has no error of its own.
    errno = 0;
    if (!kx::base::WriteAll(output.Fd(), encoded.constData(), std::size_t(encoded.size())) || !output.Flush()) {
        if (output.Error() == kx::base::ReplaceError::None)
            output.SetWriteFailed(errno);
        return fail(output.Reason());
    }
    // A thumbnail kept from the source would show the picture as it was before the edit.
    kx::exif::CExifInfo exif;
    // The check reads the temporary file, so the markers actually written decide whether a
    // thumbnail is rebuilt.
    if (HasExifThumbnail(exif, output.TempName())) {
        kx::exiftools::ImagingThumbnailEncoder thumbnails;
        thumbnails.SetPicture(request.picture);
        // Any result other than kThumbnailRebuilt fails the whole save rather than leaving a stale
        // thumbnail behind.
        const int rebuilt = exif.RebuildThumbnail(output.TempName(), thumbnails, false, false);
        if (rebuilt != kx::exif::kThumbnailRebuilt)
            return fail(exif.LastWriteReason.empty() ? std::string("the embedded thumbnail could not be made again")
                                                     : exif.LastWriteReason);
    }
    if (!output.Rename())
        return fail(output.Reason());
    // The size is read from the target path after the rename.
    saved.fileSize = QFileInfo(request.path).size();
    return saved;
}

TGlowbench_PictureFiles::TGlowbench_PictureFiles(QObject* parent) : QObject(parent)
{
    connect(&m_load, &QFutureWatcher<TGlowbench_LoadedPicture>::finished, this, &TGlowbench_PictureFiles::LoadDone);
    connect(&m_save, &QFutureWatcher<TGlowbench_SavedPicture>::finished, this, &TGlowbench_PictureFiles::SaveDone);
}

TGlowbench_PictureFiles::~TGlowbench_PictureFiles()
{
    // A load is asked to stop, but a save is only waited for.
    AbortLoad();
    m_load.waitForFinished();
    m_save.waitForFinished();
}

bool TGlowbench_PictureFiles::StartLoad(const QString& path, const TGlowbench_ViewFit& fit)
{
    if (m_busy)
        return false;
    m_busy = true;
    m_loading = true;
    // Each load gets a fresh flag, so an earlier AbortLoad cannot stop it. The worker holds its
    // own shared pointer, so the flag outlives any later replacement.
    m_abort = std::make_shared<std::atomic_bool>(false);
    m_load.setFuture(QtConcurrent::run([this, path, fit, abort = m_abort] {
        return LoadGlowbenchPicture(path, [this, abort](int percent) {
            emit progress(percent);
            return !abort->load();
        }, fit);
    }));
    return true;
}

bool TGlowbench_PictureFiles::StartSave(TGlowbench_SaveRequest request)
{
    if (m_busy)
        return false;
    m_busy = true;
    m_loading = false;
    // The request is moved into the job, so the worker owns its pixels and markers.
    m_save.setFuture(QtConcurrent::run([request = std::move(request)] { return SaveGlowbenchPicture(request); }));
    return true;
}

// Setting the flag with no load running has no lasting effect, because the next StartLoad replaces
// it.
void TGlowbench_PictureFiles::AbortLoad() { m_abort->store(true); }

void TGlowbench_PictureFiles::LoadDone()
{
    const TGlowbench_LoadedPicture result = m_load.result();
    // The busy flags are cleared before emitting, so a slot can start the next job straight away.
    m_busy = m_loading = false;
    emit loadFinished(result);
}

void TGlowbench_PictureFiles::SaveDone()
{
    const TGlowbench_SavedPicture result = m_save.result();
    m_busy = false;
    emit saveFinished(result);
}

} // namespace kx::workshop
