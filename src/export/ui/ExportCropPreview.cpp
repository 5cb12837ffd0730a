/*
 * Swaps an image view between the crop editor and a preview of the rendered picture. Show saves
 * the view's bitmap, scaled copy, zoom and selection, disables the command widgets other than the
 * toggle button and shows the picture fitted to the viewport; End restores all of it. Show ends a
 * running preview first, so the saved state is always the editor's, not an earlier preview.
 */
#include "export/ui/ExportCropPreview.h"

#include "export/ExportPreview.h"
#include "imaging/ImageView.h"

#include <QPushButton>
#include <QSignalBlocker>

namespace kx::exporter::ui {

TExportCropPreview::TExportCropPreview(imaging::ImageView& view, QPushButton& button, QString idleText)
    : m_view(view), m_button(button), m_idleText(std::move(idleText))
{
}

void TExportCropPreview::Show(const imaging::Bitmap& picture)
{
    if (m_shown)
        End();
    m_picture = m_view.bitmap();
    m_scaled = m_view.scaledCopy();
    m_zoom = m_view.zoom();
    m_area = m_view.selection();
    m_shown = true;
    m_turnedOff.clear();
    for (QWidget* w : m_commands) {
        // Widgets already forced off are not recorded, so End leaves them disabled.
        if (w == &m_button || w->testAttribute(Qt::WA_ForceDisabled))
            continue;
        w->setEnabled(false);
        m_turnedOff << w;
    }
    m_button.setText(QStringLiteral("取消"));
    // Blocks the view's signals while its contents change.
    const QSignalBlocker hold(&m_view);
    // Nothing is drawn on the preview: it shows what the run will make.
    m_view.setMouseMode(imaging::ImageView::MouseMode::Scroll);
    m_view.setSelectionAspect(0);
    m_view.setBitmap(picture);
    m_view.setZoom(FitZoomPercent(picture.size(), m_view.viewport()->size()));
}

bool TExportCropPreview::End()
{
    if (!m_shown)
        return false;
    m_shown = false;
    // QPointer skips widgets destroyed while the preview was shown.
    for (const QPointer<QWidget>& w : m_turnedOff)
        if (w)
            w->setEnabled(true);
    m_turnedOff.clear();
    m_button.setText(m_idleText);
    const QSignalBlocker hold(&m_view);
    m_view.setMouseMode(imaging::ImageView::MouseMode::Select);
    m_view.setBitmap(m_picture, m_scaled);
    m_view.setZoom(m_zoom);
    m_view.setSelection(m_area);
    m_picture = imaging::Bitmap();
    m_scaled = QImage();
    return true;
}

} // namespace kx::exporter::ui
