/*
 * Joins the browser window to a slide show controller and to a full-screen view with three
 * companion tool windows. The constructor puts a player widget into the picture pane's stacked
 * layout and builds the full-screen windows. It wires those windows into the browser's display,
 * file list, basket and EXIF panel, then creates the controller and a TFullScreenSwitch over the
 * two players. The object is passed to the controller as *this, and the "host" methods answer it
 * by forwarding to the shell list and picture display. slideMode_, leaving_ and stripMenu_ carry
 * state between calls that arrive through signals.
 */
#include "browse/MainSlideShow.h"

#include "settings/ProgramValues.h"
#include "settings/VxRegistryControl.h"
#include "browse/FileListDisplay.h"
#include "browse/FrmMain.h"
#include "browse/ImageBasket.h"
#include "browse/ui/MainBrowser.h"
#include "browse/PictureDisplay.h"
#include "browse/PictureFacts.h"
#include "browse/ProgramObjects.h"
#include "browse/ShellList.h"
#include "browse/exifpanel/ExifPanelList.h"
#include "browse/exifpanel/ExifPopupMenu.h"
#include "browse/fullscreen/FrmFullScreenExifInfo.h"
#include "browse/fullscreen/FrmFullScreenFileInfo.h"
#include "browse/fullscreen/FrmFullScreenThumb.h"
#include "browse/fullscreen/FrmFullScreenView.h"
#include "browse/fullscreen/FullScreenSwitch.h"
#include "browse/fullscreen/PicShowWidget.h"
#include "browse/slideshow/SlideShowController.h"
#include "browse/slideshow/SlideShowStyle.h"
#include "imaging/ImageView.h"
#include "imaging/ThumbGrid.h"
#include "platform/ScreenSaverInhibitor.h"

#include <QApplication>
#include <algorithm>
#include <QCursor>
#include <QTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QStackedLayout>

namespace kx::browse {

namespace {

QRect screenRect()
{
    // Without a primary screen the fallback is a fixed 1024 x 768 rectangle; workAreaRect below
    // uses the same one.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->geometry();
    return QRect(0, 0, 1024, 768);
}

// Where the mouse goes back to in the strip after one of its menu's commands: this far above
// the line at most kStripCursorLine pixels from its top.
constexpr int kStripCursorLine = 80;
constexpr int kStripCursorMargin = 20;

QRect workAreaRect()
{
    // availableGeometry is the screen minus areas the desktop reserves, such as panels;
    // full-screen companions are sized against it.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

} // namespace

// The browser is the QObject parent, so this object goes with the browser. buildFullScreenWindows
// must run before ApplyStepDelay and makeController, because both use
// view_->PicShow_FullScreenView.
TMainSlideShow::TMainSlideShow(TMainBrowser& browser, TFrmMain& window) : QObject(&browser), b_(browser), w_(window)
{
    // The preferences change the same style the show reads.
    auto& objects = Objects();
    // The style is created only if none exists yet, so the preferences and the show share one
    // object; style_ is a non-owning pointer into Objects().
    if (!objects.SlideShowStyle)
        objects.SlideShowStyle = std::make_unique<TSlideShowStyle>();
    style_ = objects.SlideShowStyle.get();

    // The main player stands where the picture view stands, one of the two shown at a time.
    QWidget* pane = b_.SingleView()->parentWidget();
    // Parented to the pane, so Qt deletes the player together with the pane.
    mainPlayer_ = new kx::fullscreen::TPicShowWidget(pane);
    mainPlayer_->setObjectName(QStringLiteral("PicShow"));
    mainPlayer_->SetBackground(pane->palette().color(QPalette::Window));
    // The filter catches double clicks on the player (see eventFilter) and passes them to the
    // browser.
    mainPlayer_->installEventFilter(this);
    mainPlayer_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mainPlayer_, &QWidget::customContextMenuRequested, &b_,
            [this](QPoint pos) { b_.PictureMenu()->popup(mainPlayer_->mapToGlobal(pos)); });
    // The player is added to the pane only when the pane's layout is a QStackedLayout; slide mode
    // switches that stack between the player and the single view.
    if (auto* stack = qobject_cast<QStackedLayout*>(pane->layout()))
        stack->addWidget(mainPlayer_);
    buildFullScreenWindows();
    ApplyStepDelay();

