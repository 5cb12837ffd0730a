#pragma once
#include "browse/CommandTable.h"
#include "browse/FolderWatcher.h"
#include "browse/KeyScanCodes.h"
#include "browse/PictureDisplay.h"
#include "browse/ToolWindowHost.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QFileSystemModel;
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

namespace kx::browse {

class TFrmMain;
class TShellList;
class TFileListDisplay;
class TImageBasket;
class TExifPanelList;
class TToolCommands;
class TDesktopToolCommands;
class TMainSlideShow;

// The main window's messages and confirmations; these show message boxes, tests answer themselves.
class TMainWindowMessages {
public:
    virtual ~TMainWindowMessages() = default;
    virtual void Warning(QWidget* owner, const QString& text, const QString& caption);
    virtual void ErrorBox(QWidget* owner, const QString& text, const QString& caption);
    // Before files go (to the trash, or for good with permanent).
    virtual bool ConfirmDelete(QWidget* owner, const QStringList& files, bool permanent);
    // Before the folder menu puts a folder into the trash.
    virtual bool ConfirmFolderDelete(QWidget* owner, const QString& folder);
};

// The browsing side of the main window: the folder tree, the name list and thumbnail grid, the
// picture pane, the side bar with the EXIF panel and the basket, the status bar, the tool bar
// and menus, the key dispatcher, the idle handler, the folder watcher and the layout settings.
class TMainBrowser : public QObject, public TPictureDisplayHost, public IToolWindowHost, public TFolderRefreshHost {
    Q_OBJECT
public:
    explicit TMainBrowser(TFrmMain& window);
    ~TMainBrowser() override;

    // ---- Controls (named as the window's controls) ----
    QTreeView* ShellTree = nullptr;
    QFileSystemModel* TreeModel = nullptr;
    TShellList* ShellList = nullptr;
    kx::imaging::ThumbGrid* Thumbnails = nullptr;
    kx::imaging::ImageView* SingleView = nullptr;
    QToolBox* GroupBar = nullptr;
    TExifPanelList* ExifList = nullptr;
    kx::imaging::ThumbGrid* BasketGrid = nullptr;
    QSplitter* SplitMain = nullptr;
    QSplitter* SplitLeft = nullptr;
    QSplitter* SplitRight = nullptr;
    QHash<QString, QLabel*> Status;
    QProgressBar* LoadIndicator = nullptr;
    QToolButton* FileListModeButton = nullptr;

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
    void EnterFolder(const QString& folder);     // the current folder changed
    // The tree's current node follows the current folder (without listing it again).
    void SyncTreeToCurrentFolder();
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
    // Re-list the folder when it changed on disk (or mark it pending).
    void ServeFolderChange();
    // ---- TFolderRefreshHost ----
    bool CanRefreshNow() const override;
    void RefreshKeepingSelection() override;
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

    // ---- Slide show and full screen ----
    TMainSlideShow* SlideShow() const { return slideShow_; }
    // Disables what a running show must not be disturbed by and enables its stop commands, or
    // the reverse.
    void SetSlideMode(bool on);
    // The menus' and the tool bar's commands.
    TCommandTable& Commands() const { return *commands_; }
    QMenu* PictureMenu() const { return popupImage_; }
    QMenu* FileListMenu() const { return popupFileList_; }
    QMenu* BasketMenu() const { return popupBasket_; }
    QMenu* ExifMenu() const { return exifMenu_; }
    void ShowWarning(const QString& text, const QString& caption) { Warning(text, caption); }

    // ---- Tool windows (opened through OpenToolWindow, ToolWindowHost.h) ----
    QWidget* ToolOwner() override;
    QStringList ToolFileList(ToolFiles source) override;
    void BeginToolWindow() override;
    void EndToolWindow() override;
    // The external programs, wallpaper, file associations, launcher and workshop commands (null
    // in a window without a basket).
    TDesktopToolCommands* DesktopTools() const { return desktopCommands_; }

    // ---- Keys ----
    // The dispatcher; true when handled.
    bool DispatchKey(int code, bool shift = false);
    int PendingKey() const { return pendingKey_; }
    // Called by the event filter for every key press to the window; true when consumed.
    bool KeyPressed(int code, bool shift);
    void Idle();

