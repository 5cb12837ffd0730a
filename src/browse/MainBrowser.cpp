/*
 * Builds the main browsing window's content and routes its input. It creates the folder tree, the
 * EXIF and basket group bar, the name list and thumbnail grid, the picture pane, the status bar,
 * the tool bar and the menus, then ties the shared picture display, file list display and image
 * basket to these widgets. Keys reach the browser through an application-wide event filter that
 * turns them into scan codes, and wheel turns become one stored delta; both are served at once or,
 * while the window is not ready or a picture loads, later from a zero-interval idle timer. Folder
 * changes go through EnterFolder and end in FolderListed, and every busy phase ends with EndBusy
 * so the watcher can serve the changes it held back.
 */
#include "browse/MainBrowser.h"

#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/FrmAbout.h"
#include "browse/FrmKaleidopixHelp.h"
#include "browse/FrmMain.h"
#include "browse/CommandTable.h"
#include "browse/FolderWatcher.h"
#include "browse/ImageBasket.h"
#include "browse/MainLayoutStore.h"
#include "browse/MainSlideShow.h"
#include "browse/fullscreen/FrmFullScreenView.h"
#include "browse/PictureDisplay.h"
#include "browse/ProgramObjects.h"
#include "browse/ShellList.h"
#include "browse/DesktopToolCommands.h"
#include "browse/ToolCommands.h"
#include "common/PathText.h"
#include "imaging/ImageView.h"
#include "imaging/ThumbGrid.h"
#include "imaging/ThumbProvider.h"
#include "platform/InstalledFiles.h"
#include "platform/ThumbnailCache.h"
#include "platform/TrashService.h"

#include "browse/exifpanel/ExifPanelList.h"
#include "browse/exifpanel/ExifPanelModel.h"
#include "browse/exifpanel/ExifPopupMenu.h"
#include "browse/exifpanel/FrmExifInfoDispSet.h"
#include "common/batch/FileOperation.h"
#include "common/ui/FolderIconProvider.h"
#include "common/ui/FrmSelectPathForm.h"
#include "common/ui/KLX_DataModule.h"
#include "common/ui/OpenImageDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QActionGroup>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace kx::browse {

namespace {

// Shows the wait cursor for the life of a scope. Qt stacks override cursors, so nested instances
// (FolderListed inside a listing, ShowSelected inside a step) each restore only their own level.
struct HourGlass {
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

// The primary screen's available geometry, which is the desktop without panels and task bars.
// Without a primary screen it falls back to a fixed 1024 by 768 rectangle, so callers always get a
// usable width.
QRect workArea()
{
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

// Reads the modifier state at the moment of the call rather than from an event, so menu and button
// commands can see Shift. Held Shift asks for permanent deletion in DeleteSelected and sends
// RenameSelected to the batch path.
bool shiftHeld()
{
    return QApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

} // namespace

// Each of the three shared objects is taken from Objects() when present and otherwise made here
// and kept in an own* pointer. The file list and the basket need the program registry, so without
// a registry they stay null and the wiring, tool commands and slide show below are not made.
TMainBrowser::TMainBrowser(TFrmMain& window) : QObject(&window), w_(window)
{
    setObjectName(QStringLiteral("ApplicationEvents1"));
    commands_ = new TCommandTable(this);
    auto& o = Objects();
    if (!o.PictureDisplay)
        ownDisplay_ = std::make_unique<TPictureDisplay>();
    // display_ is never null after this line: it is either the shared display or the owned one.
    display_ = o.PictureDisplay ? o.PictureDisplay.get() : ownDisplay_.get();
    auto* registry = kx::settings::Program().Registry.get();
    if (!o.FileListDisplay && registry)
        ownFileList_ = std::make_unique<TFileListDisplay>(*registry);
    fileList_ = o.FileListDisplay ? o.FileListDisplay.get() : ownFileList_.get();
    if (!o.ImageBasket && registry)
        ownBasket_ = std::make_unique<TImageBasket>(*registry, workArea().width());
    basket_ = o.ImageBasket ? o.ImageBasket.get() : ownBasket_.get();

    // The panes come first because everything after them refers to their widgets: the status bar
    // handler, the tool bar's mode button, the popup menus and wireObjects all use ShellList,
    // Thumbnails, SingleView, ShellTree or BasketGrid.
    buildPanes();
    buildStatusBar();
    buildToolBar();
    buildMenus();
    buildPopupMenus();
    // Without a file list or basket nothing is wired and slideShow_ stays null; the commands that
    // reach the show through slideShowCommand, the menus and the key dispatcher check it before
    // use.
    if (fileList_ && basket_) {
        wireObjects();
        toolCommands_ = new TToolCommands(*this, w_);
        desktopCommands_ = new TDesktopToolCommands(*this, w_);
        slideShow_ = new TMainSlideShow(*this, w_);
        // Full-screen requests from either the picture display or the file list go to the one
        // slide show, which owns the full-screen view.
        connect(display_, &TPictureDisplay::toggleFullScreenRequested, slideShow_, &TMainSlideShow::ToggleFullScreen);
        connect(fileList_, &TFileListDisplay::toggleFullScreenRequested, slideShow_, &TMainSlideShow::ToggleFullScreen);
        connect(&w_, &TFrmMain::stopSlideShowRequested, slideShow_, &TMainSlideShow::Stop);
        // Whenever the show enters or leaves full screen, the command table is applied again with
        // the current slide-show and full-screen flags, so menu and button states follow.
        connect(slideShow_, &TMainSlideShow::fullScreenChanged, this,
                [this] { commands_->Apply({display_->SlideShowRunning, display_->FullScreen}); });
        // Brings the full-screen view above other windows and gives it the focus when the main
        // window asks for it.
        connect(&w_, &TFrmMain::fullScreenToFrontRequested, slideShow_, [this] {
            slideShow_->View().raise();
            slideShow_->View().activateWindow();
        });
    }
    // Starts outside slide mode: the command rules are applied with no show running and the list,
    // grid and tree are enabled.
    SetSlideMode(false);

    // Only made when a file list exists; every watcher_ use below (EnterFolder, FolderListed,
    // ServeFolderChange, EndBusy) checks for null.
    if (fileList_)
        watcher_ = new TFolderWatcher(*this, fileList_->RefreshPending, this);
    // A single-shot timer with zero interval: starting it defers Idle to the next turn of the
    // event loop, after the current event is done. Idle restarts it with 20 ms while a key or
    // wheel step still waits.
    idle_ = new QTimer(this);
    idle_->setSingleShot(true);
    idle_->setInterval(0);
    connect(idle_, &QTimer::timeout, this, &TMainBrowser::Idle);
    // The view area changes with the window, the splitters and the side bar: the zoom mode is
    // applied again once the layout has settled.
    refit_ = new QTimer(this);
    refit_->setSingleShot(true);
    refit_->setInterval(0);
    connect(refit_, &QTimer::timeout, this, &TMainBrowser::refitPicture);

    // Queued: the request finishes (and its file to select is in place) before the listing runs.
    connect(&w_, &TFrmMain::navigateRequested, this, &TMainBrowser::GoToFolder, Qt::QueuedConnection);
    // Refresh requests are queued too, so the list is not re-read inside the handler that raised
    // the request.
    connect(&w_, &TFrmMain::refreshRequested, this, [this] { ShellList->Refresh(); }, Qt::QueuedConnection);
    // Installed on the whole application, so key presses to any widget of this window or of the
    // full-screen view pass through eventFilter first.
    qApp->installEventFilter(this);
}

// Undoes what wireObjects handed out. The display, file list and basket may come from Objects()
// and then outlive this window, so every pointer they hold to its widgets is cleared here.
TMainBrowser::~TMainBrowser()
{
    // Removed first so that no key or wheel event reaches eventFilter while the members it reads
    // are being torn down.
    qApp->removeEventFilter(this);
    // A running show ends first: its last steps still draw into this window.
    delete slideShow_;
    // Cleared so nothing later in the teardown can reach the deleted show through slideShow_.
    slideShow_ = nullptr;
    // Everything wireObjects put into the objects points at this window: none of it may outlive it.
    // The objects' signals part from this window by themselves; their pointers to its widgets
    // and to the window as their list do not.
    if (display_) {
        display_->View = nullptr;
        // The host is reset only while it is still this browser, so a host set by another owner is
        // left alone.
        if (display_->Host() == this)
            display_->SetHost(nullptr);
    }
    if (fileList_) {
        fileList_->NameList = nullptr;
        fileList_->Grid = nullptr;
        fileList_->SelectionEventsOn = nullptr;
    }
    if (basket_)
        basket_->Grid = nullptr;
    // The EXIF model's list pointer is cleared only if it is this window's list; the list then
    // lets go of the model.
    if (auto& model = Objects().ExifPanel; model && model->MainList == ExifList)
        model->MainList = nullptr;
    if (ExifList)
        ExifList->SetModel(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Messages

void TMainWindowMessages::Warning(QWidget* owner, const QString& text, const QString& caption)
{
    QMessageBox::warning(owner, caption, text);
}

void TMainWindowMessages::ErrorBox(QWidget* owner, const QString& text, const QString& caption)
{
    QMessageBox::critical(owner, caption, text);
}

// Only a Yes answer counts as consent; the text names the number of files and says whether they
// are removed for good or moved to the trash, chosen by permanent.
bool TMainWindowMessages::ConfirmDelete(QWidget* owner, const QStringList& files, bool permanent)
{
    const QString text = permanent ? QStringLiteral("确实要永久删除这 %1 个文件吗?").arg(files.size())
                                   : QStringLiteral("确实要把这 %1 个文件放入回收站吗?").arg(files.size());
    return QMessageBox::question(owner, QStringLiteral("确认文件删除"), text) == QMessageBox::Yes;
}

bool TMainWindowMessages::ConfirmFolderDelete(QWidget* owner, const QString& folder)
{
    return QMessageBox::question(owner, QStringLiteral("确认文件夹删除"),
                                 QStringLiteral("确实要把文件夹 \"%1\" 放入回收站吗?").arg(folder)) == QMessageBox::Yes;
}

// The browser's message methods all go through messages_, with this window as the owner of each
// box.
void TMainBrowser::Warning(const QString& text, const QString& caption)
{
    messages_->Warning(&w_, text, caption);
}

void TMainBrowser::ErrorBox(const QString& text, const QString& caption)
{
    messages_->ErrorBox(&w_, text, caption);
}

bool TMainBrowser::ConfirmDelete(const QStringList& files, bool permanent)
{
    return messages_->ConfirmDelete(&w_, files, permanent);
}

bool TMainBrowser::ConfirmFolderDelete(const QString& folder)
{
    return messages_->ConfirmFolderDelete(&w_, folder);
}

// ---------------------------------------------------------------------------------------------
// Building

void TMainBrowser::buildPanes()
{
    // Lays the window out as a horizontal splitter with a left column (folder tree over the EXIF
    // and basket group bar) and a right column (the file list pane over the picture pane).
    auto* central = new QWidget(&w_);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    SplitMain = new QSplitter(Qt::Horizontal, central);
    SplitMain->setObjectName(QStringLiteral("PaneSplit_Main"));
    layout->addWidget(SplitMain);
    SplitLeft = new QSplitter(Qt::Vertical, SplitMain);
    SplitRight = new QSplitter(Qt::Vertical, SplitMain);
    SplitLeft->setObjectName(QStringLiteral("PaneSplit_Left"));
    SplitRight->setObjectName(QStringLiteral("PaneSplit_Right"));

    // The tree lists folders and drives only, rooted at the file system root. The model reads its
    // levels in the background, which is why the tree follows the current folder through the timer
    // and the model signals below rather than at once.
    TreeModel = new QFileSystemModel(this);
    kx::common::UseFolderIcons(TreeModel);
    TreeModel->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    TreeModel->setRootPath(QStringLiteral("/"));
    ShellTree = new QTreeView(SplitLeft);
    ShellTree->setObjectName(QStringLiteral("ShellTree_MainWindow"));
    ShellTree->setModel(TreeModel);
    // Only the name column stays; every later column of the model is hidden.
    for (int c = 1; c < TreeModel->columnCount(); ++c)
        ShellTree->hideColumn(c);
    ShellTree->setHeaderHidden(true);
    ShellTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Editing stays off by default; editTreeLabel opens an editor on demand for new and renamed
    // folders.
    ShellTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // When any editor of the tree closes, a rename is finished only if a label edit is under way
    // and it is not the name list's own editor.
    connect(ShellTree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (w_.EditingLabel() && !ShellList->Editing())
            treeLabelEdited();
    });
    // The floors of bars 1 and 2 (60 and 50) are the panes' own minimum heights.
    ShellTree->setMinimumHeight(60);
    // A change of the tree's current item enters that folder. syncingTree_ suppresses this while
    // SyncTreeToCurrentFolder moves the tree itself, so the folder is not entered twice.
    connect(ShellTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (!syncingTree_)
            EnterFolder(TreeModel->filePath(index));
    });
    // The model fills its levels in the background; the tree follows the current folder as
    // soon as the level holding it is there.
    treeScroll_ = new QTimer(this);
    treeScroll_->setSingleShot(true);
    treeScroll_->setInterval(50);
    connect(treeScroll_, &QTimer::timeout, this, [this] {
        // Scrolls only while the tree's current item is still the current folder, so a user who
        // picked another item in the meantime is not pulled back.
        const QModelIndex current = TreeModel->index(QDir::cleanPath(w_.CurrentFolder()));
        if (current.isValid() && current == ShellTree->currentIndex())
            ShellTree->scrollTo(current, QAbstractItemView::PositionAtCenter);
    });
    // Each insertion or re-layout of the model can move the current folder's row; followTreeLater
    // restarts the 50 ms scroll while following is on.
    connect(TreeModel, &QAbstractItemModel::rowsInserted, this, &TMainBrowser::followTreeLater);
    connect(TreeModel, &QAbstractItemModel::layoutChanged, this, &TMainBrowser::followTreeLater);
    // When a level finishes loading, the tree is synced if that level is the current folder, one
    // of its ancestors, or the root. For example, with /a/b current, loading /a matches through
    // the prefix /a/, while loading /ab does not.
    connect(TreeModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        const QString current = QDir::cleanPath(w_.CurrentFolder());
        if (!current.isEmpty() && (current == loaded || current.startsWith(loaded + QLatin1Char('/')) || loaded == QLatin1String("/")))
            SyncTreeToCurrentFolder();
    });

    // Item 0 of the group bar is the EXIF list and item 1 the basket; the basket's signals in
    // wireObjects set the caption and open the group by index 1.
    GroupBar = new QToolBox(SplitLeft);
    GroupBar->setObjectName(QStringLiteral("GroupBar_ExifAndBasket"));
    auto* exifGroup = new QWidget;
    exifGroup->setObjectName(QStringLiteral("Group_ExifInfo"));
    auto* exifLayout = new QVBoxLayout(exifGroup);
    exifLayout->setContentsMargins(0, 0, 0, 0);
    ExifList = new TExifPanelList(exifGroup);
    ExifList->setObjectName(QStringLiteral("ListBox_ExifInfo"));
    exifLayout->addWidget(ExifList);
    GroupBar->addItem(exifGroup, QStringLiteral("Exif信息显示"));
    auto* basketGroup = new QWidget;
    basketGroup->setObjectName(QStringLiteral("Group_ImageBasket"));
    auto* basketLayout = new QVBoxLayout(basketGroup);
    basketLayout->setContentsMargins(0, 0, 0, 0);
    BasketGrid = new kx::imaging::ThumbGrid(basketGroup);
    BasketGrid->setObjectName(QStringLiteral("ThumbList_Basket"));
    BasketGrid->setMultiLine(true, 1);
    BasketGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    basketLayout->addWidget(BasketGrid);
    GroupBar->addItem(basketGroup, QStringLiteral("图像收集篮"));

    // One of the two views is visible at a time; a plain layout gives the shown one the pane.
    auto* listStack = new QWidget(SplitRight);
    listStack->setObjectName(QStringLiteral("Panel_FileList"));
    auto* listLayout = new QVBoxLayout(listStack);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listStack->setMinimumHeight(50);
    ShellList = new TShellList(listStack);
    ShellList->setObjectName(QStringLiteral("ShellList_MainWindow"));
    ShellList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid shares the pane with the name list and starts hidden; the file list display shows
    // one of them and hides the other by mode.
    Thumbnails = new kx::imaging::ThumbGrid(listStack);
    Thumbnails->setObjectName(QStringLiteral("FileList_Thumbnails"));
    Thumbnails->setContextMenuPolicy(Qt::CustomContextMenu);
    listLayout->addWidget(ShellList);
    listLayout->addWidget(Thumbnails);
    Thumbnails->hide();
    // Pictures without an embedded thumbnail share theirs with the file manager.
    const auto desktopCache = std::make_shared<const kx::platform::TThumbnailCache>();
    Thumbnails->provider()->setDesktopCache(desktopCache);
    BasketGrid->provider()->setDesktopCache(desktopCache);
    connect(ShellList, &QWidget::windowTitleChanged, this, [] {});
    // The picture view and the slide show's player share the pane, one shown at a time.
    auto* picturePane = new QWidget(SplitRight);
    picturePane->setObjectName(QStringLiteral("Panel_Picture"));
    auto* pictureStack = new QStackedLayout(picturePane);
    pictureStack->setContentsMargins(0, 0, 0, 0);
    SingleView = new kx::imaging::ImageView(picturePane);
    pictureStack->addWidget(SingleView);
    SingleView->setObjectName(QStringLiteral("Image_SingleView"));
    SingleView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Every repaint of the picture view draws the display's overlay on top of the picture and then
    // reports the paint to the display through ViewPainted.
    SingleView->setPaintHook([this](QPainter& p, const kx::imaging::ImageView& v) {
        display_->PaintOverlay(p, v);
        display_->ViewPainted();
    });
    // Wheel events go to the viewport rather than to the scroll area itself, so filtering the
    // viewport lets eventFilter take wheel turns over the picture.
    SingleView->viewport()->installEventFilter(this);

    // Index 1 of each splitter takes extra space when the window grows: the right column, the
    // group bar under the tree, and the picture pane under the list. The first panes keep their
    // size.
    SplitMain->setStretchFactor(1, 1);
    SplitRight->setStretchFactor(1, 1);
    SplitLeft->setStretchFactor(1, 1);
    // Every drag of any of the three splitter bars is saved at once; SaveSplitters writes only
    // while layoutWritable holds.
    connect(SplitMain, &QSplitter::splitterMoved, this, &TMainBrowser::SaveSplitters);
    connect(SplitLeft, &QSplitter::splitterMoved, this, &TMainBrowser::SaveSplitters);
    connect(SplitRight, &QSplitter::splitterMoved, this, &TMainBrowser::SaveSplitters);
    w_.setCentralWidget(central);
}

void TMainBrowser::buildStatusBar()
{
    // Six labels in a fixed order. A width of 0 marks the file name label, which gets no minimum
    // and stretch 1 so it takes the rest of the bar. Each label is stored in Status under its
    // object name, and the statusChanged handler looks them up by these names.
    QStatusBar* bar = w_.statusBar();
    bar->setObjectName(QStringLiteral("MainStatusBar"));
    const struct {
        const char* name;
        int width;
    } fields[] = {{"Info_ImageResolution", 130}, {"Info_ZoomPercent", 60}, {"Info_ImageFileSize", 90},
                  {"Info_ImageFileIndex", 80},   {"Info_SelectCount", 70}, {"Info_ImageFileName", 0}};
    for (const auto& f : fields) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(f.name));
        if (f.width)
            label->setMinimumWidth(f.width);
        label->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(label, f.width ? 0 : 1);
        Status.insert(QString::fromLatin1(f.name), label);
    }
    // Picture load progress from 0 to 100, fed by the display's meterChanged; ShowSelected resets
    // it to 0 before and after each load.
    LoadIndicator = new QProgressBar(bar);
    LoadIndicator->setObjectName(QStringLiteral("ImageLoadIndicator"));
    LoadIndicator->setRange(0, 100);
    LoadIndicator->setValue(0);
    LoadIndicator->setMaximumWidth(120);
    LoadIndicator->setTextVisible(false);
    bar->addPermanentWidget(LoadIndicator);
}