    // The default inhibitor is owned here; the controller only gets a raw pointer to it.
    inhibitor_ = std::make_unique<kx::platform::TScreenSaverInhibitor>();
    makeController(inhibitor_.get());
}

// The shared objects (EXIF model, display, file list, basket) had pointers to these windows. Each
// is cleared only if it still points at ours, so one installed later by another owner is left
// alone. Deleting view_ also deletes thumb_, exif_ and info_, which are its children.
TMainSlideShow::~TMainSlideShow()
{
    // A running show ends here, while the window it draws into is still whole.
    controller_.reset();
    if (auto& model = Objects().ExifPanel) {
        if (model->FullScreenList == exif_->ListBox_FullScreenExifInfo)
            model->FullScreenList = nullptr;
        model->SetHost(nullptr);
    }
    exif_->ListBox_FullScreenExifInfo->SetModel(nullptr);
    TPictureDisplay& d = b_.Display();
    if (d.FullScreenView() == view_->Image_FullScreenView)
        d.SetFullScreenView(nullptr);
    d.SetFullScreen(false);
    TFileListDisplay& f = b_.FileList();
    if (f.Strip == thumb_->FileList_FullScreenThumbnails)
        f.Strip = nullptr;
    if (b_.Basket().FullScreenGrid == exif_->ThumbList_FullScreenBasket)
        b_.Basket().FullScreenGrid = nullptr;
    delete view_;
}

void TMainSlideShow::ApplyStepDelay()
{
    for (auto* player : {mainPlayer_, view_->PicShow_FullScreenView})
        player->Player().SetStepDelay(style_->Speed);
}

void TMainSlideShow::makeController(kx::platform::TScreenSaverInhibitor* inhibitor)
{
    // The old switch holds a reference to the controller, so it goes first. Replacing controller_
    // then destroys the old controller, and Qt drops the old controller's connections with it.
    switch_.reset();
    controller_ = std::make_unique<kx::slideshow::TSlideShowController>(*this, *style_, inhibitor);
    switch_ = std::make_unique<kx::fullscreen::TFullScreenSwitch>(*controller_, b_.Display(), *mainPlayer_,
                                                                   *view_->PicShow_FullScreenView);
    for (auto* player : {mainPlayer_, view_->PicShow_FullScreenView})
        connect(&player->Player(), &kx::slideshow::TTransitionPlayer::finished, controller_.get(),
                &kx::slideshow::TSlideShowController::TransitionFinished);
    connect(&b_.Display(), &TPictureDisplay::pictureRequestDone, controller_.get(),
            &kx::slideshow::TSlideShowController::PictureLoaded);
}

void TMainSlideShow::SetScreenSaverInhibitor(std::unique_ptr<kx::platform::TScreenSaverInhibitor> inhibitor)
{
    // Ignored while a show runs or for a null inhibitor.
    if (Running() || !inhibitor)
        return;
    // The new controller is built on the new inhibitor before the move releases the old one, so
    // the old controller never outlives its inhibitor.
    makeController(inhibitor.get());
    inhibitor_ = std::move(inhibitor);
}

void TMainSlideShow::buildFullScreenWindows()
{
    // The view covers the screen modally; its companions are its own tool windows so that the
    // modal state does not shut them out.
    view_ = new kx::fullscreen::TFrmFullScreenView(&w_);
    // Companions are children of the view, not of the main window.
    thumb_ = new kx::fullscreen::TFrmFullScreenThumb(view_);
    exif_ = new kx::fullscreen::TFrmFullScreenExifInfo(view_);
    info_ = new kx::fullscreen::TFrmFullScreenFileInfo(view_);
    view_->SetCompanions(thumb_, exif_, info_);
    // Saved placement is loaded only when a registry exists; otherwise the windows keep their own
    // defaults.
    if (auto* registry = kx::settings::Program().Registry.get()) {
        const QRect work = workAreaRect();
        thumb_->LoadSettings(*registry, work.height());
        exif_->LoadSettings(*registry, screenRect().size(), work.height());
    }

    TPictureDisplay& d = b_.Display();
    d.SetFullScreenView(view_->Image_FullScreenView);
    // Each paint of the full-screen image draws the display's overlay and then reports the paint
    // back to the display.
    view_->Image_FullScreenView->setPaintHook([&d](QPainter& p, const kx::imaging::ImageView& v) {
        d.PaintOverlay(p, v);
        d.ViewPainted();
    });
    // Status text flows from the display to the file-info window. The window can ask for fresh
    // text through statusWanted.
    connect(&d, &TPictureDisplay::fullScreenStatusChanged, info_, &kx::fullscreen::TFrmFullScreenFileInfo::SetStatus);
    connect(info_, &kx::fullscreen::TFrmFullScreenFileInfo::statusWanted, &d, &TPictureDisplay::UpdateStatus);

    connect(view_, &kx::fullscreen::TFrmFullScreenView::entered, this, [this] {
        b_.Display().UpdateStatus();
        RefreshExif();
    });
    connect(view_, &kx::fullscreen::TFrmFullScreenView::left, this, &TMainSlideShow::fullScreenLeft);
    connect(view_, &kx::fullscreen::TFrmFullScreenView::zoomInRequested, &b_, [this] { b_.ZoomIn(); });
    connect(view_, &kx::fullscreen::TFrmFullScreenView::zoomOutRequested, &b_, [this] { b_.ZoomOut(); });
    connect(view_, &kx::fullscreen::TFrmFullScreenView::zoomToggleRequested, &b_, [this] { b_.ToggleActualSize(); });
    connect(view_, &kx::fullscreen::TFrmFullScreenView::nextPictureRequested, &b_, &TMainBrowser::NextPicture);
    connect(view_, &kx::fullscreen::TFrmFullScreenView::previousPictureRequested, &b_, &TMainBrowser::PreviousPicture);
    connect(view_, &kx::fullscreen::TFrmFullScreenView::pictureMenuRequested, &b_,
            [this](QPoint pos) { b_.PictureMenu()->popup(pos); });
    connect(view_, &kx::fullscreen::TFrmFullScreenView::pictureDoubleClicked, &b_,
            [this](QPoint pos, QSize size) { b_.PictureDoubleClicked(pos, size); });

    TFileListDisplay& f = b_.FileList();
    // The file list writes to this strip through Strip; the destructor clears it.
    f.Strip = thumb_->FileList_FullScreenThumbnails;
    thumb_->installEventFilter(this);
    connect(thumb_, &kx::fullscreen::TFrmFullScreenThumb::entrySelected, this, &TMainSlideShow::stripEntrySelected);
    connect(thumb_, &kx::fullscreen::TFrmFullScreenThumb::entryDoubleClicked, &f, [&f](int) { f.DoubleClick(); });
    connect(&f, &TFileListDisplay::refillStripRequested, this, &TMainSlideShow::UpdateStrip);
    thumb_->FileList_FullScreenThumbnails->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(thumb_->FileList_FullScreenThumbnails, &QWidget::customContextMenuRequested, &b_, [this](QPoint pos) {
        // Marks that the shared file-list menu was opened from the strip, not from the browser;
        // stripMenuCommandDone acts only on this mark.
        stripMenu_ = true;
        b_.FileListMenu()->popup(thumb_->FileList_FullScreenThumbnails->mapToGlobal(pos));
    });
    if (QMenu* menu = b_.FileListMenu()) {
        // A command is carried out before the menu tells which it was; the mark goes after both.
        connect(menu, &QMenu::triggered, this, &TMainSlideShow::stripMenuCommandDone);
        connect(menu, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, [this] { stripMenu_ = false; }); });
    }
    // After the browser's own handler, which has unselected everything.
    connect(b_.ShellList(), &TShellList::folderListed, this, &TMainSlideShow::folderListed, Qt::QueuedConnection);
    thumb_->FileList_FullScreenThumbnails->setHintProvider(
        [this](int index) { return b_.GridInfoText(thumb_->FileList_FullScreenThumbnails->path(index)); });

    TImageBasket& basket = b_.Basket();
    // As with Strip, the basket reaches this grid through FullScreenGrid until the destructor
    // clears it.
    basket.FullScreenGrid = exif_->ThumbList_FullScreenBasket;
    exif_->ThumbList_FullScreenBasket->setThumbSizeIndex(basket.FSThumbSize);
    exif_->ThumbList_FullScreenBasket->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(exif_->ThumbList_FullScreenBasket, &QWidget::customContextMenuRequested, &b_, [this](QPoint pos) {
        b_.BasketMenu()->popup(exif_->ThumbList_FullScreenBasket->mapToGlobal(pos));
    });
    connect(exif_->ThumbList_FullScreenBasket, &kx::imaging::ThumbGrid::selectionChanged, &basket,
            [this](int index) { b_.Basket().GridSelectionChanged(exif_->ThumbList_FullScreenBasket, index); });
    // A double click in the full-screen basket removes that entry.
    connect(exif_->ThumbList_FullScreenBasket, &kx::imaging::ThumbGrid::entryDoubleClicked, &basket,
            [this](int index) { b_.Basket().RemoveAt(index); });
    connect(exif_, &kx::fullscreen::TFrmFullScreenExifInfo::exifRefreshWanted, this, &TMainSlideShow::RefreshExif);
    if (auto& model = Objects().ExifPanel) {
        model->FullScreenList = exif_->ListBox_FullScreenExifInfo;
        // The model gets this object as host, and answers its questions through IsFullScreen,
        // FullScreenExifShown and SlideShowRunning.
        model->SetHost(this);
        exif_->ListBox_FullScreenExifInfo->SetModel(model.get());
        view_->SetExifShowsAll(model->DispAllItem());
    }
    // These menu actions are wired only when the EXIF menu really is a TExifPopupMenu.
    if (auto* menu = qobject_cast<TExifPopupMenu*>(b_.ExifMenu())) {
        connect(menu, &TExifPopupMenu::forceDisplayRequested, this, [this] {
            // Toggles the force flag. The window is shown when the flag turns on, but it is not
            // hidden when the flag turns off.
            view_->SetForceExif(!view_->ForceExif());
            if (view_->ForceExif())
                view_->ShowExifWindow();
        });
        // The window is placed again for the new items, keeping its force flag.
        connect(menu, &TExifPopupMenu::fullScreenExifHideRequested, this, [this] {
            const bool forced = view_->ForceExif();
            view_->HideExifWindow();
            view_->SetForceExif(forced);
        });
        connect(menu, &TExifPopupMenu::fullScreenExifShowRequested, this, [this] {
            if (auto& model = Objects().ExifPanel)
                view_->SetExifShowsAll(model->DispAllItem());
            view_->ShowExifWindow();
        });
    }
    if (QMenu* exifMenu = b_.ExifMenu()) {
        exif_->ListBox_FullScreenExifInfo->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu is the connection's context object, so the connection ends if the menu is
        // destroyed.
        connect(exif_->ListBox_FullScreenExifInfo, &QWidget::customContextMenuRequested, exifMenu, [this, exifMenu](QPoint pos) {
            exifMenu->popup(exif_->ListBox_FullScreenExifInfo->mapToGlobal(pos));
        });
    }
}

