#pragma once
// The seven week names of the "<W>" field, Monday first.
#include <QDialog>

#include <array>

class QLineEdit;

namespace kx::exporter {
class CExportPicAndVideoBase;
}

namespace kx::exporter::ui {

class TFrmExportPicAndVideo_ModifyWeekName : public QDialog {
    Q_OBJECT
public:
    explicit TFrmExportPicAndVideo_ModifyWeekName(CExportPicAndVideoBase& stamping, QWidget* parent = nullptr);

    // Stores all seven names, empty ones too, and saves them.
    void Button_OKClick();

    std::array<QLineEdit*, 7> Edit_WeekName;

private:
    CExportPicAndVideoBase& m_stamping;
};

} // namespace kx::exporter::ui