// Adds a menu row to the command table. The row takes a C string for its name, so the name is
// converted to Latin-1 first; latin lives until the end of this function, which covers the call.
QAction* TMainBrowser::action(QMenu* menu, const QString& name, const QString& caption, std::function<void()> fn,
                              CommandRule enabled)
{
    const QByteArray latin = name.toLatin1();
    return commands_->AddAction(menu, {latin.constData(), caption, std::move(fn), enabled});
}

QAction* TMainBrowser::disabledAction(QMenu* menu, const QString& name, const QString& caption)
{
    // A row without a command: the tool that opens its window wires it up by its name.
    return action(menu, name, caption, {});
}

// The member is called at click time, not at build time: slideShow_ is still null while the menus
// are built, and it stays null when no show was made, in which case the command does nothing.
std::function<void()> TMainBrowser::slideShowCommand(void (TMainSlideShow::*command)())
{
    // The show is made after the menus that start it.
    return [this, command] {
        if (slideShow_)
            (slideShow_->*command)();
    };
}

// Builds the top bar from command rows in the table. Rows without a command (copy, move, external
// program) have no action of their own here and are wired up by name elsewhere.
void TMainBrowser::buildToolBar()
{
    auto* bar = w_.addToolBar(QStringLiteral("Panel_Top"));
    // Kept for SetSlideMode, which walks the bar's buttons to find those the command table does
    // not know.
    toolBar_ = bar;
    bar->setObjectName(QStringLiteral("Panel_Top"));
    bar->setMovable(false);
    using R = CommandRule;
    const auto startShow = slideShowCommand(&TMainSlideShow::Start);
    const auto stopShow = slideShowCommand(&TMainSlideShow::Stop);
    const auto add = [&](const CommandRow& row) { return commands_->AddButton(bar, row); };
    add({"SpeedButton_Exit", QStringLiteral("退出"), [this] { w_.ExitApplication(); }, R::NoSlideShow, R::Never, {},
         QStringLiteral("退出程序")});
    bar->addSeparator();
    add({"SpeedButton_StartSlideShow", QStringLiteral("幻灯"), startShow, R::NoSlideShow, R::Never, {},
         QStringLiteral("开始以幻灯方式浏览")});
    add({"SpeedButton_StopSlideShow", QStringLiteral("停止"), stopShow, R::SlideShow, R::Never, {},
         QStringLiteral("停止幻灯方式浏览")});
    add({"SpeedButton_PrevPicture", QStringLiteral("上一个"), [this] { PreviousPicture(); }, R::NoSlideShow, R::Never, {},
         QStringLiteral("浏览上一个文件")});
    add({"SpeedButton_NextPicture", QStringLiteral("下一个"), [this] { NextPicture(); }, R::NoSlideShow, R::Never, {},
         QStringLiteral("浏览下一个文件")});
    bar->addSeparator();
    // Shift held at click time asks for permanent deletion instead of moving the files to the
    // trash.
    add({"SpeedButton_DelFile", QStringLiteral("删除"), [this] { DeleteSelected(false, shiftHeld()); }, R::NoSlideShow,
         R::Never, {}, QStringLiteral("删除选定文件")});
    add({"SpeedButton_CopyFile", QStringLiteral("复制"), {}, R::NoSlideShow, R::Never, {}, QStringLiteral("复制选定文件")});
    add({"SpeedButton_MoveFile", QStringLiteral("移动"), {}, R::NoSlideShow, R::Never, {}, QStringLiteral("移动选定文件")});
    add({"SpeedButton_RenameFile", QStringLiteral("重命名"), [this] { RenameSelected(shiftHeld()); }, R::NoSlideShow,
         R::Never, {}, QStringLiteral("重命名选定文件")});
    bar->addSeparator();
    // A click on the zoom button zooms in, or out with Shift held; its arrow opens the zoom-mode
    // menu because of MenuButtonPopup.
    QToolButton* zoom = add({"SpeedButton_Zoom", QStringLiteral("缩放"),
                             [this] {
                                 const bool out = shiftHeld();
                                 pictureOperation([this, out] { out ? display_->ZoomOut() : display_->ZoomIn(); });
                             },
                             R::NoSlideShow, R::Never, {}, QStringLiteral("设定缩放方式或手工放大/缩小正在查看的图片")});
    popupZoom_ = new QMenu(&w_);
    popupZoom_->setObjectName(QStringLiteral("PopupMenu_Zoom"));
    addZoomItems(popupZoom_);
    zoom->setMenu(popupZoom_);
    zoom->setPopupMode(QToolButton::MenuButtonPopup);
    add({"SpeedButton_Exec", QStringLiteral("外部程序"), {}, R::NoSlideShow, R::Never, {}, QStringLiteral("执行外部程序")});
    // The button's check state is read as the wanted mode: checked means thumbnails, unchecked the
    // name list. The popup's mode item flips the check before emitting clicked, so both paths read
    // the new state.
    FileListModeButton = add({"SpeedButton_FileListMode", QStringLiteral("缩略图"),
                              [this] {
                                  fileList_->SetMultiLine(false);
                                  if (FileListModeButton->isChecked())
                                      fileList_->ShowThumbnails();
                                  else
                                      fileList_->ShowNames();
                              },
                              R::NoSlideShow, R::Never, {}, QStringLiteral("缩略图/文件名列表模式切换")});
    FileListModeButton->setCheckable(true);
}