// ---------------------------------------------------------------------------------------------
// State

bool TMainSlideShow::Running() const
{
    // False until a controller exists as well as while it is stopped.
    return controller_ && controller_->Running();
}

bool TMainSlideShow::Paused() const
{
    return controller_ && controller_->Paused();
}

bool TMainSlideShow::FullScreen() const
{
    return b_.Display().FullScreen();
}

kx::fullscreen::TPicShowWidget& TMainSlideShow::ActivePlayer() const
{
    return switch_->ActivePlayer();
}

double TMainSlideShow::PlayerZoom() const
{
    // -1 means "no zoom to report": outside slide mode, or with no bitmap.
    if (!slideMode_)
        return -1;
    const kx::fullscreen::TPicShowWidget& p = ActivePlayer();
    if (p.Bitmap().isNull() || p.Bitmap().width() <= 0)
        return -1;
    // Percent of the bitmap's own width: a 2000-wide bitmap drawn 500 wide gives 25.
    return p.BitmapRect().width() * 100.0 / p.Bitmap().width();
}

QRect TMainSlideShow::FitRect(QSize picture, QSize player)
{
    QRect r(QPoint(0, 0), FitWindowSize(picture, player));
    // Centres the fitted size in the player. If FitWindowSize returns 800 x 600 for a 1000 x 800
    // player, the rect starts at (100, 100).
    r.moveCenter(QRect(QPoint(0, 0), player).center());
    return r;
}

