#pragma once
// The video export's defaults dialog: frame size, fill colour, aspect of portrait pictures, EXIF
// turning, and the stamping part in pixel units.
#include "export/VideoExport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;

namespace kx::settings {
class TVxRegistryControl;
}
namespace kx::exporter {
class CExportPicAndVideoBase;
}

namespace kx::exporter::ui {

class TExportColorButton;
class TExportStampingPanel;
class TFrmExportPicAndVideo_TextEffectSet;

class TFrmExportVideo_PreProcess : public QDialog {
    Q_OBJECT
public:
    TFrmExportVideo_PreProcess(CExportPicAndVideoBase& stamping, TFrmExportPicAndVideo_TextEffectSet& effectDialog,
                               settings::TVxRegistryControl& store, QWidget* parent = nullptr);

    TExportVideoDefaultSet Defaults() const { return m_defaults; }
    void SetDefaults(const TExportVideoDefaultSet& defaults);
    // The chosen item's text; the custom type followed by "(" width " x " height ")".
    QString VideoTypeText() const;
    // Reused from the window: size group hidden, auto-rotate disabled, date format hidden.
    void ConfigureForWindow();

    void Button_OKClick();

    QGroupBox* GroupBox_VideoSize;
    QComboBox* ComboBox_VideoTypeIndex;
    QSpinBox* Edit_CustomVideoWidth;
    QSpinBox* Edit_CustomVideoHeight;
    TExportColorButton* ComboBox_FillColor;
    QCheckBox* CheckBox_AutoNoAspectForSPhoto;
    QCheckBox* CheckBox_AutoRotate;
    TExportStampingPanel* Stamping;

protected:
    // The dialog fits the work area; on a small screen its body scrolls.
    void showEvent(QShowEvent* event) override;

private:
    void typeChanged();
    // The stored frame type and custom size, read now and shown.
    void showStoredType();

    settings::TVxRegistryControl& m_store;
    TExportVideoDefaultSet m_defaults;
    int m_storedType = 1;
    int m_storedWidth = 704;
    int m_storedHeight = 576;
};

} // namespace kx::exporter::ui
