#pragma once
// The per-picture settings pane of the print and video export windows: turn, print size, copies,
// area type, the aspect and margin switches, fill colour, the stamped texts, and the window's
// picture buttons below them. It shows a picture's settings and reports the user's edits; what
// an edit does to the picture is the window's.
#include "export/ExportFileSet.h"
#include "export/ExportUnits.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::exporter::ui {

class TExportColorButton;
class TExportMemoBox;

class TExportEntryControls : public QWidget {
    Q_OBJECT
public:
    // sizeLines: the print size list (print only); section: the export's settings section.
    TExportEntryControls(ExportMode mode, bool twoInOne, const QStringList& sizeLines,
                         kx::settings::TVxRegistryControl& store, const QString& section, QWidget* parent = nullptr);

    // Shows a picture's settings; nothing is reported as edited.
    void ShowEntry(const TExportFileSet& e);
    // Puts the switches, size, copies and memo direction into the picture's settings (not its
    // turn, area or memo text, which have their own signals).
    void ReadInto(TExportFileSet& e) const;
    void SetTwoInOne(bool on) { m_twoInOne = on; }

    int AreaType() const;
    // Sets the window-wide area type without reporting it.
    void SetAreaType(int type);

    TExportMemoBox* MemoBox() const { return m_memo; }
    // Where the text effect dialog is placed (global position of "效果").
    QPoint EffectButtonPos() const;

    // The picture's settings (not the buttons): off without a loaded picture.
    void SetSettingsEnabled(bool on);
    // While the crop preview shows, only its own button ("取消") is on.
    void SetCropPreview(bool on);
    // During the batch setting the buttons are off and "取消设置" is shown.
    void SetBatchSetting(bool on);
    void SetPauseShown(bool on);

signals:
    // A setting of the picture was changed by the user; the area is the window's to keep.
    void entryEdited();
    // The user chose another area type.
    void areaTypeChosen(int type);
    void rotationChosen(int rotation);
    void fillColorChosen(TColorRef color);
    void nextPictureRequested();  // "下图", or a double click on the pane
    void cropPreviewRequested();
    void effectRequested();
    void batchRequested();
    void modifyDefaultsRequested();
    void resetRequested();
    void cancelSetRequested();
    void resumeRequested();  // a click on the pause panel

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(const QStringList& sizeLines, kx::settings::TVxRegistryControl& store, const QString& section);
    void showDependentControls();

    ExportMode m_mode;
    bool m_twoInOne;
    bool m_updating = false;
    QWidget* m_settings;
    QComboBox* m_rotate;
    QComboBox* m_size;
    QSpinBox* m_copies;
    QComboBox* m_areaType;
    QCheckBox* m_addBlank;
    QCheckBox* m_keepAspect;
    QCheckBox* m_mustFill;
    QCheckBox* m_reverseAspect;
    QCheckBox* m_singlePrint;
    TExportColorButton* m_fillColor;
    QCheckBox* m_addMemo;
    TExportMemoBox* m_memo;
    QRadioButton* m_memoHorizontal;
    QRadioButton* m_memoVertical;
    QCheckBox* m_addDate;
    QPushButton* m_nextPic;
    QPushButton* m_preCrop;
    QPushButton* m_effect;
    QPushButton* m_batch;
    QPushButton* m_modifyDefault;
    QPushButton* m_reset;
    QPushButton* m_cancelSet;
    QLabel* m_pause;
};

} // namespace kx::exporter::ui
