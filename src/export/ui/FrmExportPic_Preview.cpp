// The print and video export windows: the selected picture in the preview, with its stamped
// texts as they will be printed, and the crop preview.
#include "export/ui/FrmExportPic.h"

#include "common/ui/BatchFileListPanel.h"
#include "export/ExportPicRender.h"
#include "export/ui/ExportEntryControls.h"
#include "export/ui/ExportMessages.h"
#include "imaging/ImageView.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace kx::exporter::ui {

namespace {
const QString kMsgLoadFirst = QStringLiteral("请先载入图片再进行该项操作!");
const QString kMsgAreaFirst = QStringLiteral("请先选定裁剪区域!");
} // namespace

// Ends any crop preview first, so the view holds the full picture again before it is swapped. It
// also clears the loaded flag and the stamp blocks, so no stamping or text drag uses the old
// picture's layout while the new one is pending. The counter shows row + 1, so row 2 of 5 reads
// "3/5".
void TFrmExportPic::SelectEntry(int row)
{
    endCropPreview();
    m_row = row;
    m_loaded = false;
    m_blocks = {};
    m_fileIndex->setText(QStringLiteral("%1/%2").arg(row + 1).arg(m_list.Count()));
    // An out-of-range row, such as -1 for an empty list, leaves an empty view with the per-picture
    // controls off, and reports -1 as the row shown.
    if (row < 0 || row >= m_list.Count()) {
        m_view->setBitmap(imaging::Bitmap());
        setPerPictureEnabled(false);
        emit previewReady(-1);
        return;
    }
    // The picture is made on a worker (or was made ahead); it is shown once it is ready, unless
    // another picture was asked for meanwhile.
    const int asked = ++m_pictureAsked;
    m_picturePending = true;
    auto* watcher = new QFutureWatcher<TPreviewPicture>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, row, asked] {
        TPreviewPicture picture = watcher->result();
        // The watcher is released whether or not its picture is shown.
        watcher->deleteLater();
        if (asked == m_pictureAsked && row == m_row)
            showPicture(row, std::move(picture));
    });
    watcher->setFuture(m_previews.Request(previewRequest(Entry(row))));
}

void TFrmExportPic::showPicture(int row, TPreviewPicture picture)
{
    m_picturePending = false;
    // The facts are taken even from a failed read, but the full size is replaced only when they
    // are ok, so after a failed read the last good width and height stay.
    TExportFileSet& e = Entry(row);
    m_facts = picture.facts;
    if (m_facts.ok) {
        m_fullWidth = picture.full.width();
        m_fullHeight = picture.full.height();
    }
    const imaging::Bitmap bitmap = picture.bitmap;
    // A picture that could not be made still goes through the same reporting, prefetch and batch
    // calls as a shown one, with the per-picture controls off.
    if (bitmap.isNull()) {
        m_resolution->setText(QStringLiteral("载入文件失败"));
        m_areaSize->clear();
        m_view->setBitmap(imaging::Bitmap());
        setPerPictureEnabled(false);
        emit previewReady(row);
        prefetchFollowing(row);
        batchPictureShown(row);
        return;
    }
    m_factor = picture.factor;
    m_loaded = true;
    m_base = bitmap;
    m_baseScaled = picture.scaled;
    m_resolution->setText(QStringLiteral("%1x%2x24位真彩色").arg(m_fullWidth).arg(m_fullHeight));
    // The defaults are applied to an entry only once, the first time it is shown; the video or the
    // print renderer does it, chosen by whether m_video is set.
    if (!e.Initialized) {
        if (m_video)
            m_video->ApplyDefaults(e, m_facts);
        else
            m_render->ApplyDefaults(e, m_facts);
    }
    // Each shown picture arms the size warning again, unless it was set never to show.
    if (m_warnState != kWarnNever)
        m_warnState = kWarnArmed;
    m_controls->ShowEntry(e);
    setPerPictureEnabled(true);
    m_view->setBitmap(m_base, m_baseScaled);
    m_view->setZoom(picture.zoom);
    // The constraint is in place before the stored area is put back, so the band takes the entry's
    // area under the current aspect.
    applyConstraint();
    if (e.HasSelection) {
        // The stored area is in full-picture pixels; it is clipped to the picture, then divided by
        // the reduction factor. Example: factor 4 and area (400,200) 800x600 give (100,50) 200x150
        // in the shown bitmap; integer division drops remainders.
        const QRect full = e.Selection().intersected(QRect(0, 0, m_fullWidth, m_fullHeight));
        // The flag is raised around the change, as in showKeepingArea, so the restored area counts
        // as a quiet change and settles once through the call below.
        m_updating = true;
        m_view->setSelection(QRect(full.left() / m_factor, full.top() / m_factor, full.width() / m_factor,
                                   full.height() / m_factor));
        m_updating = false;
        areaSettled(!m_batchSetting);
    } else {
        // With no stored area, one is made from the entry's type.
        areaFromType();
    }
    emit previewReady(row);
    prefetchFollowing(row);
    batchPictureShown(row);
}

