#pragma once
#include "browse/CommandTable.h"
#include "browse/FolderWatcher.h"
#include "browse/KeyScanCodes.h"
#include "browse/PictureDisplay.h"
#include "browse/ToolWindowHost.h"
#include "browse/ui/BusyGuards.h"
#include "browse/ui/FolderTreePane.h"
#include "browse/ui/MainKeys.h"
#include "browse/ui/MainWindowMessages.h"
#include "browse/ui/MainPanes.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QModelIndex;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolBox;
class QToolBar;
class QToolButton;
class QTreeView;
class QWidget;

namespace kx::imaging {
class ImageView;
class ThumbGrid;
}

namespace kx::exif {
class CExifInfo;
}

namespace kx::common {
class TFolderTreeModel;
}

namespace kx::browse {

class TFrmMain;
class TShellList;
class TFileListDisplay;
class TImageBasket;
class TExifPanelList;
class TToolCommands;
class TDesktopToolCommands;
class TMainSlideShow;
class TMainPanes;
class TFolderTreePane;
class TMainCommands;
class TMainKeys;
class TMainSelection;
class TMainDialogs;

// The browsing side of the main window: it puts the picture display, the file list and the
// basket together with the window's parts (the layout TMainPanes, the folder tree
// TFolderTreePane, the commands TMainCommands, the keys TMainKeys, the selection and picture
// commands TMainSelection, the dialogs TMainDialogs) and goes to folders: entering one, its
// listing, its refresh when it changes on disk, the recent folders. The parts reach each other
// through it.
class TMainBrowser : public QObject, public TPictureDisplayHost, public IToolWindowHost, public TFolderRefreshHost {
    Q_OBJECT
public:
    explicit TMainBrowser(TFrmMain& window);
    ~TMainBrowser() override;

    // ---- The window's parts and controls (named as the window's controls) ----
    TMainPanes& Panes() const { return *panes_; }
    TFolderTreePane& FolderTree() const { return *tree_; }
    TMainKeys& Keys() const { return *keys_; }
    QTreeView* ShellTree() const;
    kx::common::TFolderTreeModel* TreeModel() const;
    TShellList* ShellList() const;
    kx::imaging::ThumbGrid* Thumbnails() const;
    kx::imaging::ImageView* SingleView() const;
    QToolBox* GroupBar() const;
    TExifPanelList* ExifList() const;
    kx::imaging::ThumbGrid* BasketGrid() const;
    QProgressBar* LoadIndicator() const;
    QLabel* StatusField(const QString& name) const;

    TPictureDisplay& Display() { return *display_; }
    // The list the picture display shows from: the name list.
    int SelectedIndex() const override;
    int PictureCount() const override;
    int SelectedCount() const override;
    double SlideShowZoom() const override;
    TFileListDisplay& FileList() { return *fileList_; }
    TImageBasket& Basket() { return *basket_; }

    // ---- Navigation ----
    void GoToFolder(const QString& folder);      // the tree goes there
    // The folder is being read (or waits to be read): its names are not in the list yet.
    bool ListingFolder() const;
    void EnterFolder(const QString& folder);     // the current folder changed
    void FolderListed();
    void ShowSelected(bool force);
    // Selects only this entry of the list (and the grid), focuses it and shows it.
    void SelectEntry(int index);
    void NextPicture();
    void PreviousPicture();
    void FirstPicture();
    void LastPicture();
    void DeleteSelected(bool fromBasket, bool permanent);
    void RenameSelected(bool shift);
    void CopyNames(bool fullPaths);
    void ToggleListMode();
    // The tool bar's switch was set: the list shows thumbnails or names accordingly.
    void ApplyListModeButton();
    // Re-list the folder when it changed on disk (or mark it pending).
    void ServeFolderChange();
    // ---- TFolderRefreshHost ----
    bool CanRefreshNow() const override;
    void RefreshKeepingSelection() override;
    // The re-read names are in: the kept selection is put back.
    void FolderRefreshed();
    TFolderWatcher* FolderWatcher() const { return watcher_; }
    void EndBusy();
    // The focus goes back to the name list or the grid, whichever is shown.
    void FocusBrowsingList();

