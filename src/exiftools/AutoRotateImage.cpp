/*
 * Turns each picture upright by its EXIF orientation, in a batch. Run resets the overwrite policy
 * and thumbnail quality, then calls ProcessFile for each file. ProcessFile decodes the picture,
 * settles the target name, reads the orientation, then turns and re-encodes the pixels with their
 * original markers. It writes the result through an atomic replacement whose temporary file gets a
 * rebuilt thumbnail before it is renamed into place. Each step's failure returns a message and
 * leaves any existing output unchanged.
 */
#include "exiftools/AutoRotateImage.h"

#include "common/base/AtomicReplace.h"
#include "common/base/Helpers.h"
#include "exif/ContainerExif.h"
#include "exif/ExifInfo.h"
#include "imaging/ImageCodecs.h"
#include "imaging/Transforms.h"

#include <QDir>
#include <cerrno>
#include <QFileInfo>

namespace kx::exiftools {

QStringList CAutoRotateImage::Extensions()
{
    return {QStringLiteral(".BMP"), QStringLiteral(".JPG"), QStringLiteral(".TIF"),
            QStringLiteral(".bmp"), QStringLiteral(".jpg"), QStringLiteral(".tif")};
}

// Trims the folder and gives it a trailing slash in place, then makes folder + subfolder. An empty
// return means success; otherwise the text is the error message.
QString CAutoRotateImage::PrepareFolder(QString& folder, const QString& subfolder)
{
    folder = folder.trimmed();
    if (folder.isEmpty())
        return QStringLiteral("保存文件的新路径名不能为空!");
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString made = folder + subfolder;
    if (!QFileInfo(made).isDir() && !QDir().mkpath(made))
        return QStringLiteral("创建新路径失败, 请检查路径名是否正确!");
    return {};
}

QString CAutoRotateImage::TargetName(const QString& file) const
{
    const QFileInfo info(file);
    // A new folder is joined as it stands, so it needs the trailing slash that PrepareFolder adds.
    // "/a/IMG.1.jpg" with the prefix and ".jpg" becomes "/a/Rotate_IMG.1.jpg".
    const QString folder = m_options.newFolder.isEmpty() ? info.absolutePath() + QLatin1Char('/') : m_options.newFolder;
    return folder + (m_options.prefix ? QStringLiteral("Rotate_") : QString()) + info.completeBaseName()
        + m_options.extension;
}

BatchReport CAutoRotateImage::Run(const QStringList& files, common::IBatchHost& host)
{
    m_policy.Reset();
    m_thumbnails.jpegQuality = m_options.jpegQuality;
    BatchReport report = RunBatch(files, host, QStringLiteral("自动旋转图片"),
                                  [&](int i, bool& stop) { return ProcessFile(files[i], host, stop); }, &m_engine.LastWriteReason);
    // Held pixels are dropped after the batch.
    m_thumbnails.Clear();
    return report;
}

QString CAutoRotateImage::ProcessFile(const QString& file, common::IBatchHost& host, bool& stop)
{
    // Their EXIF is read, never written: the turned copy could not carry it.
    if (exif::ContainerOfName(NativePath(file)) != exif::ExifContainer::None)
        return QStringLiteral("不支持的文件类型");
    imaging::DecodeOptions decodeOptions;
    decodeOptions.keepMarkers = true;
    imaging::DecodeResult picture = imaging::decodeFile(file, decodeOptions);
    if (!picture.clean()) {
        // A batch output made from a damaged source would pass the damage on as a good picture.
        m_engine.LastWriteReason = picture.problem().toStdString();
        return QStringLiteral("读取原文件失败");
    }

    // The overwrite question is asked only for pictures that decoded cleanly; a decision not to
    // overwrite writes under a unique name instead.
    QString target = TargetName(file);
    const common::OverwriteDecision decision =
        m_policy.DecideForPath(target, common::OverwriteQuestionText(FileNameOf(target)), host);
    if (host.IsCancelled()) {
        stop = true;
        return {};
    }
    if (common::IsNoPath(decision))
        target = QtPath(base::UniqueFileName(NativePath(target)));

    // A result of two bytes or fewer counts as no EXIF segment.
    if (m_engine.LoadExifSegment(NativePath(file)) <= 2)
        return QStringLiteral("图片中无Exif信息");
    const int orientation = m_engine.GetOrientation();
    if (orientation == -1)
        return QStringLiteral("照片的Exif信息中没有拍摄方向字段");
    if (orientation == 1)
        return QStringLiteral("照片不需要旋转");

    if (imaging::TurnUpright(picture.bitmap, orientation) != 0)
        return QStringLiteral("处理失败");

    imaging::EncodeOptions encodeOptions;
    encodeOptions.jpegQuality = m_options.jpegQuality;
    int xDpi = picture.xDpi > 0 ? picture.xDpi : 300;
    int yDpi = picture.yDpi > 0 ? picture.yDpi : 300;
    // Missing resolutions default to 300, and turns that swap the sides swap the resolutions too,
    // so 72 by 96 becomes 96 by 72.
    if (imaging::orientationSwapsSides(orientation))
        std::swap(xDpi, yDpi);
    encodeOptions.xDpi = xDpi;
    encodeOptions.yDpi = yDpi;
    encodeOptions.keepMarkers = true;
    encodeOptions.markers = picture.markers;
    QByteArray encoded;
    if (imaging::encodeBytes(picture.bitmap, QFileInfo(target).suffix(), encodeOptions, encoded)
        != imaging::ImageError::None)
        return QStringLiteral("保存文件失败");

    // The new file is made whole beside the target, thumbnail and orientation included, before it
    // replaces anything: a failure at any step leaves an earlier output as it was, and no turned
    // picture with its old orientation is ever left behind.
    base::AtomicReplace output(NativePath(target));
    if (!output.Begin(NativePath(QStringLiteral(".") + QFileInfo(target).suffix()))) {
        m_engine.LastWriteReason = output.Reason();
        return QStringLiteral("保存文件失败");
    }
    // errno is cleared so that a failed write reports its own error. SetWriteFailed only fills in
    // a reason when the replacement has none yet.
    errno = 0;
    if (!base::WriteAll(output.Fd(), encoded.constData(), std::size_t(encoded.size())) || !output.Flush()) {
        if (output.Error() == base::ReplaceError::None)
            output.SetWriteFailed(errno);
        m_engine.LastWriteReason = output.Reason();
        return QStringLiteral("保存文件失败");
    }
    m_thumbnails.SetPicture(picture.bitmap);
    // The thumbnail is rebuilt in the temporary file from the turned pixels; a file type without
    // thumbnail support still counts as success.
    const int rebuilt = m_engine.RebuildThumbnail(output.TempName(), m_thumbnails, false, true);
    m_thumbnails.Clear();
    if (rebuilt != exif::kThumbnailRebuilt && rebuilt != exif::kThumbnailUnsupportedFile) {
        return QStringLiteral("更新缩略图失败");
    }
    if (!output.Rename()) {
        m_engine.LastWriteReason = output.Reason();
        return QStringLiteral("保存文件失败");
    }
    return common::kResultDone;
}

} // namespace kx::exiftools
