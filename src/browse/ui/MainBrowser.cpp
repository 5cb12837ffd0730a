/*
 * Puts the browsing side of the main window together and runs folder navigation through it. The
 * constructor takes the shared picture display, file list and basket from Objects(), or makes its
 * own. It then creates the panes, tree, commands, keys, selection and dialogs parts. Only when
 * both a file list and a basket exist does it wire the shared objects to this window's widgets and
 * create the tool commands and slide show. Going to a folder runs GoToFolder, then EnterFolder,
 * then startListing; the list's folderListed signal reaches FolderListed, which selects the
 * requested file and serves changes the folder watcher held back. The destructor clears every
 * pointer wireObjects gave the shared objects.
 */
#include "browse/ui/MainBrowser.h"

#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/FrmMain.h"
#include "browse/ImageBasket.h"
#include "browse/MainLayoutStore.h"
#include "browse/MainSlideShow.h"
#include "browse/ProgramObjects.h"
#include "browse/ShellList.h"
#include "browse/DesktopToolCommands.h"
#include "browse/ToolCommands.h"
#include "browse/exifpanel/ExifPanelList.h"
#include "browse/exifpanel/ExifPanelModel.h"
#include "browse/fullscreen/FrmFullScreenView.h"
#include "browse/ui/FolderTreePane.h"
#include "browse/ui/MainCommands.h"
#include "browse/ui/MainKeys.h"
#include "browse/ui/MainPanes.h"
#include "browse/ui/MainDialogs.h"
#include "browse/ui/MainSelection.h"
#include "common/PathText.h"
#include "exif/ExifInfo.h"
#include "imaging/ImageView.h"
#include "imaging/ThumbGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include "common/ui/FolderTreeModel.h"
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>

