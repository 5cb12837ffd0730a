// The print and video export windows: the crop area of the selected picture, its constraint and
// size check, and what the per-picture settings do to it.
#include "export/ui/FrmExportPic.h"

#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicRender.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ui/ExportEntryControls.h"
#include "export/ui/FrmExportPic_SizeWarning.h"
#include "imaging/ImageView.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>

namespace kx::exporter::ui {

namespace {

// Column index passed to SetToolText in refreshSizeColumn.
constexpr int kSizeColumn = 0;  // the tool column "导出尺寸"
// Appended after the size name in that column when the picture has a crop area, e.g. "3R(裁剪)".
const QString kCropMark = QStringLiteral("(裁剪)");

// Colours of the area size field, by AreaSufficiency.
const char* const kAreaStyles[] = {
    "background-color: rgb(0,0,255); color: white;",
    "background-color: rgb(248,248,175); color: red;",
    "background-color: rgb(255,0,0); color: white; font-style: italic;",
};

} // namespace

// Video mode constrains the area to the video frame size. Print mode uses the render's print area
// for the picture's full size; an empty result means no constraint. With KeepAspect and
// ReverseAspect set, the sides are swapped, e.g. 1500x1050 becomes 1050x1500. Each side is kept at
// least 1, so later ratios never divide by zero.
QSize TFrmExportPic::constraint(const TExportFileSet& e) const
{
    if (m_mode == ExportMode::Video)
        return QSize(std::max(1, m_videoDefaults.VideoWidth), std::max(1, m_videoDefaults.VideoHeight));
    QSize c = m_render->PrintArea(e, m_fullWidth, m_fullHeight);
    if (c.isEmpty())
        return {};
    if (e.KeepAspect && e.ReverseAspect)
        c.transpose();
    return QSize(std::max(1, c.width()), std::max(1, c.height()));
}

void TFrmExportPic::applyConstraint()
{
    if (m_row < 0)
        return;
    const TExportFileSet& e = Entry(m_row);
    const QSize c = constraint(e);
    // An aspect of 0.0 leaves the view's selection free; otherwise it is width over height, e.g.
    // 1500x1050 gives about 1.43.
    m_view->setSelectionAspect(e.KeepAspect && !c.isEmpty() ? double(c.width()) / c.height() : 0.0);
}

void TFrmExportPic::entryEdited()
{
    if (m_row < 0 || !m_loaded)
        return;
    TExportFileSet& e = Entry(m_row);
    const int oldSize = e.SizeIndex;
    const bool oldBlank = e.AddBlank;
    // The old ratio has to be taken before ReadInto overwrites the entry's settings.
    const QSize oldAspect = e.KeepAspect ? constraint(e) : QSize();
    m_controls->ReadInto(e);
    // Only a change of size or of the blank option arms the size warning again, and never once the
    // user has turned it off.
    if ((oldSize != e.SizeIndex || oldBlank != e.AddBlank) && m_warnState != kWarnNever)
        m_warnState = kWarnArmed;
    applyConstraint();
    const QSize aspect = e.KeepAspect ? constraint(e) : QSize();
    // A setting edits the picture and redraws it; the area is only touched when the ratio it must
    // keep changed, and a drawn area then keeps its place.
    const bool sameRatio = oldAspect.isEmpty() == aspect.isEmpty() &&
                           qint64(oldAspect.width()) * aspect.height() == qint64(aspect.width()) * oldAspect.height();
    if (e.HasSelection && sameRatio) {
        areaSettled(!m_batchSetting);
        return;
    }
    if (!e.HasSelection || m_controls->AreaType() != kAreaManual) {
        areaFromType();
        return;
    }
    // A hand-drawn area under a new ratio is replaced by the largest area of that ratio that fits
    // its size. The position AreaForType returns is offset from the old area's top-left corner.
    QRect area = e.Selection();
    if (!aspect.isEmpty()) {
        const QRect fitted = AreaForType(kAreaLargest, aspect, area.width(), area.height());
        area = QRect(area.topLeft() + fitted.topLeft(), fitted.size());
    }
    SetArea(area);
}

void TFrmExportPic::areaTypeChosen()
{
    if (m_row < 0 || !m_loaded)
        return;
    applyConstraint();
    areaFromType();
}

void TFrmExportPic::rotationChosen(int index)
{
    if (m_row < 0)
        return;
    TExportFileSet& e = Entry(m_row);
    // Orientation is judged from the current full size; a square picture counts as landscape.
    const bool wasLandscape = m_fullWidth >= m_fullHeight;
    e.Rotation = index;
    e.HasSelection = false;
    const QSize full = CorrectedSize(m_facts, m_defaults.AutoRotate, index);
    const bool landscape = full.width() >= full.height();
    if (landscape != wasLandscape) {
        // Only a flip between landscape and portrait swaps the memo and date effects to the
        // default slots of the new orientation (H slots for landscape, S slots for portrait).
        e.MemoEffect = m_stamping.Slots[landscape ? kSlotHM : kSlotSM];
        e.DateEffect = m_stamping.Slots[landscape ? kSlotHD : kSlotSD];
    }
    // Clearing m_loaded makes SelectEntry load the picture again with its new rotation, instead of
    // treating it as already shown.
    m_loaded = false;
    SelectEntry(m_row);
}

void TFrmExportPic::memoConfirmed(const QString& text)
{
    if (m_row < 0)
        return;
    Entry(m_row).MemoText = text;
    redrawStamps();
}

void TFrmExportPic::areaFromType()
{
    if (m_row < 0 || !m_loaded)
        return;
    TExportFileSet& e = Entry(m_row);
    const QSize c = e.KeepAspect ? constraint(e) : QSize();
    // The batch setting always uses the largest area, whatever type the controls show. An existing
    // selection is passed on, so AreaForType can work from it.
    const int type = m_batchSetting ? kAreaLargest : m_controls->AreaType();
    SetArea(AreaForType(type, c, m_fullWidth, m_fullHeight, e.HasSelection ? e.Selection() : QRect()));
}

void TFrmExportPic::SetArea(const QRect& full)
{
    // m_updating makes viewSelectionChanged ignore the change the view reports for this call.
    m_updating = true;
    // Full-size coordinates are divided by m_factor for the preview, with each side at least 1.
    // Example: factor 4 and a rect at (10,20) of 1001x803 gives (2,5) of 250x200.
    m_view->setSelection(QRect(full.left() / m_factor, full.top() / m_factor, std::max(1, full.width() / m_factor),
                               std::max(1, full.height() / m_factor)));
    m_updating = false;
    if (m_row >= 0) {
        TExportFileSet& e = Entry(m_row);
        // The stored selection is clipped to the picture, so an area from a type or a fit never
        // points outside it.
        e.SetSelection(full.intersected(QRect(0, 0, m_fullWidth, m_fullHeight)));
    }
    areaSettled(!m_batchSetting);
}

QRect TFrmExportPic::PreviewArea() const
{
    return m_view->selection();
}

void TFrmExportPic::viewSelectionChanged(const QRect& preview)
{
    if (m_updating || m_row < 0 || !m_loaded)
        return;
    TExportFileSet& e = Entry(m_row);
    // Clearing the selection also drops the stamp blocks and shows the base bitmap again without
    // stamps.
    if (preview.isEmpty()) {
        e.HasSelection = false;
        m_blocks = {};
        m_view->setBitmap(m_base, m_baseScaled);
        refreshSizeColumn(m_row);
        m_areaSize->clear();
        return;
    }
    // The preview rect is scaled back up, and its right and bottom edges are taken as exclusive
    // before clamping. Example: factor 4 and preview x 2..251 give left 8 and exclusive right
    // 1008, or less on a narrower picture.
    const int left = std::min(preview.left() * m_factor, m_fullWidth - 1);
    const int top = std::min(preview.top() * m_factor, m_fullHeight - 1);
    const int right = std::min((preview.right() + 1) * m_factor, m_fullWidth);
    const int bottom = std::min((preview.bottom() + 1) * m_factor, m_fullHeight);
    e.SetSelection(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    // An area drawn by hand is the picture's own from now on: settings never recompute it.
    m_controls->SetAreaType(kAreaManual);
    // While the band is still being dragged, only the size check (without warning) and the list
    // column are updated. Stamps are redrawn once the drag settles.
    if (m_bandDragging) {
        updateAreaCheck(false);
        refreshSizeColumn(m_row);
        return;
    }
    areaSettled(!m_batchSetting);
}

void TFrmExportPic::areaSettled(bool warn)
{
    refreshSizeColumn(m_row);
    updateAreaCheck(warn);
    redrawStamps();
}

// Nothing is checked for a picture without an area, so the size field keeps its previous text.
void TFrmExportPic::updateAreaCheck(bool warn)
{
    if (m_row < 0)
        return;
    const TExportFileSet& e = Entry(m_row);
    if (!e.HasSelection)
        return;
    if (m_mode == ExportMode::Video) {
        // In video mode only the pixel size is shown, and it is always coloured as enough.
        m_areaSize->setText(QStringLiteral("%1 x %2").arg(e.SelRight - e.SelLeft).arg(e.SelBottom - e.SelTop));
        m_areaSize->setStyleSheet(QLatin1String(kAreaStyles[kAreaEnough]));
        return;
    }
    const TAreaCheck check = CheckArea(e.SelRight - e.SelLeft, e.SelBottom - e.SelTop, constraint(e), m_defaults.ExportDPI);
    m_areaSize->setText(check.text);
    // check.state indexes kAreaStyles, so it must be one of the three AreaSufficiency values.
    m_areaSize->setStyleSheet(QLatin1String(kAreaStyles[check.state]));
    if (check.state == kAreaEnough) {
        // Once the area is enough again, a shown warning is armed again, so a later shortfall
        // warns once more.
        if (m_warnState == kWarnShown)
            m_warnState = kWarnArmed;
        return;
    }
    // A window filled before it shows checks its first picture again once shown: the warning
    // waits for that, over this window.
    if (!warn || m_warnState != kWarnArmed || m_batchSetting || m_bandDragging || !isVisible())
        return;
    if (!m_warning)
        m_warning = new TFrmExportPic_SizeWarning(this);
    m_warnState = kWarnShown;
    // When Warn returns true, the user asked to stop these warnings. The checkbox is set with its
    // signals blocked, so its own handler does not run as well.
    if (m_warning->Warn()) {
        m_warnState = kWarnNever;
        const QSignalBlocker block(m_noSizeWarning);
        m_noSizeWarning->setChecked(true);
    }
}

void TFrmExportPic::refreshSizeColumn(int row)
{
    // Rows outside the list are ignored, so callers may pass m_row while it is -1.
    if (row < 0 || row >= m_list.Count())
        return;
    const TExportFileSet& e = Entry(row);
    QString text;
    // A picture that is not yet set shows an empty cell. A size index with no size behind it gives
    // an empty name, though the crop mark can still follow.
    if (e.Initialized) {
        if (m_sizes) {
            const TOneExportPicSizeDefine* s = m_sizes->AtPosition(e.SizeIndex);
            text = s ? s->Name : QString();
        }
        if (e.HasSelection)
            text += kCropMark;
    }
    m_list.SetToolText(row, kSizeColumn, text);
}

} // namespace kx::exporter::ui
