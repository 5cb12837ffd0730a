#pragma once
#include "browse/CommandTable.h"

#include <QHash>
#include <QObject>
#include <functional>

class QMenu;
class QToolBar;
class QToolButton;

namespace kx::browse {

class TFrmMain;
class TMainBrowser;
class TMainSlideShow;

// The main window's commands as rows of the command table: the tool bar, the menu bar and the
// pop-up menus of the folder tree, the name list and grid, the picture, the basket and the EXIF
// panel. Tools that come later wire their rows by name (Table().Wire).
class TMainCommands : public QObject {
    Q_OBJECT
public:
    TMainCommands(TMainBrowser& browser, TFrmMain& window);

    // Builds every row once the panes and the folder tree exist.
    void Build();
    TCommandTable& Table() const { return *table_; }
    QMenu* FolderMenu() const { return popupDir_; }
    QMenu* PictureMenu() const { return popupImage_; }
    QMenu* FileListMenu() const { return popupFileList_; }
    QMenu* BasketMenu() const { return popupBasket_; }
    QMenu* ExifMenu() const { return exifMenu_; }
    // The tool bar's thumbnails / names switch.
    QToolButton* ListModeButton() const { return listMode_; }
    // The rows follow the slide show and full-screen state; buttons the tools put on the bar
    // themselves rest while the show runs and get their state back after it.
    void SetSlideMode(bool on, bool fullScreen);

private:
    void buildToolBar();
    void buildMenus();
    void buildFolderMenu();
    void buildFileListMenu();
    void buildPictureMenu();
    void buildBasketMenu();
    void buildExifMenu();
    void addZoomItems(QMenu* menu);
    void fillRecentMenu(QMenu* menu);
    QMenu* recentMenu(QMenu* parent);
    std::function<void()> slideShowCommand(void (TMainSlideShow::*command)());
    // A row of the command table in a menu; without a command the tool that opens its window
    // wires it up by its name.
    QAction* action(QMenu* menu, const QString& name, const QString& caption, std::function<void()> fn = {},
                    CommandRule enabled = CommandRule::Always);

    TMainBrowser& b_;
    TFrmMain& w_;
    TCommandTable* table_;
    QToolBar* toolBar_ = nullptr;
    QToolButton* listMode_ = nullptr;
    QMenu* popupDir_ = nullptr;
    QMenu* popupFileList_ = nullptr;
    QMenu* popupImage_ = nullptr;
    QMenu* popupZoom_ = nullptr;
    QMenu* popupBasket_ = nullptr;
    QMenu* exifMenu_ = nullptr;
    QHash<QObject*, bool> enabledBeforeSlideMode_;
    bool slideMode_ = false;
};

} // namespace kx::browse
