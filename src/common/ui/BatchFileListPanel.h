#pragma once
// The file list every batch tool window shows: the list with its hints, the add / remove /
// compact / clear commands and the preview of the selected file with its shooting date. The rows
// live in a TBatchFileList, which the tool's engine reads; the tool adds its own controls around.
#include <QWidget>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;
class QVBoxLayout;

namespace kx::common {

class TBatchFileList;
class TBatchListSettings;
struct TBatchToolServices;

// Message boxes of the batch tools: "提 示" with an error icon, "错误" with a warning icon.
void ShowHint(QWidget* parent, const QString& text);
void ShowWarning(QWidget* parent, const QString& text);
// "提 示" with an information icon: news that is no failure.
void ShowInformation(QWidget* parent, const QString& text);

class TBatchFileListPanel : public QWidget {
    Q_OBJECT
public:
    TBatchFileListPanel(TBatchFileList& list, TBatchListSettings& settings, TBatchToolServices& services,
                        QWidget* parent = nullptr);

    TBatchFileList& List() { return m_list; }
    QTreeView* View() const { return m_view; }

    int CurrentRow() const;
    void SelectRow(int row);

    // "从文件夹读入": the picture open dialog in the remembered folder, then AddChosenFiles.
    void AddFromFolder();
    // Steps after the dialog: remember the folder, add with the duplicate check, keep the selection.
    void AddChosenFiles(const QStringList& files);
    // "从图像收集篮读入": refuses an empty basket; clearList empties the list first.
    void AddFromBasket(bool clearList);
    // "去除文件", "精简列表", "清空列表".
    void RemoveSelected();
    void CompactList();
    void ClearList();
    // The start check of every tool; shows the message and returns false for an empty list.
    bool CheckStart();

    // Shows the selected row's thumbnail and shooting date (grey and empty without one); they are
    // made on a worker and shown when ready (previewShown).
    void RefreshPreview();
    // While a tool runs over the list the preview is out of sight and decodes nothing; afterwards
    // it comes back as the preview box says, read anew (the run may have replaced the file).
    void HidePreviewForRun();
    void RestorePreviewAfterRun();
    bool PreviewHiddenForRun() const { return m_hiddenForRun; }
    // A tool's own info panel beside the date (the rename tool's maker and model).
    void AddInfoPanel(QWidget* panel);
    QLabel* DatePanel() const { return m_date; }
    QLabel* PreviewImage() const { return m_image; }

signals:
    // The user added files from a folder or the basket (tools that keep the list sorted sort now).
    void filesAdded();
    // The user or the program selected another row (-1: none), by keys or by mouse alike.
    void selectedRowChanged(int row);
    // The preview now shows this row (-1: none).
    void previewShown(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAddMenu();
    void keepSelection(const QString& selectedPath);
    void clearPreview();

    TBatchFileList& m_list;
    TBatchListSettings& m_settings;
    TBatchToolServices& m_services;
    QTreeView* m_view;
    QPushButton* m_append;
    QPushButton* m_remove;
    QPushButton* m_compact;
    QPushButton* m_clear;
    QMenu* m_addMenu;
    QCheckBox* m_previewBox;
    QWidget* m_previewArea;
    QVBoxLayout* m_previewLayout;
    QLabel* m_image;
    QLabel* m_date;
    int m_previewRow = -2;
    int m_previewGeneration = 0;  // the latest preview asked of a worker
    bool m_hiddenForRun = false;
};

// Hides the panel's preview for the length of a run; the preview comes back however the run ends.
class TPreviewHiddenDuringRun {
public:
    explicit TPreviewHiddenDuringRun(TBatchFileListPanel& panel) : m_panel(panel) { m_panel.HidePreviewForRun(); }
    ~TPreviewHiddenDuringRun() { m_panel.RestorePreviewAfterRun(); }
    TPreviewHiddenDuringRun(const TPreviewHiddenDuringRun&) = delete;
    TPreviewHiddenDuringRun& operator=(const TPreviewHiddenDuringRun&) = delete;

private:
    TBatchFileListPanel& m_panel;
};

} // namespace kx::common
