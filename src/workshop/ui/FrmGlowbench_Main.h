#pragma once
// The image workshop: a full-screen, modal editor for JPEG pictures with one step of undo and
// redo. It has no visible controls: the file strip appears at the top edge, the options panel at
// the left edge, and everything else is in the right-click menu.
#include "common/ui/TaskbarCover.h"
#include "imaging/Transforms.h"
#include "workshop/Glowbench_PictureFiles.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/GlowbenchZoom.h"
#include "workshop/ui/GlowbenchStatusBar.h"
#include "workshop/ui/GlowbenchWorkbench.h"

#include <QDialog>
#include <QImage>
#include <memory>
#include <optional>

class QMenu;
class QTimer;
namespace kx::settings { class TVxRegistryControl; }
namespace kx::imaging { class ImageView; }

namespace kx::workshop {

class IGlowbenchHost;
class TFrmGlowbench_FileList;
class TFrmGlowbench_HistogramView;
class TFrmGlowbench_Options;
class TFrmGlowbench_OptionsBase;

class TFrmGlowbench_Main : public QDialog, public IGlowbenchWorkbench {
    Q_OBJECT
public:
    enum class Adjustment {
        Levels, AddSomeLight, Brightness,
        SpecialEffects, SkinTone, ColorBalance, HueSaturation, WhiteBalanceByPoint, CameraCorrection,
        ChannelMixer, ColorCast, AutoWhiteBalance, AutoExposure,
        Sharpen,
    };
    using StatusField = GlowbenchStatusField;
    using enum GlowbenchStatusField;
    static constexpr int kMaxModifications = 2;

    // Opens the workshop modally on the JPEG files among `files` (after the pre-message, unless
    // switched off). host may be null: the basket and external programs are then not offered.
    static int Run(QWidget* parent, const QStringList& files, kx::settings::TVxRegistryControl& registry,
                   IGlowbenchHost* host = nullptr);

    TFrmGlowbench_Main(kx::settings::TVxRegistryControl& registry, IGlowbenchHost* host, QWidget* parent = nullptr);
    ~TFrmGlowbench_Main() override;

    TFrmGlowbench_FileList& FileList() const { return *m_fileList; }
    TFrmGlowbench_Options& OptionsPanel() const { return *m_options; }
    TFrmGlowbench_HistogramView& HistogramView() const { return *m_histogram; }
    kx::imaging::ImageView& View() const { return *m_view; }

    // --- state
    const QImage& Picture() const { return m_picture; }
    const QString& CurrentFile() const { return m_currentFile; }
    bool Loaded() const { return m_loaded; }
    // A load or save is running on the worker: every command that reads or changes the picture
    // or the file is refused meanwhile.
    bool Busy() const { return m_files->Busy(); }
    int ModificationCounter() const { return m_counter; }
    bool CanUndo() const { return Ready() && !m_undo.isNull(); }
    bool CanRedo() const { return Ready() && !m_redo.isNull(); }
    QString StatusText(StatusField field) const;
    double ZoomPercent() const;
    GlowbenchZoomMode ZoomMode() const { return m_zoomMode; }

    // --- commands (each does nothing while no picture is loaded)
    // Starts loading a file on the worker; false when it cannot start (busy, no such file).
    // pictureLoaded tells the end.
    bool LoadFile(const QString& path);
    void NextPicture();
    void Undo();
    void Redo();
    void Revert();
    // Start a save on the worker (false when none can start); pictureSaved tells the end.
    bool SaveUnderName();
    bool SaveNumbered();
    void Rotate(kx::imaging::Turn turn);
    // Runs an adjustment (its dialog when it has one); true when it changed the picture.
    bool RunAdjustment(Adjustment adjustment);
    void ZoomIn();
    void ZoomOut();
    void SetZoomMode(GlowbenchZoomMode mode, double fixedPercent = 100);
    void ShowHistogram();
    void DeleteCurrent(bool permanently);
    void AddCurrentToBasket();
    void RunExternal(int slot);
    // The right-click menu with its enabled states as they are now.
    std::unique_ptr<QMenu> BuildPopupMenu();

