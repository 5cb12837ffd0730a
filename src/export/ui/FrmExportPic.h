#pragma once
// The print export window: the file list, the preview with its crop band of fixed aspect, the
// per-picture settings, stamped texts that can be dragged into place, the batch setting and the
// run. The rendering, naming and pairing are the print export engines'.
#include "common/batch/BatchFileList.h"
#include "common/batch/BatchListSettings.h"
#include "common/batch/PerRowSettings.h"
#include "common/ui/BatchRun.h"
#include "export/ExportFileSet.h"
#include "export/ExportPreview.h"
#include "export/ExportPreviewLoader.h"
#include "export/ExportSource.h"
#include "export/VideoExport.h"
#include "imaging/Bitmap.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <memory>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QMouseEvent;
class QPushButton;

namespace kx::common {
class TBatchFileListPanel;
struct TBatchToolServices;
}
namespace kx::imaging {
class ImageView;
}

namespace kx::exporter {
class CExportPicAndVideoBase;
class CExportPicRender;
class CExportPicSizeDefine;
}

namespace kx::exporter::ui {

class TExportEntryControls;
class TExportStampingPanel;
class TFrmExportPic_PreProcess;
class TFrmExportVideo_PreProcess;
class TFrmExportPicAndVideo_TextEffectSet;
class TFrmExportPic_SizeWarning;

class TFrmExportPic : public QDialog {
    Q_OBJECT
public:
    // Warning states of the area check.
    enum WarnState : int { kWarnArmed = 1, kWarnShown = 2, kWarnNever = 3 };

    TFrmExportPic(kx::common::TBatchToolServices& services, CExportPicSizeDefine& sizes,
                  CExportPicAndVideoBase& stamping, TFrmExportPic_PreProcess& defaultsDialog,
                  TFrmExportPicAndVideo_TextEffectSet& effectDialog, const TExportPicDefaultSet& defaults,
                  QString browseFolder = {}, QWidget* parent = nullptr);
    ~TFrmExportPic() override;

    ExportMode Mode() const { return m_mode; }

    // The whole print export from the main window: the defaults dialog, then this window modal
    // with the files. browseFolder: the main window's current folder (for the emptying question).
    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services,
                   const QString& browseFolder = {});

    void AddFiles(const QStringList& files);
    kx::common::TBatchFileList& List() { return m_list; }
    // The settings of a row's picture (created on first use).
    TExportFileSet& Entry(int row);
    int CurrentRow() const { return m_row; }
    void SelectEntry(int row);
    bool CurrentLoaded() const { return m_loaded; }
    int PreviewFactor() const { return m_factor; }
    int Warn() const { return m_warnState; }
    bool BatchSetting() const { return m_batchSetting; }
    // An export run is on (on a worker; the window's commands are off meanwhile).
    bool Running() const { return m_run->Running(); }
    kx::common::TBatchRun& BatchRun() { return *m_run; }
    bool BatchPaused() const { return m_batchPaused; }
    const TExportPicDefaultSet& Defaults() const { return m_defaults; }
    kx::imaging::ImageView* View() const { return m_view; }
    // The stamped blocks as laid out on the preview bitmap (area-relative), and the area there.
    const TPreviewBlocks& Blocks() const { return m_blocks; }
    QRect PreviewArea() const;
    // Sets the current picture's crop area (full-resolution pixels) as the band would.
    void SetArea(const QRect& full);

    // Widgets are found by their object names (the form's control names); the per-picture
    // settings are TExportEntryControls ("Panel_Controls").

signals:
    // The selected picture is shown in the preview with its area and stamps (row; -1 none).
    void previewReady(int row);
    // The batch setting ended; notSet entries remain without settings.
    void batchSettingFinished(int notSet);
    // A run ended.
    void runFinished();

protected:
    // The video export's window: frame size instead of the print size, pixel units, fill colour.
    TFrmExportPic(kx::common::TBatchToolServices& services, CExportPicAndVideoBase& stamping,
                  TFrmExportVideo_PreProcess& defaultsDialog, TFrmExportPicAndVideo_TextEffectSet& effectDialog,
                  const TExportVideoDefaultSet& defaults, QString browseFolder, QWidget* parent);

