#pragma once
// The ID-photo export's defaults dialog: resolution, arrangement, paper and ID size, EXIF
// turning, the gap and photo margins, and how the sheet margins are kept.
#include "export/IdPhotoLayout.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::exporter::ui {

class TFrmRegExport_PreProcess : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRegExport_PreProcess(settings::TVxRegistryControl& store, QWidget* parent = nullptr);

    // The defaults after OK, every length in pixels at the resolution.
    TRegExportDefaultSet Defaults() const;
    void Button_OKClick();

    QSpinBox* SpinEdit_ExportDPI;
    QComboBox* ComboBox_MixMode;
    QComboBox* ComboBox_ComboSizeIndex;
    QComboBox* ComboBox_RegSizeIndex;
    QCheckBox* CheckBox_AutoRotate;
    QSpinBox* SpinEdit_BlankBetweenRegs;
    std::array<QSpinBox*, 4> SpinEdit_Reg1Blank;  // left, top, right, bottom
    std::array<QSpinBox*, 4> SpinEdit_Reg2Blank;
    QRadioButton* RadioButton_AdjustRegSize;
    QRadioButton* RadioButton_AdjustLayout;
    std::array<QSpinBox*, 4> SpinEdit_SheetBlankS;
    std::array<QSpinBox*, 4> SpinEdit_SheetBlankN;

private:
    void enableControls();
    settings::TVxRegistryControl& m_store;
};

} // namespace kx::exporter::ui