    // ---- Layout ----
    void LoadLayout();
    void SaveWindowSize();
    void SaveSplitters();
    void RememberRecent(const QString& folder);
    QStringList RecentFolders() const { return recent_; }

    // Who shows the messages and asks the confirmations; null brings back the message boxes.
    void SetMessages(TMainWindowMessages* messages) { messages_ = messages ? messages : &messageBoxes_; }

    // The info text of a grid entry's hint: the picture's shooting date from a quick scan.
    QString GridInfoText(const QString& path);

    void ShowAbout();
    // Opens the help pages beside the program with the desktop's handler, or says they are
    // missing (TFrmKaleidopixHelp).
    void ShowHelp();
    static QString HelpFilePath();
    // The open-picture dialog; the chosen picture is opened like a hand-over.
    void OpenPicture();
    // Screens wider than 1024 pixels: the load meter's border of 4, the EXIF list's font size 8.
    void ApplyScreenWidth(int screenWidth);

signals:
    // Renaming wants the batch rename tool (several entries, the basket in use, or Shift).
    void batchRenameRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Warning(const QString& text, const QString& caption);
    void ErrorBox(const QString& text, const QString& caption);
    bool ConfirmDelete(const QStringList& files, bool permanent);
    bool ConfirmFolderDelete(const QString& folder);
    // The layout is written only while the program runs and the window shows.
    bool layoutWritable() const;
    void buildPanes();
    void buildStatusBar();
    void buildToolBar();
    std::function<void()> slideShowCommand(void (TMainSlideShow::*command)());
    void buildMenus();
    void buildPopupMenus();
    void wireObjects();
    void nameListSelectionChanged();
    void step(bool next);
    void selectAndShow(int index, bool force);
    void updateStatusCounts();
    QAction* disabledAction(QMenu* menu, const QString& name, const QString& caption);
    // A row of the command table in a menu.
    QAction* action(QMenu* menu, const QString& name, const QString& caption, std::function<void()> fn,
                    CommandRule enabled = CommandRule::Always);
    void fillRecentMenu(QMenu* menu);
    void addZoomItems(QMenu* menu);
    void editTreeLabel(const QModelIndex& index);
    void followTreeLater();
    void treeLabelEdited();
    // Runs a picture operation with ready off, then serves what waited for it.
    void pictureOperation(const std::function<void()>& operation);
    // Applies the zoom mode again after the view area changed.
    void refitPicture();

    TFrmMain& w_;
    TMainWindowMessages messageBoxes_;
    TMainWindowMessages* messages_ = &messageBoxes_;
    TPictureDisplay* display_;
    TFileListDisplay* fileList_;
    TImageBasket* basket_;
    std::unique_ptr<TPictureDisplay> ownDisplay_;
    std::unique_ptr<TFileListDisplay> ownFileList_;
    std::unique_ptr<TImageBasket> ownBasket_;
    TFolderWatcher* watcher_ = nullptr;
    QTimer* idle_ = nullptr;
    QTimer* refit_ = nullptr;
    QStringList recent_;
    bool selectionEventsOn_ = true;
    bool syncingTree_ = false;
    bool treeFollow_ = false;
    QElapsedTimer treeFollowAge_;
    QTimer* treeScroll_ = nullptr;
    bool showing_ = false;
    bool reshow_ = false;
    int pendingKey_ = 0;
    bool pendingShift_ = false;
    int wheelDelta_ = 0;
    QPoint wheelPos_;
    int lastShown_ = -1;
    QMenu* popupDir_ = nullptr;
    QMenu* popupFileList_ = nullptr;
    QMenu* popupImage_ = nullptr;
    QMenu* popupZoom_ = nullptr;
    QMenu* popupBasket_ = nullptr;
    QMenu* exifMenu_ = nullptr;
    TCommandTable* commands_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    // The states slide mode found on buttons outside the table, given back when it ends.
    QHash<QObject*, bool> enabledBeforeSlideMode_;
    bool slideMode_ = false;
    TMainSlideShow* slideShow_ = nullptr;
    QString rightClickedFolder_;
    std::unique_ptr<kx::exif::CExifInfo> hintReader_;
    TToolCommands* toolCommands_ = nullptr;
    TDesktopToolCommands* desktopCommands_ = nullptr;
};

} // namespace kx::browse
