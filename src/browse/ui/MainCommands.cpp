/*
 * Builds the main window's commands: the top tool bar, the menu bar, and the context menus of the
 * folder tree, the file list, the single-picture view, the basket and the Exif list. Each command
 * is described as a row (name, caption, callback, rules, shortcut, hint) and handed to a command
 * table, and SetSlideMode later has that table apply the slide-show and full-screen state to all
 * rows at once. Callbacks reach the program through the browser and the main window, both held by
 * reference. Each popup with check marks refreshes them from live state in an aboutToShow handler
 * instead of tracking changes. Build calls the builders in a fixed order, since later menus use
 * buttons the tool bar step creates.
 */
#include "browse/ui/MainCommands.h"

#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/FrmMain.h"
#include "browse/ImageBasket.h"
#include "browse/MainLayoutStore.h"
#include "browse/MainSlideShow.h"
#include "browse/PictureDisplay.h"
#include "browse/ProgramObjects.h"
#include "browse/ShellList.h"
#include "browse/fullscreen/FrmFullScreenThumb.h"
#include "browse/exifpanel/ExifPanelList.h"
#include "browse/exifpanel/ExifPanelModel.h"
#include "browse/exifpanel/ExifPopupMenu.h"
#include "browse/exifpanel/FrmExifInfoDispSet.h"
#include "browse/ui/FolderTreePane.h"
#include "browse/ui/MainBrowser.h"
#include "imaging/ImageView.h"
#include "imaging/ThumbGrid.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace kx::browse {