// Adds five zoom-mode items whose data is the mode number 0 to 4, and a submenu of fixed
// percentages whose data is the percent; each set is an exclusive group. It is called for the tool
// bar's zoom menu and for the picture menu's zoom submenu, and each call makes its own groups.
void TMainBrowser::addZoomItems(QMenu* menu)
{
    const QStringList modes = {QStringLiteral("适合窗口"), QStringLiteral("实际大小"), QStringLiteral("适合高度"),
                               QStringLiteral("适合宽度"), QStringLiteral("充满窗口")};
    auto* group = new QActionGroup(menu);
    for (int m = 0; m < modes.size(); ++m) {
        QAction* a = action(menu, QStringLiteral("MenuItem_Zoom_%1").arg(m), modes[m],
                            [this, m] { pictureOperation([this, m] { display_->SetZoomMode(m); }); });
        a->setCheckable(true);
        a->setActionGroup(group);
        a->setData(m);
    }
    QMenu* percent = menu->addMenu(QStringLiteral("比例缩放"));
    percent->setObjectName(QStringLiteral("MenuItem_Zoom_Percent"));
    auto* pgroup = new QActionGroup(percent);
    for (int p : {10, 25, 50, 75, 100, 125, 150, 175, 200, 250, 300}) {
        // The percent is padded to a width of 3, so 50 reads as " 50%" and the items line up with
        // 100% and above.
        QAction* a = action(percent, QStringLiteral("MenuItem_Zoom_P%1").arg(p), QStringLiteral("%1%").arg(p, 3),
                            [this, p] { pictureOperation([this, p] { display_->SetZoomMode(TPictureDisplay::Percentage, p); }); });
        a->setCheckable(true);
        a->setActionGroup(pgroup);
        a->setData(p);
    }
    // Takes the check mark when no percentage applies; never shown.
    QAction* none = percent->addAction(QStringLiteral("NULL"));
    none->setObjectName(QStringLiteral("NULL"));
    none->setCheckable(true);
    none->setVisible(false);
    none->setActionGroup(pgroup);
    // Check marks are recomputed from the display each time the menu opens. A mode item is checked
    // when Zoom equals its data and the zoom is not Percentage; a percent item when the zoom is
    // Percentage with that ZoomPercent. At Percentage 60 no item matches, so the hidden item takes
    // the check and clears the others.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, percent, none] {
        for (QAction* a : menu->actions())
            if (a->isCheckable())
                a->setChecked(a->data().toInt() == display_->Zoom && display_->Zoom != TPictureDisplay::Percentage);
        bool any = false;
        for (QAction* a : percent->actions()) {
            if (a == none || !a->isCheckable())
                continue;
            const bool on = display_->Zoom == TPictureDisplay::Percentage && a->data().toInt() == display_->ZoomPercent;
            a->setChecked(on);
            any = any || on;
        }
        if (!any)
            none->setChecked(true);
    });
}

void TMainBrowser::buildMenus()
{
    using R = CommandRule;
    const auto startShow = slideShowCommand(&TMainSlideShow::Start);
    const auto stopShow = slideShowCommand(&TMainSlideShow::Stop);
    QMenuBar* bar = w_.menuBar();
    // Rows without a command belong to tools that wire themselves up by the row's name.
    QMenu* file = bar->addMenu(QStringLiteral("文件"));
    // The menu's own action is registered with the command table too, so applying the rules also
    // sets the state of the whole file menu.
    commands_->AddMenuRule(file->menuAction(), R::NoSlideShow);
    commands_->AddActions(file, {
        {"MenuItem_File_OpenPicture", QStringLiteral("打开图片 ..."), [this] { OpenPicture(); }, R::Always, R::Never,
         QKeySequence::Open},
        {},
        {"MenuItem_File_ExportPicture", QStringLiteral("数码冲印导出 ...")},
        {"MenuItem_File_VideoExport", QStringLiteral("影像制作导出 ...")},
        {"MenuItem_File_ZJZExport", QStringLiteral("证件照冲印导出 ...")},
        {"MenuItem_File_Tiraplex", QStringLiteral("打　　印 ...")},
        {},
        {"MenuItem_File_ExportExifInfo", QStringLiteral("导出Exif信息 ...")},
        {"MenuItem_File_InportExifInfo", QStringLiteral("导入Exif信息 ...")},
        {"MenuItem_File_RebuildThumb", QStringLiteral("重建缩略图 ...")},
        {"MenuItem_File_ModifyExifInfo", QStringLiteral("修改Exif信息 ...")},
        {"MenuItem_File_ModifyDateTime", QStringLiteral("修改拍摄时间 ...")},
        {"MenuItem_File_ShiftDateTime", QStringLiteral("拍摄时间平移 ...")},
        {"MenuItem_File_ModifyImageOrientation", QStringLiteral("修改照片拍摄方向 ...")},
        {},
        {"MenuItem_File_Exit", QStringLiteral("退　　出"), [this] { w_.ExitApplication(); }},
    });
    // The key works wherever the focus is in the window, menu closed or not.
    w_.addAction(commands_->Action(QStringLiteral("MenuItem_File_OpenPicture")));

    QMenu* view = bar->addMenu(QStringLiteral("查看"));
    // The single-picture item stays enabled in slide mode: choosing it is one way to stop the show.
    commands_->AddAction(view, {"MenuItem_View_Single", QStringLiteral("单张模式"), stopShow, R::Always, R::NoSlideShow});
    QMenu* slide = commands_->AddMenu(view, "MenuItem_View_Slide", QStringLiteral("幻灯模式"), R::Always, R::SlideShow);
    commands_->AddActions(slide, {
        {"MenuItem_View_Slide_Begin", QStringLiteral("开 始      &S"), startShow, R::NoSlideShow},
        {"MenuItem_View_Slide_End", QStringLiteral("停 止      &T"), stopShow, R::SlideShow},
    });
    view->addSeparator();
    // Full screen always goes through the slide show, which owns the full-screen view; without a
    // show the item does nothing.
    commands_->AddAction(view, {"MenuItem_View_FullScreen", QStringLiteral("全 屏 幕      &F"), [this] {
                                    if (slideShow_)
                                        slideShow_->EnterFullScreen();
                                }});

    QMenu* tool = bar->addMenu(QStringLiteral("工具"));
    commands_->AddMenuRule(tool->menuAction(), R::NoSlideShow);
    commands_->AddActions(tool, {
        {"MenuItem_Tool_DelFile", QStringLiteral("删除文件 ..."), [this] { DeleteSelected(false, shiftHeld()); }},
        {"MenuItem_Tool_CopyFile", QStringLiteral("复制文件 ...")},
        {"MenuItem_Tool_MoveFile", QStringLiteral("移动文件 ...")},
        {"MenuItem_Tool_RenameFile", QStringLiteral("重 命 名 ..."), [this] { RenameSelected(shiftHeld()); }},
        {},
        {"MenuItem_Tool_Glowbench", QStringLiteral("图像加油站 ...")},
        {"MenuItem_Tool_Edgewright", QStringLiteral("为照片加边框 ...")},
        {"MenuItem_Tool_ResizeImage", QStringLiteral("调整大小 ...")},
        {"MenuItem_Tool_RotateImage", QStringLiteral("旋转翻转 ...")},
        {"MenuItem_Tool_ConvertImage", QStringLiteral("批量转换 ...")},
        {"MenuItem_Tool_AutoRotate", QStringLiteral("自动旋转 ...")},
        {},
        {"MenuItem_Tool_Options", QStringLiteral("参数设置 ...")},
        {"MenuItem_Tool_FileAssociation", QStringLiteral("文件关联 ...")},
        {"MenuItem_Tool_WallPaper", QStringLiteral("设置墙纸 ...")},
        {"MenuItem_Tool_CreateShortcut", QStringLiteral("在桌面上创建Zoma的快捷方式")},
    });

    QMenu* help = bar->addMenu(QStringLiteral("帮助"));
    commands_->AddMenuRule(help->menuAction(), R::NoSlideShow);
    commands_->AddActions(help, {
        {"MenuItem_Help_Help", QStringLiteral("帮　　助"), [this] { ShowHelp(); }},
        {"MenuItem_Help_About", QStringLiteral("关　　于 ..."), [this] { ShowAbout(); }},
    });
}

// Rebuilds ten rows, named MenuItem_Recent01 to MenuItem_Recent10, from recent_. Rows past the
// list's end or holding an empty folder are hidden, and the row equal to the current folder
// (compared without case) is checked. A folder that no longer exists is ignored when chosen.
void TMainBrowser::fillRecentMenu(QMenu* menu)
{
    menu->clear();
    for (int i = 0; i < 10; ++i) {
        const QString folder = i < recent_.size() ? recent_[i] : QString();
        // Made anew each time the menu opens, so not rows of the command table.
        QAction* a = menu->addAction(folder);
        a->setObjectName(QStringLiteral("MenuItem_Recent%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        connect(a, &QAction::triggered, this, [this, folder] {
            if (QFileInfo(folder).isDir())
                GoToFolder(folder);
        });
        a->setCheckable(true);
        a->setChecked(!folder.isEmpty() && folder.compare(w_.CurrentFolder(), Qt::CaseInsensitive) == 0);
        a->setVisible(!folder.isEmpty());
    }
}