    // --- what the dialogs use
    QImage& WorkingBitmap() override { return m_picture; }
    QImage& RestoreFullAndRecordUndo() override;
    void UndoPreview() override;
    void RepaintView() override;
    double ReductionFactor() const override { return m_reduction; }
    QTimer* PreviewTimer() override { return m_previewTimer; }
    TGlowbench_ProcModule& ProcModule() override { return m_module; }
    kx::settings::TVxRegistryControl& Registry() override { return m_registry; }

signals:
    // A dialog is about to run modally.
    void dialogOpened(kx::workshop::TFrmGlowbench_OptionsBase* dialog);
    // The user chose external program `slot` (0..4) for the picture.
    void externalProgramRequested(int slot, const QString& path);
    void pictureChanged();
    // A load or save on the worker ended (ok false: failed or stopped).
    void pictureLoaded(bool ok);
    void pictureSaved(bool ok);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Leave { Stay, Go, AfterSave };
    // What follows a save started to leave the picture, once it has succeeded.
    enum class ThenDo { Nothing, TakeCopy, LoadPending, Close, RunPendingExternal };
    // Asks about unsaved changes before the picture is left; withCancel offers Cancel. On Yes the
    // save starts and `then` follows it (AfterSave); the caller does nothing more.
    Leave AskLeaveModified(bool withCancel, ThenDo then);
    void LoadFinished(const TGlowbench_LoadedPicture& loaded);
    void SaveFinished(const TGlowbench_SavedPicture& saved);
    void ShowMeter(int percent);
    // Carries out a close or a strip choice that waited for the job in hand.
    void ContinueWhenIdle();
    // The picture can be read or changed: loaded, and no load or save running.
    bool Ready() const { return m_loaded && !Busy(); }
    void FileSelected(int index);
    void StripSelectionRefused();
    bool SaveTo(const QString& path, ThenDo then = ThenDo::Nothing);
    // Where "save under the name" writes: the file itself for a JPEG; for a HEIF or WebP source a
    // JPEG beside it, chosen once per loaded picture.
    QString SaveTarget();
    void RecordUndo();
    void Modified();
    // shown, when given, is the picture already reduced to its size on screen.
    void ApplyZoom(const QImage& shown = QImage());
    void UpdateStatus();
    void ClearPicture();
    bool RunDialog(Adjustment adjustment);
    int Ask(const QString& text, int buttons);

    kx::settings::TVxRegistryControl& m_registry;
    IGlowbenchHost* m_host;
    TGlowbench_ProcModule m_module;
    TGlowbench_PictureFiles* m_files = nullptr;
    kx::imaging::JpegMarkers m_markers;
    int m_xDpi = 0, m_yDpi = 0;
    ThenDo m_afterSave = ThenDo::Nothing;
    QString m_pendingPath;      // the file to load once the save in hand has succeeded
    int m_pendingSlot = -1;     // the external program to start then
    std::optional<int> m_queuedIndex;  // a strip choice made during a load or save, taken when it ends
    QString m_loadingPath;
    bool m_closeWhenIdle = false;
    kx::common::TaskbarCover m_taskbar{this};
    TGlowbenchStatusBar* m_statusBar = nullptr;

    QImage m_picture;
    QImage m_undo;
    QImage m_redo;
    QImage m_backup;
    QString m_currentFile;
    QString m_saveTarget;
    bool m_loaded = false;
    bool m_infoValid = false;
    int m_counter = 0;
    qint64 m_fileSize = 0;
    QString m_depthText;
    GlowbenchZoomMode m_zoomMode = GlowbenchZoomMode::FitWindow;
    double m_fixedZoom = 100;
    double m_reduction = 1;
    QTimer* m_previewTimer = nullptr;
    bool m_loadFailed = false;

    kx::imaging::ImageView* m_view = nullptr;
    TFrmGlowbench_FileList* m_fileList = nullptr;
    TFrmGlowbench_Options* m_options = nullptr;
    TFrmGlowbench_HistogramView* m_histogram = nullptr;
};

} // namespace kx::workshop
