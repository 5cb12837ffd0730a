/*
 * Runs the engine's thumbnail rebuild on each file through one shared encoder, and maps the
 * engine's result codes to the tool's texts.
 */
#include "exiftools/RebuildThumb.h"

#include "common/batch/OverwritePolicy.h"
#include "exif/ExifInfo.h"

namespace kx::exiftools {

QString CRebuildThumb::ResultText(int code)
{
    switch (code) {
    case exif::kThumbnailRebuilt: return common::kResultDone;
    case exif::kThumbnailUnsupportedFile: return QStringLiteral("不支持的文件类型");
    case exif::kThumbnailPictureNotLoaded: return QStringLiteral("载入图形文件失败");
    case exif::kThumbnailNotEncoded: return QStringLiteral("生成缩略图失败");
    case exif::kThumbnailUnsupportedExif: return QStringLiteral("不支持的Exif信息格式");
    case exif::kThumbnailNoRoom: return QStringLiteral("容纳不下缩略图信息");
    // Any code not listed above reads as a failure to save the new file.
    default: return QStringLiteral("保存新图形文件失败");
    }
}

BatchReport CRebuildThumb::Run(const QStringList& files, common::IBatchHost& host)
{
    BatchReport report =
        RunBatch(files, host, QStringLiteral("重建缩略图"), [&](int i, bool&) { return ProcessFile(files[i]); }, &m_engine.LastWriteReason);
    // Clear runs once, after the whole batch, not after each file.
    m_thumbnails.Clear();
    return report;
}

QString CRebuildThumb::ProcessFile(const QString& file)
{
    return ResultText(m_engine.RebuildThumbnail(NativePath(file), m_thumbnails, true, false));
}

} // namespace kx::exiftools