TPreviewRequest TFrmExportPic::previewRequest(const TExportFileSet& e) const
{
    // The viewport size is part of the request, so a picture is made for the view as it is now;
    // refitAfterResize asks again when that size changes the fit.
    return {e.Path, m_defaults.AutoRotate, e.Rotation, m_view->viewport()->size()};
}

void TFrmExportPic::refitAfterResize()
{
    // A refit would reload the picture, so it waits while nothing is loaded, during crop preview,
    // a batch setting, a run, or any drag.
    if (!m_loaded || m_cropPreview || m_batchSetting || Running() || m_bandDragging || m_textDragging)
        return;
    // The picture is asked for again only when the fit zoom for the new viewport differs from the
    // one in use.
    if (m_view->zoom() == FitZoomPercent(m_base.size(), m_view->viewport()->size()))
        return;
    SelectEntry(m_row);
}

void TFrmExportPic::prefetchFollowing(int row)
{
    // "下图" goes on cyclically; the pictures after this one are made while it is looked at.
    std::vector<TPreviewRequest> next;
    const int count = m_list.Count();
    // Steps stay below the count, so the shown row itself is never asked for again. Example: 3
    // files, row 2 and a limit of at least 2 prefetch rows 0 and 1; with one file nothing is
    // prefetched.
    for (int step = 1; step <= kPrefetchAhead && step < count; ++step)
        next.push_back(previewRequest(Entry((row + step) % count)));
    m_previews.Prefetch(next);
}

void TFrmExportPic::redrawStamps()
{
    if (m_row < 0 || !m_loaded)
        return;
    const TExportFileSet& e = Entry(m_row);
    // In crop preview the selection is cleared and m_base is the cropped copy, so the whole bitmap
    // is the area; otherwise it is the band, in shown pixels.
    const QRect area = m_cropPreview ? QRect(QPoint(0, 0), m_base.size()) : m_view->selection();
    m_blocks = {};
    // With no area the plain picture is shown, and the blocks stay empty, so there is nothing to
    // drag.
    if (!e.HasSelection || area.isEmpty()) {
        showKeepingArea(m_base, m_baseScaled);
        return;
    }
    const QSize fullArea(e.SelRight - e.SelLeft, e.SelBottom - e.SelTop);
    // The target is the video frame size, the print size when the entry has one, or else the area
    // scaled back up by the reduction factor.
    const QSize target = m_video ? m_video->TargetSize(e, fullArea.width(), fullArea.height())
                         : m_render->HasPrintSize(e) ? m_render->TargetSize(e, fullArea.width(), fullArea.height())
                                                     : QSize(area.width() * m_factor, area.height() * m_factor);
    const TStampUnits units = this->units();
    // The blocks are laid out relative to the area's top-left; the hit test and the drag add the
    // area's offset back.
    m_blocks = LayoutPreviewBlocks(e, area.size(), target, m_stamping, units);
    // Stamping goes on a copy, so m_base keeps the unstamped picture for the next redraw.
    imaging::Bitmap shown = m_base.copy();
    {
        // The area of the copy itself, so the stamps land in place.
        imaging::Bitmap region(shown.bits() + qsizetype(area.top()) * shown.bytesPerLine() + area.left() * (shown.depth() / 8), area.width(),
                               area.height(), shown.bytesPerLine(), shown.format());
        StampPicture(region, e, target, m_stamping, units);
    }
    // The view shows the picture reduced: only the stamped blocks are reduced again, onto the
    // reduction made with the picture, instead of the whole picture for every change of a text.
    QImage shownScaled;
    // The cached reduction is used only when it matches the stamped bitmap's size at the current
    // zoom; otherwise an empty image is passed on to the view.
    if (!m_baseScaled.isNull() && m_baseScaled.size() == ZoomedSize(shown.size(), m_view->zoom())) {
        shownScaled = m_baseScaled.copy();
        QPainter p(&shownScaled);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The ratios map full bitmap pixels to reduced ones, so each block's rectangle is drawn at
        // its place in the reduction.
        const double kx = double(shownScaled.width()) / shown.width();
        const double ky = double(shownScaled.height()) / shown.height();
        for (const TDateDispText* block : {m_blocks.hasMemo ? &m_blocks.memo : nullptr, m_blocks.hasDate ? &m_blocks.date : nullptr}) {
            if (!block)
                continue;
            // A pixel around the block takes in what the smoothing spreads from its edge.
            const QRect r = QRect(area.left() + block->BlockX, area.top() + block->BlockY, block->BlockWidth, block->BlockHeight)
                                .adjusted(-2, -2, 2, 2)
                                .intersected(area);
            if (!r.isEmpty())
                p.drawImage(QRectF(r.left() * kx, r.top() * ky, r.width() * kx, r.height() * ky), shown, QRectF(r));
        }
    }
    showKeepingArea(shown, shownScaled);
}

