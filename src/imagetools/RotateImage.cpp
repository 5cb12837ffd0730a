/*
 * Turns or mirrors pictures and writes them under a new name. A JPEG going to a JPEG can be turned
 * losslessly on its raw bytes when the option allows. Otherwise the picture is decoded, turned and
 * re-encoded, with DPI swapped on quarter turns and markers kept on request. CRotateImage::Run
 * runs the list through RunBatch one file at a time, and a file without its own code uses the
 * global one. ProcessFile records each failure's words in m_reason, which RunBatch is given. After
 * a write it can rebuild the EXIF thumbnail, preferably from the turned picture already in memory.
 */
#include "imagetools/RotateImage.h"

#include "common/PathText.h"
#include "exif/ExifInfo.h"
#include "exif/ThumbnailEncoder.h"
#include "exiftools/ImagingThumbnailEncoder.h"
#include "imagetools/ImageOutput.h"
#include "imaging/AtomicFile.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/JpegTransform.h"

#include <QFile>
#include <QFileInfo>

#include <future>

namespace kx::imagetools {

using namespace kx::imaging;

namespace {

bool isJpegFile(const QString& path)
{
    // This decides by the suffix alone, so the content is not checked here.
    return common::IsJpegExt(QFileInfo(path).suffix());
}

} // namespace

// NoCode falls through to a counterclockwise quarter turn. ProcessFile first replaces NoCode with
// the global code, so this default is reached only when the global code is NoCode too.
Turn TurnOfCode(RotateCode code)
{
    switch (code) {
    case RotateCode::Half:
        return Turn::Half;
    case RotateCode::Clockwise90:
        return Turn::Clockwise90;
    case RotateCode::MirrorLeftRight:
        return Turn::MirrorLeftRight;
    case RotateCode::MirrorTopBottom:
        return Turn::MirrorTopBottom;
    case RotateCode::CounterClockwise90:
    case RotateCode::NoCode:
        break;
    }
    return Turn::CounterClockwise90;
}

// Each listed code has its own value; NoCode gives 1.
int PreviewOrientation(RotateCode code)
{
    switch (code) {
    case RotateCode::CounterClockwise90:
        return 8;
    case RotateCode::Half:
        return 3;
    case RotateCode::Clockwise90:
        return 6;
    case RotateCode::MirrorLeftRight:
        return 2;
    case RotateCode::MirrorTopBottom:
        return 4;
    case RotateCode::NoCode:
        break;
    }
    return 1;
}

namespace {

DecodeResult decodeForTurn(const QString& file, bool keepMetadata)
{
    DecodeOptions decodeOptions;
    // Markers are decoded only when metadata is to be kept, because they are needed only to carry
    // it into the output.
    decodeOptions.keepMarkers = keepMetadata;
    return decodeFile(file, decodeOptions);
}

QString writeTurned(const DecodeResult& decoded, const QString& target, Turn turn, int jpegQuality, bool keepMetadata,
                    QString* reason, Bitmap* turned)
{
    // The turn works on a copy so the const decode result stays usable.
    Bitmap bitmap = decoded.bitmap;
    if (!applyTurn(bitmap, turn)) {
        if (reason)
            *reason = QStringLiteral("the turn could not be done");
        return kResultProcessFailed;
    }
    EncodeOptions options;
    options.jpegQuality = jpegQuality;
    if (decoded.xDpi > 0 && decoded.yDpi > 0) {
        // Quarter turns swap the axes, so a 300x72 DPI source is written as 72x300.
        const bool swap = turn == Turn::Clockwise90 || turn == Turn::CounterClockwise90;
        options.xDpi = swap ? decoded.yDpi : decoded.xDpi;
        options.yDpi = swap ? decoded.xDpi : decoded.yDpi;
    }
    options.keepMarkers = keepMetadata;
    options.markers = decoded.markers;
    QString writeError;
    const ImageError e = encodeFile(target, bitmap, options, &writeError);
    if (e != ImageError::None) {
        if (reason)
            *reason = errorText(e) + (writeError.isEmpty() ? QString() : QLatin1Char(' ') + writeError);
        return kResultSaveFailed;
    }
    // The turned bitmap is handed out only after a successful write, for the thumbnail rebuild.
    if (turned)
        *turned = std::move(bitmap);
    return common::kResultDone;
}

} // namespace

// This single-file form decodes first, so a read failure returns before anything is written.
QString TurnPictureFile(const QString& file, const QString& target, Turn turn, int jpegQuality, bool keepMetadata,
                        QString* reason, Bitmap* turned)
{
    const DecodeResult decoded = decodeForTurn(file, keepMetadata);
    if (!decoded.clean()) {
        if (reason)
            *reason = decoded.problem();
        return kResultReadFailed;
    }
    return writeTurned(decoded, target, turn, jpegQuality, keepMetadata, reason, turned);
}

QString RotateOutputName(const QString& sourceName, const TRotateOptions& options)
{
    return (options.prefix ? QStringLiteral("Rotate_") : QString()) + common::NameWithoutExt(sourceName) +
           OutputExtension(options.extIndex);
}

exiftools::BatchReport CRotateImage::Run(const QStringList& files, const std::vector<RotateCode>& codes,
                                         common::IBatchHost& host)
{
    m_policy.Reset();
    return exiftools::RunBatch(files, host, kRotateCaption, [&](int index, bool&) {
        // A code list shorter than the file list gives NoCode, which ProcessFile turns into the
        // global code. The cancel flag is not used here.
        const RotateCode code = size_t(index) < codes.size() ? codes[size_t(index)] : RotateCode::NoCode;
        return ProcessFile(files[index], code, host);
    }, &m_reason);
}

QString CRotateImage::ProcessFile(const QString& file, RotateCode code, common::IBatchHost& host, QString* written)
{
    if (code == RotateCode::NoCode)
        code = m_options.globalCode;
    const Turn turn = TurnOfCode(code);
    const QFileInfo source(file);
    const QString folder = m_options.useNewPath ? m_options.folder : source.absolutePath() + QLatin1Char('/');
    const QString wanted = folder + RotateOutputName(source.fileName(), m_options);

    // Lossless turning needs the option plus a JPEG suffix on both the source and the output name.
    const bool lossless = m_options.lossless && isJpegFile(file) && isJpegFile(wanted);
    QString path;
    Bitmap turnedPicture;
    if (lossless) {
        // On this path the name is asked before the source is read, so an unreadable JPEG can
        // still trigger the existing-file question.
        path = ResolveOutputPath(wanted, m_policy, host);
        if (path.isEmpty())
            return kResultSaveFailed;
        const QString result = turnLosslessly(file, path, turn, m_options.updateThumbnail ? &turnedPicture : nullptr);
        if (!common::IsResultDone(result))
            return result;
    } else {
        // Loaded before the existing-file question, so an unreadable source asks nothing.
        const DecodeResult decoded = decodeForTurn(file, m_options.keepMetadata);
        if (!decoded.clean()) {
            m_reason = decoded.problem().toStdString();
            return kResultReadFailed;
        }
        path = ResolveOutputPath(wanted, m_policy, host);
        if (path.isEmpty())
            return kResultSaveFailed;
        QString reason;
        const QString result = writeTurned(decoded, path, turn, m_options.jpegQuality, m_options.keepMetadata, &reason,
                                           &turnedPicture);
        // This runs on success too, so m_reason is cleared when the write had nothing to say.
        m_reason = reason.toStdString();
        if (!common::IsResultDone(result))
            return result;
    }
    if (written)
        *written = path;
    if (m_options.updateThumbnail)
        return updateExif(path, turnedPicture.isNull() ? nullptr : &turnedPicture);
    return common::kResultDone;
}

QString CRotateImage::turnLosslessly(const QString& file, const QString& target, Turn turn, Bitmap* thumbnailSource)
{
    // Opened as every decode opens a picture: a FIFO or device named .jpg fails at once.
    QByteArray bytes;
    ImageError readError = ImageError::None;
    QString why;
    // On a read failure nothing has been written yet, even though the name was already resolved.
    if (!readPictureFile(file, bytes, readError, &why)) {
        m_reason = errorText(readError, why).toStdString();
        return kResultReadFailed;
    }
    // The thumbnail's picture comes from the source in memory, decoded small on another core
    // while this one turns the blocks, and turned the same way: the written file is not read back.
    std::future<Bitmap> thumbnail;
    if (thumbnailSource) {
        // The task captures `bytes` by reference. get() below runs before any return, so the
        // buffer outlives the task, and the thumbnail is filled whatever the turn's status.
        thumbnail = std::async(std::launch::async, [&bytes, turn] {
            const ImageInfo info = probeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            if (!info.ok() || info.format != ImageFormat::Jpeg)
                return Bitmap();
            DecodeOptions options;
            options.keepMarkers = false;
            options.jpegScale = exif::ThumbnailDecodeScale(info.width, info.height);
            DecodeResult small = decodeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), options);
            // A damaged picture is left to the rebuild, which refuses it.
            if (!small.clean() || !applyTurn(small.bitmap, turn))
                return Bitmap();
            return std::move(small.bitmap);
        });
    }
    const LosslessTurnResult r = losslessTurnJpeg(bytes, turn, m_options.allowTrim);
    if (thumbnail.valid())
        *thumbnailSource = thumbnail.get();
    m_reason = r.message.toStdString();
    // Only Done goes on to write, so a partial-blocks refusal, a non-JPEG or a failure leaves the
    // target untouched and keeps the transform's message in m_reason.
    switch (r.status) {
    case LosslessTurnStatus::Done:
        break;
    case LosslessTurnStatus::PartialBlocks:
        return kResultLosslessPartial;
    case LosslessTurnStatus::NotJpeg:
        return kResultReadFailed;
    case LosslessTurnStatus::Failed:
        return kResultProcessFailed;
    }
    QString writeError;
    // The turned bytes go through the atomic replacement, so a failed write does not leave a
    // half-written target.
    if (!writeBytesAtomically(target, r.jpeg, &writeError)) {
        m_reason = errorText(ImageError::WriteFailed, writeError).toStdString();
        return kResultSaveFailed;
    }
    return common::kResultDone;
}

QString CRotateImage::updateExif(const QString& written, const Bitmap* picture)
{
    // The thumbnail is made from the turned picture in memory (read back from the written file
    // only when there is none); only the file just written is touched.
    exiftools::ImagingThumbnailEncoder thumbnails;
    thumbnails.jpegQuality = m_options.jpegQuality;
    if (picture)
        thumbnails.SetPicture(*picture);
    // With no picture, the third argument asks the engine to decode the written file itself.
    // Orientation is updated only when the option asks for it.
    const exif::ThumbnailRebuildResult code = m_engine.RebuildThumbnail(
        exiftools::NativePath(written), thumbnails, picture == nullptr, m_options.updateOrientation);
    // A file that is no JPEG has no thumbnail to rebuild.
    return code == exif::kThumbnailRebuilt || code == exif::kThumbnailUnsupportedFile ? common::kResultDone
                                                                                     : kResultThumbnailFailed;
}

} // namespace kx::imagetools
