#pragma once
// The EXIF display configuration dialog. It edits the panel model's groups directly; the caller
// saves them after OK and reloads the stored ones after Cancel (ExecuteExifInfoDispSet does both).
#include "browse/ToolWindowHost.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace kx::browse {

class TExifPanelModel;

class TFrmExifInfoDispSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrmExifInfoDispSet(TExifPanelModel& model, QWidget* parent = nullptr);

    // Palette offered by the colour pickers (the group's own colour is added when it is not in it).
    static const QList<QColor>& ColorPalette();

    void Button_AppendItemClick();
    void Button_RemoveClick();
    void Button_MoveUpClick();
    void Button_MoveDownClick();
    void Button_DefaultClick();

private:
    int dialogLang() const;  // kLangEnglish or kLangChinese
    int editedGroup() const;
    void rebuildItemList();
    void rebuildGroupList(int selectRow = -1);
    void showDescriptions(int item);
    void fillColorCombo(QComboBox* combo, const QColor& current);
    void colorChosen(QComboBox* combo, bool back);
    void warn(const QString& text);
    void moveSelected(int step);

    TExifPanelModel& m_model;
    QComboBox* m_lang;
    QTreeWidget* m_items;
    QComboBox* m_groupIndex;
    QListWidget* m_groupItems;
    QPlainTextEdit* m_descEnglish;
    QPlainTextEdit* m_descChinese;
    QCheckBox* m_allowDisplay;
    QCheckBox* m_noValueHidden;
    QComboBox* m_backColor;
    QComboBox* m_fontColor;
    bool m_loading = false;
};

// Runs the dialog as a tool window of `host` (busy while it is open); after OK the configuration
// is saved and the panel refilled when it has lines, after Cancel or closing the stored
// configuration is loaded again. True after OK.
bool ExecuteExifInfoDispSet(TExifPanelModel& model, IToolWindowHost& host);

} // namespace kx::browse