    void SetVideoTypeText(const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void buildStatusBar(QHBoxLayout* status);
    void connectControls();

    // Buttons of the window and of the per-picture pane.
    void nextPicture();
    void toggleCropPreview();
    void editEffects();
    void startBatch();
    void modifyDefaults();
    void resetEntry();
    void cancelBatchEntry();
    void startRun();

    // Selecting and showing a picture (FrmExportPic.cpp).
    void rowChanged(int row);
    void setPerPictureEnabled(bool on);
    TPreviewRequest previewRequest(const TExportFileSet& e) const;
    void prefetchFollowing(int row);
    void refitAfterResize();
    // The selected picture as a worker made it: facts, bitmap, controls, area and stamps.
    void showPicture(int row, TPreviewPicture picture);

    // The crop area and its constraint (FrmExportPic_Area.cpp).
    QSize constraint(const TExportFileSet& e) const;
    void applyConstraint();
    void areaFromType();
    void viewSelectionChanged(const QRect& preview);
    void areaSettled(bool warn);
    void updateAreaCheck(bool warn);
    void refreshSizeColumn(int row);
    void entryEdited();
    void areaTypeChosen();
    void rotationChosen(int index);
    void memoConfirmed(const QString& text);

    // The stamps on the preview, dragging them, the crop preview (FrmExportPic_Stamps.cpp).
    void redrawStamps();
    void showKeepingArea(const imaging::Bitmap& bitmap, const QImage& scaled = {});
    bool viewMouseEvent(QMouseEvent* mouse);
    void finishTextDrag();
    bool blockAt(const QPointF& bitmapPos, bool& memo) const;
    void endCropPreview();

    // The batch setting (FrmExportPic_Batch.cpp).
    void batchPictureShown(int row);
    void batchNext();
    void batchTimeout();
    void endBatch(bool aborted);
    void setBatchControls(bool batch);
    void setPaused(bool paused);

    // The run (FrmExportPic_Run.cpp): each entry's result and output size, the summary, the
    // preview back.
    void showRunResults(std::vector<TExportFileSet>& entries);

    void makeRender();
    void connectDialogs(TExportStampingPanel* defaultsStamping);
    TStampUnits units() const;
    QString section() const;

    kx::common::TBatchToolServices& m_services;
    ExportMode m_mode = ExportMode::Print;
    CExportPicSizeDefine* m_sizes = nullptr;   // print only
    CExportPicAndVideoBase& m_stamping;
    TFrmExportPic_PreProcess* m_printDialog = nullptr;
    TFrmExportVideo_PreProcess* m_videoDialog = nullptr;
    TFrmExportPicAndVideo_TextEffectSet& m_effectDialog;
    TExportPicDefaultSet m_defaults;
    QString m_browseFolder;
    std::unique_ptr<CExportPicRender> m_render;
    TExportVideoDefaultSet m_videoDefaults;
    std::unique_ptr<CExportVideo> m_video;

    kx::common::TBatchFileList m_list;
    kx::common::TBatchListSettings m_listSettings;
    kx::common::TBatchFileListPanel* m_panel;
    kx::imaging::ImageView* m_view;
    TExportEntryControls* m_controls;
    QLabel* m_areaSize;       // Info_SelectAreaSizeInch
    QLabel* m_resolution;     // Info_ImageResolution
    QLabel* m_fileIndex;      // Info_ImageFileIndex
    QLabel* m_autoRotate;     // Info_AutoRotate
    QLabel* m_exportDpi;      // Info_ExportDPI
    QLabel* m_videoType;      // Info_VideoType
    QCheckBox* m_noSizeWarning;
    QPushButton* m_start;
    QPushButton* m_exit;
    TFrmExportPic_SizeWarning* m_warning = nullptr;
    kx::common::TPerRowSettings<TExportFileSet> m_entries{m_list};

    int m_row = -1;
    bool m_loaded = false;
    TPictureFacts m_facts;
    int m_fullWidth = 0, m_fullHeight = 0;
    int m_factor = 1;
    imaging::Bitmap m_base;     // the picture as loaded for the preview, without stamps
    QImage m_baseScaled;        // m_base at the fitting zoom, as the view shows it (null at 100 and more)
    // Pictures are made this far ahead of the one shown.
    static constexpr int kPrefetchAhead = 2;
    CExportPreviewLoader m_previews;
    int m_pictureAsked = 0;        // the latest picture asked of the loader
    bool m_picturePending = false;  // asked and not yet shown
    TPreviewBlocks m_blocks;
    int m_warnState = kWarnArmed;
    bool m_updating = false;
    bool m_bandDragging = false;
    bool m_cropPreview = false;
    QRect m_cropPreviewArea;
    // Dragging a stamped block.
    bool m_textDragging = false;
    bool m_dragMemo = false;
    QPoint m_dragOffset;
    QRect m_dragRect;           // preview bitmap pixels
    // Batch setting.
    bool m_batchSetting = false;
    bool m_batchPaused = false;
    int m_batchDelay = 0;
    int m_batchPos = -1;
    // What the batch setting changes in passing and gives back at its end.
    int m_batchAreaType = 0;
    int m_batchReturnRow = -1;
    QTimer m_batchTimer;
    // The view changed size (the window manager settles a window's size after it shows): the
    // picture is made again for the new fit once the sizes rest.
    QTimer m_refitTimer;
    QElapsedTimer m_batchShown;
    // The export run; last, so it is waited for before what it reads goes away.
    kx::common::TControlsOffDuringRun m_offDuringRun;
    std::unique_ptr<kx::common::TBatchRun> m_run = std::make_unique<kx::common::TBatchRun>(this);
};

} // namespace kx::exporter::ui
