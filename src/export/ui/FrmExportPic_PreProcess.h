#pragma once
// The print export's defaults dialog: resolution and size list, default size and prints,
// two-in-one with its gap, margins and EXIF turning, and the stamping part.
#include "export/ExportFileSet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace kx::settings {
class TVxRegistryControl;
}
namespace kx::exporter {
class CExportPicAndVideoBase;
class CExportPicSizeDefine;
}

namespace kx::exporter::ui {

class TExportStampingPanel;
class TFrmExportPicAndVideo_TextEffectSet;

class TFrmExportPic_PreProcess : public QDialog {
    Q_OBJECT
public:
    TFrmExportPic_PreProcess(CExportPicSizeDefine& sizes, CExportPicAndVideoBase& stamping,
                             TFrmExportPicAndVideo_TextEffectSet& effectDialog, settings::TVxRegistryControl& store,
                             QWidget* parent = nullptr);

    // The defaults the controls show (read from the store at construction); each opening shows
    // the last ones given or accepted.
    void SetDefaults(const TExportPicDefaultSet& defaults);
    // The defaults after OK; only values whose controls are enabled replace those given.
    TExportPicDefaultSet Defaults() const { return m_defaults; }
    // Reused from the export window: the size group and the date format hidden, two-in-one and
    // the gap (and in two-in-one mode the margins and the size) disabled, "载入设置" enabled.
    void ConfigureForWindow(bool twoInOne);

    void Button_OKClick();
    void Button_SetSizeClick();
    void Button_RestoreDefaultClick();

    QGroupBox* GroupBox_Size;
    QTreeWidget* ListView_SizeItem;
    QPushButton* Button_SetSize;
    QSpinBox* SpinEdit_ExportDPI;
    QComboBox* ComboBox_ExportSizeIndex;
    QSpinBox* SpinEdit_PrintNumber;
    QCheckBox* CheckBox_2In1ExportFlag;
    QSpinBox* SpinEdit_BlankBetweenTwoPhotoMM;
    QCheckBox* CheckBox_AddPhotoBlank;
    QCheckBox* CheckBox_AutoRotate;
    TExportStampingPanel* Stamping;

protected:
    // The dialog fits the work area; on a small screen its body scrolls.
    void showEvent(QShowEvent* event) override;

private:
    // The stored values OK compares with, as the store holds them now.
    void readStored();
    void fillSizes(int keep);
    void enableControls();

    CExportPicSizeDefine& m_sizes;
    CExportPicAndVideoBase& m_stamping;
    settings::TVxRegistryControl& m_store;
    TExportPicDefaultSet m_defaults;
    TExportPicDefaultSet m_stored;
    bool m_fromWindow = false;
};

} // namespace kx::exporter::ui
