#pragma once
// The process dialog of the exports: resampling, file type, JPEG quality, the output folder with
// its recent list, and emptying that folder of the chosen type before the run. Every choice is
// stored as soon as it changes.
#include "export/ExportFileSet.h"
#include "export/ExportUnits.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace kx::common {
struct TBatchToolServices;
}

namespace kx::exporter::ui {

class TFrmExportPicAndVideo_ProcessDialog : public QDialog {
    Q_OBJECT
public:
    // section: "ExportPic", "ExportVideo" or "RegExport"; in video and ID mode the resampling is
    // fixed at Lanczos3. browseFolder: the main window's current folder.
    TFrmExportPicAndVideo_ProcessDialog(kx::common::TBatchToolServices& services, QString section, bool fixedLanczos,
                                        QString browseFolder, QWidget* parent = nullptr);

    // The choices after OK.
    TExportProcessOptions Options() const;
    // Whether OK emptied the new folder (the run then overwrites without asking).
    bool FolderEmptied() const { return m_emptied; }

    void Button_OKClick();
    void Button_SelectPathClick();

    QComboBox* ComboBox_ResampleFilter;
    QComboBox* ComboBox_NewFileExt;
    QScrollBar* ScrollBar_JPEGFileSaveQuality;
    QLabel* Label_JPEGQuality;
    QCheckBox* CheckBox_UseNewPath;
    QComboBox* ComboBox_NewFileSavePath;
    QPushButton* Button_SelectPath;
    QCheckBox* CheckBox_DelAllSameTypeFile;
    QCheckBox* CheckBox_MoveToRecy;

private:
    void typeChanged();
    void enableControls();

    kx::common::TBatchToolServices& m_services;
    QString m_section;
    QString m_browseFolder;
    QString m_folder;
    bool m_emptied = false;
};

} // namespace kx::exporter::ui