    // ---- Picture commands (ready off while they run) ----
    void ZoomIn();
    void ZoomOut();
    // Fit window when the zoom is actual size, else actual size.
    void ToggleActualSize();
    void PictureDoubleClicked(QPoint viewPos, QSize viewSize);
    // "切换到另一文件夹": the folder chooser, then the tree goes there.
    void ChooseOtherFolder();
    // Runs a picture operation with ready off, then serves what waited for it.
    void PictureOperation(const std::function<void()>& operation);

    // ---- Slide show and full screen ----
    TMainSlideShow* SlideShow() const { return slideShow_; }
    // Disables what a running show must not be disturbed by and enables its stop commands, or
    // the reverse.
    void SetSlideMode(bool on);
    // The menus' and the tool bar's commands.
    TCommandTable& Commands() const;
    QMenu* PictureMenu() const;
    QMenu* FileListMenu() const;
    QMenu* BasketMenu() const;
    QMenu* ExifMenu() const;

    // ---- Messages ----
    void ShowWarning(const QString& text, const QString& caption);
    void ShowError(const QString& text, const QString& caption);
    bool ConfirmDelete(const QStringList& files, bool permanent);
    bool ConfirmFolderDelete(const QString& folder);
    // Who shows the messages and asks the confirmations; null brings back the message boxes.
    void SetMessages(TMainWindowMessages* messages) { messages_ = messages ? messages : &messageBoxes_; }

    // ---- Tool windows (opened through OpenToolWindow, ToolWindowHost.h) ----
    bool SlideShowRunning() const override;
    QWidget* ToolOwner() override;
    QStringList ToolFileList(ToolFiles source) override;
    void BeginToolWindow() override;
    void EndToolWindow() override;
    // The external programs, wallpaper, file associations, launcher and workshop commands (null
    // in a window without a basket).
    TDesktopToolCommands* DesktopTools() const { return desktopCommands_; }

    // ---- Layout ----
    void LoadLayout();
    void RememberRecent(const QString& folder);
    QStringList RecentFolders() const { return recent_; }

    // The info text of a grid entry's hint: the picture's shooting date from a quick scan.
    QString GridInfoText(const QString& path);

    void ShowAbout();
    // Opens the help pages beside the program with the desktop's handler, else shows them in
    // TFrmKaleidopixHelp, which also says when they are missing.
    void ShowHelp();
    static QString HelpFilePath();
    // The open-picture dialog; the chosen picture is opened like a hand-over.
    void OpenPicture();

signals:
    // Renaming wants the batch rename tool (several entries, the basket in use, or Shift).
    void batchRenameRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Longest the listing of a folder waits for the picture decoded ahead of it.
    static constexpr int kListingHoldLimitMs = 1500;
    // How long a change of the recent folders waits before it is written.
    static constexpr int kRecentWriteDelayMs = 2000;

    void wireObjects();
    void startListing(const QString& folder);
    void startHeldListing();
    void writeRecent();

    TFrmMain& w_;
    TMainWindowMessages messageBoxes_;
    TMainWindowMessages* messages_ = &messageBoxes_;
    TPictureDisplay* display_;
    TFileListDisplay* fileList_;
    TImageBasket* basket_;
    std::unique_ptr<TPictureDisplay> ownDisplay_;
    std::unique_ptr<TFileListDisplay> ownFileList_;
    std::unique_ptr<TImageBasket> ownBasket_;
    TMainPanes* panes_ = nullptr;
    TFolderTreePane* tree_ = nullptr;
    TMainCommands* commands_ = nullptr;
    TMainKeys* keys_ = nullptr;
    TMainSelection* selection_ = nullptr;
    TMainDialogs* dialogs_ = nullptr;
    TFolderWatcher* watcher_ = nullptr;
    QStringList recent_;
    QString lastPainted_;
    QString heldFolder_;
    bool listingHeld_ = false;
    QMetaObject::Connection listingHold_;
    QTimer* listingHoldTimer_ = nullptr;
    QTimer* recentWrite_ = nullptr;
    // One busy bracket per open tool window.
    std::vector<std::unique_ptr<TBusyGuard>> toolBusy_;
    TMainSlideShow* slideShow_ = nullptr;
    std::unique_ptr<kx::exif::CExifInfo> hintReader_;
    TToolCommands* toolCommands_ = nullptr;
    TDesktopToolCommands* desktopCommands_ = nullptr;
};

} // namespace kx::browse
