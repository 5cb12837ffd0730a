#pragma once
// The text effect dialog: frame, inner blanks, background, font and shadow of the memo and the
// date text, in tenths of a millimetre (print) or pixels (video).
#include "export/ExportUnits.h"
#include "export/TextEffectSet.h"

#include <QDialog>

class QGroupBox;
class QPushButton;
class QScrollArea;

namespace kx::exporter::ui {

class TTextEffectEditor;

class TFrmExportPicAndVideo_TextEffectSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrmExportPicAndVideo_TextEffectSet(ExportMode mode, QWidget* parent = nullptr);

    // The records edited; placement fields are carried through unchanged.
    void SetEffects(const TTextEffectSet& memo, const TTextEffectSet& date);
    TTextEffectSet MemoEffect() const;
    TTextEffectSet DateEffect() const;
    // From the defaults dialog only one group shows; the export windows show both.
    void ShowGroups(bool memo, bool date);
    // "预览" works only inside the export windows.
    void SetPreviewEnabled(bool on);
    // The eight unit labels: "(0.1mm)" or "(Pixel)".
    void SetMode(ExportMode mode);
    // Sizes the dialog to its groups but never beyond the work area (window frame included; the
    // groups scroll when they do not fit) and moves it inside, as near its place as it can. Every
    // show does this for the screen the dialog is on.
    void FitInto(const QRect& workArea);

    QGroupBox* GroupBox_Memo;
    QGroupBox* GroupBox_Date;
    QPushButton* Button_Preview;

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // "预览": the dialog's values are to be applied to the selected picture.
    void previewRequested();

private:
    TTextEffectEditor* m_memo;
    TTextEffectEditor* m_date;
    QScrollArea* m_scroll;
    QWidget* m_groups;
    QLayout* m_buttons;
    QPoint m_placedFrame{-1, -1};   // where FitInto put the frame's corner
    QPoint m_placedClient{-1, -1};  // pos() right after that
};

} // namespace kx::exporter::ui