namespace kx::browse {

// Parented to the window, so Qt deletes this object together with the window.
TMainBrowser::TMainBrowser(TFrmMain& window) : QObject(&window), w_(window)
{
    setObjectName(QStringLiteral("ApplicationEvents1"));
    auto& o = Objects();
    // Each shared object comes from Objects() when present; otherwise a private one is made and
    // owned through the matching own* pointer, so display_ is never null.
    if (!o.PictureDisplay)
        ownDisplay_ = std::make_unique<TPictureDisplay>();
    display_ = o.PictureDisplay ? o.PictureDisplay.get() : ownDisplay_.get();
    auto* registry = kx::settings::Program().Registry.get();
    // With neither a shared file list nor a registry, fileList_ stays null (likewise basket_
    // below), and the wiring, tool commands and watcher further down are skipped.
    if (!o.FileListDisplay && registry)
        ownFileList_ = std::make_unique<TFileListDisplay>(*registry);
    fileList_ = o.FileListDisplay ? o.FileListDisplay.get() : ownFileList_.get();
    if (!o.ImageBasket && registry)
        ownBasket_ = std::make_unique<TImageBasket>(*registry, TMainPanes::WorkArea().width());
    basket_ = o.ImageBasket ? o.ImageBasket.get() : ownBasket_.get();

    // The panes come first: the tree takes the left splitter from them, and ShellList, Thumbnails,
    // SingleView and the other accessors all reach their widgets through panes_.
    panes_ = new TMainPanes(w_);
    tree_ = new TFolderTreePane(*this, w_, panes_->SplitLeft());
    commands_ = new TMainCommands(*this, w_);
    commands_->Build();
    keys_ = new TMainKeys(*this, w_);
    selection_ = new TMainSelection(*this, w_);
    dialogs_ = new TMainDialogs(*this, w_);
    connect(dialogs_, &TMainDialogs::batchRenameRequested, this, &TMainBrowser::batchRenameRequested);
    // Runs on every paint of the single view. lastPainted_ makes the trace line appear once per
    // file name, so repainting the same picture after a resize writes nothing more.
    SingleView()->setPaintHook([this](QPainter& p, const kx::imaging::ImageView& v) {
        display_->PaintOverlay(p, v);
        display_->ViewPainted();
        // The moment a user sees a new picture, for the start-up timing.
        if (display_->Loaded() && display_->FileName() != lastPainted_) {
            lastPainted_ = display_->FileName();
            w_.Trace(QStringLiteral("shown\t") + lastPainted_);
        }
    });
    // Without both objects there is no wiring, and slideShow_, toolCommands_ and desktopCommands_
    // stay null; later code checks slideShow_ before use.
    if (fileList_ && basket_) {
        wireObjects();
        toolCommands_ = new TToolCommands(*this, w_);
        desktopCommands_ = new TDesktopToolCommands(*this, w_);
        slideShow_ = new TMainSlideShow(*this, w_);
        connect(display_, &TPictureDisplay::toggleFullScreenRequested, slideShow_, &TMainSlideShow::ToggleFullScreen);
        connect(fileList_, &TFileListDisplay::toggleFullScreenRequested, slideShow_, &TMainSlideShow::ToggleFullScreen);
        connect(&w_, &TFrmMain::stopSlideShowRequested, slideShow_, &TMainSlideShow::Stop);
        // Reapplies the command table with both states, so the menu and tool bar entries match
        // after the show or full screen changes.
        connect(slideShow_, &TMainSlideShow::fullScreenChanged, this,
                [this] { commands_->Table().Apply({display_->SlideShowRunning(), display_->FullScreen()}); });
        connect(&w_, &TFrmMain::fullScreenToFrontRequested, slideShow_, [this] {
            slideShow_->View().raise();
            slideShow_->View().activateWindow();
        });
    }
    // Starts out of slide mode: the list, grid and tree are enabled and the commands are set for
    // normal browsing.
    SetSlideMode(false);

    // The watcher shares the file list's RefreshPending flag; without a file list there is no
    // watcher, and every watcher_ use below is guarded.
    if (fileList_)
        watcher_ = new TFolderWatcher(*this, fileList_->RefreshPending, this);
    // The view area changes with the window, the splitters and the side bar.
    connect(panes_, &TMainPanes::pictureViewResized, selection_, &TMainSelection::ScheduleRefit);
    // Restarting a running single-shot timer postpones it, so several RememberRecent calls within
    // 2000 ms end in one write.
    recentWrite_ = new QTimer(this);
    recentWrite_->setSingleShot(true);
    recentWrite_->setInterval(kRecentWriteDelayMs);
    connect(recentWrite_, &QTimer::timeout, this, &TMainBrowser::writeRecent);
    // Upper bound on how long startListing may hold a folder back; on timeout the held folder is
    // listed anyway.
    listingHoldTimer_ = new QTimer(this);
    listingHoldTimer_->setSingleShot(true);
    listingHoldTimer_->setInterval(kListingHoldLimitMs);
    connect(listingHoldTimer_, &QTimer::timeout, this, &TMainBrowser::startHeldListing);
    // The list's viewport gets its mouse moves without tracking only as the application sees them.
    qApp->installEventFilter(this);

    // Queued: the request finishes (and its file to select is in place) before the listing runs.
    connect(&w_, &TFrmMain::navigateRequested, this, &TMainBrowser::GoToFolder, Qt::QueuedConnection);
    // Queued like navigation, so the window's file-to-select is read when the refresh runs, not
    // when it was requested.
    connect(&w_, &TFrmMain::refreshRequested, this, [this] { ShellList()->Refresh(true, {w_.FileToSelectName()}); },
            Qt::QueuedConnection);
}

TMainBrowser::~TMainBrowser()
{
    // An active timer means recent_ changed since the last write; it is written now because the
    // timer dies with this object.
    if (recentWrite_->isActive())
        writeRecent();
    qApp->removeEventFilter(this);
    // Keys go first: none may reach a window that is half gone.
    delete keys_;
    keys_ = nullptr;
    // A running show ends first: its last steps still draw into this window.
    delete slideShow_;
    slideShow_ = nullptr;
    // Everything wireObjects put into the objects points at this window: none of it may outlive it.
    // The objects' signals part from this window by themselves; their pointers to its widgets
    // and to the window as their list do not.
    if (display_) {
        // The view pointer is cleared unconditionally, but the host only when it is still this
        // browser.
        display_->SetView(nullptr);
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
    // The shared Exif model's list is cleared only when it still points at this window's list; the
    // list's own model pointer is cleared in any case.
    if (auto& model = Objects().ExifPanel; model && model->MainList == ExifList())
        model->MainList = nullptr;
    ExifList()->SetModel(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The parts

QTreeView* TMainBrowser::ShellTree() const { return tree_->View(); }
kx::common::TFolderTreeModel* TMainBrowser::TreeModel() const { return tree_->Model(); }
TShellList* TMainBrowser::ShellList() const { return panes_->ShellList(); }
kx::imaging::ThumbGrid* TMainBrowser::Thumbnails() const { return panes_->Thumbnails(); }
kx::imaging::ImageView* TMainBrowser::SingleView() const { return panes_->SingleView(); }
QToolBox* TMainBrowser::GroupBar() const { return panes_->GroupBar(); }
TExifPanelList* TMainBrowser::ExifList() const { return panes_->ExifList(); }
kx::imaging::ThumbGrid* TMainBrowser::BasketGrid() const { return panes_->BasketGrid(); }
QProgressBar* TMainBrowser::LoadIndicator() const { return panes_->LoadIndicator(); }
QLabel* TMainBrowser::StatusField(const QString& name) const { return panes_->StatusField(name); }
TCommandTable& TMainBrowser::Commands() const { return commands_->Table(); }
QMenu* TMainBrowser::PictureMenu() const { return commands_->PictureMenu(); }
QMenu* TMainBrowser::FileListMenu() const { return commands_->FileListMenu(); }
QMenu* TMainBrowser::BasketMenu() const { return commands_->BasketMenu(); }
QMenu* TMainBrowser::ExifMenu() const { return commands_->ExifMenu(); }

// Installed on the application, so it sees events for every object; it always returns false and
// never consumes an event.
bool TMainBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // The multi-line grid lays out its columns again for its pane's width, whatever changed it
    // (the window, a splitter bar); the window's own resize comes before its layout has run.
    if (event->type() == QEvent::Resize && fileList_ && watched == Thumbnails()->parentWidget())
        fileList_->UpdateColumns();
    // The flag is cleared before scrolling, so only the first mouse move after a start on a file
    // scrolls the list.
    if (event->type() == QEvent::MouseMove && w_.StartedWithFile() && watched == ShellList()->viewport()) {
        // Started on a file: the first mouse move over the list brings its entry into view.
        w_.ClearStartedWithFile();
        ShellList()->ScrollToEntry(ShellList()->FocusedIndex());
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Layout

void TMainBrowser::LoadLayout()
{
    // Padded with empty strings up to kRecentCount entries; this runs before the registry check,
    // so the padding holds without a registry too.
    recent_ = w_.RecentFolders();
    while (recent_.size() < TMainLayoutStore::kRecentCount)
        recent_ << QString();
    // Without a registry, fileList_ and basket_ may never have been made; this return keeps the
    // lines below, which dereference both, from running.
    if (!kx::settings::Program().Registry)
        return;
    panes_->ApplyStoredSizes();
    Thumbnails()->setThumbSizeIndex(fileList_->ThumbSizeIndex);
    if (slideShow_)
        slideShow_->ApplyStepDelay();
    display_->ApplyScrollBars();
    basket_->ApplyCellSizes();
    if (fileList_->ThumbModeOnStartup) {
        // The button is checked before the grid is shown, so the tool bar matches the mode that
        // was stored.
        commands_->ListModeButton()->setChecked(true);
        fileList_->ShowThumbnails();
    } else {
        fileList_->ShowNames();
    }
}

// ---------------------------------------------------------------------------------------------
// Messages

void TMainBrowser::ShowWarning(const QString& text, const QString& caption)
{
    // messages_ points at messageBoxes_ unless SetMessages replaced it; all four message methods
    // go through it.
    messages_->Warning(&w_, text, caption);
}

void TMainBrowser::ShowError(const QString& text, const QString& caption)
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

// Called only from the constructor, and only when fileList_ and basket_ exist. Every widget
// pointer set here is cleared again in the destructor.
void TMainBrowser::wireObjects()
{
    TPictureDisplay& d = *display_;
    d.SetView(SingleView());
    d.SetHost(this);
    connect(&d, &TPictureDisplay::statusChanged, panes_, &TMainPanes::ShowStatus);
    connect(&d, &TPictureDisplay::meterChanged, LoadIndicator(), &QProgressBar::setValue);
    connect(&d, &TPictureDisplay::addToBasketRequested, this, [this](const QString& path) { basket_->Add(path); });
    connect(&d, &TPictureDisplay::warningRequested, this,
            &TMainBrowser::ShowWarning);
    // The Exif panel model is optional; without it the list gets no model and the display's
    // refresh requests are not connected.
    if (auto& model = Objects().ExifPanel) {
        model->MainList = ExifList();
        ExifList()->SetModel(model.get());
        connect(&d, &TPictureDisplay::exifRefreshRequested, this, [m = model.get()] { m->FillPanel(); });
    }
    connect(SingleView(), &kx::imaging::ImageView::doubleClicked, this,
            [this](const QPoint& pos) { PictureDoubleClicked(pos, SingleView()->viewport()->size()); });

    TFileListDisplay& f = *fileList_;
    f.NameList = ShellList();
    f.Grid = Thumbnails();
    f.SelectionEventsOn = selection_->EventsOnFlag();
    connect(&f, &TFileListDisplay::showSelectedRequested, selection_, &TMainSelection::ShowSelected);
    connect(&f, &TFileListDisplay::clearPictureRequested, this, [this] {
        if (display_->SlideShowRunning())
            return;
        display_->ClearPicture();
        display_->ShowPicture();
    });
    connect(&f, &TFileListDisplay::addShownToBasketRequested, this, [this] {
        if (display_->Loaded())
            basket_->Add(display_->FileName());
    });
    // Grid hints show the shooting date that GridInfoText reads from each entry's file.
    Thumbnails()->setHintProvider([this](int index) { return GridInfoText(Thumbnails()->path(index)); });
    connect(Thumbnails(), &kx::imaging::ThumbGrid::selectionChanged, this,
            [this](int index) { fileList_->GridSelectionChanged(index, display_->SlideShowRunning()); });
    connect(Thumbnails(), &kx::imaging::ThumbGrid::entryDoubleClicked, this, [this](int) { fileList_->DoubleClick(); });
    connect(ShellList(), &TShellList::entryDoubleClicked, this, [this](int) { fileList_->DoubleClick(); });
    connect(ShellList(), &TShellList::entriesSelectionChanged, selection_, &TMainSelection::NameListSelectionChanged);
    connect(ShellList(), &TShellList::refreshed, this, &TMainBrowser::FolderRefreshed);
    connect(ShellList(), &TShellList::folderListed, this, &TMainBrowser::FolderListed);
    connect(ShellList(), &TShellList::editingChanged, this, [this](bool on) {
        w_.SetEditingLabel(on);
        // A folder change held back during the edit is served once the editor has gone.
        if (!on)
            QTimer::singleShot(0, this, &TMainBrowser::EndBusy);
    });
    connect(ShellList(), &TShellList::renameFailed, this,
            [this](const QString& text) { ShowWarning(text, QStringLiteral("错误")); });

    TImageBasket& b = *basket_;
    b.Grid = BasketGrid();
    // Group bar page 1 holds the basket; its title follows the basket's caption here and at the
    // end of this method.
    connect(&b, &TImageBasket::captionChanged, this, [this](const QString& caption) { GroupBar()->setItemText(1, caption); });
    connect(&b, &TImageBasket::openGroupRequested, this, [this] { GroupBar()->setCurrentIndex(1); });
    connect(&b, &TImageBasket::openFileRequested, &w_, &TFrmMain::OpenFileRequest);
    BasketGrid()->setHintProvider([this](int index) { return basket_->HintText(index); }, false);
    BasketGrid()->setHintsEnabled(b.DispHint);
    BasketGrid()->setThumbSizeIndex(b.ThumbSize);
    connect(BasketGrid(), &kx::imaging::ThumbGrid::selectionChanged, this,
            [this](int index) { basket_->GridSelectionChanged(BasketGrid(), index); });
    // In the basket grid, a double click removes that entry from the basket.
    connect(BasketGrid(), &kx::imaging::ThumbGrid::entryDoubleClicked, this, [this](int index) { basket_->RemoveAt(index); });
    GroupBar()->setItemText(1, b.Caption());
}

// These three serve TPictureDisplayHost from the name list, whichever list mode is shown.
int TMainBrowser::SelectedIndex() const
{
    return ShellList()->SelectedIndex();
}

int TMainBrowser::PictureCount() const
{
    return ShellList()->Count();
}

int TMainBrowser::SelectedCount() const
{
    return ShellList()->SelectedCount();
}

// ---------------------------------------------------------------------------------------------
// Folders

void TMainBrowser::GoToFolder(const QString& requested)
{
    QString path = requested;
    // An empty path, or one that is not an existing directory, falls back to the home folder; a
    // deleted folder therefore leads home.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        path = QDir::homePath();
    // Normalised the same way as in EnterFolder, so the case-insensitive comparison with the
    // current folder matches.
    const QString folder = kx::common::WithTrailingBackslash(QDir::cleanPath(path));
    // The listing runs here, once: the tree model loads its levels later and must not decide
    // when (or whether) the folder is listed, or the file to select would be lost.
    if (folder.compare(w_.CurrentFolder(), Qt::CaseInsensitive) == 0)
        ShellList()->Refresh(true, {w_.FileToSelectName()});
    else
        EnterFolder(folder);
    // The tree follows after the listing has been started or refreshed.
    tree_->SyncToCurrentFolder();
}

// The reader is created on the first hint and reused for all later hints.
QString TMainBrowser::GridInfoText(const QString& path)
{
    // A reader of its own: the shared engine keeps the shown picture's values for comparison.
    if (!hintReader_)
        hintReader_ = std::make_unique<kx::exif::CExifInfo>();
    std::string date;
    // encodeName gives the path in the local 8-bit file-name encoding that the reader takes.
    hintReader_->GetShotDateTime(QFile::encodeName(path).toStdString(), false, date);
    return QString::fromStdString(date);
}

void TMainBrowser::RememberRecent(const QString& folder)
{
    // When the folder is already first the list comes back unchanged, and no write is scheduled.
    const QStringList moved = TMainLayoutStore::MovedToFront(recent_, folder);
    if (moved == recent_)
        return;
    recent_ = moved;
    // Written a little later, and at the end at the latest: entering the start folder does not
    // wait for the disk, and a quick walk through folders is one write.
    recentWrite_->start();
}

void TMainBrowser::writeRecent()
{
    // Stopped first, so a write forced by the destructor is not followed by a second one from the
    // timer.
    recentWrite_->stop();
    if (auto* reg = kx::settings::Program().Registry.get())
        TMainLayoutStore(*reg).WriteRecentFolders(recent_);
}

void TMainBrowser::EnterFolder(const QString& path)
{
    // An empty path stays empty and passes the early return below; entering nothing again still
    // clears the grid and starts an empty listing.
    const QString folder = path.isEmpty() ? QString() : kx::common::WithTrailingBackslash(QDir::cleanPath(path));
    if (folder.compare(w_.CurrentFolder(), Qt::CaseInsensitive) == 0 && !folder.isEmpty())
        return;
    // 1.
    bool watch = false;
    // 2.
    if (!folder.isEmpty() && !folder.startsWith(QStringLiteral("//"))) {
        RememberRecent(folder);
        watch = true;
    }
    // Set before the listing starts, so a repeated EnterFolder for the same folder returns at the
    // comparison above.
    w_.SetCurrentFolder(folder);
    // 3.
    Thumbnails()->setFolder(QString());
    // 4.
    const bool watched = watch && folder.compare(kx::settings::Program().TempFolder, Qt::CaseInsensitive) != 0;
    if (watcher_)
        watcher_->Watch(watched ? folder : QString());
    startListing(folder);
}

bool TMainBrowser::ListingFolder() const
{
    // True during a hold as well, so CanRefreshNow keeps a refresh back while the folder only
    // waits to be read.
    return listingHeld_ || ShellList()->Listing();
}

void TMainBrowser::startListing(const QString& folder)
{
    // An earlier hold is dropped first; a newer folder replaces the held one, so only the last
    // requested folder gets listed.
    disconnect(listingHold_);
    listingHoldTimer_->stop();
    listingHeld_ = false;
    // The picture named on the command line is being decoded ahead: it gets the cores first, and
    // the folder (which may hold hundreds of thousands of names) is read once it is in.
    if (display_->PreloadRunning()) {
        ShellList()->DropListing();
        heldFolder_ = folder;
        listingHeld_ = true;
        // The hold ends on the display's next bitmapsChanged or after 1500 ms, whichever comes
        // first. startHeldListing disconnects the one and stops the other, so the folder is listed
        // once.
        listingHold_ = connect(display_, &TPictureDisplay::bitmapsChanged, this, [this] { startHeldListing(); });
        listingHoldTimer_->start();
        return;
    }
    ShellList()->SetFolder(folder, {w_.FileToSelectName()});
}

void TMainBrowser::startHeldListing()
{
    disconnect(listingHold_);
    listingHoldTimer_->stop();
    listingHeld_ = false;
    // std::exchange hands over the held folder and empties heldFolder_ in the same step.
    ShellList()->SetFolder(std::exchange(heldFolder_, QString()), {w_.FileToSelectName()});
}

void TMainBrowser::FolderListed()
{
    // The wait cursor stays for the whole method, including the grid fill.
    TWaitCursor wait;
    if (watcher_)
        watcher_->FolderListed();
    // The old selection and the remembered shown picture go before the grid is filled for the new
    // names.
    fileList_->UnselectAll();
    selection_->ForgetShown();
    if (fileList_->Mode == TFileListDisplay::kThumbnailGrid)
        fileList_->FillGrid();
    bool shown = false;
    // A file to select in another folder waits for that folder's listing (the request to go
    // there may still be on its way while an earlier listing arrives).
    if (w_.FileToSelectFolder().compare(ShellList()->Folder(), Qt::CaseInsensitive) == 0) {
        // An empty name, or one not in the folder, gives -1 and selects nothing; the request is
        // cleared anyway, because its folder's listing has arrived.
        const int index = w_.FileToSelectName().isEmpty() ? -1 : ShellList()->IndexOfName(w_.FileToSelectName());
        if (index >= 0) {
            selection_->SelectAndShow(index, true);
            shown = true;
        }
        w_.ClearFileToSelect();
    }
    // A slide show owns the display: emptying it would drop the picture the show waits for.
    if (!shown && ShellList()->SelectedIndex() < 0 && !display_->SlideShowRunning()) {
        display_->ClearPicture();
        display_->ShowPicture();
    }
    // Runs whether or not a picture was selected, so the status matches the new listing.
    display_->UpdateStatus();
    // A change that arrived while the folder was read.
    EndBusy();
}

bool TMainBrowser::CanRefreshNow() const
{
    // Any one of these conditions holds a refresh back; EndBusy later asks the watcher to serve
    // what waited.
    return w_.Ready() && !w_.Busy() && !display_->SlideShowRunning() && !display_->Loading() && !w_.EditingLabel() &&
           !ListingFolder();
}

void TMainBrowser::RefreshKeepingSelection()
{
    // The folder is read again on a worker; FolderRefreshed puts the selection back.
    fileList_->RefreshKeepingSelection();
}

void TMainBrowser::FolderRefreshed()
{
    fileList_->Refreshed();
    display_->UpdateStatus();
    // A change that arrived while the folder was read.
    EndBusy();
}

void TMainBrowser::ServeFolderChange()
{
    // Forwards to the watcher; without a file list there is no watcher and nothing happens.
    if (watcher_)
        watcher_->ServeChange();
}

void TMainBrowser::EndBusy()
{
    if (watcher_)
        watcher_->ServePending();
}

void TMainBrowser::FocusBrowsingList()
{
    if (fileList_->Mode == TFileListDisplay::kThumbnailGrid)
        Thumbnails()->setFocus();
    else
        ShellList()->setFocus();
}

bool TMainBrowser::SlideShowRunning() const
{
    return display_->SlideShowRunning();
}

QWidget* TMainBrowser::ToolOwner()
{
    return &w_;
}

QStringList TMainBrowser::ToolFileList(ToolFiles source)
{
    switch (source) {
    case ToolFiles::Selection: return ShellList()->SelectedPaths();
    case ToolFiles::Basket:
        // The basket is marked as handed over before its files are returned; ToolFiles::None gives
        // an empty list.
        basket_->MarkHandedOver();
        return basket_->Files();
    case ToolFiles::None: break;
    }
    return {};
}

void TMainBrowser::BeginToolWindow()
{
    // Each open tool window adds a guard, which lives until its matching EndToolWindow.
    toolBusy_.push_back(std::make_unique<TBusyGuard>(w_, watcher_));
}

void TMainBrowser::EndToolWindow()
{
    // EndToolWindow removes the newest guard; with none left it only returns the focus to the
    // list.
    if (!toolBusy_.empty())
        toolBusy_.pop_back();
    FocusBrowsingList();
}

// ---------------------------------------------------------------------------------------------
// What the parts do for the window's commands

void TMainBrowser::ShowSelected(bool force) { selection_->ShowSelected(force); }
// These forward to the selection and dialogs parts, which hold the logic.
void TMainBrowser::SelectEntry(int index) { selection_->SelectEntry(index); }
void TMainBrowser::NextPicture() { selection_->Step(true); }
void TMainBrowser::PreviousPicture() { selection_->Step(false); }
void TMainBrowser::FirstPicture() { selection_->FirstPicture(); }
void TMainBrowser::LastPicture() { selection_->LastPicture(); }
void TMainBrowser::ZoomIn() { selection_->ZoomIn(); }
void TMainBrowser::ZoomOut() { selection_->ZoomOut(); }
void TMainBrowser::ToggleActualSize() { selection_->ToggleActualSize(); }
void TMainBrowser::PictureDoubleClicked(QPoint viewPos, QSize viewSize) { selection_->PictureDoubleClicked(viewPos, viewSize); }
void TMainBrowser::PictureOperation(const std::function<void()>& operation) { selection_->PictureOperation(operation); }
void TMainBrowser::DeleteSelected(bool fromBasket, bool permanent) { dialogs_->DeleteSelected(fromBasket, permanent); }
void TMainBrowser::RenameSelected(bool shift) { dialogs_->RenameSelected(shift); }
void TMainBrowser::ChooseOtherFolder() { dialogs_->ChooseOtherFolder(); }
void TMainBrowser::ShowAbout() { dialogs_->ShowAbout(); }
void TMainBrowser::ShowHelp() { dialogs_->ShowHelp(); }
// Static: the path does not depend on any browser object.
QString TMainBrowser::HelpFilePath() { return TMainDialogs::HelpFilePath(); }
void TMainBrowser::OpenPicture() { dialogs_->OpenPicture(); }

// ---------------------------------------------------------------------------------------------
// Slide show and list mode

void TMainBrowser::SetSlideMode(bool on)
{
    commands_->SetSlideMode(on, display_->FullScreen());
    // While a show runs, the name list, grid and tree take no input.
    for (QWidget* w : {static_cast<QWidget*>(ShellList()), static_cast<QWidget*>(Thumbnails()), static_cast<QWidget*>(ShellTree())})
        w->setEnabled(!on);
}

double TMainBrowser::SlideShowZoom() const
{
    // -1 when the window has no slide show.
    return slideShow_ ? slideShow_->PlayerZoom() : -1;
}

void TMainBrowser::CopyNames(bool fullPaths)
{
    // Nothing is copied while a slide show runs.
    if (display_->SlideShowRunning())
        return;
    QStringList lines;
    for (int i : ShellList()->SelectedIndexes())
        lines << (fullPaths ? ShellList()->FullPath(i) : ShellList()->Name(i));
    // One name or path per line, joined with CR LF; with no selection the clipboard gets an empty
    // text.
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
}

void TMainBrowser::ToggleListMode()
{
    QToolButton* button = commands_->ListModeButton();
    // The button's state is flipped first; ApplyListModeButton then reads it.
    button->setChecked(!button->isChecked());
    ApplyListModeButton();
}

void TMainBrowser::ApplyListModeButton()
{
    // Multi-line grid layout is switched off each time the mode is applied, whichever mode
    // follows.
    fileList_->SetMultiLine(false);
    if (commands_->ListModeButton()->isChecked())
        fileList_->ShowThumbnails();
    else
        fileList_->ShowNames();
}

} // namespace kx::browse