void TFrmExportPic::showKeepingArea(const imaging::Bitmap& bitmap, const QImage& scaled)
{
    // A new bitmap drops the band; the area is the same picture's, so it goes back quietly.
    const QRect area = m_view->selection();
    m_updating = true;
    m_view->setBitmap(bitmap, scaled);
    m_view->setSelection(area);
    m_updating = false;
}

// Restores the full picture and its reduction at fit zoom, then puts back the band saved when the
// preview began, and redraws the stamps on it.
void TFrmExportPic::endCropPreview()
{
    if (!m_cropPreview)
        return;
    m_cropPreview = false;
    m_controls->SetCropPreview(false);
    setPerPictureEnabled(m_loaded);
    m_panel->setEnabled(true);
    m_start->setEnabled(true);
    m_view->setBitmap(m_base, m_baseScaled);
    m_view->setZoom(FitZoomPercent(m_base.size(), m_view->viewport()->size()));
    m_updating = true;
    m_view->setSelection(m_cropPreviewArea);
    m_updating = false;
    applyConstraint();
    redrawStamps();
}

void TFrmExportPic::toggleCropPreview()
{
    if (m_cropPreview) {
        endCropPreview();
        return;
    }
    if (!m_loaded) {
        ShowExportMessage(this, kCaptionHintSpaced, kMsgLoadFirst, QMessageBox::Critical);
        return;
    }
    if (m_view->selection().isEmpty()) {
        ShowExportMessage(this, kCaptionError, kMsgAreaFirst);
        return;
    }
    // The band is saved so endCropPreview can put it back.
    m_cropPreviewArea = m_view->selection();
    const QRect area = m_cropPreviewArea;
    const imaging::Bitmap base = m_base;
    // m_base becomes the cropped copy only for the redraw below, which in crop preview stamps the
    // whole bitmap; it is restored right after, so m_base is always the full picture outside this
    // call.
    m_base = base.copy(area);
    m_updating = true;
    // The aspect limit is dropped before the band is cleared.
    m_view->setSelectionAspect(0);
    m_view->clearSelection();
    m_updating = false;
    m_cropPreview = true;
    redrawStamps();
    m_base = base;
    // The zoom fits the area, not the whole picture.
    m_view->setZoom(FitZoomPercent(area.size(), m_view->viewport()->size()));
    m_controls->SetCropPreview(true);
    // The list and start stay off until the preview ends, since a run or another row would need
    // the full picture.
    m_panel->setEnabled(false);
    m_start->setEnabled(false);
}

} // namespace kx::exporter::ui