// ---------------------------------------------------------------------------------------------
// Commands

void TMainSlideShow::Start()
{
    if (Running())
        return;
    // Unlike Start, Stop and TogglePause pass straight to the controller with no state check.
    controller_->Start();
}

void TMainSlideShow::Stop()
{
    controller_->Stop();
}

void TMainSlideShow::TogglePause()
{
    controller_->TogglePause();
}

void TMainSlideShow::placeView()
{
    // Place positions the view against the full screen and the work area.
    view_->Place(screenRect(), workAreaRect());
    // The pictures are sized for the view before it first shows: its two surfaces take its
    // whole area now rather than when the layout gets to them.
    const QRect area(QPoint(0, 0), view_->size());
    view_->Image_FullScreenView->setGeometry(area);
    view_->PicShow_FullScreenView->setGeometry(area);
}

void TMainSlideShow::EnterFullScreen()
{
    TPictureDisplay& d = b_.Display();
    // A no-op when already full screen.
    if (d.FullScreen())
        return;
    // Keeps only the focused entry in the file list before the view takes over.
    b_.FileList().KeepOnlyFocused();
    d.SetDisplayDisabled(false);
    if (auto& model = Objects().ExifPanel)
        view_->SetExifShowsAll(model->DispAllItem());
    placeView();
    // A running show keeps its player in front. Otherwise the still picture is shown and the
    // browser shows the selected entry.
    if (Running()) {
        view_->ShowPlayer(true);
        switch_->Enter();
    } else {
        view_->ShowPlayer(false);
        switch_->Enter();
        b_.ShowSelected(true);
    }
    // Shown, raised, activated and focused in this order, so keys go to the view at once.
    view_->show();
    view_->raise();
    view_->activateWindow();
    view_->setFocus();
    emit fullScreenChanged(true);
}