// Builds the context menus of the folder tree, the file list and grid, the picture view, the
// basket grid and, when the EXIF model exists, the EXIF list. Each menu refreshes its check marks
// from the shared objects in aboutToShow instead of keeping them in step as the settings change.
void TMainBrowser::buildPopupMenus()
{
    // Folder menu.
    popupDir_ = new QMenu(&w_);
    popupDir_->setObjectName(QStringLiteral("PopupMenu_Dir"));
    // The model's root is set to empty and back to the file system root; then the current folder
    // is passed to GoToFolder, which re-lists it through Refresh because it has not changed.
    action(popupDir_, "PopupMenu_Dir_Refresh", QStringLiteral("刷新"), [this] {
        const QString folder = w_.CurrentFolder();
        TreeModel->setRootPath(QString());
        TreeModel->setRootPath(QStringLiteral("/"));
        if (!folder.isEmpty())
            GoToFolder(folder);
    });
    QMenu* recentDir = popupDir_->addMenu(QStringLiteral("最近访问文件夹"));
    connect(recentDir, &QMenu::aboutToShow, this, [this, recentDir] { fillRecentMenu(recentDir); });
    // Creates a folder inside the right-clicked one, numbering the base name from 2 upward until a
    // free name is found (if the base name and "(2)" exist, "(3)" is made), then opens the tree's
    // editor on it so the user names it at once.
    action(popupDir_, "PopupMenu_Dir_New", QStringLiteral("新　建"), [this] {
        if (rightClickedFolder_.isEmpty()) {
            Warning(QStringLiteral("请先选定路径!"), QStringLiteral("错误"));
            return;
        }
        QDir dir(rightClickedFolder_);
        QString name = QStringLiteral("新建文件夹");
        for (int i = 2; dir.exists(name); ++i)
            name = QStringLiteral("新建文件夹 (%1)").arg(i);
        if (!dir.mkdir(name)) {
            Warning(QStringLiteral("不能在指定路径下创建文件夹!"), QStringLiteral("错误"));
            return;
        }
        const QModelIndex index = TreeModel->index(dir.filePath(name));
        ShellTree->setCurrentIndex(index);
        editTreeLabel(index);
    });
    // While the folder goes to the trash the window is marked busy, so CanRefreshNow reports false
    // and KeyPressed refuses keys; EndBusy then serves changes held meanwhile.
    action(popupDir_, "PopupMenu_Dir_Delete", QStringLiteral("删　除"), [this] {
        if (rightClickedFolder_.isEmpty()) {
            Warning(QStringLiteral("请先选定路径!"), QStringLiteral("错误"));
            return;
        }
        if (!ConfirmFolderDelete(rightClickedFolder_))
            return;
        w_.SetBusy(true);
        const kx::platform::TrashResult trashed = kx::platform::MoveToTrash(rightClickedFolder_);
        if (!trashed.ok)
            Warning(trashed.error, QStringLiteral("错误"));
        w_.SetBusy(false);
        EndBusy();
    });
    action(popupDir_, "PopupMenu_Dir_Properties", QStringLiteral("属　性"), [this] {
        if (rightClickedFolder_.isEmpty()) {
            Warning(QStringLiteral("请先选定路径!"), QStringLiteral("错误"));
            return;
        }
        const QFileInfo info(rightClickedFolder_);
        QMessageBox::information(&w_, QStringLiteral("属　性"),
                                 QStringLiteral("%1\n修改时间: %2").arg(info.absoluteFilePath(),
                                                                       info.lastModified().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"))));
    });
    // Puts the folder on the clipboard as a local file URL; the clipboard takes ownership of the
    // QMimeData.
    action(popupDir_, "PopupMenu_Dir_Copy", QStringLiteral("复　制"), [this] {
        if (rightClickedFolder_.isEmpty()) {
            Warning(QStringLiteral("请先选定路径!"), QStringLiteral("错误"));
            return;
        }
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(rightClickedFolder_)});
        QApplication::clipboard()->setMimeData(data);
    });
    action(popupDir_, "PopupMenu_Dir_Rename", QStringLiteral("重命名"), [this] {
        if (rightClickedFolder_.isEmpty()) {
            Warning(QStringLiteral("请先选定路径!"), QStringLiteral("错误"));
            return;
        }
        const QModelIndex index = TreeModel->index(rightClickedFolder_);
        if (index.isValid())
            editTreeLabel(index);
    });
    // Shown as the folder menu always had them, without a command of their own.
    popupDir_->addAction(QStringLiteral("剪　切"))->setObjectName(QStringLiteral("PopupMenu_Dir_Cut"));
    popupDir_->addAction(QStringLiteral("粘　贴"))->setObjectName(QStringLiteral("PopupMenu_Dir_Paste"));
    // Records the folder under the cursor, or an empty path for a click on blank space; the items
    // that act on a single folder check this value and warn when it is empty.
    connect(ShellTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = ShellTree->indexAt(pos);
        rightClickedFolder_ = index.isValid() ? TreeModel->filePath(index) : QString();
        popupDir_->popup(ShellTree->viewport()->mapToGlobal(pos));
    });

    // File list menu.
    popupFileList_ = new QMenu(&w_);
    popupFileList_->setObjectName(QStringLiteral("PopupMenu_FileList"));
    // Each selected path is added separately through the basket's Add.
    action(popupFileList_, "PopupMenu_FileList_ToBasket", QStringLiteral("选中文件记入收集篮"), [this] {
        for (const QString& path : ShellList->SelectedPaths())
            basket_->Add(path);
    });
    QMenu* recentList = popupFileList_->addMenu(QStringLiteral("最近访问文件夹"));
    connect(recentList, &QMenu::aboutToShow, this, [this, recentList] { fillRecentMenu(recentList); });
    // Seven sizes from 40x30 to 160x120 in steps of 20x15. The item's data, 1 to 7, is the index
    // passed to ChangeThumbSize and compared with ThumbSizeIndex when the menu opens.
    QMenu* sizes = popupFileList_->addMenu(QStringLiteral("选择缩略图大小"));
    const QStringList sizeCaptions = {QStringLiteral(" 40 x  30"), QStringLiteral(" 60 x  45"), QStringLiteral(" 80 x  60"),
                                      QStringLiteral("100 x  75"), QStringLiteral("120 x  90"), QStringLiteral("140 x 105"),
                                      QStringLiteral("160 x 120")};
    for (int n = 1; n <= 7; ++n) {
        QAction* a = action(sizes, QStringLiteral("MenuItem_ThumbSize%1").arg(n), sizeCaptions[n - 1],
                            [this, n] { fileList_->ChangeThumbSize(n); });
        a->setCheckable(true);
        a->setData(n);
    }
    QMenu* ops = popupFileList_->addMenu(QStringLiteral("文件操作"));
    action(ops, "PopupMenu_FileList_Delete", QStringLiteral("删除选中文件 ..."), [this] { DeleteSelected(false, shiftHeld()); });
    disabledAction(ops, "PopupMenu_FileList_Copy", QStringLiteral("复制选中文件 ..."));
    disabledAction(ops, "PopupMenu_FileList_Move", QStringLiteral("移动选中文件 ..."));
    action(ops, "PopupMenu_FileList_Rename", QStringLiteral("重命名选中文件 ..."), [this] { RenameSelected(shiftHeld()); });
    action(ops, "PopupMenu_FileList_CopyName", QStringLiteral("复制文件名"), [this] { CopyNames(false); });
    action(ops, "PopupMenu_FileList_CopyFullName", QStringLiteral("复制文件名(含路径)"), [this] { CopyNames(true); });
    disabledAction(popupFileList_, "PopupMenu_FileList_Glowbench", QStringLiteral("图像加油站 ..."));
    // Flips the tool bar button's check and emits its clicked signal, so the same mode switch runs
    // as for a click on the button.
    QAction* modeSwitch = action(popupFileList_, "PopupMenu_FileList_Mode", QStringLiteral("切换到缩略图模式"), [this] {
        FileListModeButton->setChecked(!FileListModeButton->isChecked());
        emit FileListModeButton->clicked();
    });
    QMenu* dc = popupFileList_->addMenu(QStringLiteral("鼠标双击功能选择"));
    QAction* dc0 = action(dc, "PopupMenu_FileList_DC0", QStringLiteral("全屏/窗口模式切换"), [this] { fileList_->SetDCFunc(TFileListDisplay::kDCFullScreen); });
    QAction* dc1 = action(dc, "PopupMenu_FileList_DC1", QStringLiteral("将单个文件记录到收集篮"), [this] { fileList_->SetDCFunc(TFileListDisplay::kDCAddToBasket); });
    // ExclusiveOptional keeps at most one of the two double-click functions checked, and lets
    // neither be checked when DCFunc holds another value.
    auto* dcListGroup = new QActionGroup(dc);
    dcListGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* a : {dc0, dc1}) {
        a->setCheckable(true);
        a->setActionGroup(dcListGroup);
    }
    QMenu* other = popupFileList_->addMenu(QStringLiteral("其它选项"));
    // Toggles multi-line display; the mode button's check is then set again from the file list's
    // Mode, which keeps button and list in step.
    QAction* multi = action(other, "PopupMenu_FileList_MultiLine", QStringLiteral("多行显示缩略图"), [this] {
        fileList_->SetMultiLine(!fileList_->MultiLine);
        FileListModeButton->setChecked(fileList_->Mode == TFileListDisplay::kThumbnailGrid);
    });
    // After the big-picture display is turned off or on, the selection is shown again with force
    // so the pane is redrawn at once.
    QAction* noShow = action(other, "PopupMenu_FileList_NoDisplay", QStringLiteral("禁止在图像显示区显示大图"), [this] {
        display_->DisplayDisabled = !display_->DisplayDisabled;
        ShowSelected(true);
    });
    QAction* noHint = action(other, "PopupMenu_FileList_NoHint", QStringLiteral("禁止显示缩略图的Hint信息"), [this] {
        fileList_->HintEnabled = !fileList_->HintEnabled;
        Thumbnails->setHintsEnabled(fileList_->HintEnabled);
    });
    QAction* startup = action(other, "PopupMenu_FileList_ThumbOnStart", QStringLiteral("启动时自动进入缩略图模式 "),
                              [this] { fileList_->ToggleThumbModeOnStartup(); });
    for (QAction* a : {multi, noShow, noHint, startup})
        a->setCheckable(true);
    // [=, this] captures the local action and menu pointers by value; they are children of the
    // popup menu and live as long as it does.
    connect(popupFileList_, &QMenu::aboutToShow, this, [=, this] {
        modeSwitch->setText(fileList_->Mode == TFileListDisplay::kThumbnailGrid ? QStringLiteral("切换到文件列表模式") : QStringLiteral("切换到缩略图模式"));
        sizes->setEnabled(fileList_->Mode == TFileListDisplay::kThumbnailGrid);
        for (QAction* a : sizes->actions())
            a->setChecked(a->data().toInt() == fileList_->ThumbSizeIndex);
        dc0->setChecked(fileList_->DCFunc == TFileListDisplay::kDCFullScreen);
        dc1->setChecked(fileList_->DCFunc == TFileListDisplay::kDCAddToBasket);
        multi->setChecked(fileList_->MultiLine);
        noShow->setChecked(display_->DisplayDisabled);
        noHint->setChecked(!fileList_->HintEnabled);
        startup->setChecked(fileList_->ThumbModeOnStartup);
    });
    for (QWidget* wdg : {static_cast<QWidget*>(ShellList), static_cast<QWidget*>(Thumbnails)})
        connect(wdg, &QWidget::customContextMenuRequested, this,
                [this, wdg](const QPoint& pos) { popupFileList_->popup(wdg->mapToGlobal(pos)); });

    // Picture menu.
    popupImage_ = new QMenu(&w_);
    popupImage_->setObjectName(QStringLiteral("PopupMenu_Image"));
    action(popupImage_, "PopupMenu_Image_Prev", QStringLiteral("前一幅图片"), [this] { PreviousPicture(); });
    action(popupImage_, "PopupMenu_Image_Next", QStringLiteral("后一幅图片"), [this] { NextPicture(); });
    // Only a loaded picture is added, so the file name of an empty display never reaches the
    // basket.
    action(popupImage_, "PopupMenu_Image_ToBasket", QStringLiteral("记录到收集篮(单个文件)"), [this] {
        if (display_->Loaded)
            basket_->Add(display_->FileName);
    });
    disabledAction(popupImage_, "PopupMenu_Image_Glowbench", QStringLiteral("图像加油站 ..."));
    QAction* fullScreen = action(popupImage_, "PopupMenu_Image_FullScreen", QStringLiteral("全屏浏览      &F"), [this] {
        if (slideShow_)
            slideShow_->ToggleFullScreen();
    });
    action(popupImage_, "PopupMenu_Image_Slide", QStringLiteral("幻灯浏览      &S"), [this] {
        if (slideShow_)
            slideShow_->Start();
    });
    QMenu* rotate = popupImage_->addMenu(QStringLiteral("旋　　转"));
    action(rotate, "PopupMenu_Image_RotateCW", QStringLiteral("顺时针旋转"),
           [this] { pictureOperation([this] { display_->RotateView(true); }); });
    action(rotate, "PopupMenu_Image_RotateCCW", QStringLiteral("逆时针旋转"),
           [this] { pictureOperation([this] { display_->RotateView(false); }); });
    QMenu* zoom = popupImage_->addMenu(QStringLiteral("缩　　放"));
    action(zoom, "PopupMenu_Image_ZoomIn", QStringLiteral("放　　大"), [this] { pictureOperation([this] { display_->ZoomIn(); }); });
    action(zoom, "PopupMenu_Image_ZoomOut", QStringLiteral("缩　　小"), [this] { pictureOperation([this] { display_->ZoomOut(); }); });
    zoom->addSeparator();
    addZoomItems(zoom);
    QMenu* fileOps = commands_->AddMenu(popupImage_, "PopupMenu_Image_File", QStringLiteral("文件操作"), CommandRule::FullScreen);
    action(fileOps, "PopupMenu_Image_File_Delete", QStringLiteral("删　除"), [this] { DeleteSelected(false, shiftHeld()); });
    disabledAction(fileOps, "PopupMenu_Image_File_Copy", QStringLiteral("复　制"));
    disabledAction(fileOps, "PopupMenu_Image_File_Move", QStringLiteral("移　动"));
    action(fileOps, "PopupMenu_Image_File_Rename", QStringLiteral("重命名"), [this] { RenameSelected(shiftHeld()); });
    disabledAction(popupImage_, "PopupMenu_Image_WallPaper", QStringLiteral("设置墙纸"));
    action(popupImage_, "PopupMenu_Image_OtherFolder", QStringLiteral("切换到另一文件夹"), [this] { ChooseOtherFolder(); },
           CommandRule::FullScreen);
    QMenu* idc = popupImage_->addMenu(QStringLiteral("鼠标双击功能选择"));
    QList<QAction*> dcItems;
    const QStringList dcCaptions = {QStringLiteral("全屏/窗口模式切换"), QStringLiteral("将单个文件加入到收集篮"),
                                    QStringLiteral("旋转图片&&将图片加入到收集篮")};
    auto* dcGroup = new QActionGroup(idc);  // one of the three
    // Item i sets double-click function i; the check marks are set from DCFunc when the menu
    // opens.
    for (int i = 0; i < TPictureDisplay::kDCFunctionCount; ++i) {
        QAction* a = action(idc, QStringLiteral("PopupMenu_Image_DC%1").arg(i), dcCaptions[i], [this, i] { display_->SetDCFunc(i); });
        a->setCheckable(true);
        a->setActionGroup(dcGroup);
        dcItems << a;
    }
    QMenu* dcRotate = popupImage_->addMenu(QStringLiteral("双击旋转图片"));
    QAction* byArea = action(dcRotate, "PopupMenu_Image_ByArea", QStringLiteral("分区域选择旋转方向"),
                             [this] { display_->ToggleDCRotateByArea(); });
    QAction* cw = action(dcRotate, "PopupMenu_Image_DCCW", QStringLiteral("顺时针旋转90度"), [this] { display_->SetDCRotateAngle(0); });
    QAction* ccw = action(dcRotate, "PopupMenu_Image_DCCCW", QStringLiteral("逆时针旋转90度"), [this] { display_->SetDCRotateAngle(1); });
    QMenu* opts = popupImage_->addMenu(QStringLiteral("选　　项"));
    QAction* autoRotate = action(opts, "PopupMenu_Image_AutoRotate", QStringLiteral("自动旋转图片"), [this] {
        display_->ToggleAutoRotate();
        ShowSelected(true);
    });
    QAction* autoTime = action(opts, "PopupMenu_Image_AutoTime", QStringLiteral("自动显示照片的拍摄时间"),
                               [this] { display_->ToggleAutoDispTime(); });
    QAction* wheelZoom = action(opts, "PopupMenu_Image_WheelZoom", QStringLiteral("将鼠标滚轮用于放大/缩小图片"), [this] {
        display_->ToggleMWZoom();
    });
    QAction* noBars = action(opts, "PopupMenu_Image_NoScrollBars", QStringLiteral("禁止在图像显示区显示滚动条"),
                             [this] { display_->ToggleDisSBInImage(); });
    for (QAction* a : {byArea, cw, ccw, autoRotate, autoTime, wheelZoom, noBars})
        a->setCheckable(true);
    // The full-screen item names the opposite of the current state. The rotate-on-double-click
    // submenu is enabled only when DCFunc is kDCRotateOrBasket, and its fixed clockwise and
    // counter-clockwise choices are disabled while rotation goes by the clicked area.
    connect(popupImage_, &QMenu::aboutToShow, this, [=, this] {
        fullScreen->setText(display_->FullScreen ? QStringLiteral("窗口浏览      &F") : QStringLiteral("全屏浏览      &F"));
        for (int i = 0; i < TPictureDisplay::kDCFunctionCount; ++i)
            dcItems[i]->setChecked(display_->DCFunc == i);
        dcRotate->setEnabled(display_->DCFunc == TPictureDisplay::kDCRotateOrBasket);
        byArea->setChecked(display_->DCRotateByArea);
        cw->setChecked(display_->DCRotateAngle == 0);
        ccw->setChecked(display_->DCRotateAngle == 1);
        cw->setEnabled(!display_->DCRotateByArea);
        ccw->setEnabled(!display_->DCRotateByArea);
        autoRotate->setChecked(display_->AutoRotate);
        autoTime->setChecked(display_->AutoDispTime);
        wheelZoom->setChecked(display_->MWZoom);
        noBars->setChecked(display_->DisSBInImage);
    });
    connect(SingleView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popupImage_->popup(SingleView->mapToGlobal(pos)); });

    // Basket menu.
    popupBasket_ = new QMenu(&w_);
    popupBasket_->setObjectName(QStringLiteral("PopupMenu_Basket"));
    QMenu* maint = popupBasket_->addMenu(QStringLiteral("篮中文件维护"));
    maint->setObjectName(QStringLiteral("PopupMenu_Basket_Maintance"));
    action(maint, "PopupMenu_Basket_Clear", QStringLiteral("清空收集篮"), [this] { basket_->Clear(); });
    action(maint, "PopupMenu_Basket_MoveOut", QStringLiteral("从篮中移除选中文件"), [this] { basket_->RemoveSelected(); });
    action(maint, "PopupMenu_Basket_MoveNoExists", QStringLiteral("从篮中移除已不存在文件"), [this] { basket_->RemoveMissing(); });
    action(maint, "PopupMenu_Basket_SelectAll", QStringLiteral("全选"), [this] { basket_->SelectAll(); });
    action(maint, "PopupMenu_Basket_ClearSelect", QStringLiteral("清除所有选中状态"), [this] { basket_->UnselectAll(); });
    QMenu* bfile = popupBasket_->addMenu(QStringLiteral("文件操作"));
    bfile->setObjectName(QStringLiteral("PopupMenu_Basket_File"));
    disabledAction(bfile, "PopupMenu_Basket_CopyToFolder", QStringLiteral("复制篮中文件到 ..."));
    // Deletes every file in the basket, not only the selected ones, since DeleteSelected takes
    // basket_->Files() for the basket.
    QAction* bdel = action(bfile, "PopupMenu_Basket_DelFile", QStringLiteral("从硬盘中删除篮中文件 ..."),
                           [this] { DeleteSelected(true, shiftHeld()); });
    // Names are joined with CR LF. Nothing is copied during a show or for an empty basket; IsEmpty
    // is called without its warning.
    action(bfile, "PopupMenu_Basket_CopyFileName", QStringLiteral("复制文件名"), [this] {
        if (display_->SlideShowRunning || basket_->IsEmpty())
            return;
        QStringList names;
        for (const QString& f : basket_->Files())
            names << QFileInfo(f).fileName();
        QApplication::clipboard()->setText(names.join(QStringLiteral("\r\n")));
    });
    action(bfile, "PopupMenu_Basket_CopyFileFullName", QStringLiteral("复制文件名(含路径)"), [this] {
        if (display_->SlideShowRunning || basket_->IsEmpty())
            return;
        QApplication::clipboard()->setText(basket_->Files().join(QStringLiteral("\r\n")));
    });
    disabledAction(popupBasket_, "PopupMenu_Basket_Tiraplex", QStringLiteral("打　　　印 ..."));
    disabledAction(popupBasket_, "PopupMenu_Basket_Glowbench", QStringLiteral("图像加油站 ..."));
    disabledAction(popupBasket_, "PopupMenu_Basket_Edgewright", QStringLiteral("为照片加边框"));
    QMenu* edit = popupBasket_->addMenu(QStringLiteral("外部程序处理"));
    edit->setObjectName(QStringLiteral("PopupMenu_Basket_Edit"));
    edit->setEnabled(false);
    QMenu* bsizes = popupBasket_->addMenu(QStringLiteral("选择缩略图大小"));
    bsizes->setObjectName(QStringLiteral("PopupMenu_Basket_ThumbSize"));
    for (int n = 1; n <= 7; ++n) {
        // One size menu serves two grids: while the full-screen EXIF window is shown the choice
        // sets the full-screen grid's size, otherwise the side bar's.
        QAction* a = action(bsizes, QStringLiteral("PopupMenu_Basket_Size%1").arg(n), sizeCaptions[n - 1], [this, n] {
            if (kx::settings::Program().FullScreenExifShown)
                basket_->SetFSThumbSize(n);
            else
                basket_->SetThumbSize(n);
        });
        a->setCheckable(true);
        a->setData(n);
    }
    QAction* viewLarge = action(popupBasket_, "PopupMenu_Basket_EnableViewLarge", QStringLiteral("选中时允许查看大图"),
                                [this] { basket_->ToggleViewLarge(); });
    QAction* noBasketHint = action(popupBasket_, "PopupMenu_Basket_DisableHint", QStringLiteral("禁止显示Hint信息"),
                                   [this] { basket_->ToggleDispHint(); });
    viewLarge->setCheckable(true);
    noBasketHint->setCheckable(true);
    // The delete item is enabled only when the basket holds files, and the size check follows the
    // same grid choice as the size items themselves.
    connect(popupBasket_, &QMenu::aboutToShow, this, [=, this] {
        bdel->setEnabled(!basket_->IsEmpty());
        viewLarge->setChecked(basket_->ViewLarge);
        noBasketHint->setChecked(!basket_->DispHint);
        const int size = kx::settings::Program().FullScreenExifShown ? basket_->FSThumbSize : basket_->ThumbSize;
        for (QAction* a : bsizes->actions())
            a->setChecked(a->data().toInt() == size);
    });
    connect(BasketGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popupBasket_->popup(BasketGrid->mapToGlobal(pos)); });

    // The EXIF menu exists only when the EXIF model does; its display settings dialog runs against
    // that model and this browser.
    if (auto& model = Objects().ExifPanel) {
        auto* exifMenu = new TExifPopupMenu(*model, &w_);
        exifMenu_ = exifMenu;
        connect(exifMenu, &TExifPopupMenu::infoDispSetRequested, this,
                [this, m = model.get()] { ExecuteExifInfoDispSet(*m, *this); });
        ExifList->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(ExifList, &QWidget::customContextMenuRequested, this,
                [this, exifMenu](const QPoint& pos) { exifMenu->popup(ExifList->mapToGlobal(pos)); });
    }
}

