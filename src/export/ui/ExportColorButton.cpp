#include "export/ui/ExportColorButton.h"

#include <QColorDialog>

namespace kx::exporter::ui {

QColor ToQColor(TColorRef c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColorRef FromQColor(const QColor& c)
{
    return Rgb(c.red(), c.green(), c.blue());
}

TExportColorButton::TExportColorButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setMinimumWidth(60);
    connect(this, &QPushButton::clicked, this, &TExportColorButton::pick);
    SetColor(0);
}

void TExportColorButton::SetColor(TColorRef color)
{
    m_color = color & 0xFFFFFF;
    const QColor c = ToQColor(m_color);
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; }").arg(c.name()));
    setToolTip(c.name());
}

void TExportColorButton::pick()
{
    // The dialog belongs to the window, not to the swatch: the swatch's colour is a style of its
    // own that children would take over.
    const QColor c = QColorDialog::getColor(ToQColor(m_color), window());
    if (!c.isValid())
        return;
    SetColor(FromQColor(c));
    emit colorChanged(m_color);
}

} // namespace kx::exporter::ui