void TMainSlideShow::LeaveFullScreen()
{
    TPictureDisplay& d = b_.Display();
    if (!d.FullScreen())
        return;
    // leaving_ stays set through the switch and view_->Leave(). If the view's left signal fires
    // meanwhile, fullScreenLeft does not call LeaveFullScreen a second time.
    leaving_ = true;
    // A running show keeps playing in the window. A stopped one first restores the display's zoom
    // mode.
    if (Running()) {
        switch_->Leave();
        b_.FocusBrowsingList();
        d.UpdateStatus();
        RefreshExif();
    } else {
        switch_->Leave();
        d.ApplyZoomMode();
        d.UpdateStatus();
        RefreshExif();
        b_.FocusBrowsingList();
    }
    view_->Leave();
    leaving_ = false;
    emit fullScreenChanged(false);
}

void TMainSlideShow::ToggleFullScreen()
{
    if (FullScreen())
        LeaveFullScreen();
    else
        EnterFullScreen();
}

void TMainSlideShow::fullScreenLeft()
{
    // The view went without being left (its window closed): the window takes the picture back.
    if (FullScreen() && !leaving_)
        LeaveFullScreen();
    TShellList* list = b_.ShellList();
    const int focused = list->FocusedIndex();
    // With no show running, the focused entry is selected again if the list left it unselected.
    if (focused >= 0 && !list->IsSelected(focused) && !Running())
        list->SetSelected(focused, true);
}

void TMainSlideShow::ToggleExifWindow()
{
    if (!FullScreen())
        return;
    // A visible EXIF window is hidden. A hidden one is forced on and then shown.
    if (exif_->isVisible()) {
        view_->HideExifWindow();
        return;
    }
    view_->SetForceExif(true);
    view_->ShowExifWindow();
}

void TMainSlideShow::UpdateStrip()
{
    // A hidden strip is not filled; it is filled when it next shows, through eventFilter.
    if (!thumb_->isVisible())
        return;
    QStringList paths;
    TShellList* list = b_.ShellList();
    paths.reserve(list->Count());
    for (int i = 0; i < list->Count(); ++i)
        paths << list->FullPath(i);
    kx::imaging::ThumbGrid* grid = thumb_->FileList_FullScreenThumbnails;
    const bool suppressed = grid->selectionEventsSuppressed();
    // Selection events are off during the fill, so the programmatic selection does not reach
    // stripEntrySelected. The previous state is restored, not simply switched back on.
    grid->setSelectionEventsSuppressed(true);
    thumb_->Fill(list->Folder(), paths, list->SelectedIndex());
    grid->setSelectionEventsSuppressed(suppressed);
}

bool TMainSlideShow::StripShown() const
{
    return thumb_->isVisible();
}

void TMainSlideShow::SetStripThumbSize(int index)
{
    TWaitCursor wait;
    thumb_->SetThumbSize(index);
    // Refilled at the new size by showing it again (the show handler fills it).
    thumb_->Empty();
    if (thumb_->isVisible()) {
        thumb_->hide();
        thumb_->show();
        thumb_->raise();
    }
}