namespace {

// Reads the live keyboard state rather than an event's modifiers, so a click on a button or menu
// item can still tell whether Shift is down. The delete and rename commands pass the result on as
// a flag, and the zoom button zooms out instead of in.
bool shiftHeld()
{
    return QApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

// The thumbnail sizes 1..7 of the name list's and the basket's size menus.
QStringList thumbSizeCaptions()
{
    // The list is indexed from zero, so size n has caption n - 1; both size menus loop n from 1 to
    // 7 and read sizeCaptions[n - 1].
    return {QStringLiteral(" 40 x  30"), QStringLiteral(" 60 x  45"), QStringLiteral(" 80 x  60"),
            QStringLiteral("100 x  75"), QStringLiteral("120 x  90"), QStringLiteral("140 x 105"),
            QStringLiteral("160 x 120")};
}

} // namespace

// The command object is a child of the browser, so Qt deletes it with the browser, and the command
// table is in turn a child of this object. The window is only referenced and has to outlive this
// object.
TMainCommands::TMainCommands(TMainBrowser& browser, TFrmMain& window)
    : QObject(&browser), b_(browser), w_(window), table_(new TCommandTable(this))
{
}

// buildToolBar has to run before buildFileListMenu, because the file list's mode-switch and
// multi-line commands use listMode_, which only the tool bar step sets. Calling Build a second
// time would add a second tool bar and a second set of menus.
void TMainCommands::Build()
{
    buildToolBar();
    buildMenus();
    buildFolderMenu();
    buildFileListMenu();
    buildPictureMenu();
    buildBasketMenu();
    buildExifMenu();
}

QAction* TMainCommands::action(QMenu* menu, const QString& name, const QString& caption, std::function<void()> fn,
                               CommandRule enabled)
{
    // The row takes a char pointer from constData, which points into latin; latin lives only until
    // this function returns.
    const QByteArray latin = name.toLatin1();
    return table_->AddAction(menu, {latin.constData(), caption, std::move(fn), enabled});
}

std::function<void()> TMainCommands::slideShowCommand(void (TMainSlideShow::*command)())
{
    // The show is made after the menus that start it.
    return [this, command] {
        // The show is looked up each time the command runs, and the command does nothing while the
        // browser has none.
        if (TMainSlideShow* show = b_.SlideShow())
            (show->*command)();
    };
}

void TMainCommands::SetSlideMode(bool on, bool fullScreen)
{
    // The table's rows are updated on every call, even when only fullScreen changed; the early
    // return below skips only the buttons the table does not own.
    table_->Apply({on, fullScreen});
    // Buttons the tools put on the bar themselves (the external programs) rest with the show too.
    if (on == slideMode_)
        return;
    slideMode_ = on;
    // Walks every tool button on the bar. Those the table made are found again by object name and
    // skipped, since Apply has already set them.
    for (QToolButton* button : toolBar_->findChildren<QToolButton*>()) {
        if (table_->Button(button->objectName()) == button)
            continue;
        // Entering slide mode records each other button's own enabled state before disabling it,
        // so leaving restores that state rather than enabling everything. A button added while the
        // show ran has no entry and is left as it is.
        if (on) {
            enabledBeforeSlideMode_[button] = button->isEnabled();
            button->setEnabled(false);
        } else if (enabledBeforeSlideMode_.contains(button)) {
            button->setEnabled(enabledBeforeSlideMode_.value(button));
        }
    }
    // The saved states are dropped on leaving, so the next show records fresh ones.
    if (!on)
        enabledBeforeSlideMode_.clear();
}

void TMainCommands::buildToolBar()
{
    auto* bar = w_.addToolBar(QStringLiteral("Panel_Top"));
    toolBar_ = bar;
    bar->setObjectName(QStringLiteral("Panel_Top"));
    // The bar cannot be dragged away from the top of the window.
    bar->setMovable(false);
    using R = CommandRule;
    const auto startShow = slideShowCommand(&TMainSlideShow::Start);
    const auto stopShow = slideShowCommand(&TMainSlideShow::Stop);
    // Start and Stop carry opposite rules, NoSlideShow and SlideShow, so for a given slide mode
    // the table can offer only one of the two.
    const auto add = [&](const CommandRow& row) { return table_->AddButton(bar, row); };
    add({"SpeedButton_Exit", QStringLiteral("退出"), [this] { w_.ExitApplication(); }, R::NoSlideShow, R::Never, {},
         QStringLiteral("退出程序")});
    bar->addSeparator();
    add({"SpeedButton_StartSlideShow", QStringLiteral("幻灯"), startShow, R::NoSlideShow, R::Never, {},
         QStringLiteral("开始以幻灯方式浏览")});
    add({"SpeedButton_StopSlideShow", QStringLiteral("停止"), stopShow, R::SlideShow, R::Never, {},
         QStringLiteral("停止幻灯方式浏览")});
    add({"SpeedButton_PrevPicture", QStringLiteral("上一个"), [this] { b_.PreviousPicture(); }, R::NoSlideShow, R::Never, {},
         QStringLiteral("浏览上一个文件")});
    add({"SpeedButton_NextPicture", QStringLiteral("下一个"), [this] { b_.NextPicture(); }, R::NoSlideShow, R::Never, {},
         QStringLiteral("浏览下一个文件")});
    bar->addSeparator();
    add({"SpeedButton_DelFile", QStringLiteral("删除"), [this] { b_.DeleteSelected(false, shiftHeld()); }, R::NoSlideShow,
         R::Never, {}, QStringLiteral("删除选定文件")});
    // Copy, Move and Exec get an empty command; whatever acts on them has to connect to these
    // buttons by their object names.
    add({"SpeedButton_CopyFile", QStringLiteral("复制"), {}, R::NoSlideShow, R::Never, {}, QStringLiteral("复制选定文件")});
    add({"SpeedButton_MoveFile", QStringLiteral("移动"), {}, R::NoSlideShow, R::Never, {}, QStringLiteral("移动选定文件")});
    add({"SpeedButton_RenameFile", QStringLiteral("重命名"), [this] { b_.RenameSelected(shiftHeld()); }, R::NoSlideShow,
         R::Never, {}, QStringLiteral("重命名选定文件")});
    bar->addSeparator();
    // The main part of the zoom button zooms in, or out with Shift held. Like every picture
    // command here, the step is passed to the browser's PictureOperation rather than run on the
    // display directly.
    QToolButton* zoom = add({"SpeedButton_Zoom", QStringLiteral("缩放"),
                             [this] {
                                 // Shift is read at click time and captured by value, before
                                 // PictureOperation runs the inner step.
                                 const bool out = shiftHeld();
                                 b_.PictureOperation([this, out] { out ? b_.Display().ZoomOut() : b_.Display().ZoomIn(); });
                             },
                             R::NoSlideShow, R::Never, {}, QStringLiteral("设定缩放方式或手工放大/缩小正在查看的图片")});
    // The zoom popup is owned by the window, not by the button it is attached to.
    popupZoom_ = new QMenu(&w_);
    popupZoom_->setObjectName(QStringLiteral("PopupMenu_Zoom"));
    addZoomItems(popupZoom_);
    zoom->setMenu(popupZoom_);
    // MenuButtonPopup splits the button, so a click runs the zoom command and only the arrow opens
    // the mode menu.
    zoom->setPopupMode(QToolButton::MenuButtonPopup);
    add({"SpeedButton_Exec", QStringLiteral("外部程序"), {}, R::NoSlideShow, R::Never, {}, QStringLiteral("执行外部程序")});
    // The button is kept in listMode_ so the file-list menu can flip it and keep its check state
    // in step with the list's mode.
    listMode_ = add({"SpeedButton_FileListMode", QStringLiteral("缩略图"), [this] { b_.ApplyListModeButton(); },
                     R::NoSlideShow, R::Never, {}, QStringLiteral("缩略图/文件名列表模式切换")});
    listMode_->setCheckable(true);
}

// Called both for the zoom button's menu and for the picture menu's zoom submenu, so each action
// name below is added twice, once per menu.
void TMainCommands::addZoomItems(QMenu* menu)
{
    // The index of each caption is the zoom mode passed to SetZoomMode and stored as the action's
    // data; for example the third caption sends mode 2.
    const QStringList modes = {QStringLiteral("适合窗口"), QStringLiteral("实际大小"), QStringLiteral("适合高度"),
                               QStringLiteral("适合宽度"), QStringLiteral("充满窗口")};
    // This group makes the five mode items mutually exclusive; the percentage items get a group of
    // their own.
    auto* group = new QActionGroup(menu);
    for (int m = 0; m < modes.size(); ++m) {
        QAction* a = action(menu, QStringLiteral("MenuItem_Zoom_%1").arg(m), modes[m],
                            [this, m] { b_.PictureOperation([this, m] { b_.Display().SetZoomMode(m); }); });
        a->setCheckable(true);
        a->setActionGroup(group);
        a->setData(m);
    }
    QMenu* percent = menu->addMenu(QStringLiteral("比例缩放"));
    percent->setObjectName(QStringLiteral("MenuItem_Zoom_Percent"));
    auto* pgroup = new QActionGroup(percent);
    // Each percentage is both the caption, padded to width 3 so that 50 shows as " 50%", and the
    // data that the check pass compares with ZoomPercent.
    for (int p : {10, 25, 50, 75, 100, 125, 150, 175, 200, 250, 300}) {
        QAction* a = action(percent, QStringLiteral("MenuItem_Zoom_P%1").arg(p), QStringLiteral("%1%").arg(p, 3),
                            [this, p] { b_.PictureOperation([this, p] { b_.Display().SetZoomMode(TPictureDisplay::Percentage, p); }); });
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
    // The check marks are recomputed from the display each time the menu opens. Entries that are
    // not checkable are skipped: the percent submenu's own entry, and the zoom-in and zoom-out
    // items when this is the picture menu.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, percent, none] {
        for (QAction* a : menu->actions())
            if (a->isCheckable())
                a->setChecked(a->data().toInt() == b_.Display().Zoom() && b_.Display().Zoom() != TPictureDisplay::Percentage);
        bool any = false;
        for (QAction* a : percent->actions()) {
            if (a == none || !a->isCheckable())
                continue;
            // A percentage is checked only in Percentage mode with an equal percent. At 150 % the
            // "150%" item is checked; at 130 % no item matches.
            const bool on = b_.Display().Zoom() == TPictureDisplay::Percentage && a->data().toInt() == b_.Display().ZoomPercent();
            a->setChecked(on);
            any = any || on;
        }
        // When no visible percentage matched, as in any fit mode, the hidden item takes the
        // group's check.
        if (!any)
            none->setChecked(true);
    });
}

