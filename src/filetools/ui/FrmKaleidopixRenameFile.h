#pragma once
// The rename tool window: the file list with a new-name column, the pattern with its history and
// field menu, the counter-reset options, the preview and the run. Names are made and checked by
// CRenameFiles; the window only shows them.
#include "common/ui/BatchToolWindow.h"
#include "filetools/RenameFiles.h"
#include "filetools/RenameRecords.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;

namespace kx::filetools {

class TFrmKaleidopixRenameFile : public kx::common::TBatchToolWindow {
    Q_OBJECT
public:
    TFrmKaleidopixRenameFile(kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    // Opens the tool modally with the files (taken as they come); returns the dialog's result.
    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services);

    // Where the rename journal lives; empty: the user's data folder.
    void SetJournalFolder(const QString& folder) { m_journalFolder = folder; }

    // The handlers of the buttons (public so the program and the tests reach them as a click does).
    void Button_PreViewNewNameClick();
    void Button_SortClick();
    void Button_MoveUpClick();
    void Button_MoveDownClick();
    void Button_UndoLastRenameClick();
    // Inserts a field of the menu into the pattern (replacing the selection).
    void InsertField(const QString& field);
    // Sorts by the tool's keys (first 0..3; second, third 0 none, 1..4), keeping the selection.
    void SortRows(int first, int second, int third);

protected:
    void StartOperate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void disableStart();
    void loadSettings();
    std::vector<TRenameRow> rowsForEngine();
    const TOneFileInfoInRenameOperate& infoOf(int row);
    void fieldChosen(QAction* action);
    void showRecord(int row);
    TRenameOptions options() const;

    TRenameRecords m_records;
    // The pattern's selection (or caret, length 0) when the focus left it, with the text it was in.
    struct LeftSelection {
        QString text;
        int start = -1;
        int length = 0;
    };
    LeftSelection m_leftSelection;
    QString m_journalFolder;
    int m_keys[3] = {0, 0, 0};

    QComboBox* m_pattern;
    QPushButton* m_fieldButton;
    QMenu* m_fieldMenu;
    QComboBox* m_ext;
    QSpinBox* m_afterReset;
    QCheckBox* m_byMaker;
    QCheckBox* m_byModel;
    QCheckBox* m_byDate;
    QPushButton* m_preview;
    QPushButton* m_up;
    QPushButton* m_down;
    QPushButton* m_sort;
    QPushButton* m_undo;
    QLabel* m_maker;
    QLabel* m_model;
};

} // namespace kx::filetools
