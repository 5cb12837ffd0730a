#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QString>

class QModelIndex;
class QSplitter;
class QTimer;
class QTreeView;

namespace kx::common {
class TFolderTreeModel;
}

namespace kx::browse {

class TFrmMain;
class TMainBrowser;

// The folder tree at the top of the left column: it follows the current folder while the model
// fills its levels, enters the folder the user picks, and runs the folder menu's commands on the
// folder that was right-clicked (the menu itself is a row set of the command table).
class TFolderTreePane : public QObject {
    Q_OBJECT
public:
    TFolderTreePane(TMainBrowser& browser, TFrmMain& window, QSplitter* column);

    QTreeView* View() const { return tree_; }
    kx::common::TFolderTreeModel* Model() const { return model_; }
    // The tree's current node follows the current folder (without listing it again).
    void SyncToCurrentFolder();

    // ---- The folder menu's commands, on the right-clicked folder ----
    void Reload();
    void NewFolder();
    void DeleteFolder();
    void ShowProperties();
    void CopyFolder();
    void RenameFolder();

signals:
    // A right click on the tree: the folder menu goes up at this global position.
    void folderMenuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The right-clicked folder, or a warning that there is none.
    bool haveFolder();
    void editLabel(const QModelIndex& index);
    void labelEdited();
    // Puts the tree's node back on the current folder after the model moved it, without entering.
    void holdCurrentFolder();
    void stopFollowing();
    void followLater();

    TMainBrowser& b_;
    TFrmMain& w_;
    kx::common::TFolderTreeModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QTimer* scroll_ = nullptr;
    bool syncing_ = false;
    // Between the model's notices before and after it removes rows.
    bool droppingRows_ = false;
    bool follow_ = false;
    // The model dropped the current folder's node; it is selected again when the model has it.
    bool currentFolderLost_ = false;
    QElapsedTimer followAge_;
    QString rightClicked_;
};

} // namespace kx::browse