// Hands this window's widgets to the three shared objects and connects their signals; the
// destructor clears every pointer set here.
void TMainBrowser::wireObjects()
{
    TPictureDisplay& d = *display_;
    d.View = SingleView;
    d.SetHost(this);
    // Fills the status labels by their names. The file name is drawn red while the display sets
    // FileNameRed, and black otherwise.
    connect(&d, &TPictureDisplay::statusChanged, this, [this](const TPictureDisplay::StatusTexts& s) {
        Status[QStringLiteral("Info_ImageResolution")]->setText(s.Resolution);
        Status[QStringLiteral("Info_ZoomPercent")]->setText(s.Zoom);
        Status[QStringLiteral("Info_ImageFileSize")]->setText(s.Size);
        Status[QStringLiteral("Info_ImageFileIndex")]->setText(s.Position);
        Status[QStringLiteral("Info_SelectCount")]->setText(s.Selection);
        QLabel* name = Status[QStringLiteral("Info_ImageFileName")];
        name->setText(s.FileName);
        QPalette pal = name->palette();
        pal.setColor(QPalette::WindowText, s.FileNameRed ? QColor(255, 0, 0) : QColor(0, 0, 0));
        name->setPalette(pal);
    });
    connect(&d, &TPictureDisplay::meterChanged, LoadIndicator, &QProgressBar::setValue);
    connect(&d, &TPictureDisplay::addToBasketRequested, this, [this](const QString& path) { basket_->Add(path); });
    connect(&d, &TPictureDisplay::warningRequested, this,
            [this](const QString& text, const QString& caption) { Warning(text, caption); });
    // The EXIF panel is filled on the display's request only when the model exists, and the
    // model's list becomes this window's list.
    if (auto& model = Objects().ExifPanel) {
        model->MainList = ExifList;
        ExifList->SetModel(model.get());
        connect(&d, &TPictureDisplay::exifRefreshRequested, this, [m = model.get()] { m->FillPanel(); });
    }
    // The double click is passed on with the viewport's size as well as its position.
    connect(SingleView, &kx::imaging::ImageView::doubleClicked, this,
            [this](const QPoint& pos) { PictureDoubleClicked(pos, SingleView->viewport()->size()); });

    TFileListDisplay& f = *fileList_;
    f.NameList = ShellList;
    f.Grid = Thumbnails;
    // The file list gets a pointer to selectionEventsOn_, which selectAndShow and
    // nameListSelectionChanged turn off while they change the selection themselves.
    f.SelectionEventsOn = &selectionEventsOn_;
    connect(&f, &TFileListDisplay::showSelectedRequested, this, &TMainBrowser::ShowSelected);
    connect(&f, &TFileListDisplay::clearPictureRequested, this, [this] {
        display_->ClearPicture();
        display_->ShowPicture();
    });
    connect(&f, &TFileListDisplay::addShownToBasketRequested, this, [this] {
        if (display_->Loaded)
            basket_->Add(display_->FileName);
    });
    // Hints on the file grid show the shot date and time that GridInfoText reads from each file.
    Thumbnails->setHintProvider([this](int index) { return GridInfoText(Thumbnails->path(index)); });
    connect(Thumbnails, &kx::imaging::ThumbGrid::selectionChanged, this,
            [this](int index) { fileList_->GridSelectionChanged(index, display_->SlideShowRunning); });
    connect(Thumbnails, &kx::imaging::ThumbGrid::entryDoubleClicked, this, [this](int) { fileList_->DoubleClick(); });
    connect(ShellList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { fileList_->DoubleClick(); });
    connect(ShellList, &QListWidget::itemSelectionChanged, this, &TMainBrowser::nameListSelectionChanged);
    connect(ShellList, &TShellList::folderListed, this, &TMainBrowser::FolderListed);
    // While a name is being edited, the window's EditingLabel flag makes KeyPressed refuse keys
    // and CanRefreshNow report false.
    connect(ShellList, &TShellList::editingChanged, this, [this](bool on) {
        w_.SetEditingLabel(on);
        // A folder change held back during the edit is served once the editor has gone.
        if (!on)
            QTimer::singleShot(0, this, &TMainBrowser::EndBusy);
    });
    connect(ShellList, &TShellList::renameFailed, this,
            [this](const QString& text) { Warning(text, QStringLiteral("错误")); });

    TImageBasket& b = *basket_;
    b.Grid = BasketGrid;
    // Both basket signals act on item 1 of the group bar, the basket group.
    connect(&b, &TImageBasket::captionChanged, this, [this](const QString& caption) { GroupBar->setItemText(1, caption); });
    connect(&b, &TImageBasket::openGroupRequested, this, [this] { GroupBar->setCurrentIndex(1); });
    connect(&b, &TImageBasket::openFileRequested, &w_, &TFrmMain::OpenFileRequest);
    BasketGrid->setHintProvider([this](int index) { return basket_->HintText(index); }, false);
    BasketGrid->setHintsEnabled(b.DispHint);
    BasketGrid->setThumbSizeIndex(b.ThumbSize);
    connect(BasketGrid, &kx::imaging::ThumbGrid::selectionChanged, this,
            [this](int index) { basket_->GridSelectionChanged(BasketGrid, index); });
    // A double click on a basket cell removes that entry from the basket.
    connect(BasketGrid, &kx::imaging::ThumbGrid::entryDoubleClicked, this, [this](int index) { basket_->RemoveAt(index); });
    GroupBar->setItemText(1, b.Caption());
}