void TMainSlideShow::stripMenuCommandDone()
{
    if (!stripMenu_)
        return;
    stripMenu_ = false;
    if (!thumb_->isVisible())
        return;
    const int line = std::min(kStripCursorLine, thumb_->height()) - kStripCursorMargin;
    QPoint at = thumb_->mapFromGlobal(QCursor::pos());
    if (at.y() <= line)
        return;
    at = QPoint(std::clamp(at.x(), 0, std::max(0, thumb_->width() - 1)), line);
    QCursor::setPos(thumb_->mapToGlobal(at));
}

void TMainSlideShow::folderListed()
{
    TShellList* list = b_.ShellList();
    // Selects the first entry only when full screen, no show runs, listing has finished, the list
    // has entries and nothing is selected yet.
    if (!FullScreen() || Running() || list->Listing() || list->Count() == 0 || list->SelectedIndex() >= 0)
        return;
    b_.SelectEntry(0);
}

void TMainSlideShow::stripEntrySelected(int index)
{
    // Strip clicks are ignored while a show runs, and out-of-range indexes are dropped.
    if (Running() || index < 0 || index >= b_.ShellList()->Count())
        return;
    b_.SelectEntry(index);
}

bool TMainSlideShow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == thumb_ && event->type() == QEvent::Show)
        UpdateStrip();
    if (watched == mainPlayer_ && event->type() == QEvent::MouseButtonDblClick) {
        // The double click is consumed, so the player itself never sees it.
        b_.PictureDoubleClicked(static_cast<QMouseEvent*>(event)->position().toPoint(), mainPlayer_->size());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// The show's host

int TMainSlideShow::PictureCount() const
{
    // The host methods from here on read the browser's shell list and forward requests to its
    // picture display.
    return b_.ShellList()->Count();
}

int TMainSlideShow::SelectedIndex() const
{
    return b_.ShellList()->SelectedIndex();
}

QString TMainSlideShow::EntryPath(int index) const
{
    return b_.ShellList()->FullPath(index);
}

void TMainSlideShow::RequestPicture(const QString& path)
{
    b_.Display().RequestPicture(path);
}

void TMainSlideShow::CancelPictureRequest()
{
    b_.Display().CancelPictureRequest();
}

void TMainSlideShow::SetLoadMeter(int percent)
{
    // percent goes straight to the load indicator; LeaveSlideMode sets it back to 0.
    b_.LoadIndicator()->setValue(percent);
}

void TMainSlideShow::RefreshExif()
{
    // Does nothing when no EXIF panel model exists.
    if (auto& model = Objects().ExifPanel)
        model->FillPanel();
}

void TMainSlideShow::MoveSelection(int current, int next)
{
    TShellList* list = b_.ShellList();
    TFileListDisplay& f = b_.FileList();
    kx::imaging::ThumbGrid* grid = b_.Thumbnails();
    // The show moves the selection itself: the list must not take the unselected entry for a
    // Ctrl click and clear the picture just loaded.
    struct EventsOff {
        bool* flag;
        bool old;
        ~EventsOff()
        {
            if (flag)
                *flag = old;
        }
    } off{f.SelectionEventsOn, f.SelectionEventsOn ? *f.SelectionEventsOn : true};
    if (off.flag)
        *off.flag = false;
    if (current >= 0 && current < list->Count())
        list->SetSelected(current, false);
    if (f.Mode == TFileListDisplay::kThumbnailGrid) {
        const bool suppressed = grid->selectionEventsSuppressed();
        grid->setSelectionEventsSuppressed(true);
        if (current >= 0 && current < grid->count())
            grid->setSelected(current, false);
        // The grid first scrolls to 0 when next is 0 or there was no current entry, otherwise to
        // next. It scrolls to next again if that entry is still not fully visible.
        if (next < grid->count()) {
            grid->setSelected(next, true);
            grid->setCurrentIndex(next);
            grid->scrollToIndex(next == 0 || current < 0 ? 0 : next);
            if (!grid->isFullyVisible(next))
                grid->scrollToIndex(next);
        }
        grid->setSelectionEventsSuppressed(suppressed);
    }
    // The list gets focus, selection and scroll position only for an index within its range.
    if (next >= 0 && next < list->Count()) {
        list->SetFocused(next);
        list->SetSelected(next, true);
        list->ScrollToEntry(next);
    }
    // Keeps the full-screen strip in step with the new selection.
    UpdateStrip();
}

void TMainSlideShow::ShowPicture(int effect)
{
    TPictureDisplay& d = b_.Display();
    d.ShowPicture();
    kx::fullscreen::TPicShowWidget& player = ActivePlayer();
    // The effect is set before the bitmap arrives, so the transition uses it. With no loaded
    // picture the player is given an empty image.
    player.Player().SetEffect(effect);
    if (!d.Loaded()) {
        player.ShowBitmap(QImage(), QRect());
        return;
    }
    const QImage& bitmap = d.CurrentBitmap();
    const QImage scaled = d.CurrentScaledCopy();
    const QRect rect = FitRect(bitmap.size(), player.size());
    // The reduced copy, when it has the size the player shows, spares a smoothing pass.
    player.ShowBitmap(!scaled.isNull() && scaled.size() == rect.size() ? scaled : bitmap, rect);
    d.UpdateStatus();
}

bool TMainSlideShow::PlayerPlaying() const
{
    return ActivePlayer().Player().Playing();
}

void TMainSlideShow::StopPlayer()
{
    ActivePlayer().Player().Stop();
}

void TMainSlideShow::EnterSlideMode()
{
    TPictureDisplay& d = b_.Display();
    // 1. The companions go; the show starts clean.
    thumb_->hide();
    view_->HideExifWindow();
    info_->hide();
    // 2.
    d.SetSlideShowRunning(true);
    slideMode_ = true;
    b_.FileList().KeepOnlyFocused();
    b_.FileList().SetMultiLine(false);
    d.SetDisplayDisabled(false);
    // 3.
    b_.SetSlideMode(true);
    // 5. Both players take the place of the views; the active one starts from the picture on
    // screen, where it stands on screen.
    kx::imaging::ImageView* shownView = d.ActiveView();
    // Read before the stack switch hides the view.
    const QImage shown = shownView ? shownView->bitmap() : QImage();
    if (auto* stack = qobject_cast<QStackedLayout*>(mainPlayer_->parentWidget()->layout()))
        stack->setCurrentWidget(mainPlayer_);
    view_->ShowPlayer(true);
    kx::fullscreen::TPicShowWidget& player = ActivePlayer();
    player.Player().SetEffect(0);
    // The player starts from the view's on-screen origin and displayed size, so the first
    // transition begins where the picture already stands.
    if (shownView && !shown.isNull())
        player.ShowBitmap(shown, QRect(shownView->origin() + shownView->viewport()->geometry().topLeft(),
                                       shownView->displayedSize()));
    else
        player.ShowBitmap(QImage(), QRect());
    // 6.
    wait_ = std::make_unique<TWaitCursor>();
    emit slideModeChanged(true);
}

void TMainSlideShow::LeaveSlideMode()
{
    // A no-op outside slide mode, so it is safe to call from several stop paths.
    if (!slideMode_)
        return;
    TPictureDisplay& d = b_.Display();
    b_.LoadIndicator()->setValue(0);
    d.SetSlideShowRunning(false);
    slideMode_ = false;
    b_.SetSlideMode(false);
    b_.FocusBrowsingList();
    // The pane goes back to the single view, and the display reapplies its zoom mode for the still
    // picture.
    if (auto* stack = qobject_cast<QStackedLayout*>(mainPlayer_->parentWidget()->layout()))
        stack->setCurrentWidget(b_.SingleView());
    view_->ShowPlayer(false);
    d.ApplyZoomMode();
    d.UpdateStatus();
    b_.EndBusy();
    wait_.reset();
    emit slideModeChanged(false);
}

void TMainSlideShow::ShowStartWarning(const QString& text, const QString& caption)
{
    b_.ShowWarning(text, caption);
}

// ---------------------------------------------------------------------------------------------
// The EXIF panel's questions

bool TMainSlideShow::IsFullScreen() const
{
    return b_.Display().FullScreen();
}

bool TMainSlideShow::FullScreenExifShown() const
{
    // Reads the program setting, not whether exif_ is visible right now.
    return kx::settings::Program().FullScreenExifShown;
}

bool TMainSlideShow::SlideShowRunning() const
{
    return b_.Display().SlideShowRunning();
}

} // namespace kx::browse
