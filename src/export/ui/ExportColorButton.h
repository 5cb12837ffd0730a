#pragma once
// A button that shows a colour of the export settings (0x00BBGGRR) and lets the user pick another.
#include "export/TextEffectSet.h"

#include <QPushButton>

namespace kx::exporter::ui {

class TExportColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit TExportColorButton(QWidget* parent = nullptr);

    TColorRef Color() const { return m_color; }
    void SetColor(TColorRef color);

signals:
    void colorChanged(TColorRef color);

private:
    void pick();
    TColorRef m_color = 0;
};

QColor ToQColor(TColorRef c);
TColorRef FromQColor(const QColor& c);

} // namespace kx::exporter::ui