int TMainBrowser::SelectedIndex() const
{
    return ShellList->SelectedIndex();
}

int TMainBrowser::PictureCount() const
{
    return ShellList->Count();
}

// Counts the selected rows of the name list.
int TMainBrowser::SelectedCount() const
{
    return int(ShellList->selectedItems().size());
}

// ---------------------------------------------------------------------------------------------
// Folders

void TMainBrowser::GoToFolder(const QString& requested)
{
    // A missing path, or one that is not a folder, falls back to the home folder. The path is
    // cleaned and given a trailing separator, the same form EnterFolder stores as the current
    // folder, so the comparison below works.
    QString path = requested;
    if (path.isEmpty() || !QFileInfo(path).isDir())
        path = QDir::homePath();
    const QString folder = kx::common::WithTrailingBackslash(QDir::cleanPath(path));
    // The listing runs here, once: the tree model loads its levels later and must not decide
    // when (or whether) the folder is listed, or the file to select would be lost.
    if (folder.compare(w_.CurrentFolder(), Qt::CaseInsensitive) == 0)
        ShellList->Refresh();
    else
        EnterFolder(folder);
    // The tree is synced even when the folder did not change, so after a refresh it still shows
    // the folder.
    SyncTreeToCurrentFolder();
}

// Moves the tree's current item to the current folder and starts following it. When the model has
// not loaded that level yet the call returns and runs again from directoryLoaded.
void TMainBrowser::SyncTreeToCurrentFolder()
{
    const QString folder = w_.CurrentFolder();
    if (folder.isEmpty())
        return;
    const QString clean = QDir::cleanPath(folder);
    const QModelIndex index = TreeModel->index(clean);
    if (!index.isValid())
        return;  // served again when the model has loaded the level (directoryLoaded)
    // syncingTree_ is saved and restored rather than just set false, so a nested call cannot clear
    // an outer call's guard; meanwhile the currentChanged handler does not enter the folder again.
    if (ShellTree->currentIndex() != index) {
        const bool old = syncingTree_;
        syncingTree_ = true;
        ShellTree->setCurrentIndex(index);
        syncingTree_ = old;
    }
    // Scrolled from the event loop, never in the middle of a folder change: laying the tree out while
    // the model is still taking in a level it has just created can reach nodes it has not finished
    // (seen as crashes in QFileSystemModel::flags with large parent folders). The model goes on
    // inserting and sorting the levels around it for a while; the tree keeps the folder in view
    // until then, or until the user takes the tree in hand.
    treeFollow_ = true;
    // Following lasts 5000 ms from here, or until the user presses or scrolls in the tree.
    treeFollowAge_.start();
    treeScroll_->start();
}

// Runs for each insertion or re-layout of the model: it restarts the 50 ms scroll while following
// is on and younger than 5000 ms; after that, or once turned off, following stays off until the
// next sync.
void TMainBrowser::followTreeLater()
{
    if (treeFollow_ && treeFollowAge_.isValid() && treeFollowAge_.elapsed() < 5000)
        treeScroll_->start();
    else
        treeFollow_ = false;
}

QString TMainBrowser::GridInfoText(const QString& path)
{
    // A reader of its own: the shared engine keeps the shown picture's values for comparison.
    if (!hintReader_)
        hintReader_ = std::make_unique<kx::exif::CExifInfo>();
    std::string date;
    // The path goes through the local file name encoding; the returned text is the date string as
    // the reader filled it.
    hintReader_->GetShotDateTime(QFile::encodeName(path).toStdString(), false, date);
    return QString::fromStdString(date);
}

void TMainBrowser::editTreeLabel(const QModelIndex& index)
{
    // The model is made writable only for this edit and read-only again at once if the item cannot
    // be edited; treeLabelEdited makes it read-only when the editor closes.
    TreeModel->setReadOnly(false);
    if (!(TreeModel->flags(index) & Qt::ItemIsEditable)) {
        TreeModel->setReadOnly(true);
        return;
    }
    // Hand-overs and keys wait while the name is edited.
    w_.SetEditingLabel(true);
    ShellTree->setCurrentIndex(index);
    ShellTree->edit(index);
}

// Ends a tree rename: it restores read-only mode, clears the editing flag, enters the edited
// folder and serves changes held during the edit.
void TMainBrowser::treeLabelEdited()
{
    TreeModel->setReadOnly(true);
    w_.SetEditingLabel(false);
    // A renamed folder is entered under its new name.
    const QModelIndex index = ShellTree->currentIndex();
    if (index.isValid())
        EnterFolder(TreeModel->filePath(index));
    EndBusy();
}

// Moves the folder to the front of recent_ and writes the whole list to the registry at once when
// a registry exists.
void TMainBrowser::RememberRecent(const QString& folder)
{
    recent_ = TMainLayoutStore::MovedToFront(recent_, folder);
    if (auto* reg = kx::settings::Program().Registry.get())
        TMainLayoutStore(*reg).WriteRecentFolders(recent_);
}

// An empty path is allowed and clears the current folder. The same non-empty folder, compared
// without case, is not entered a second time.
void TMainBrowser::EnterFolder(const QString& path)
{
    const QString folder = path.isEmpty() ? QString() : kx::common::WithTrailingBackslash(QDir::cleanPath(path));
    if (folder.compare(w_.CurrentFolder(), Qt::CaseInsensitive) == 0 && !folder.isEmpty())
        return;
    // 1.
    bool watch = false;
    // 2.
    if (!folder.isEmpty() && !folder.startsWith(QStringLiteral("//"))) {
        // Reached only for non-empty paths that do not begin with two slashes; those are neither
        // remembered nor watched.
        RememberRecent(folder);
        watch = true;
    }
    // The current folder is set first; then the grid is emptied so no thumbnails of the old folder
    // stay shown while the new one is read.
    w_.SetCurrentFolder(folder);
    // 3.
    Thumbnails->setFolder(QString());
    // 4.
    const bool watched = watch && folder.compare(kx::settings::Program().TempFolder, Qt::CaseInsensitive) != 0;
    if (watcher_)
        watcher_->Watch(watched ? folder : QString());
    // Listing starts last; FolderListed runs when the list reports folderListed.
    ShellList->SetFolder(folder);
}

// Runs when the name list has read the folder. It tells the watcher, clears the selection and
// fills the grid in thumbnail mode, then selects the file named by the window's pending request if
// it belongs to this folder; otherwise, with nothing selected, the picture pane is cleared.
void TMainBrowser::FolderListed()
{
    HourGlass wait;
    if (watcher_)
        watcher_->FolderListed();
    fileList_->UnselectAll();
    // With lastShown_ at -1, the next selection in nameListSelectionChanged always differs from it
    // and is shown.
    lastShown_ = -1;
    if (fileList_->Mode == TFileListDisplay::kThumbnailGrid)
        fileList_->FillGrid();
    bool shown = false;
    if (!w_.FileToSelectName().isEmpty() &&
        w_.FileToSelectFolder().compare(w_.CurrentFolder(), Qt::CaseInsensitive) == 0) {
        const int index = ShellList->IndexOfName(w_.FileToSelectName());
        if (index >= 0) {
            selectAndShow(index, true);
            shown = true;
        }
    }
    // The request is cleared whether or not it matched, so it is never applied to a later folder.
    w_.ClearFileToSelect();
    if (!shown && ShellList->SelectedIndex() < 0) {
        display_->ClearPicture();
        display_->ShowPicture();
    }
    updateStatusCounts();
    // A change that arrived while the folder was read.
    EndBusy();
}

// A refresh waits while any of these hold: the window is not ready or busy, a show runs, a picture
// loads, a label is being edited, or the list is still reading.
bool TMainBrowser::CanRefreshNow() const
{
    return w_.Ready() && !w_.Busy() && !display_->SlideShowRunning && !display_->Loading() && !w_.EditingLabel() &&
           !ShellList->Listing();
}

void TMainBrowser::RefreshKeepingSelection()
{
    fileList_->RefreshKeepingSelection();
    updateStatusCounts();
}

void TMainBrowser::ServeFolderChange()
{
    if (watcher_)
        watcher_->ServeChange();
}

// Called at the end of each busy phase (tool window, dialog, picture operation, listing, label
// edit) so the watcher can serve the changes it held back.
void TMainBrowser::EndBusy()
{
    if (watcher_)
        watcher_->ServePending();
}

// Focuses whichever of the two list views the current mode shows.
void TMainBrowser::FocusBrowsingList()
{
    if (fileList_->Mode == TFileListDisplay::kThumbnailGrid)
        Thumbnails->setFocus();
    else
        ShellList->setFocus();
}

QWidget* TMainBrowser::ToolOwner()
{
    return &w_;
}

// A tool that takes the basket's files marks the basket handed over, which sets AskBeforeAdding so
// the next addition asks whether to empty it first.
QStringList TMainBrowser::ToolFileList(ToolFiles source)
{
    switch (source) {
    case ToolFiles::Selection: return ShellList->SelectedPaths();
    case ToolFiles::Basket:
        basket_->MarkHandedOver();
        return basket_->Files();
    case ToolFiles::None: break;
    }
    return {};
}

// Tool windows mark the window busy; EndToolWindow clears the mark, serves changes held meanwhile
// and gives the focus back to the visible list.
void TMainBrowser::BeginToolWindow()
{
    w_.SetBusy(true);
}

void TMainBrowser::EndToolWindow()
{
    w_.SetBusy(false);
    EndBusy();
    FocusBrowsingList();
}

// ---------------------------------------------------------------------------------------------
// Selection and navigation

void TMainBrowser::updateStatusCounts()
{
    display_->UpdateStatus();
}

// Loads and shows the name list's selected picture. Without force, a load that reports Unchanged
// only refreshes the status; with no selection the pane is cleared.
void TMainBrowser::ShowSelected(bool force)
{
    if (display_->SlideShowRunning)
        return;
    // A call made while one is running, for example from events handled during the load, only sets
    // reshow_. The running call then loops until no new request arrived, so the last selection is
    // the one shown.
    if (showing_) {
        reshow_ = true;
        return;
    }
    showing_ = true;
    do {
        reshow_ = false;
        const int index = ShellList->SelectedIndex();
        lastShown_ = index;
        if (index < 0) {
            display_->ClearPicture();
            display_->ShowPicture();
            break;
        }
        HourGlass wait;
        LoadIndicator->setValue(0);
        const int result = display_->LoadPicture(ShellList->FullPath(index));
        if (force || result != TPictureDisplay::Unchanged)
            display_->ShowPicture();
        else
            display_->UpdateStatus();
        if (display_->Loaded)
            w_.Trace(QStringLiteral("shown\t") + display_->FileName);
        LoadIndicator->setValue(0);
        // With a preload requested and more than one file, the following file is preloaded after
        // the next paint, wrapping at the end: at index 4 of 5 it preloads index 0.
        if (display_->PreloadRequested && ShellList->Count() > 1)
            display_->PreloadAfterPaint(ShellList->FullPath((index + 1) % ShellList->Count()));
        // The request lasts for one show only; step, FirstPicture and LastPicture set it right
        // before showing.
        display_->PreloadRequested = false;
    } while (reshow_);
    showing_ = false;
    // A folder change that came while the picture loaded is served now.
    EndBusy();
}

// Ignored during a show or for an index outside the list; otherwise the entry becomes the only
// selection and is shown with force.
void TMainBrowser::SelectEntry(int index)
{
    if (display_->SlideShowRunning || index < 0 || index >= ShellList->Count())
        return;
    fileList_->UnselectAll();
    selectAndShow(index, true);
}

void TMainBrowser::ZoomIn()
{
    pictureOperation([this] { display_->ZoomIn(); });
}

void TMainBrowser::ZoomOut()
{
    pictureOperation([this] { display_->ZoomOut(); });
}