void TMainCommands::buildMenus()
{
    using R = CommandRule;
    const auto startShow = slideShowCommand(&TMainSlideShow::Start);
    const auto stopShow = slideShowCommand(&TMainSlideShow::Stop);
    QMenuBar* bar = w_.menuBar();
    // Rows without a command belong to tools that wire themselves up by the row's name.
    QMenu* file = bar->addMenu(QStringLiteral("文件"));
    // The rule is set on the File menu's title entry, so the whole menu is governed as one unit.
    table_->AddMenuRule(file->menuAction(), R::NoSlideShow);
    table_->AddActions(file, {
        {"MenuItem_File_OpenPicture", QStringLiteral("打开图片 ..."), [this] { b_.OpenPicture(); }, R::Always, R::Never,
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
    w_.addAction(table_->Action(QStringLiteral("MenuItem_File_OpenPicture")));

    // Unlike File, Tool and Help, the View menu gets no rule on its title, so its items stay
    // reachable during a show.
    QMenu* view = bar->addMenu(QStringLiteral("查看"));
    // The single-picture item stays enabled in slide mode: choosing it is one way to stop the show.
    table_->AddAction(view, {"MenuItem_View_Single", QStringLiteral("单张模式"), stopShow, R::Always, R::NoSlideShow});
    // The slide submenu carries two rules of its own, while the Begin and End items inside it
    // carry the opposite NoSlideShow and SlideShow rules.
    QMenu* slide = table_->AddMenu(view, "MenuItem_View_Slide", QStringLiteral("幻灯模式"), R::Always, R::SlideShow);
    table_->AddActions(slide, {
        {"MenuItem_View_Slide_Begin", QStringLiteral("开 始      &S"), startShow, R::NoSlideShow},
        {"MenuItem_View_Slide_End", QStringLiteral("停 止      &T"), stopShow, R::SlideShow},
    });
    view->addSeparator();
    // Full screen does nothing until the slide-show object exists.
    table_->AddAction(view, {"MenuItem_View_FullScreen", QStringLiteral("全 屏 幕      &F"), [this] {
                                    if (b_.SlideShow())
                                        b_.SlideShow()->EnterFullScreen();
                                }});

    QMenu* tool = bar->addMenu(QStringLiteral("工具"));
    // The Tool menu as a whole follows the NoSlideShow rule, and most of its rows have no command
    // and are wired by name elsewhere.
    table_->AddMenuRule(tool->menuAction(), R::NoSlideShow);
    table_->AddActions(tool, {
        {"MenuItem_Tool_DelFile", QStringLiteral("删除文件 ..."), [this] { b_.DeleteSelected(false, shiftHeld()); }},
        {"MenuItem_Tool_CopyFile", QStringLiteral("复制文件 ...")},
        {"MenuItem_Tool_MoveFile", QStringLiteral("移动文件 ...")},
        {"MenuItem_Tool_RenameFile", QStringLiteral("重 命 名 ..."), [this] { b_.RenameSelected(shiftHeld()); }},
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
    // The Help menu's title follows the same NoSlideShow rule as File and Tool.
    table_->AddMenuRule(help->menuAction(), R::NoSlideShow);
    table_->AddActions(help, {
        {"MenuItem_Help_Help", QStringLiteral("帮　　助"), [this] { b_.ShowHelp(); }},
        {"MenuItem_Help_About", QStringLiteral("关　　于 ..."), [this] { b_.ShowAbout(); }},
    });
}

// Both the folder popup and the file-list popup get one of these submenus, and its items are
// rebuilt on every opening.
QMenu* TMainCommands::recentMenu(QMenu* parent)
{
    QMenu* menu = parent->addMenu(QStringLiteral("最近访问文件夹"));
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillRecentMenu(menu); });
    return menu;
}

void TMainCommands::fillRecentMenu(QMenu* menu)
{
    // QMenu::clear deletes the actions the menu owns, together with their connections, so each
    // opening starts with no items.
    menu->clear();
    const QStringList recent = b_.RecentFolders();
    // Always makes kRecentCount items and hides the empty ones, so the object names stay fixed.
    // With three recent folders, for example, the items from the fourth onward are hidden.
    for (int i = 0; i < TMainLayoutStore::kRecentCount; ++i) {
        const QString folder = i < recent.size() ? recent[i] : QString();
        // Made anew each time the menu opens, so not rows of the command table.
        QAction* a = menu->addAction(folder);
        // The index is padded to two digits, so i = 0 gives "MenuItem_Recent01".
        a->setObjectName(QStringLiteral("MenuItem_Recent%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        // The folder is captured by value and checked again when chosen, so a folder that has
        // disappeared since the menu was filled is ignored.
        connect(a, &QAction::triggered, this, [this, folder] {
            if (QFileInfo(folder).isDir())
                b_.GoToFolder(folder);
        });
        a->setCheckable(true);
        // The current folder is found with a case-insensitive comparison. An empty slot never
        // matches, even if the current folder is empty too.
        a->setChecked(!folder.isEmpty() && folder.compare(w_.CurrentFolder(), Qt::CaseInsensitive) == 0);
        a->setVisible(!folder.isEmpty());
    }
}

void TMainCommands::buildFolderMenu()
{
    // The lambdas below capture the tree pane by reference, so the pane must outlive these
    // actions.
    TFolderTreePane& tree = b_.FolderTree();
    popupDir_ = new QMenu(&w_);
    popupDir_->setObjectName(QStringLiteral("PopupMenu_Dir"));
    action(popupDir_, "PopupMenu_Dir_Refresh", QStringLiteral("刷新"), [&tree] { tree.Reload(); });
    recentMenu(popupDir_);
    action(popupDir_, "PopupMenu_Dir_New", QStringLiteral("新　建"), [&tree] { tree.NewFolder(); });
    action(popupDir_, "PopupMenu_Dir_Delete", QStringLiteral("删　除"), [&tree] { tree.DeleteFolder(); });
    action(popupDir_, "PopupMenu_Dir_Properties", QStringLiteral("属　性"), [&tree] { tree.ShowProperties(); });
    action(popupDir_, "PopupMenu_Dir_Copy", QStringLiteral("复　制"), [&tree] { tree.CopyFolder(); });
    action(popupDir_, "PopupMenu_Dir_Rename", QStringLiteral("重命名"), [&tree] { tree.RenameFolder(); });
    // Shown as the folder menu always had them, without a command of their own.
    popupDir_->addAction(QStringLiteral("剪　切"))->setObjectName(QStringLiteral("PopupMenu_Dir_Cut"));
    popupDir_->addAction(QStringLiteral("粘　贴"))->setObjectName(QStringLiteral("PopupMenu_Dir_Paste"));
    // The tree pane sends a position that is used as is, while the other popups map a widget-local
    // position to global coordinates.
    connect(&tree, &TFolderTreePane::folderMenuRequested, popupDir_, [this](const QPoint& at) { popupDir_->popup(at); });
}

void TMainCommands::buildFileListMenu()
{
    // File list menu.
    popupFileList_ = new QMenu(&w_);
    popupFileList_->setObjectName(QStringLiteral("PopupMenu_FileList"));
    // Each path selected in the shell list is passed to the basket's Add, one call per path.
    action(popupFileList_, "PopupMenu_FileList_ToBasket", QStringLiteral("选中文件记入收集篮"), [this] {
        for (const QString& path : b_.ShellList()->SelectedPaths())
            b_.Basket().Add(path);
    });
    recentMenu(popupFileList_);
    QMenu* sizes = popupFileList_->addMenu(QStringLiteral("选择缩略图大小"));
    const QStringList sizeCaptions = thumbSizeCaptions();
    // The size index n, from 1 to 7, is stored as data. When the menu opens it is matched against
    // the strip's size or the list's ThumbSizeIndex, the same targets the command writes to.
    for (int n = 1; n <= 7; ++n) {
        QAction* a = action(sizes, QStringLiteral("MenuItem_ThumbSize%1").arg(n), sizeCaptions[n - 1],
                            [this, n] {
                                // The full-screen strip, when shown, has a size of its own.
                                if (TMainSlideShow* show = b_.SlideShow(); show && show->StripShown())
                                    show->SetStripThumbSize(n);
                                else
                                    b_.FileList().ChangeThumbSize(n);
                            });
        a->setCheckable(true);
        a->setData(n);
    }
    QMenu* ops = popupFileList_->addMenu(QStringLiteral("文件操作"));
    action(ops, "PopupMenu_FileList_Delete", QStringLiteral("删除选中文件 ..."), [this] { b_.DeleteSelected(false, shiftHeld()); });
    action(ops, "PopupMenu_FileList_Copy", QStringLiteral("复制选中文件 ..."));
    action(ops, "PopupMenu_FileList_Move", QStringLiteral("移动选中文件 ..."));
    action(ops, "PopupMenu_FileList_Rename", QStringLiteral("重命名选中文件 ..."), [this] { b_.RenameSelected(shiftHeld()); });
    action(ops, "PopupMenu_FileList_CopyName", QStringLiteral("复制文件名"), [this] { b_.CopyNames(false); });
    action(ops, "PopupMenu_FileList_CopyFullName", QStringLiteral("复制文件名(含路径)"), [this] { b_.CopyNames(true); });
    action(popupFileList_, "PopupMenu_FileList_Glowbench", QStringLiteral("图像加油站 ..."));
    // setChecked does not emit clicked, so the signal is emitted by hand. Whatever handles a press
    // of the tool bar button then runs as if it had been pressed; the caption is set when the menu
    // opens.
    QAction* modeSwitch = action(popupFileList_, "PopupMenu_FileList_Mode", QStringLiteral("切换到缩略图模式"), [this] {
        listMode_->setChecked(!listMode_->isChecked());
        emit listMode_->clicked();
    });
    QMenu* dc = popupFileList_->addMenu(QStringLiteral("鼠标双击功能选择"));
    QAction* dc0 = action(dc, "PopupMenu_FileList_DC0", QStringLiteral("全屏/窗口模式切换"), [this] { b_.FileList().SetDCFunc(TFileListDisplay::kDCFullScreen); });
    QAction* dc1 = action(dc, "PopupMenu_FileList_DC1", QStringLiteral("将单个文件记录到收集篮"), [this] { b_.FileList().SetDCFunc(TFileListDisplay::kDCAddToBasket); });
    auto* dcListGroup = new QActionGroup(dc);
    // ExclusiveOptional lets both items be unchecked, as happens when DCFunc holds neither of the
    // two values.
    dcListGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* a : {dc0, dc1}) {
        a->setCheckable(true);
        a->setActionGroup(dcListGroup);
    }
    QMenu* other = popupFileList_->addMenu(QStringLiteral("其它选项"));
    QAction* multi = action(other, "PopupMenu_FileList_MultiLine", QStringLiteral("多行显示缩略图"), [this] {
        // After toggling multi-line, the tool bar's list-mode button is set from the list's Mode,
        // so the two agree.
        b_.FileList().SetMultiLine(!b_.FileList().MultiLine);
        listMode_->setChecked(b_.FileList().Mode == TFileListDisplay::kThumbnailGrid);
    });
    QAction* noShow = action(other, "PopupMenu_FileList_NoDisplay", QStringLiteral("禁止在图像显示区显示大图"), [this] {
        // After the display flag is toggled, the browser is asked to show the current selection
        // again.
        b_.Display().SetDisplayDisabled(!b_.Display().DisplayDisabled());
        b_.ShowSelected(true);
    });
    QAction* noHint = action(other, "PopupMenu_FileList_NoHint", QStringLiteral("禁止显示缩略图的Hint信息"), [this] {
        // The hint flag lives in the file list and is pushed to the thumbnail grid widget, which
        // shows the hints.
        b_.FileList().HintEnabled = !b_.FileList().HintEnabled;
        b_.Thumbnails()->setHintsEnabled(b_.FileList().HintEnabled);
    });
    QAction* startup = action(other, "PopupMenu_FileList_ThumbOnStart", QStringLiteral("启动时自动进入缩略图模式 "),
                              [this] { b_.FileList().ToggleThumbModeOnStartup(); });
    for (QAction* a : {multi, noShow, noHint, startup})
        a->setCheckable(true);
    // [=, this] copies the action and submenu pointers made above, and all of them are owned by
    // this menu.
    connect(popupFileList_, &QMenu::aboutToShow, this, [=, this] {
        modeSwitch->setText(b_.FileList().Mode == TFileListDisplay::kThumbnailGrid ? QStringLiteral("切换到文件列表模式") : QStringLiteral("切换到缩略图模式"));
        TMainSlideShow* show = b_.SlideShow();
        const bool strip = show && show->StripShown();
        // Thumbnail sizes can only be chosen when the full-screen strip is shown or the list is in
        // grid mode.
        sizes->setEnabled(strip || b_.FileList().Mode == TFileListDisplay::kThumbnailGrid);
        const int size = strip ? show->Strip().ThumbSize() : b_.FileList().ThumbSizeIndex;
        for (QAction* a : sizes->actions())
            a->setChecked(a->data().toInt() == size);
        dc0->setChecked(b_.FileList().DCFunc == TFileListDisplay::kDCFullScreen);
        dc1->setChecked(b_.FileList().DCFunc == TFileListDisplay::kDCAddToBasket);
        multi->setChecked(b_.FileList().MultiLine);
        noShow->setChecked(b_.Display().DisplayDisabled());
        noHint->setChecked(!b_.FileList().HintEnabled);
        startup->setChecked(b_.FileList().ThumbModeOnStartup);
    });
    // The shell list and the thumbnail grid open the same menu. Each sends a position local to
    // itself, so the position is mapped through the widget that raised it.
    for (QWidget* wdg : {static_cast<QWidget*>(b_.ShellList()), static_cast<QWidget*>(b_.Thumbnails())})
        connect(wdg, &QWidget::customContextMenuRequested, this,
                [this, wdg](const QPoint& pos) { popupFileList_->popup(wdg->mapToGlobal(pos)); });

}

void TMainCommands::buildPictureMenu()
{
    popupImage_ = new QMenu(&w_);
    popupImage_->setObjectName(QStringLiteral("PopupMenu_Image"));
    action(popupImage_, "PopupMenu_Image_Prev", QStringLiteral("前一幅图片"), [this] { b_.PreviousPicture(); });
    action(popupImage_, "PopupMenu_Image_Next", QStringLiteral("后一幅图片"), [this] { b_.NextPicture(); });
    // Adds the picture the display has loaded, not the list selection, and does nothing when no
    // picture is loaded.
    action(popupImage_, "PopupMenu_Image_ToBasket", QStringLiteral("记录到收集篮(单个文件)"), [this] {
        if (b_.Display().Loaded())
            b_.Basket().Add(b_.Display().FileName());
    });
    action(popupImage_, "PopupMenu_Image_Glowbench", QStringLiteral("图像加油站 ..."));
    QAction* fullScreen = action(popupImage_, "PopupMenu_Image_FullScreen", QStringLiteral("全屏浏览      &F"), [this] {
        if (b_.SlideShow())
            b_.SlideShow()->ToggleFullScreen();
    });
    action(popupImage_, "PopupMenu_Image_Slide", QStringLiteral("幻灯浏览      &S"), [this] {
        if (b_.SlideShow())
            b_.SlideShow()->Start();
    });
    QMenu* rotate = popupImage_->addMenu(QStringLiteral("旋　　转"));
    action(rotate, "PopupMenu_Image_RotateCW", QStringLiteral("顺时针旋转"),
           [this] { b_.PictureOperation([this] { b_.Display().RotateView(true); }); });
    action(rotate, "PopupMenu_Image_RotateCCW", QStringLiteral("逆时针旋转"),
           [this] { b_.PictureOperation([this] { b_.Display().RotateView(false); }); });
    QMenu* zoom = popupImage_->addMenu(QStringLiteral("缩　　放"));
    action(zoom, "PopupMenu_Image_ZoomIn", QStringLiteral("放　　大"), [this] { b_.PictureOperation([this] { b_.Display().ZoomIn(); }); });
    action(zoom, "PopupMenu_Image_ZoomOut", QStringLiteral("缩　　小"), [this] { b_.PictureOperation([this] { b_.Display().ZoomOut(); }); });
    zoom->addSeparator();
    addZoomItems(zoom);
    // The file-operation submenu and the other-folder item carry the FullScreen rule.
    QMenu* fileOps = table_->AddMenu(popupImage_, "PopupMenu_Image_File", QStringLiteral("文件操作"), CommandRule::FullScreen);
    action(fileOps, "PopupMenu_Image_File_Delete", QStringLiteral("删　除"), [this] { b_.DeleteSelected(false, shiftHeld()); });
    action(fileOps, "PopupMenu_Image_File_Copy", QStringLiteral("复　制"));
    action(fileOps, "PopupMenu_Image_File_Move", QStringLiteral("移　动"));
    action(fileOps, "PopupMenu_Image_File_Rename", QStringLiteral("重命名"), [this] { b_.RenameSelected(shiftHeld()); });
    action(popupImage_, "PopupMenu_Image_WallPaper", QStringLiteral("设置墙纸"));
    action(popupImage_, "PopupMenu_Image_OtherFolder", QStringLiteral("切换到另一文件夹"), [this] { b_.ChooseOtherFolder(); },
           CommandRule::FullScreen);
    QMenu* idc = popupImage_->addMenu(QStringLiteral("鼠标双击功能选择"));
    QList<QAction*> dcItems;
    const QStringList dcCaptions = {QStringLiteral("全屏/窗口模式切换"), QStringLiteral("将单个文件加入到收集篮"),
                                    QStringLiteral("旋转图片&&将图片加入到收集篮")};
    auto* dcGroup = new QActionGroup(idc);  // one of the three
    // dcCaptions has three entries, so kDCFunctionCount must not exceed three, or dcCaptions[i]
    // would read past the end.
    for (int i = 0; i < TPictureDisplay::kDCFunctionCount; ++i) {
        // The loop index i is the function number passed to SetDCFunc and compared with DCFunc
        // when the menu opens.
        QAction* a = action(idc, QStringLiteral("PopupMenu_Image_DC%1").arg(i), dcCaptions[i], [this, i] { b_.Display().SetDCFunc(i); });
        a->setCheckable(true);
        a->setActionGroup(dcGroup);
        dcItems << a;
    }
    QMenu* dcRotate = popupImage_->addMenu(QStringLiteral("双击旋转图片"));
    QAction* byArea = action(dcRotate, "PopupMenu_Image_ByArea", QStringLiteral("分区域选择旋转方向"),
                             [this] { b_.Display().ToggleDCRotateByArea(); });
    // Angle 0 stands for clockwise and 1 for counterclockwise, both here and in the checks made
    // when the menu opens.
    QAction* cw = action(dcRotate, "PopupMenu_Image_DCCW", QStringLiteral("顺时针旋转90度"), [this] { b_.Display().SetDCRotateAngle(0); });
    QAction* ccw = action(dcRotate, "PopupMenu_Image_DCCCW", QStringLiteral("逆时针旋转90度"), [this] { b_.Display().SetDCRotateAngle(1); });
    QMenu* opts = popupImage_->addMenu(QStringLiteral("选　　项"));
    QAction* autoRotate = action(opts, "PopupMenu_Image_AutoRotate", QStringLiteral("自动旋转图片"), [this] {
        b_.Display().ToggleAutoRotate();
        // Auto-rotation is toggled and then the selection is shown again, like the no-display
        // option of the file-list menu.
        b_.ShowSelected(true);
    });
    QAction* autoTime = action(opts, "PopupMenu_Image_AutoTime", QStringLiteral("自动显示照片的拍摄时间"),
                               [this] { b_.Display().ToggleAutoDispTime(); });
    QAction* wheelZoom = action(opts, "PopupMenu_Image_WheelZoom", QStringLiteral("将鼠标滚轮用于放大/缩小图片"), [this] {
        b_.Display().ToggleMWZoom();
    });
    QAction* noBars = action(opts, "PopupMenu_Image_NoScrollBars", QStringLiteral("禁止在图像显示区显示滚动条"),
                             [this] { b_.Display().ToggleDisSBInImage(); });
    for (QAction* a : {byArea, cw, ccw, autoRotate, autoTime, wheelZoom, noBars})
        a->setCheckable(true);
    connect(popupImage_, &QMenu::aboutToShow, this, [=, this] {
        fullScreen->setText(b_.Display().FullScreen() ? QStringLiteral("窗口浏览      &F") : QStringLiteral("全屏浏览      &F"));
        for (int i = 0; i < TPictureDisplay::kDCFunctionCount; ++i)
            dcItems[i]->setChecked(b_.Display().DCFunc() == i);
        // The rotation submenu is enabled only when the double-click function is
        // kDCRotateOrBasket. Inside it, the two fixed angles are disabled while the direction is
        // chosen by area.
        dcRotate->setEnabled(b_.Display().DCFunc() == TPictureDisplay::kDCRotateOrBasket);
        byArea->setChecked(b_.Display().DCRotateByArea());
        cw->setChecked(b_.Display().DCRotateAngle() == 0);
        ccw->setChecked(b_.Display().DCRotateAngle() == 1);
        cw->setEnabled(!b_.Display().DCRotateByArea());
        ccw->setEnabled(!b_.Display().DCRotateByArea());
        autoRotate->setChecked(b_.Display().AutoRotate());
        autoTime->setChecked(b_.Display().AutoDispTime());
        wheelZoom->setChecked(b_.Display().MWZoom());
        noBars->setChecked(b_.Display().DisSBInImage());
    });
    // The single view sends a widget-local position, so it is mapped to global coordinates before
    // the popup opens.
    connect(b_.SingleView(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popupImage_->popup(b_.SingleView()->mapToGlobal(pos)); });

}

void TMainCommands::buildBasketMenu()
{
    const QStringList sizeCaptions = thumbSizeCaptions();
    popupBasket_ = new QMenu(&w_);
    popupBasket_->setObjectName(QStringLiteral("PopupMenu_Basket"));
    QMenu* maint = popupBasket_->addMenu(QStringLiteral("篮中文件维护"));
    maint->setObjectName(QStringLiteral("PopupMenu_Basket_Maintance"));
    action(maint, "PopupMenu_Basket_Clear", QStringLiteral("清空收集篮"), [this] { b_.Basket().Clear(); });
    action(maint, "PopupMenu_Basket_MoveOut", QStringLiteral("从篮中移除选中文件"), [this] { b_.Basket().RemoveSelected(); });
    action(maint, "PopupMenu_Basket_MoveNoExists", QStringLiteral("从篮中移除已不存在文件"), [this] { b_.Basket().RemoveMissing(); });
    action(maint, "PopupMenu_Basket_SelectAll", QStringLiteral("全选"), [this] { b_.Basket().SelectAll(); });
    action(maint, "PopupMenu_Basket_ClearSelect", QStringLiteral("清除所有选中状态"), [this] { b_.Basket().UnselectAll(); });
    QMenu* bfile = popupBasket_->addMenu(QStringLiteral("文件操作"));
    bfile->setObjectName(QStringLiteral("PopupMenu_Basket_File"));
    action(bfile, "PopupMenu_Basket_CopyToFolder", QStringLiteral("复制篮中文件到 ..."));
    // Unlike the other delete commands, this one passes true as the first argument.
    QAction* bdel = action(bfile, "PopupMenu_Basket_DelFile", QStringLiteral("从硬盘中删除篮中文件 ..."),
                           [this] { b_.DeleteSelected(true, shiftHeld()); });
    action(bfile, "PopupMenu_Basket_CopyFileName", QStringLiteral("复制文件名"), [this] {
        // Both name-copy commands do nothing while a slide show runs or the basket is empty. Lines
        // are joined with CRLF; this one copies only the file names, without their folders.
        if (b_.Display().SlideShowRunning() || b_.Basket().IsEmpty())
            return;
        QStringList names;
        for (const QString& f : b_.Basket().Files())
            names << QFileInfo(f).fileName();
        QApplication::clipboard()->setText(names.join(QStringLiteral("\r\n")));
    });
    action(bfile, "PopupMenu_Basket_CopyFileFullName", QStringLiteral("复制文件名(含路径)"), [this] {
        if (b_.Display().SlideShowRunning() || b_.Basket().IsEmpty())
            return;
        QApplication::clipboard()->setText(b_.Basket().Files().join(QStringLiteral("\r\n")));
    });
    action(popupBasket_, "PopupMenu_Basket_Tiraplex", QStringLiteral("打　　　印 ..."));
    action(popupBasket_, "PopupMenu_Basket_Glowbench", QStringLiteral("图像加油站 ..."));
    action(popupBasket_, "PopupMenu_Basket_Edgewright", QStringLiteral("为照片加边框"));
    QMenu* edit = popupBasket_->addMenu(QStringLiteral("外部程序处理"));
    edit->setObjectName(QStringLiteral("PopupMenu_Basket_Edit"));
    // The external-program submenu is added disabled and empty.
    edit->setEnabled(false);
    QMenu* bsizes = popupBasket_->addMenu(QStringLiteral("选择缩略图大小"));
    bsizes->setObjectName(QStringLiteral("PopupMenu_Basket_ThumbSize"));
    for (int n = 1; n <= 7; ++n) {
        QAction* a = action(bsizes, QStringLiteral("PopupMenu_Basket_Size%1").arg(n), sizeCaptions[n - 1], [this, n] {
            // The program setting FullScreenExifShown decides which basket size is changed. The
            // check pass when the menu opens reads the same setting, so the check follows the size
            // actually in use.
            if (kx::settings::Program().FullScreenExifShown)
                b_.Basket().SetFSThumbSize(n);
            else
                b_.Basket().SetThumbSize(n);
        });
        a->setCheckable(true);
        a->setData(n);
    }
    QAction* viewLarge = action(popupBasket_, "PopupMenu_Basket_EnableViewLarge", QStringLiteral("选中时允许查看大图"),
                                [this] { b_.Basket().ToggleViewLarge(); });
    QAction* noBasketHint = action(popupBasket_, "PopupMenu_Basket_DisableHint", QStringLiteral("禁止显示Hint信息"),
                                   [this] { b_.Basket().ToggleDispHint(); });
    viewLarge->setCheckable(true);
    noBasketHint->setCheckable(true);
    connect(popupBasket_, &QMenu::aboutToShow, this, [=, this] {
        // Deleting from disk is offered only while the basket holds files.
        bdel->setEnabled(!b_.Basket().IsEmpty());
        viewLarge->setChecked(b_.Basket().ViewLarge);
        noBasketHint->setChecked(!b_.Basket().DispHint);
        const int size = kx::settings::Program().FullScreenExifShown ? b_.Basket().FSThumbSize : b_.Basket().ThumbSize;
        for (QAction* a : bsizes->actions())
            a->setChecked(a->data().toInt() == size);
    });
    // The basket grid sends a widget-local position, which is mapped to global coordinates before
    // the popup opens.
    connect(b_.BasketGrid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popupBasket_->popup(b_.BasketGrid()->mapToGlobal(pos)); });

}

void TMainCommands::buildExifMenu()
{
    // The Exif menu is built only when the program objects hold an Exif panel model; without one
    // the Exif list gets no context menu.
    if (auto& model = Objects().ExifPanel) {
        auto* exifMenu = new TExifPopupMenu(*model, &w_);
        exifMenu_ = exifMenu;
        connect(exifMenu, &TExifPopupMenu::infoDispSetRequested, this,
                [this, m = model.get()] { ExecuteExifInfoDispSet(*m, b_); });
        // customContextMenuRequested is only emitted under the CustomContextMenu policy, so the
        // policy is set here before connecting.
        b_.ExifList()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b_.ExifList(), &QWidget::customContextMenuRequested, this,
                [this, exifMenu](const QPoint& pos) { exifMenu->popup(b_.ExifList()->mapToGlobal(pos)); });
    }
}

} // namespace kx::browse
