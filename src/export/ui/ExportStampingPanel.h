#pragma once
// The stamping part of the export defaults dialogs (print and video): memo source, date source
// with the fixed date, the date format with its field menu, preview and week names, and the
// placement and look of the four effect slots.
#include "export/ExportUnits.h"
#include "export/TextEffectSet.h"

#include <QGroupBox>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::exporter {
class CExportPicAndVideoBase;
}

namespace kx::exporter::ui {

class TFrmExportPicAndVideo_TextEffectSet;
class TExportColorButton;
class TExportMemoCombo;
class TTextSlotHalf;

// The stamping choices taken at OK.
struct TStampChoices {
    int memoSource = 0;
    QString memoText;
    bool addDate = true;
    bool addDateNP = false;
    QString fixedDate;  // empty unless both date switches are on
};

class TExportStampingPanel : public QWidget {
    Q_OBJECT
public:
    TExportStampingPanel(CExportPicAndVideoBase& stamping, settings::TVxRegistryControl& store,
                         TFrmExportPicAndVideo_TextEffectSet& effectDialog, QWidget* parent = nullptr);

    // The stamping part of OK, in its order: checks (false, message shown, dialog stays), then the
    // stored values and the four slots.
    bool TakeAndStore(int resolution, TStampChoices& out);
    // Refreshes every control from the store and the slots (on show).
    void Reload();
    // The four halves from the slots (after "载入设置" or "缺省效果").
    void RefreshSlots();
    // "缺省效果" without the question: built-in defaults in all four slots, controls refreshed.
    void RestoreDefaultEffects();
    void SetFormatVisible(bool on);
    void SetLoadButtonsEnabled(bool on);
    // The lines of the format preview for a date text, joined by CR LF; empty when it does not parse.
    QString PreviewText(const QString& dateText, int resolution);

    // Controls named as the forms name them.
    QRadioButton* RadioButton_NoMemoText;
    QRadioButton* RadioButton_OwnerMemoText;
    QRadioButton* RadioButton_SameMemoText;
    TExportMemoCombo* ComboBox_MemoText;
    QRadioButton* RadioButton_NoDateText;
    QRadioButton* RadioButton_OwnerDateText;
    QCheckBox* CheckBox_AddDateForNoDatePic;
    std::array<QSpinBox*, 6> Edit_FixedDate;  // Edit_Year .. Edit_Sec
    QGroupBox* GroupBox_DateFormat;
    QComboBox* ComboBox_DateFormat;
    QPushButton* Button_InsertField;
    QPushButton* Button_DateTextPreview;
    QPushButton* Button_ModifyWeekName;
    QMenu* PopupMenu_Field;
    std::array<TTextSlotHalf*, 4> Halves;  // by effect slot

signals:
    // "载入设置" of a slot: look false copies the placement, true the look, of the selected picture.
    void loadFromPictureRequested(int slot, bool look);

protected:
    // Leaving the format preview button takes its preview back.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableControls();
    void insertField(const QString& caption);
    void insertLineBreak();
    void previewFormat();
    void rebuildWeekHint();

    CExportPicAndVideoBase& m_stamping;
    settings::TVxRegistryControl& m_store;
    TFrmExportPicAndVideo_TextEffectSet& m_effectDialog;
    int m_resolution = 300;
};

// One half of a placement and look group: one effect slot's direction, position, distances,
// background and colours.
class TTextSlotHalf : public QGroupBox {
    Q_OBJECT
public:
    // The names of the six places for a text direction (the centred two follow the direction).
    static QStringList PositionNames(int direction);
    TTextSlotHalf(const QString& title, ExportMode mode, QWidget* parent);

    void Show(const TTextEffectSet& effect);
    void Take(TTextEffectSet& effect) const;
    void UpdateLabels();

    QRadioButton* RadioButton_Horizontal;
    QRadioButton* RadioButton_Vertical;
    QComboBox* ComboBox_Position;
    QLabel* Label_Dist1;
    QLabel* Label_Dist2;
    QSpinBox* SpinEdit_Dist1;
    QSpinBox* SpinEdit_Dist2;
    QComboBox* ComboBox_BackType;
    TExportColorButton* ColorBox_Back;
    TExportColorButton* ColorBox_Font;
    QPushButton* Button_More;
    QPushButton* Button_LoadPlacement;
    QPushButton* Button_LoadLook;

private:
    ExportMode m_mode;
};

} // namespace kx::exporter::ui