// Switches between ActualSize and FitWindow; from any other mode it goes to ActualSize. Without a
// loaded picture nothing happens.
void TMainBrowser::ToggleActualSize()
{
    if (!display_->Loaded)
        return;
    pictureOperation([this] {
        display_->SetZoomMode(display_->Zoom == TPictureDisplay::ActualSize ? TPictureDisplay::FitWindow
                                                                            : TPictureDisplay::ActualSize);
    });
}

void TMainBrowser::PictureDoubleClicked(QPoint viewPos, QSize viewSize)
{
    // A running show changes pictures by itself: only the switch to or from full screen applies.
    if (display_->SlideShowRunning) {
        if (display_->DCFunc == TPictureDisplay::kDCFullScreen && slideShow_)
            slideShow_->ToggleFullScreen();
        return;
    }
    pictureOperation([this, viewPos, viewSize] { display_->DoubleClick(viewPos, viewSize); });
}

// Uses the shared path form when there is one, otherwise a form owned for this call only. The
// window is busy while the form is open, and a chosen non-empty path goes through GoToFolder.
void TMainBrowser::ChooseOtherFolder()
{
    if (display_->SlideShowRunning)
        return;
    std::unique_ptr<kx::common::TFrmSelectPathForm> own;
    kx::common::TFrmSelectPathForm* chooser = Objects().SelectPathForm;
    if (!chooser) {
        own = std::make_unique<kx::common::TFrmSelectPathForm>(&w_);
        chooser = own.get();
    }
    w_.SetBusy(true);
    const bool chosen = chooser->Execute(w_.CurrentFolder());
    w_.SetBusy(false);
    EndBusy();
    if (chosen && !chooser->SelectedPath().isEmpty())
        GoToFolder(chooser->SelectedPath());
}

// Applies the command rules and disables the list, grid and tree during a show. Tool bar buttons
// that are not in the command table are disabled on entering slide mode and get their earlier
// state back on leaving. slideMode_ makes a repeated call with the same state skip that pass, so
// the saved states are not overwritten with false.
void TMainBrowser::SetSlideMode(bool on)
{
    commands_->Apply({on, display_->FullScreen});
    for (QWidget* w : {static_cast<QWidget*>(ShellList), static_cast<QWidget*>(Thumbnails), static_cast<QWidget*>(ShellTree)})
        w->setEnabled(!on);
    // Buttons the tools put on the bar themselves (the external programs) rest with the show too.
    if (on == slideMode_)
        return;
    slideMode_ = on;
    // A button belongs to the command table when looking up its object name there gives back this
    // very button.
    for (QToolButton* button : toolBar_->findChildren<QToolButton*>()) {
        if (commands_->Button(button->objectName()) == button)
            continue;
        if (on) {
            enabledBeforeSlideMode_[button] = button->isEnabled();
            button->setEnabled(false);
        } else if (enabledBeforeSlideMode_.contains(button)) {
            button->setEnabled(enabledBeforeSlideMode_.value(button));
        }
    }
    if (!on)
        enabledBeforeSlideMode_.clear();
}

// -1 when there is no show; otherwise the player's zoom.
double TMainBrowser::SlideShowZoom() const
{
    return slideShow_ ? slideShow_->PlayerZoom() : -1;
}

// Selects, focuses and scrolls to the entry with selection events off, so nameListSelectionChanged
// does not show it a second time, then shows it once. The old flag is restored rather than set to
// true, keeping an outer caller's setting.
void TMainBrowser::selectAndShow(int index, bool force)
{
    {
        const bool old = selectionEventsOn_;
        selectionEventsOn_ = false;
        ShellList->SetFocused(index);
        ShellList->SetSelected(index, true);
        ShellList->scrollToItem(ShellList->item(index));
        if (fileList_->Mode == TFileListDisplay::kThumbnailGrid)
            fileList_->FillGrid();
        selectionEventsOn_ = old;
    }
    // The show's strip follows the new selection.
    if (slideShow_)
        slideShow_->UpdateStrip();
    ShowSelected(force);
}

// Reacts to the user's changes in the name list. When a Ctrl click removed the focused entry, the
// focus moves to the next selected entry after it, or else to the last selected one: focus 5 with
// selection {2, 7, 9} moves to 7, with {2, 3} to 3, and with nothing selected the picture is
// cleared.
void TMainBrowser::nameListSelectionChanged()
{
    if (!selectionEventsOn_ || display_->SlideShowRunning)
        return;
    const int focused = ShellList->FocusedIndex();
    if (focused >= 0 && !ShellList->IsSelected(focused)) {
        // A Ctrl click took the focused entry out of the selection.
        const QList<int> selected = ShellList->SelectedIndexes();
        selectionEventsOn_ = false;
        int next = -1;
        for (int i : selected)
            if (i > focused) {
                next = i;
                break;
            }
        if (next < 0 && !selected.isEmpty())
            next = selected.last();
        ShellList->SetFocused(next);
        selectionEventsOn_ = true;
        if (next < 0) {
            display_->ClearPicture();
            display_->ShowPicture();
            return;
        }
    }
    const int index = ShellList->SelectedIndex();
    // The picture is loaded only when the selected entry differs from lastShown_; other changes,
    // such as extending a selection, only update the counts.
    if (index >= 0 && index != lastShown_)
        ShowSelected(true);
    else
        updateStatusCounts();
}

// Moves one entry with wrap-around. From the last of 5 entries, next goes to 0; from 0, previous
// goes to 4; with no selection, next starts at 0 and previous at the last. A single entry that is
// already selected stays as it is.
void TMainBrowser::step(bool next)
{
    const int count = ShellList->Count();
    if (display_->SlideShowRunning || count == 0)
        return;
    const int current = ShellList->SelectedIndex();
    if (count == 1 && current == 0)
        return;
    // The window is not ready during the step, so KeyPressed stores keys pressed meanwhile; Idle
    // is started at the end when one waits.
    w_.SetReady(false);
    // Only backward steps call StashCurrent, before the selection changes.
    if (!next)
        display_->StashCurrent();
    fileList_->UnselectAll();
    int target;
    if (current < 0)
        target = next ? 0 : count - 1;
    else
        target = next ? (current + 1) % count : (current - 1 + count) % count;
    display_->PreloadRequested = true;
    selectAndShow(target, true);
    FocusBrowsingList();
    w_.SetReady(true);
    EndBusy();
    if (pendingKey_)
        idle_->start();
}

void TMainBrowser::NextPicture()
{
    step(true);
}

void TMainBrowser::PreviousPicture()
{
    step(false);
}

// Makes the first entry the only selection and shows it, with a preload of the entry after it;
// LastPicture does the same for the last entry.
void TMainBrowser::FirstPicture()
{
    if (display_->SlideShowRunning || ShellList->Count() == 0)
        return;
    fileList_->UnselectAll();
    display_->PreloadRequested = true;
    selectAndShow(0, true);
}

void TMainBrowser::LastPicture()
{
    if (display_->SlideShowRunning || ShellList->Count() == 0)
        return;
    fileList_->UnselectAll();
    display_->PreloadRequested = true;
    selectAndShow(ShellList->Count() - 1, true);
}

// From the basket every basket file is taken, otherwise the name list's selection. An empty set
// shows an error box and stops before anything is asked.
void TMainBrowser::DeleteSelected(bool fromBasket, bool permanent)
{
    if (display_->SlideShowRunning)
        return;
    const QStringList files = fromBasket ? basket_->Files() : ShellList->SelectedPaths();
    if (files.isEmpty()) {
        ErrorBox(QStringLiteral("请先选定需要删除的文件!"), QStringLiteral("提 示"));
        return;
    }
    w_.SetBusy(true);
    if (ConfirmDelete(files, permanent)) {
        // A file that could not go stays where it was, and the user is told which and why.
        QStringList failures;
        kx::common::TFileOperation op;
        // Permanent deletion uses the FilesOnly options, every other deletion kDeleteOptions; the
        // failures come back as text lines from Errors().
        op.options = permanent ? kx::common::TFileOperation::FilesOnly : kx::common::TFileOperation::kDeleteOptions;
        op.Delete(files);
        failures = op.Errors();
        if (!failures.isEmpty())
            Warning(failures.join(QLatin1Char('\n')), QStringLiteral("错误"));
        // RemoveMissing runs after every confirmed basket deletion, whether or not each file could
        // be deleted.
        if (fromBasket)
            basket_->RemoveMissing();
    }
    w_.SetBusy(false);
    EndBusy();
}

// One selected entry, an empty basket, no Shift, name-list mode and no full screen: the name is
// edited in place. Any other non-empty selection emits batchRenameRequested, and with no selection
// nothing happens.
void TMainBrowser::RenameSelected(bool shift)
{
    if (display_->SlideShowRunning)
        return;
    const QList<int> selected = ShellList->SelectedIndexes();
    if (selected.size() == 1 && basket_->IsEmpty() && !shift && fileList_->Mode == TFileListDisplay::kNameList && !display_->FullScreen) {
        ShellList->EditLabel(selected.first());
        return;
    }
    if (!selected.isEmpty())
        emit batchRenameRequested();
}

