/*
 * Rewrites the Orientation entry in the EXIF segment of each JPEG in place, keeping the segment
 * size. It fails for pictures without EXIF or without that entry.
 */
#include "exiftools/ModifyOrientation.h"

#include "common/batch/OverwritePolicy.h"
#include "exif/ExifInfo.h"

namespace kx::exiftools {

BatchReport CModifyOrientation::Run(const QStringList& files, const std::vector<int>& ownValues,
                                    common::IBatchHost& host)
{
    return RunBatch(files, host, QStringLiteral("修改照片拍摄方向"), [&](int i, bool&) {
        // A per-file value counts only in 1..8; anything else, or no entry at that index, falls
        // back to the global value. For example, ownValues {0, 6} with global 1 gives 1, 6, then 1
        // for every later file.
        const int own = size_t(i) < ownValues.size() ? ownValues[size_t(i)] : 0;
        return ProcessFile(files[i], own >= 1 && own <= 8 ? own : m_global);
    }, &m_engine.LastWriteReason);
}

QString CModifyOrientation::ProcessFile(const QString& file, int value)
{
    if (!IsJpegPath(file))
        return QStringLiteral("不支持的文件类型");
    const std::string path = NativePath(file);
    const int size = m_engine.LoadExifSegment(path);
    if (size == exif::load::kCannotOpen)
        return QStringLiteral("打开图形文件失败");
    if (size == exif::load::kNotJpeg)
        return QStringLiteral("不支持的文件类型");
    if (size <= 0)
        return QStringLiteral("原文件中无Exif信息");
    const std::span<std::uint8_t> segment(m_engine.Segment.data(), size_t(size));
    // A nonzero return means the segment has no Orientation entry to change.
    if (m_engine.SetOrientationAndResolution(segment, value, -1))
        return QStringLiteral("原文件无拍摄方向标志");
    if (m_engine.WriteExifSegment(path, path, std::uint32_t(size), segment) != 0)
        return QStringLiteral("对图形文件操作失败");
    return common::kResultDone;
}

} // namespace kx::exiftools
