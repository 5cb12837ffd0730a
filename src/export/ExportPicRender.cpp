/*
 * Turns one entry of the print export list into the bitmap and paper that get saved. RenderPicture
 * reads the picture facts and applies defaults on first use. It settles the crop area, takes the
 * pixel target from PrintArea and TargetSize, and loads and resamples through LoadPictureAtSize.
 * It then stamps memo and date, and either keeps the picture alone or draws it on white paper, one
 * picture or two side by side. The picture, paper, JPEG markers and turn stay in the object until
 * SavePicture writes them, patching the EXIF block with the orientation that SavedOrientation
 * derives from the last turn. For a pair, the first picture is rendered with firstOfPair true so
 * the second lands on the same paper, and SavePicture comes after both.
 */
#include "export/ExportPicRender.h"

#include "exif/ExifInfo.h"
#include "export/StampDefaults.h"
#include "exif/ExifWriterSupport.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ExportSource.h"
#include "export/PaperBitmap.h"
#include "export/TextBlock.h"
#include "imaging/ImageCodecs.h"
#include "imaging/Transforms.h"

#include <algorithm>
#include <cstring>

namespace kx::exporter {

namespace {

// The six bytes that open an EXIF payload; the literal also holds a terminating zero, so
// comparisons use kExifHeaderSize rather than sizeof.
constexpr char kExifHeader[] = "Exif\0\0";
constexpr int kExifHeaderSize = 6;
// JPEG APP1 marker code as the markers' code field holds it, without the leading 0xFF byte.
constexpr int kApp1 = 0xE1;

// EXIF Orientation values: 1 is upright, 6 asks a viewer to turn the image clockwise, undoing the
// counter-clockwise turn of a single print, and 8 turns it back the other way for a pair.
enum SavedOrientation : int { kOrientationNormal = 1, kOrientationTurnedSingle = 6, kOrientationTurnedPair = 8 };

} // namespace

TLoadedPicture LoadPictureAtSize(const QString& path, const TPictureFacts& facts, bool autoRotate, int rotation,
                                 const QRect& area, QSize target, int resampleSetting)
{
    const int w = area.width(), h = area.height();
    TLoadedPicture loaded =
        LoadCroppedPicture(path, facts, autoRotate, rotation, area, target != QSize(w, h) ? target : QSize());
    // Returned as is on a load problem or when the decode already hit the target; otherwise the
    // decoded bitmap is resampled to exactly target.
    if (!loaded.problem.isEmpty() || loaded.bitmap.size() == target)
        return loaded;
    loaded.bitmap = imaging::resampled(loaded.bitmap, target.width(), target.height(),
                                       ChooseExportFilter(resampleSetting, w, h, target.width(), target.height()));
    // The load itself succeeded, so a null resample result is taken as out of memory.
    loaded.outOfMemory = loaded.bitmap.isNull();
    return loaded;
}

imaging::ResampleFilter ChooseExportFilter(int setting, int w, int h, int tw, int th)
{
    using imaging::ResampleFilter;
    // A non-positive source side gives no filter, which also keeps the ratios below from dividing
    // by zero.
    if (w <= 0 || h <= 0)
        return ResampleFilter::None;
    const double rw = double(tw) / w, rh = double(th) / h;
    switch (setting) {
    case kResampleNone: return ResampleFilter::None;
    case kResampleLanczos3: {
        // A reduction by less than five per cent is done without a filter, which keeps it sharp.
        const bool nearOne = (rw >= 0.95 && rw < 1) || (rh >= 0.95 && rh < 1);
        return nearOne ? ResampleFilter::None : ResampleFilter::Lanczos3;
    }
    default: break;
    }
    // Any other setting chooses automatically: a target of 300 pixels or less on either side
    // always gets Lanczos3.
    if (tw <= 300 || th <= 300)
        return ResampleFilter::Lanczos3;
    // Enlarging either side: under 20 per cent both ways stays unfiltered (1000x800 to 1100x880
    // gives 1.1, None); more uses Lanczos3.
    if (tw > w || th > h)
        return (rw < 1.2 && rh < 1.2) ? ResampleFilter::None : ResampleFilter::Lanczos3;
    // Reducing: only a cut to under a third on a side filters; 4000x3000 to 1200x900 gives 0.3 and
    // Lanczos3, to 1800x1350 gives 0.45 and None.
    return (rw < 0.33 || rh < 0.33) ? ResampleFilter::Lanczos3 : ResampleFilter::None;
}

bool StampPicture(imaging::Bitmap& picture, const TExportFileSet& entry, QSize target,
                  const CExportPicAndVideoBase& stamping, const TStampUnits& units)
{
    // A target with no area falls back to the picture's own size, giving scale 1.
    if (target.width() <= 0 || target.height() <= 0)
        target = picture.size();
    // How much smaller the picture is than its target, so text laid out for the target shrinks
    // with it: a 600x400 copy of a 1200x800 target gives 0.5.
    const double scale = std::min(double(picture.width()) / target.width(), double(picture.height()) / target.height());
    // The memo is drawn before the date, so the date lies on top where they overlap; a failed memo
    // returns before the date is drawn.
    if (entry.AddMemo && !entry.MemoText.isEmpty()) {
        TDateDispText memo;
        CExportPicAndVideoBase::MemoLines(memo, entry.MemoText);
        LayoutTextBlock(memo, entry.MemoEffect, picture.width(), picture.height(), scale, units);
        if (DrawTextBlock(picture, memo, entry.MemoEffect, units) != kDrawDone)
            return false;
    }
    if (entry.AddDate) {
        TDateDispText date;
        stamping.FormatDateLines(date, entry.ShotDate, units.resolution);
        LayoutTextBlock(date, entry.DateEffect, picture.width(), picture.height(), scale, units);
        if (DrawTextBlock(picture, date, entry.DateEffect, units) != kDrawDone)
            return false;
    }
    return true;
}

imaging::JpegMarkers PatchedExifMarkers(const imaging::JpegMarkers& markers, exif::CExifInfo& engine, int orientation,
                                        int resolution)
{
    // Works on a copy; only the first APP1 segment with an EXIF payload is patched, every other
    // marker comes back unchanged.
    imaging::JpegMarkers out = markers;
    for (imaging::JpegMarker& m : out) {
        if (m.code != kApp1 || m.data.size() < kExifHeaderSize || std::memcmp(m.data.constData(), kExifHeader, kExifHeaderSize) != 0)
            continue;
        // The engine patches a whole segment: marker, length, then the payload; room behind it
        // lets IFD0 grow by an Orientation entry.
        const int length = int(m.data.size()) + 2;
        const std::uint32_t size = std::uint32_t(length) + 2;
        // Zero-filled and at least the engine's largest written segment, so AddOrientationEntry
        // can grow the segment in place.
        QByteArray segment(int(std::max<std::uint32_t>(size, exif::kMaxWrittenSegmentSize)), '\0');
        segment[0] = char(0xFF);
        segment[1] = char(kApp1);
        // Big-endian length, as JPEG stores it.
        segment[2] = char(length >> 8);
        segment[3] = char(length & 0xFF);
        std::memcpy(segment.data() + 4, m.data.constData(), size_t(m.data.size()));
        const std::span<std::uint8_t> buffer(reinterpret_cast<std::uint8_t*>(segment.data()), size_t(segment.size()));
        // Only the segment's own bytes go to the patch; the result says whether IFD0 lacked an
        // Orientation entry to set.
        const bool missing = engine.SetOrientationAndResolution(buffer.first(size), orientation, resolution);
        int newSize = int(size);
        // A picture turned on its paper must say so, or viewers show it lying on its side; a
        // missing entry already means upright.
        if (missing && orientation != kOrientationNormal) {
            const int grown = engine.AddOrientationEntry(buffer, size, orientation);
            // A non-positive result keeps the old size, so the segment is still saved, just
            // without the added entry.
            newSize = grown > 0 ? grown : newSize;
        }
        // Strips marker and length again, leaving the payload, grown or not, the way the markers
        // hold it.
        m.data = segment.mid(4, newSize - 4);
        break;
    }
    return out;
}

// sizes, stamping and engine are held by reference and must outlive the renderer; defaults and
// process are copied, so later changes to the caller's sets do not reach it.
CExportPicRender::CExportPicRender(const CExportPicSizeDefine& sizes, const CExportPicAndVideoBase& stamping,
                                   exif::CExifInfo& engine, const TExportPicDefaultSet& defaults,
                                   const TExportProcessOptions& process)
    : m_sizes(sizes), m_stamping(stamping), m_engine(engine), m_defaults(defaults), m_process(process)
{
}

void CExportPicRender::ApplyDefaults(TExportFileSet& entry) const
{
    // Reads the file's facts through the engine; the overload taking facts lets RenderPicture
    // avoid a second read.
    ApplyDefaults(entry, ReadPictureFacts(entry.Path, m_engine));
}

void CExportPicRender::ApplyDefaults(TExportFileSet& entry, const TPictureFacts& facts) const
{
    entry.Rotation = kRotateNone;
    const int count = int(m_sizes.Occupied().size());
    // The default size position is clamped into the occupied list; with no sizes it becomes 0,
    // which counts as original size.
    entry.SizeIndex = std::clamp(m_defaults.PhotoSize, 0, std::max(0, count - 1));
    // At least one copy even when the default is zero or negative.
    entry.Copies = std::max(1, m_defaults.PrintNumber);
    entry.AddBlank = m_defaults.AddBlank;
    entry.SinglePrint = !m_defaults.TwoInOne;
    entry.KeepAspect = true;
    entry.ReverseAspect = false;
    entry.MustFillArea = false;
    entry.HasSelection = false;
    ApplyStampDefaults(entry, facts, m_defaults, m_stamping);
    // Marks the entry so RenderPicture does not replace later changes with defaults.
    entry.Initialized = true;
}

bool CExportPicRender::HasPrintSize(const TExportFileSet& entry) const
{
    // Position 0, a position past the list and a size named as the original size all mean no print
    // size.
    return !m_sizes.IsOriginalSize(entry.SizeIndex);
}

QSize CExportPicRender::PrintArea(const TExportFileSet& entry, int w, int h) const
{
    // An invalid size, which RenderPicture's isValid check reads as no print area.
    if (!HasPrintSize(entry))
        return {};
    const TOneExportPicSizeDefine& s = *m_sizes.AtPosition(entry.SizeIndex);
    int tw = s.WidthPx, th = s.HeightPx;
    if (entry.AddBlank) {
        tw -= s.BLeftPx + s.BRightPx;
        th -= s.BTopPx + s.BBottomPx;
    }
    // For a pair the paper width is split into two halves with a gap and each cell is paper height
    // by half: 1800x1200 with gap 20 gives 1200x890.
    if (!IsSinglePrint(entry)) {
        const int half = (tw - m_defaults.GapPx) / 2;
        tw = th;
        th = half;
    }
    // The area follows the picture's own orientation: a portrait picture on 1800x1200 paper gets
    // 1200x1800, and is turned to lie across only after resizing.
    if (w < h)
        std::swap(tw, th);
    return QSize(tw, th);
}

QSize CExportPicRender::TargetSize(const TExportFileSet& entry, int w, int h) const
{
    // The original size keeps the cropped picture's own pixels.
    if (!HasPrintSize(entry))
        return QSize(w, h);
    const QSize area = PrintArea(entry, w, h);
    // With KeepAspect or MustFillArea the target is the area itself, whatever the crop's shape; a
    // degenerate crop also takes the area.
    if (entry.KeepAspect || entry.MustFillArea || w <= 0 || h <= 0)
        return area;
    // Fit inside: the smaller factor decides, the other side is truncated (exact integers).
    const std::int64_t tw = area.width(), th = area.height();
    // Compares tw/w with th/h by cross-multiplying in 64 bits: area 1800x1200, crop 1000x1000
    // gives 1,800,000 > 1,200,000, so height decides and the target is 1200x1200.
    if (tw * h <= th * w)
        return QSize(int(tw), int(std::int64_t(h) * tw / w));
    return QSize(int(std::int64_t(w) * th / h), int(th));
}

int CExportPicRender::SavedOrientation() const
{
    switch (m_lastTurn) {
    case PaperTurn::Single: return kOrientationTurnedSingle;
    case PaperTurn::TwoInOne: return kOrientationTurnedPair;
    case PaperTurn::None: break;
    }
    return kOrientationNormal;
}

bool CExportPicRender::RenderPicture(TExportFileSet& entry, bool firstOfPair)
{
    // Records status and reason on the entry and yields false, so each failing step is a single
    // return.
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
    if (m_defaults.TwoInOne && !entry.SinglePrint) {
        // Both halves share one paper: its size and margins are the export's, not the picture's.
        entry.SizeIndex = std::clamp(m_defaults.PhotoSize, 0, std::max(0, int(m_sizes.Occupied().size()) - 1));
        entry.AddBlank = m_defaults.AddBlank;
    }

    // The picture's size after automatic and manual rotation; the selection is in these
    // coordinates.
    const QSize full = CorrectedSize(facts, m_defaults.AutoRotate, entry.Rotation);
    QRect area = entry.Selection().intersected(QRect(QPoint(0, 0), full));
    // Without a usable selection the crop is the largest centred area of the print area's shape
    // when the aspect is kept and a print size exists, else the whole picture; it is stored back
    // for later calls.
    if (!entry.HasSelection || area.isEmpty()) {
        const QSize print = PrintArea(entry, full.width(), full.height());
        area = entry.KeepAspect && print.isValid() ? LargestCentredArea(full.width(), full.height(), print.width(), print.height())
                                                   : QRect(QPoint(0, 0), full);
        entry.SetSelection(area);
    }
    const int w = area.width(), h = area.height();
    const QSize target = TargetSize(entry, w, h);
    // Margins or a gap that use up the paper leave a non-positive target.
    if (target.width() <= 0 || target.height() <= 0)
        return fail(kStatusLayoutFailed, QStringLiteral("the print size has no room for a picture"));

    TLoadedPicture loaded = LoadPictureAtSize(entry.Path, facts, m_defaults.AutoRotate, entry.Rotation, area, target,
                                              m_process.ResampleFilter);
    // Checked before the problem text, which an empty area also carries, so it is reported as a
    // layout failure rather than a load failure.
    if (loaded.emptyArea)
        return fail(kStatusLayoutFailed, loaded.problem);
    if (!loaded.problem.isEmpty())
        return fail(kStatusLoadFailed, loaded.problem);
    if (loaded.outOfMemory)
        return fail(kStatusNoMemory);
    imaging::Bitmap picture = std::move(loaded.bitmap);

    const TStampUnits units{ExportMode::Print, m_defaults.ExportDPI};
    if (!StampPicture(picture, entry, target, m_stamping, units))
        return fail(kStatusStampFailed);

    // What is saved with the paper belongs to the last picture placed on it; it is taken over only
    // once this picture is placed, so a failing partner leaves the first picture's facts alone.
    auto placed = [&](imaging::Bitmap&& result, PaperTurn turn) {
        m_picture = std::move(result);
        m_markers = std::move(loaded.markers);
        m_lastTurn = turn;
        return true;
    };
    // Original size: the paper is cleared, so SavePicture writes the picture itself.
    if (!HasPrintSize(entry)) {
        m_paper = imaging::Bitmap();
        return placed(std::move(picture), PaperTurn::None);
    }
    const TOneExportPicSizeDefine& size = *m_sizes.AtPosition(entry.SizeIndex);
    const int left = entry.AddBlank ? size.BLeftPx : 0, top = entry.AddBlank ? size.BTopPx : 0;
    const int areaWidth = size.WidthPx - (entry.AddBlank ? size.BLeftPx + size.BRightPx : 0);
    const int areaHeight = size.HeightPx - (entry.AddBlank ? size.BTopPx + size.BBottomPx : 0);
    PaperTurn turn = PaperTurn::None;

    if (IsSinglePrint(entry)) {
        // The saved picture always lies across, as the paper does.
        if (picture.height() > picture.width()) {
            if (!imaging::applyTurn(picture, imaging::Turn::CounterClockwise90))
                return fail(kStatusNoMemory);
            turn = PaperTurn::Single;
        }
        imaging::Bitmap paper;
        // Without margins no paper is made and the picture alone is saved; with them it is centred
        // inside the margins of a white paper.
        if (entry.AddBlank) {
            paper = WhitePaper(size.WidthPx, size.HeightPx);
            if (paper.isNull())
                return fail(kStatusNoMemory);
            DrawOnPaper(paper, picture, left + (areaWidth - picture.width()) / 2,
                        top + (areaHeight - picture.height()) / 2);
        }
        m_paper = std::move(paper);
        return placed(std::move(picture), turn);
    }

    // Two in one: both halves stand upright, the first picture on the right.
    if (picture.width() > picture.height()) {
        if (!imaging::applyTurn(picture, imaging::Turn::Clockwise90))
            return fail(kStatusNoMemory);
        turn = PaperTurn::TwoInOne;
    }
    const int half = (areaWidth - m_defaults.GapPx) / 2;
    // A new paper starts with the first picture of a pair, or when a second arrives with no paper
    // to join.
    if (firstOfPair || m_paper.isNull()) {
        imaging::Bitmap paper = WhitePaper(size.WidthPx, size.HeightPx);
        if (paper.isNull())
            return fail(kStatusNoMemory);
        m_paper = std::move(paper);
    }
    // The first picture is centred in the right half past the gap, the second in the left half:
    // area width 1800, gap 20 gives half 890, so a 600-wide first picture lands at left + 145 +
    // 910.
    const int x = left + (half - picture.width()) / 2 + (firstOfPair ? half + m_defaults.GapPx : 0);
    DrawOnPaper(m_paper, picture, x, top + (areaHeight - picture.height()) / 2);
    return placed(std::move(picture), turn);
}

bool CExportPicRender::SavePicture(TExportFileSet& entry, TExportFileSet* partner, const QString& path)
{
    // The paper when one was made, else the bare picture.
    const imaging::Bitmap& out = m_paper.isNull() ? m_picture : m_paper;
    imaging::EncodeOptions options;
    options.jpegQuality = m_process.JpegQuality;
    options.xDpi = options.yDpi = m_defaults.ExportDPI;
    options.keepMarkers = true;
    // The EXIF block gets the last turn's orientation and the export DPI, matching the resolution
    // written by the encoder.
    options.markers = PatchedExifMarkers(m_markers, m_engine, SavedOrientation(), m_defaults.ExportDPI);
    QString why;
    const imaging::ImageError e = imaging::encodeFile(path, out, options, &why);
    // "v" marks a saved entry.
    const QString status = e == imaging::ImageError::None ? QStringLiteral("v") : kStatusSaveFailed;
    entry.Status = status;
    // On failure the encoder's own text wins; the generic text of the error code fills in when it
    // gave none.
    entry.Reason = e == imaging::ImageError::None ? QString() : (why.isEmpty() ? imaging::errorText(e) : why);
    // Both pictures of a pair share one file, so the partner gets the same outcome.
    if (partner) {
        partner->Status = status;
        partner->Reason = entry.Reason;
    }
    return e == imaging::ImageError::None;
}

} // namespace kx::exporter
