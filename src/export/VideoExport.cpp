/*
 * Turns each entry into one file of the configured frame size. Run walks the entries and for each
 * calls RenderPicture, which reads the picture's facts, applies defaults once per entry, picks the
 * crop area, loads it at the target size, stamps it in pixel units and leaves the frame, the JPEG
 * markers and the upright flag in members. SavePicture then encodes those members, so it must
 * follow a successful RenderPicture of the same entry. A failed render skips the save and leaves
 * its status and reason on the entry.
 */
#include "export/VideoExport.h"

#include "common/base/AtomicReplace.h"
#include "common/batch/BatchHost.h"
#include "common/batch/OverwritePolicy.h"
#include "exif/ExifInfo.h"
#include "export/StampDefaults.h"
#include "export/ExportOutputName.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicRender.h"
#include "export/ExportSource.h"
#include "export/PaperBitmap.h"
#include "imaging/ImageCodecs.h"
#include "imaging/Resample.h"

#include <QFileInfo>

namespace kx::exporter {

namespace {
// Written into the EXIF data of frames already turned upright.
constexpr int kOrientationNormal = 1;
constexpr int kLeaveResolution = -1;
}

CExportVideo::CExportVideo(const CExportPicAndVideoBase& stamping, exif::CExifInfo& engine,
                           const TExportVideoDefaultSet& defaults, const TExportProcessOptions& process)
    : m_stamping(stamping), m_engine(engine), m_defaults(defaults), m_process(process)
{
}

// Rotation and selection are reset so RenderPicture picks the area; portrait pictures keep the
// frame's aspect only when NoAspectSP is off, otherwise they are fitted whole. Initialized keeps
// later renders from overwriting the entry's own settings.
void CExportVideo::ApplyDefaults(TExportFileSet& entry, const TPictureFacts& facts) const
{
    entry.Rotation = 0;
    entry.FillColor = m_defaults.FillColor;
    entry.HasSelection = false;
    const bool landscape = ApplyStampDefaults(entry, facts, m_defaults, m_stamping);
    entry.KeepAspect = landscape || !m_defaults.NoAspectSP;
    entry.MustFillArea = false;
    entry.Initialized = true;
}

// KeepAspect crops already have the frame's aspect, so they fill it. Otherwise the crop is fitted
// inside the frame with 64-bit products: 3000 x 4000 in 720 x 576 compares 2,880,000 with
// 1,728,000 and gives 3000 x 576 / 4000 = 432 x 576.
QSize CExportVideo::TargetSize(const TExportFileSet& entry, int w, int h) const
{
    const std::int64_t fw = m_defaults.VideoWidth, fh = m_defaults.VideoHeight;
    if (entry.KeepAspect || entry.MustFillArea || w <= 0 || h <= 0)
        return QSize(int(fw), int(fh));
    if (fw * h <= fh * w)
        return QSize(int(fw), int(std::int64_t(h) * fw / w));
    return QSize(int(std::int64_t(w) * fh / h), int(fh));
}

bool CExportVideo::RenderPicture(TExportFileSet& entry)
{
    auto fail = [&](const QString& status, const QString& reason = {}) {
        entry.Status = status;
        entry.Reason = reason;
        return false;
    };
    const TPictureFacts facts = ReadPictureFacts(entry.Path, m_engine);
    if (!facts.ok)
        return fail(kStatusLoadFailed, facts.problem);
    if (!entry.Initialized)
        ApplyDefaults(entry, facts);
    // The size after auto rotation and the entry's rotation; the stored selection is clipped to
    // it.
    const QSize full = CorrectedSize(facts, m_defaults.AutoRotate, entry.Rotation);
    QRect area = entry.Selection().intersected(QRect(QPoint(0, 0), full));
    // With no selection, or one lying wholly outside the picture, an area is chosen and stored
    // back on the entry.
    if (!entry.HasSelection || area.isEmpty()) {
        // The frame's aspect is never turned for portrait pictures.
        area = entry.KeepAspect
                   ? LargestCentredArea(full.width(), full.height(), m_defaults.VideoWidth, m_defaults.VideoHeight)
                   : QRect(QPoint(0, 0), full);
        entry.SetSelection(area);
    }
    const int w = area.width(), h = area.height();
    const QSize target = TargetSize(entry, w, h);
    // Truncation can give a zero side, e.g. a 5000 x 1 crop fitted to 720 wide gets height 0.
    if (target.width() <= 0 || target.height() <= 0)
        return fail(kStatusLayoutFailed, QStringLiteral("the frame has no room for the picture"));
    TLoadedPicture loaded = LoadPictureAtSize(entry.Path, facts, m_defaults.AutoRotate, entry.Rotation, area, target,
                                              kResampleLanczos3);
    // The checks go in order: empty area is a layout failure, a problem text a load failure, then
    // lack of memory.
    if (loaded.emptyArea)
        return fail(kStatusLayoutFailed, loaded.problem);
    if (!loaded.problem.isEmpty())
        return fail(kStatusLoadFailed, loaded.problem);
    if (loaded.outOfMemory)
        return fail(kStatusFrameNoMemory, QStringLiteral("no memory for a %1 x %2 frame").arg(m_defaults.VideoWidth).arg(m_defaults.VideoHeight));
    imaging::Bitmap picture = std::move(loaded.bitmap);
    if (!StampPicture(picture, entry, target, m_stamping, TStampUnits{ExportMode::Video, 0}))
        return fail(kStatusStampFailed);
    // Markers and the upright flag are set only after a successful stamp; orientations 2 to 8 mean
    // the load turned the picture.
    m_markers = std::move(loaded.markers);
    m_corrected = m_defaults.AutoRotate && facts.orientation >= 2 && facts.orientation <= 8;
    const QSize frame(m_defaults.VideoWidth, m_defaults.VideoHeight);
    // A picture exactly the frame's size is used as it is; any other is centred on fill-colour
    // paper, e.g. 432 wide in 720 starts at x 144.
    if (picture.size() == frame) {
        m_frame = std::move(picture);
        return true;
    }
    m_frame = FilledPaper(frame.width(), frame.height(), entry.FillColor);
    if (m_frame.isNull())
        return fail(kStatusFrameNoMemory, QStringLiteral("no memory for a %1 x %2 frame").arg(m_defaults.VideoWidth).arg(m_defaults.VideoHeight));
    DrawOnPaper(m_frame, picture, (frame.width() - picture.width()) / 2, (frame.height() - picture.height()) / 2);
    return true;
}

bool CExportVideo::SavePicture(TExportFileSet& entry, const QString& path)
{
    imaging::EncodeOptions options;
    options.jpegQuality = m_process.JpegQuality;
    // A frame for a screen has no print size: its header states none rather than a figure its
    // EXIF block contradicts.
    options.xDpi = options.yDpi = 0;
    options.keepMarkers = true;
    // A frame already turned upright must not tell viewers to turn it once more.
    options.markers = m_corrected ? PatchedExifMarkers(m_markers, m_engine, kOrientationNormal, kLeaveResolution)
                                  : m_markers;
    QString why;
    const imaging::ImageError e = imaging::encodeFile(path, m_frame, options, &why);
    // Success is marked "v"; a failure's reason prefers the encoder's own text over the generic
    // error text.
    entry.Status = e == imaging::ImageError::None ? QStringLiteral("v") : kStatusSaveFailed;
    entry.Reason = e == imaging::ImageError::None ? QString() : (why.isEmpty() ? imaging::errorText(e) : why);
    return e == imaging::ImageError::None;
}

QString CExportVideo::OutputName(const TExportFileSet& entry) const
{
    return QStringLiteral("AVI_") + BaseNameOf(entry.Path) + m_process.Extension;
}

// Entries after a cancel keep their earlier statuses, since each status is cleared only when its
// entry is reached; processed then counts the entries reached.
exiftools::BatchReport CExportVideo::Run(std::vector<TExportFileSet>& entries, common::IBatchHost& host)
{
    const base::InterruptibleWork interruptible;
    exiftools::BatchReport report;
    TRunDestinations destinations(m_process.OverwriteAll);
    const int count = int(entries.size());
    host.BeginRun(QStringLiteral("影像制作导出"), count);
    int reached = 0;
    for (int i = 0; i < count; ++i) {
        if (host.IsCancelled() || base::InterruptRequested()) {
            report.cancelled = true;
            break;
        }
        reached = i + 1;
        TExportFileSet& entry = entries[size_t(i)];
        entry.Status.clear();
        entry.Reason.clear();
        host.ReportFile(i + 1, QFileInfo(entry.Path).fileName());
        if (!RenderPicture(entry))
            continue;
        // One TRunDestinations, built from OverwriteAll, settles every destination path of the
        // run.
        const QString path =
            destinations.Settle(OutputFolder(m_process.NewFolder, entry.Path) + OutputName(entry), host);
        // The result is not checked here because SavePicture records it in the entry's status.
        SavePicture(entry, path);
    }
    host.EndRun();
    report.processed = report.cancelled ? reached : count;
    for (const TExportFileSet& e : entries) {
        report.results.push_back(e.Status);
        report.reasons.push_back(e.Reason);
    }
    return report;
}

} // namespace kx::exporter
