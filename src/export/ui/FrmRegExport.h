#pragma once
// The ID-photo export window: the ordered file list, the preview with a crop band of the photo's
// ratio, paper and ID size per picture, the area check against the photo's cell, and the run.
// Composing and naming the sheets is the ID export engine's.
#include "common/batch/BatchFileList.h"
#include "common/batch/BatchListSettings.h"
#include "common/batch/PerRowSettings.h"
#include "common/ui/BatchRun.h"
#include "export/ExportPreviewLoader.h"
#include "export/ExportSource.h"
#include "export/IdPhotoExport.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kx::common {
class TBatchFileListPanel;
struct TBatchToolServices;
}
namespace kx::imaging {
class ImageView;
}

namespace kx::exporter::ui {

class TExportCropPreview;

class TFrmRegExport : public QDialog {
    Q_OBJECT
public:
    TFrmRegExport(kx::common::TBatchToolServices& services, const TRegExportDefaultSet& defaults,
                  QString browseFolder = {}, QWidget* parent = nullptr);
    ~TFrmRegExport() override;

    // The whole ID-photo export from the main window: the defaults dialog, then this window modal.
    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services,
                   const QString& browseFolder = {});

    void AddFiles(const QStringList& files);
    kx::common::TBatchFileList& List() { return m_list; }
    TRegExportFileSet& Entry(int row);
    void SelectEntry(int row);
    bool CurrentLoaded() const { return m_loaded; }
    // Sets the current picture's crop area (full-resolution pixels) as the band would.
    void SetArea(const QRect& full);

    void Button_NextPicClick();
    void Button_ClearSelectClick();
    void Button_UpClick();
    void Button_DownClick();
    void Button_StartOperateClick();
    // Shows the picture as the sheet will get it (cropped to the area, brought to the photo's
    // shape) with every other command off; pressed again, the picture and its band come back.
    void Button_PreCropClick();
    bool CropPreviewShown() const;

    QLabel* Info_SelectAreaSizeInch;
    QLabel* Info_ImageResolution;
    QLabel* Info_ImageFileIndex;
    QLabel* Info_AutoRotate;
    QLabel* Info_ExportDPI;
    QLabel* Info_MixMode;
    QProgressBar* ImageLoadIndicator;  // decoding of the picture being made for the preview
    QComboBox* ComboBox_RotateIndex;
    QComboBox* ComboBox_ComboSizeIndex;
    QComboBox* ComboBox_RegSizeIndex;
    QCheckBox* CheckBox_KeepAspect;
    QCheckBox* CheckBox_RememberArea;
    QPushButton* Button_StartOperate;
    QPushButton* Button_PreCrop;
    // An export run is on (on a worker; the window's commands are off meanwhile).
    bool Running() const { return m_run->Running(); }
    kx::common::TBatchRun& BatchRun() { return *m_run; }

signals:
    void previewReady(int row);
    void runFinished();

protected:
    void showEvent(QShowEvent* event) override;
    // Escape and closing the window during a run stop it after the picture in hand.
    void reject() override;

private:
    QSize photoTarget(const TRegExportFileSet& e) const;
    QSize cellOf(const TRegExportFileSet& e) const;
    TIdMargins marginsOf(const TRegExportFileSet& e) const;
    void applyConstraint();
    void controlChanged();
    void viewSelectionChanged(const QRect& preview);
    void areaChanged(bool byHand);
    void refreshSizeColumn(int row);
    void showRunResults(std::vector<TRegExportFileSet>& entries);
    // The selected picture as a worker made it: facts, bitmap, controls and area.
    void showPicture(int row, const TPreviewPicture& picture);
    // With no picture selected (the list emptied) the preview and its fields go blank.
    void showNoPicture();
    void endCropPreview();

    kx::common::TBatchToolServices& m_services;
    TRegExportDefaultSet m_defaults;
    QString m_browseFolder;
    kx::common::TBatchFileList m_list;
    kx::common::TBatchListSettings m_listSettings;
    kx::common::TBatchFileListPanel* m_panel;
    kx::imaging::ImageView* m_view;
    QWidget* m_controls;
    kx::common::TPerRowSettings<TRegExportFileSet> m_entries{m_list};
    int m_row = -1;
    bool m_loaded = false;
    bool m_updating = false;
    TPictureFacts m_facts;
    int m_fullWidth = 0, m_fullHeight = 0;
    int m_factor = 1;
    QRect m_lastHandArea;  // the last area drawn by hand, for "记忆最后选定的裁剪区域"
    CExportPreviewLoader m_previews;
    int m_pictureAsked = 0;  // the latest picture asked of the loader
    std::unique_ptr<TExportCropPreview> m_cropPreview;
    QPushButton* m_exit = nullptr;
    // The export run; last, so it is waited for before what it reads goes away.
    kx::common::TControlsOffDuringRun m_offDuringRun;
    std::unique_ptr<kx::common::TBatchRun> m_run = std::make_unique<kx::common::TBatchRun>(this);
};

} // namespace kx::exporter::ui
