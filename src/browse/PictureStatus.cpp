/*
 * Turns the facts of the shown picture into status bar strings, with FileSizeText formatting the
 * size for PictureStatusTexts.
 */
#include "browse/PictureStatus.h"

#include "common/base/NumberFormat.h"

#include <QFileInfo>

#include <algorithm>

namespace kx::browse {

namespace {
constexpr qint64 kShowAsKilobytesAbove = 2048;

QString grouped(double n)
{
    return QString::fromStdString(kx::base::FormatFloat("#,###", n));
}
} // namespace

QString FileSizeText(qint64 bytes)
{
    if (bytes > kShowAsKilobytesAbove)
        return grouped(double(kx::base::RoundToInt(double(bytes) / 1024))) + QStringLiteral("KB");
    return grouped(double(bytes)) + QStringLiteral("字节");
}

TPictureStatusTexts PictureStatusTexts(const TPictureStatusFacts& f)
{
    TPictureStatusTexts s;
    if (f.InfoValid) {
        s.Resolution = QStringLiteral("%1x%2").arg(f.FileWidth).arg(f.FileHeight);
        if (!f.BitsText.isEmpty())
            s.Resolution += QStringLiteral("x") + f.BitsText;
        s.Size = FileSizeText(f.FileSize);
    }
    if (f.DisplayDisabled) {
        s.FileName = QStringLiteral("[禁止显示图片!]");
        s.FileNameRed = true;
    } else if (!f.Loaded && f.Selected >= 0) {
        s.FileName = QStringLiteral("[载入文件失败!]");
        s.FileNameRed = true;
    } else {
        s.FileName = QFileInfo(f.FilePath).fileName();
    }
    if (f.Loaded)
        s.Zoom = QString::number(kx::base::RoundToInt(f.ViewZoom / std::max(1, f.Scale))) + QStringLiteral("%");
    // One-based; with no selection it reads 0/Count.
    s.Position = QStringLiteral("%1/%2").arg(f.Selected + 1).arg(f.Count);
    s.Selection = QStringLiteral("选中:%1").arg(f.SelectedCount);
    return s;
}

} // namespace kx::browse