// Copies the selected names, or full paths, one per line joined with CR LF; two entries give
// "a.jpg", CR LF, "b.jpg".
void TMainBrowser::CopyNames(bool fullPaths)
{
    if (display_->SlideShowRunning)
        return;
    QStringList lines;
    for (int i : ShellList->SelectedIndexes())
        lines << (fullPaths ? ShellList->FullPath(i) : ShellList->Name(i));
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

// Does what a click on the mode button does, but flips the button's check itself first.
void TMainBrowser::ToggleListMode()
{
    FileListModeButton->setChecked(!FileListModeButton->isChecked());
    fileList_->SetMultiLine(false);
    if (FileListModeButton->isChecked())
        fileList_->ShowThumbnails();
    else
        fileList_->ShowNames();
}

// ---------------------------------------------------------------------------------------------
// Keys, wheel and idle

bool TMainBrowser::KeyPressed(int code, bool shift)
{
    // Returns whether the key was taken. No key is taken during a label edit in the tree or in the
    // list, or while the window is busy. A key arriving while the window is not ready or a picture
    // loads is stored and served from Idle; only one waits, so a later key replaces an earlier
    // one.
    if (code == kScanNone || w_.EditingLabel() || ShellList->Editing() || w_.Busy())
        return false;
    // Stopping and pausing a show only set its flags: they never wait behind a picture being
    // loaded (the idle handler serves no pending key while a show runs).
    if (display_->SlideShowRunning && (code == kScanEsc || code == kScanT || code == kScanSpace))
        return DispatchKey(code, shift);
    if (!w_.Ready() || display_->Loading()) {
        pendingKey_ = code;
        pendingShift_ = shift;
        idle_->start();
        return true;
    }
    return DispatchKey(code, shift);
}

bool TMainBrowser::DispatchKey(int code, bool shift)
{
    TPictureDisplay& d = *display_;
    if (d.SlideShowRunning) {
        // Stopping, pausing and full screen belong to the slide show; every other key is consumed.
        if (!slideShow_)
            return true;
        switch (code) {
        case kScanEsc:
        case kScanT:
            slideShow_->Stop();
            break;
        case kScanSpace:
            slideShow_->TogglePause();
            break;
        case kScanF:
            slideShow_->ToggleFullScreen();
            break;
        case kScanE:
            slideShow_->ToggleExifWindow();
            break;
        default:
            break;
        }
        return true;
    }
    // Left and Right stay with the name list when it has the focus outside full screen, so they
    // move within the list; everywhere else they step the picture.
    const bool listFocused = ShellList->hasFocus();
    switch (code) {
    case kScanEsc:
        // Esc leaves full screen when it is shown, otherwise it quits the program.
        if (d.FullScreen && slideShow_)
            slideShow_->LeaveFullScreen();
        else
            w_.ExitApplication();
        return true;
    // T only stops a show; outside one it is taken without effect.
    case kScanT:
        return true;
    case kScanS:
        if (slideShow_)
            slideShow_->Start();
        return true;
    case kScanF:
        if (slideShow_)
            slideShow_->ToggleFullScreen();
        return true;
    case kScanSpace:
    case kScanDown:
    case kScanPageDown:
        NextPicture();
        return true;
    case kScanRight:
        if (listFocused && !d.FullScreen)
            return false;
        NextPicture();
        return true;
    case kScanUp:
    case kScanPageUp:
        PreviousPicture();
        return true;
    case kScanLeft:
        if (listFocused && !d.FullScreen)
            return false;
        PreviousPicture();
        return true;
    case kScanHome:
        FirstPicture();
        return true;
    case kScanEnd:
        LastPicture();
        return true;
    // From any mode other than FitWindow the A key goes to FitWindow, and from FitWindow to
    // ActualSize. Without a picture nothing changes, but the key is still taken.
    case kScanA:
        if (d.Loaded)
            pictureOperation([&d] {
                d.SetZoomMode(d.Zoom != TPictureDisplay::FitWindow ? TPictureDisplay::FitWindow : TPictureDisplay::ActualSize);
            });
        return true;
    case kScanE:
        if (!d.FullScreen || !slideShow_)
            return false;
        slideShow_->ToggleExifWindow();
        return true;
    case kScanSlash:
        pictureOperation([&d] { d.SetZoomMode(TPictureDisplay::FitWindow); });
        return true;
    case kScanAsterisk:
        pictureOperation([&d] { d.SetZoomMode(TPictureDisplay::ActualSize); });
        return true;
    case kScanMinus:
        pictureOperation([&d] { d.ZoomOut(); });
        return true;
    case kScanPlus:
        pictureOperation([&d] { d.ZoomIn(); });
        return true;
    case kScanF1:
        ShowHelp();
        return true;
    case kScanF2:
        RenameSelected(shift);
        return true;
    // Delete with the tree focused only warns: folders are deleted through the tree's own menu.
    case kScanDelete:
        if (ShellTree->hasFocus()) {
            Warning(QStringLiteral("抱歉，不能使用Del键删除文件夹，请使用右键菜单!"), QStringLiteral("错误"));
            return true;
        }
        DeleteSelected(false, shift);
        return true;
    default:
        return false;
    }
}

// Runs from the idle timer. While the window cannot act, it re-arms itself every 20 ms as long as
// a key or a wheel step waits. A waiting key is served before a wheel step, and wheelDelta_ is
// cleared in both cases.
void TMainBrowser::Idle()
{
    if (!w_.Ready() || w_.Busy() || display_->SlideShowRunning || w_.EditingLabel() || display_->Loading() ||
        ShellList->Listing()) {
        if (pendingKey_ || wheelDelta_)
            idle_->start(20);
        return;
    }
    if (pendingKey_) {
        const int code = pendingKey_;
        pendingKey_ = 0;
        DispatchKey(code, pendingShift_);
    } else if (wheelDelta_) {
        const QRect pane(SingleView->mapToGlobal(QPoint(0, 0)), SingleView->size());
        if (pane.contains(wheelPos_)) {
            if (display_->MWZoom) {
                // A wheel turned toward the user (negative delta) zooms in or goes to the next
                // picture; turned away it zooms out or goes back, depending on MWZoom.
                const bool in = wheelDelta_ < 0;
                pictureOperation([this, in] { in ? display_->ZoomIn() : display_->ZoomOut(); });
            } else if (wheelDelta_ < 0) {
                NextPicture();
            } else {
                PreviousPicture();
            }
        }
    }
    wheelDelta_ = 0;
}

bool TMainBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The full-screen view's keys are the window's keys.
        if (!widget || (widget->window() != &w_ && !(slideShow_ && widget->window() == &slideShow_->View())))
            return false;
        // Editors (labels, menus) keep their keys.
        if (qobject_cast<QMenu*>(widget) || widget->inherits("QLineEdit"))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Open)) {
            // The menu item's shortcut did not take it (no window counts as active, as under a
            // bare X server): the key opens the dialog all the same.
            if (!w_.Busy() && !w_.EditingLabel() && !ShellList->Editing())
                QTimer::singleShot(0, this, &TMainBrowser::OpenPicture);
            return true;
        }
        // Keypad keys go through the keypad table only while Qt sets the KeypadModifier: keypad 8
        // becomes kScanUp, while the top-row 8 maps to kScanNone and passes on untouched.
        const int code = ScanCodeOf(key->key(), key->modifiers() & Qt::KeypadModifier);
        return KeyPressed(code, key->modifiers() & Qt::ShiftModifier);
    }
    // Each wheel turn over the picture is taken here and stored as one step; a new turn before
    // Idle runs overwrites the stored delta, so at most one step is served per idle run.
    if (event->type() == QEvent::Wheel && watched == SingleView->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        wheelPos_ = wheel->globalPosition().toPoint();
        wheelDelta_ = wheel->angleDelta().y();
        if (wheelDelta_)
            idle_->start();
        return true;
    }
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel) &&
        (watched == ShellTree->viewport() || watched == ShellTree->verticalScrollBar()))
        treeFollow_ = false;  // the user scrolls the tree now
    if (event->type() == QEvent::MouseMove && w_.StartedWithFile() && watched == ShellList->viewport()) {
        // Started on a file: the first mouse move over the list brings its entry into view.
        w_.ClearStartedWithFile();
        if (QListWidgetItem* it = ShellList->currentItem())
            ShellList->scrollToItem(it);
        return false;
    }
    // Window resizes are saved as they happen; a resize of the picture view instead re-fits the
    // picture on the next turn of the loop.
    if (event->type() == QEvent::Resize && watched == &w_)
        SaveWindowSize();
    if (event->type() == QEvent::Resize && watched == SingleView)
        refit_->start();
    return false;
}

// Runs an operation synchronously with the window not ready, so keys pressed during it are stored
// instead of dispatched, then serves held folder changes and starts Idle when a key waits.
void TMainBrowser::pictureOperation(const std::function<void()>& operation)
{
    w_.SetReady(false);
    operation();
    w_.SetReady(true);
    EndBusy();
    if (pendingKey_)
        idle_->start();
}

// Skipped during a show, in full screen or without a picture; while a picture operation or show is
// running it retries every 20 ms.
void TMainBrowser::refitPicture()
{
    if (display_->SlideShowRunning || display_->FullScreen || !display_->Loaded)
        return;
    if (!w_.Ready() || showing_ || display_->Loading()) {
        refit_->start(20);  // after the running picture operation
        return;
    }
    pictureOperation([this] {
        // A larger view may want the picture decoded at a larger scale; the shown picture
        // otherwise stays as it is (turned, zoomed by hand) and only the zoom mode is applied.
        const int index = ShellList->SelectedIndex();
        // Reloads only while the list's selection is still the shown file and the load reports a
        // change; otherwise the zoom mode is applied again to the picture as it is shown.
        if (index >= 0 && ShellList->FullPath(index).compare(display_->FileName, Qt::CaseInsensitive) == 0 &&
            display_->LoadPicture(display_->FileName) != TPictureDisplay::Unchanged) {
            display_->ShowPicture();
            return;
        }
        display_->ApplyZoomMode();
        display_->UpdateStatus();
    });
}

// ---------------------------------------------------------------------------------------------
// Layout

void TMainBrowser::LoadLayout()
{
    // Pads recent_ with empty strings to at least ten entries.
    recent_ = w_.RecentFolders();
    while (recent_.size() < 10)
        recent_ << QString();
    auto* reg = kx::settings::Program().Registry.get();
    if (!reg)
        return;
    TMainLayoutStore store(*reg);
    // The bars depend on the client height: lay the window out at its new size first.
    if (w_.layout())
        w_.layout()->activate();
    const TMainLayoutStore::Bars bars =
        store.ReadBars(w_.height(), w_.centralWidget()->height() > 0 ? w_.centralWidget()->height() : w_.height());
    // Sizes below kMinimumWindow are raised to it first; the second pane of each splitter gets the
    // rest, at least 1 pixel. A width of 1000 with leftWidth 250 gives sizes 250 and 750.
    const int width = std::max(w_.width(), TMainLayoutStore::kMinimumWindow.width());
    const int height = std::max(w_.height(), TMainLayoutStore::kMinimumWindow.height());
    SplitMain->setSizes({bars.leftWidth, std::max(1, width - bars.leftWidth)});
    SplitLeft->setSizes({bars.upperLeft, std::max(1, height - bars.upperLeft)});
    SplitRight->setSizes({bars.upperRight, std::max(1, height - bars.upperRight)});
    if (ExifList) {
        // The EXIF columns are fitted to the left bar less 4 pixels, at least 100: a 90-pixel bar
        // gives 100.
        const QSize columns = store.ExifColumns(std::max(bars.leftWidth - 4, 100));
        ExifList->SetColumnWidths(columns.width(), columns.height());
        // Column drags are written back only while layoutWritable holds and a registry exists.
        connect(ExifList, &TExifPanelList::columnWidthsChanged, this, [this](int t, int v) {
            if (!layoutWritable())
                return;
            if (auto* r = kx::settings::Program().Registry.get())
                TMainLayoutStore(*r).WriteExifColumns(t, v);
        });
    }
    ApplyScreenWidth(workArea().width());
    if (ExifList)  // after the font, whose height it takes
        ExifList->SetItemHeight(workArea().width() * 6 / 800 + QFontMetrics(ExifList->font()).height());
    Thumbnails->setThumbSizeIndex(fileList_->ThumbSizeIndex);
    if (slideShow_)
        slideShow_->ApplyStepDelay();
    display_->ApplyScrollBars();
    basket_->ApplyCellSizes();
    // The EXIF group opens first; the mode button and list follow ThumbModeOnStartup.
    GroupBar->setCurrentIndex(0);
    if (fileList_->ThumbModeOnStartup) {
        FileListModeButton->setChecked(true);
        fileList_->ShowThumbnails();
    } else {
        fileList_->ShowNames();
    }
}

// Layout is written only while the program is active and the window is visible, so resizes while
// it is hidden are not saved.
bool TMainBrowser::layoutWritable() const
{
    return kx::settings::Program().AppActive && w_.isVisible();
}

void TMainBrowser::SaveWindowSize()
{
    if (!layoutWritable())
        return;
    if (auto* reg = kx::settings::Program().Registry.get())
        TMainLayoutStore(*reg).WriteWindowSize(w_.size(), workArea());
    fileList_->UpdateColumns();
    // The picture is fitted again through the view's own resize (refitPicture).
}

void TMainBrowser::SaveSplitters()
{
    if (!layoutWritable())
        return;
    if (auto* reg = kx::settings::Program().Registry.get())
        TMainLayoutStore(*reg).WriteBars({SplitMain->sizes().value(0), SplitLeft->sizes().value(0), SplitRight->sizes().value(0)});
}

// ---------------------------------------------------------------------------------------------
// About and help

void TMainBrowser::ShowAbout()
{
    TFrmAbout about(ProgramHomePage(), &w_);
    about.exec();
}

// ExeFolder from the settings when set, otherwise the application's own folder with a trailing
// separator.
QString TMainBrowser::HelpFilePath()
{
    const QString exeFolder = kx::settings::Program().ExeFolder;
    const QString folder = exeFolder.isEmpty() ? kx::common::WithTrailingBackslash(QCoreApplication::applicationDirPath()) : exeFolder;
    return kx::platform::ProgramDataFile(folder, QStringLiteral("help/index.html"));
}

// A help file on disk opens with the desktop's handler for it; without the file, the help window
// opens through OpenToolWindow with no files.
void TMainBrowser::ShowHelp()
{
    const QString file = HelpFilePath();
    if (QFileInfo(file).isFile()) {
        // Without a program of the desktop for web pages the user at least learns where they are.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            Warning(QStringLiteral("无法打开帮助文件：") + QDir::toNativeSeparators(file), QStringLiteral("提 示"));
        return;
    }
    OpenToolWindow(*this, ToolFiles::None, [](QWidget* owner, const QStringList&) {
        return std::make_unique<TFrmKaleidopixHelp>(ProgramHomePage(), owner);
    });
}

// Uses the data module's dialog when there is one, otherwise a dialog owned for this call, opened
// at the current folder. The chosen file goes to OpenFileRequest only after the busy mark is
// cleared and held changes are served.
void TMainBrowser::OpenPicture()
{
    if (display_->SlideShowRunning)
        return;
    w_.SetBusy(true);
    QString chosen;
    std::unique_ptr<kx::common::TOpenImageDialog> own;
    kx::common::TOpenImageDialog* dialog = nullptr;
    if (auto* module = Objects().DataModule)
        dialog = module->OpenImageDialog1();
    if (!dialog) {
        own = std::make_unique<kx::common::TOpenImageDialog>(&w_);
        dialog = own.get();
    }
    if (!w_.CurrentFolder().isEmpty())
        dialog->setDirectory(w_.CurrentFolder());
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().first();
    w_.SetBusy(false);
    EndBusy();
    if (!chosen.isEmpty())
        w_.OpenFileRequest(chosen);
}

// Screens up to 1024 pixels wide keep the defaults; wider ones get margins on the load indicator
// and an 8-point font for the EXIF list.
void TMainBrowser::ApplyScreenWidth(int screenWidth)
{
    if (screenWidth <= 1024)
        return;
    LoadIndicator->setContentsMargins(4, 4, 4, 4);
    if (ExifList) {
        QFont font = ExifList->font();
        font.setPointSize(8);
        ExifList->setFont(font);
    }
}

} // namespace kx::browse
