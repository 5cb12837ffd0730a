/*
 * Runs the ID-photo export one sheet at a time. Run counts the sheets from the layout of sheet 0.
 * For each sheet, ComposeSheet fills a white bitmap and asks photoFor for each position's picture;
 * the composed bitmap and the markers of the last picture loaded stay in members until Run encodes
 * them under the sheet's name. Photos are cached for one sheet by entry index and target size, so
 * repeated positions of an entry load once. Failures travel back through each entry's Status and
 * Reason into the report.
 */
#include "export/IdPhotoExport.h"

#include "common/base/AtomicReplace.h"
#include "common/batch/BatchHost.h"
#include "common/batch/OverwritePolicy.h"
#include "exif/ExifInfo.h"
#include "export/ExportOutputName.h"
#include "export/ExportPicRender.h"
#include "export/ExportSource.h"
#include "export/PaperBitmap.h"
#include "imaging/ImageCodecs.h"
#include "imaging/Resample.h"
#include "imaging/Transforms.h"

#include <QFileInfo>

#include <algorithm>

namespace kx::exporter {

namespace {
// The sheet is stored as drawn, so the saved EXIF block is given the normal orientation.
constexpr int kOrientationNormal = 1;
}

// A mixed run, or an entry never set up, takes paper and ID size from the defaults; otherwise the
// entry's own choice is used. The clamps keep both in range for the layout tables.
TIdEntryFrame IdEntryFrame(const TRegExportDefaultSet& d, const TRegExportFileSet& e)
{
    TIdEntryFrame f;
    const bool mixed = d.MixMode == kIdMixed;
    f.paper = std::clamp(mixed || !e.Initialized ? d.ComboSize : e.ComboSize, 0, 2);
    f.sheetSize = std::clamp(mixed || !e.Initialized ? d.RegSize : e.RegSize, 0, 1);
    // One paper and ID size serve a mixed run; only a 2寸 sheet takes a picture set to 1寸.
    f.photoSize = mixed && f.sheetSize == kIdSize2Inch && e.Initialized && e.RegSize == kIdSize1Inch ? kIdSize1Inch
                                                                                                   : f.sheetSize;
    // Each step feeds the next: the layout gives the cell, the margins fit the photo size into it,
    // and the cell less the margins is the picture size.
    f.layout = IdSheetLayout(d, f.paper, f.sheetSize);
    f.margins = IdPhotoMarginsIn(f.layout, d, f.sheetSize, f.photoSize);
    f.target = IdPhotoTarget(f.layout.cell, f.margins);
    return f;
}

CIdPhotoExport::CIdPhotoExport(exif::CExifInfo& engine, const TRegExportDefaultSet& defaults,
                               const TRegExportProcess& process)
    : m_engine(engine), m_defaults(defaults), m_process(process)
{
}

// Past the end of the list, a default entry is used, which is uninitialised and so falls back to
// the defaults. In a mixed run the defaults are used in every case.
void CIdPhotoExport::sheetSizes(const std::vector<TRegExportFileSet>& entries, int sheet, int& paper, int& size) const
{
    const TIdEntryFrame f = IdEntryFrame(m_defaults, sheet < int(entries.size()) ? entries[size_t(sheet)] : TRegExportFileSet{});
    paper = f.paper;
    size = f.sheetSize;
}

// In mixed mode the name holds the digits 3+paper and 1+size, the run's start time and a
// three-digit sheet number (sheet 0 gives 001). Otherwise the sheet is named after entry `sheet`
// itself, which must exist.
QString CIdPhotoExport::SheetName(const std::vector<TRegExportFileSet>& entries, int sheet, const QDateTime& start) const
{
    int paper = 0, size = 0;
    sheetSizes(entries, sheet, paper, size);
    if (m_defaults.MixMode == kIdMixed)
        return QStringLiteral("%1%2_").arg(3 + paper).arg(1 + size) + start.toString(QStringLiteral("yyyyMMddHHmmss"))
            + QStringLiteral("_%1").arg(sheet + 1, 3, 10, QLatin1Char('0')) + m_process.Extension;
    return IdPaperNamePart(paper) + IdSizeNamePart(size) + BaseNameOf(entries[size_t(sheet)].Path) + m_process.Extension;
}

// On a cache miss, it reads the picture's facts, chooses the crop area, loads it cropped to the
// target and resamples only if the loaded size differs. The turned copy is made lazily, once per
// cached photo.
const CIdPhotoExport::Photo* CIdPhotoExport::photoFor(TRegExportFileSet& entry, int index, QSize target, bool turned,
                                                      bool small)
{
    const auto key = std::make_pair(index, std::make_pair(target.width(), target.height()));
    auto it = m_photos.find(key);
    if (it == m_photos.end()) {
        const TPictureFacts facts = ReadPictureFacts(entry.Path, m_engine);
        if (!facts.ok) {
            entry.Status = kStatusLoadFailed;
            entry.Reason = facts.problem;
            return nullptr;
        }
        const QSize full = CorrectedSize(facts, m_defaults.AutoRotate, entry.Rotation);
        // The stored selection has exclusive right and bottom edges, while a QRect built from two
        // points is inclusive, hence the -1. Intersecting with the corrected size clips a
        // selection that runs past the picture.
        QRect area = QRect(QPoint(entry.SelLeft, entry.SelTop), QPoint(entry.SelRight - 1, entry.SelBottom - 1))
                         .intersected(QRect(QPoint(0, 0), full));
        // With no selection, or one lying wholly outside, the largest area of the target's shape
        // centred in the picture is used.
        if (!entry.HasSelection || area.isEmpty()) {
            area = LargestCentredArea(full.width(), full.height(), target.width(), target.height());
        } else if (small && (entry.KeepAspect || !entry.Initialized)) {
            // The area was chosen for the large photo: the small one covers its own shape inside it.
            area = LargestCentredArea(area.width(), area.height(), target.width(), target.height())
                       .translated(area.topLeft());
        }
        TLoadedPicture loaded = LoadCroppedPicture(entry.Path, facts, m_defaults.AutoRotate, entry.Rotation, area, target);
        if (!loaded.problem.isEmpty()) {
            // An empty area counts as a processing failure; any other loading problem counts as a
            // load failure.
            entry.Status = loaded.emptyArea ? kStatusIdProcessFailed : kStatusLoadFailed;
            entry.Reason = loaded.problem;
            return nullptr;
        }
        Photo photo;
        photo.upright = loaded.bitmap.size() == target
                            ? loaded.bitmap
                            : imaging::resampled(loaded.bitmap, target.width(), target.height(),
                                                 imaging::ResampleFilter::Lanczos3);
        if (photo.upright.isNull()) {
            entry.Status = kStatusIdProcessFailed;
            return nullptr;
        }
        // Each load replaces the markers, so after a sheet is composed they belong to the last
        // picture loaded for it.
        m_markers = std::move(loaded.markers);
        it = m_photos.emplace(key, std::move(photo)).first;
    }
    Photo& photo = it->second;
    // Every turned position of the same entry and size shares this one turned copy.
    if (turned && photo.turned.isNull()) {
        photo.turned = imaging::turned(photo.upright, imaging::Turn::CounterClockwise90);
        if (photo.turned.isNull()) {
            entry.Status = kStatusIdProcessFailed;
            return nullptr;
        }
    }
    // The pointer stays valid while further photos are emplaced, because std::map does not move
    // its nodes; it is only invalidated by the clear at the next ComposeSheet.
    return &photo;
}

bool CIdPhotoExport::ComposeSheet(std::vector<TRegExportFileSet>& entries, int sheet)
{
    // Clearing first keeps a sheet from reusing another sheet's photos or saving with its markers.
    m_photos.clear();
    m_markers.clear();
    int paper = 0, size = 0;
    sheetSizes(entries, sheet, paper, size);
    const TIdSheetLayout layout = IdSheetLayout(m_defaults, paper, size);
    m_sheet = WhitePaper(layout.sheet.width(), layout.sheet.height());
    if (m_sheet.isNull()) {
        entries[size_t(sheet)].Status = kStatusIdProcessFailed;
        return false;
    }
    const int n = int(entries.size());
    for (int p = 1; p <= int(layout.positions.size()); ++p) {
        const TIdPosition& pos = layout.positions[size_t(p - 1)];
        // A mixed run spreads the list over the positions; a one-person sheet shows entry `sheet`
        // in every position.
        const int index = m_defaults.MixMode == kIdMixed ? IdMixedEntry(layout, sheet, p, n) : sheet;
        QSize target;
        QPoint at(pos.x, pos.y);
        // Small positions take the small cell with 1寸 margins and are drawn exactly where the
        // layout put them.
        if (pos.small) {
            target = IdPhotoTarget(layout, m_defaults, size, true);
        } else {
            // The entry's own ID size decides its margins inside the cell.
            const TIdEntryFrame frame = IdEntryFrame(m_defaults, entries[size_t(index)]);
            target = frame.target;
            // A regular position is shifted by the difference between the sheet size's margins and
            // this entry's own margins.
            at = IdPhotoOrigin(pos, m_defaults.PhotoMargins[size_t(size)], frame.margins);
        }
        // Composition stops at the first position that fails, leaving that entry's status set, and
        // Run then skips saving the sheet.
        if (target.width() <= 0 || target.height() <= 0) {
            entries[size_t(index)].Status = kStatusIdProcessFailed;
            entries[size_t(index)].Reason = QStringLiteral("the sheet margins leave no room for a photo");
            return false;
        }
        const Photo* photo = photoFor(entries[size_t(index)], index, target, pos.turned, pos.small);
        if (!photo)
            return false;
        // DrawOnPaper clips anything that lies outside the sheet.
        DrawOnPaper(m_sheet, pos.turned ? photo->turned : photo->upright, at.x(), at.y());
    }
    return true;
}

// All statuses are cleared first, so the report shows only this run's results. Entries never
// reached keep an empty status.
exiftools::BatchReport CIdPhotoExport::Run(std::vector<TRegExportFileSet>& entries, common::IBatchHost& host,
                                           const QDateTime& start)
{
    const base::InterruptibleWork interruptible;
    exiftools::BatchReport report;
    TRunDestinations destinations(m_process.OverwriteAll);
    for (TRegExportFileSet& e : entries) {
        e.Status.clear();
        e.Reason.clear();
    }
    int paper = 0, size = 0;
    sheetSizes(entries, 0, paper, size);
    // An empty list gives zero sheets without building a layout.
    const int sheets = entries.empty() ? 0 : IdSheetCount(IdSheetLayout(m_defaults, paper, size), m_defaults.MixMode,
                                                           int(entries.size()));
    host.BeginRun(QStringLiteral("证件照冲印导出"), sheets);
    int reached = 0;
    for (int k = 0; k < sheets; ++k) {
        if (host.IsCancelled() || base::InterruptRequested()) {
            report.cancelled = true;
            break;
        }
        reached = k + 1;
        const bool mixed = m_defaults.MixMode == kIdMixed;
        // The owner of the sheet is the entry whose folder, name and status the sheet uses. In a
        // mixed run it is the first entry the sheet shows: with 8 regular positions, sheet 1
        // starts at entry 8.
        const int first = mixed ? std::min(k * IdSheetLayout(m_defaults, paper, size).Regular(), int(entries.size()) - 1) : k;
        host.ReportFile(k + 1, QFileInfo(entries[size_t(first)].Path).fileName());
        // A failed composition leaves the status that ComposeSheet set and moves on to the next
        // sheet.
        if (!ComposeSheet(entries, k))
            continue;
        // The destination path is passed through TRunDestinations together with the host, under
        // the run's overwrite-all setting.
        const QString path = destinations.Settle(
            OutputFolder(m_process.NewFolder, entries[size_t(first)].Path) + SheetName(entries, k, start), host);
        imaging::EncodeOptions options;
        options.jpegQuality = m_process.JpegQuality;
        options.xDpi = options.yDpi = m_defaults.ExportDPI;
        options.keepMarkers = true;
        // The markers of the last loaded picture are written with the normal orientation and the
        // export resolution.
        options.markers = PatchedExifMarkers(m_markers, m_engine, kOrientationNormal, m_defaults.ExportDPI);
        QString why;
        const imaging::ImageError e = imaging::encodeFile(path, m_sheet, options, &why);
        const bool saved = e == imaging::ImageError::None;
        TRegExportFileSet& owner = entries[size_t(first)];
        // "v" marks success. A failed save records the encoder's own text, or the error's text
        // when the encoder gave none.
        owner.Status = saved ? QStringLiteral("v") : kStatusSaveFailed;
        owner.Reason = saved ? QString() : (why.isEmpty() ? imaging::errorText(e) : why);
        if (mixed && saved) {
            // Every picture of the sheet is done, unless an earlier sheet already failed it.
            const TIdSheetLayout layout = IdSheetLayout(m_defaults, paper, size);
            for (int p = 1; p <= int(layout.positions.size()); ++p) {
                TRegExportFileSet& shown = entries[size_t(IdMixedEntry(layout, k, p, int(entries.size())))];
                if (shown.Status.isEmpty())
                    shown.Status = QStringLiteral("v");
            }
        }
    }
    host.EndRun();
    // After a cancel, a one-person run reports the sheets reached, which are also the entries
    // reached. A mixed run keeps the full entry count.
    report.processed = int(entries.size());
    for (const TRegExportFileSet& e : entries) {
        report.results.push_back(e.Status);
        report.reasons.push_back(e.Reason);
    }
    if (report.cancelled)
        report.processed = m_defaults.MixMode == kIdMixed ? report.processed : reached;
    return report;
}

} // namespace kx::exporter
