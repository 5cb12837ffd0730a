/*
 * Builds the main window's central panes and status bar, and keeps their sizes in the stored
 * layout. A horizontal splitter holds a left column and a right column. The left column has the
 * side bar with the EXIF list and the basket grid. The right column has the file list over the
 * picture view. The status bar gets six labels and a load indicator. ApplyStoredSizes reads bar
 * sizes from the program registry into the splitters. Splitter moves and window resizes write them
 * back, but only while the program is active and the window visible. An event filter re-emits
 * resizes of the window and the picture view as signals.
 */
#include "browse/ui/MainPanes.h"

#include "settings/ProgramValues.h"
#include "browse/FrmMain.h"
#include "browse/MainLayoutStore.h"
#include "browse/ShellList.h"
#include "browse/exifpanel/ExifPanelList.h"
#include "imaging/ImageView.h"
#include "imaging/ThumbGrid.h"
#include "imaging/ThumbProvider.h"
#include "platform/ThumbnailCache.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QToolBox>
#include <QVBoxLayout>

#include <algorithm>

namespace kx::browse {

TMainPanes::TMainPanes(TFrmMain& window) : QObject(&window), w_(window)
{
    buildPanes();
    buildStatusBar();
    // Watches resizes of both; the filter never consumes them.
    w_.installEventFilter(this);
    singleView_->installEventFilter(this);
}

QRect TMainPanes::WorkArea()
{
    // The primary screen's available geometry, without task bars; 1024 by 768 is used when there
    // is no primary screen.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

void TMainPanes::buildPanes()
{
    auto* central = new QWidget(&w_);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    splitMain_ = new QSplitter(Qt::Horizontal, central);
    splitMain_->setObjectName(QStringLiteral("PaneSplit_Main"));
    layout->addWidget(splitMain_);
    splitLeft_ = new QSplitter(Qt::Vertical, splitMain_);
    splitRight_ = new QSplitter(Qt::Vertical, splitMain_);
    splitLeft_->setObjectName(QStringLiteral("PaneSplit_Left"));
    splitRight_->setObjectName(QStringLiteral("PaneSplit_Right"));

    // The folder tree (TFolderTreePane) goes above the side bar.
    groupBar_ = new QToolBox(splitLeft_);
    groupBar_->setObjectName(QStringLiteral("GroupBar_ExifAndBasket"));
    auto* exifGroup = new QWidget;
    exifGroup->setObjectName(QStringLiteral("Group_ExifInfo"));
    auto* exifLayout = new QVBoxLayout(exifGroup);
    exifLayout->setContentsMargins(0, 0, 0, 0);
    exifList_ = new TExifPanelList(exifGroup);
    exifList_->setObjectName(QStringLiteral("ListBox_ExifInfo"));
    exifLayout->addWidget(exifList_);
    groupBar_->addItem(exifGroup, QStringLiteral("Exif信息显示"));
    auto* basketGroup = new QWidget;
    basketGroup->setObjectName(QStringLiteral("Group_ImageBasket"));
    auto* basketLayout = new QVBoxLayout(basketGroup);
    basketLayout->setContentsMargins(0, 0, 0, 0);
    basketGrid_ = new kx::imaging::ThumbGrid(basketGroup);
    basketGrid_->setObjectName(QStringLiteral("ThumbList_Basket"));
    basketGrid_->setMultiLine(true, 1);
    basketGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
    basketLayout->addWidget(basketGrid_);
    groupBar_->addItem(basketGroup, QStringLiteral("图像收集篮"));

    // One of the two views is visible at a time; a plain layout gives the shown one the pane.
    auto* listStack = new QWidget(splitRight_);
    listStack->setObjectName(QStringLiteral("Panel_FileList"));
    auto* listLayout = new QVBoxLayout(listStack);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    // The floors of bars 1 and 2 (60 and 50) are the panes' own minimum heights.
    listStack->setMinimumHeight(50);
    shellList_ = new TShellList(listStack);
    shellList_->setObjectName(QStringLiteral("ShellList_MainWindow"));
    shellList_->setContextMenuPolicy(Qt::CustomContextMenu);
    thumbnails_ = new kx::imaging::ThumbGrid(listStack);
    thumbnails_->setObjectName(QStringLiteral("FileList_Thumbnails"));
    thumbnails_->setContextMenuPolicy(Qt::CustomContextMenu);
    listLayout->addWidget(shellList_);
    listLayout->addWidget(thumbnails_);
    // The name list is what shows after construction.
    thumbnails_->hide();
    // Pictures without an embedded thumbnail share theirs with the file manager.
    const auto desktopCache = std::make_shared<const kx::platform::TThumbnailCache>();
    thumbnails_->provider()->setDesktopCache(desktopCache);
    basketGrid_->provider()->setDesktopCache(desktopCache);
    // The picture view and the slide show's player share the pane, one shown at a time.
    auto* picturePane = new QWidget(splitRight_);
    picturePane->setObjectName(QStringLiteral("Panel_Picture"));
    auto* pictureStack = new QStackedLayout(picturePane);
    pictureStack->setContentsMargins(0, 0, 0, 0);
    singleView_ = new kx::imaging::ImageView(picturePane);
    pictureStack->addWidget(singleView_);
    singleView_->setObjectName(QStringLiteral("Image_SingleView"));
    singleView_->setContextMenuPolicy(Qt::CustomContextMenu);

    // Index 1 takes extra space: the right column in the main splitter and the picture pane in the
    // right column. Resizing therefore leaves the side bar width and the list height alone.
    splitMain_->setStretchFactor(1, 1);
    splitRight_->setStretchFactor(1, 1);
    // A drag on any of the three splitters writes the first sizes of all three.
    for (QSplitter* split : {splitMain_, splitLeft_, splitRight_})
        connect(split, &QSplitter::splitterMoved, this, &TMainPanes::SaveSplitters);
    w_.setCentralWidget(central);
}

void TMainPanes::buildStatusBar()
{
    QStatusBar* bar = w_.statusBar();
    bar->setObjectName(QStringLiteral("MainStatusBar"));
    // Width 0 marks the file name field; the order here is the bar's order from left to right.
    const struct {
        const char* name;
        int width;
    } fields[] = {{"Info_ImageResolution", 130}, {"Info_ZoomPercent", 60}, {"Info_ImageFileSize", 90},
                  {"Info_ImageFileIndex", 80},   {"Info_SelectCount", 70}, {"Info_ImageFileName", 0}};
    for (const auto& f : fields) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::fromLatin1(f.name));
        // Each field keeps its own width whatever its text: a long text is cut inside its field
        // rather than pushing the fields over one another in a narrow window. The name takes
        // what is left, down to nothing.
        if (f.width)
            label->setFixedWidth(f.width);
        else
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setFrameShape(QFrame::StyledPanel);
        // Stretch 1 only for the name field, so it takes all the room the fixed fields leave.
        bar->addWidget(label, f.width ? 0 : 1);
        statusFields_ << label;
    }
    loadIndicator_ = new QProgressBar(bar);
    loadIndicator_->setObjectName(QStringLiteral("ImageLoadIndicator"));
    loadIndicator_->setRange(0, 100);
    loadIndicator_->setValue(0);
    loadIndicator_->setMaximumWidth(120);
    loadIndicator_->setTextVisible(false);
    // Permanent widgets sit at the right end of the bar, and temporary status messages do not
    // cover them.
    bar->addPermanentWidget(loadIndicator_);
}

// Linear search by object name; a name missing from the field table gives nullptr.
QLabel* TMainPanes::StatusField(const QString& name) const
{
    for (QLabel* label : statusFields_)
        if (label->objectName() == name)
            return label;
    return nullptr;
}

void TMainPanes::ShowStatus(const TPictureDisplay::StatusTexts& s)
{
    StatusField(QStringLiteral("Info_ImageResolution"))->setText(s.Resolution);
    StatusField(QStringLiteral("Info_ZoomPercent"))->setText(s.Zoom);
    StatusField(QStringLiteral("Info_ImageFileSize"))->setText(s.Size);
    StatusField(QStringLiteral("Info_ImageFileIndex"))->setText(s.Position);
    StatusField(QStringLiteral("Info_SelectCount"))->setText(s.Selection);
    QLabel* name = StatusField(QStringLiteral("Info_ImageFileName"));
    name->setText(s.FileName);
    QPalette pal = name->palette();
    // Red when the display flags the file name, black otherwise.
    pal.setColor(QPalette::WindowText, s.FileNameRed ? QColor(255, 0, 0) : QColor(0, 0, 0));
    name->setPalette(pal);
}

void TMainPanes::ApplyStoredSizes()
{
    auto* reg = kx::settings::Program().Registry.get();
    // Without a registry the panes keep the sizes they were built with.
    if (!reg)
        return;
    TMainLayoutStore store(*reg);
    // The bars depend on the client height: lay the window out at its new size first.
    if (w_.layout())
        w_.layout()->activate();
    // The central widget's height falls back to the window height while the central widget has
    // none yet.
    const TMainLayoutStore::Bars bars =
        store.ReadBars(w_.height(), w_.centralWidget()->height() > 0 ? w_.centralWidget()->height() : w_.height());
    // Window sizes below the store's minimum are raised to it before the remainders are taken, and
    // the second pane gets at least 1 pixel. For example, width 800 and leftWidth 250 give sizes
    // 250 and 550.
    const int width = std::max(w_.width(), TMainLayoutStore::kMinimumWindow.width());
    const int height = std::max(w_.height(), TMainLayoutStore::kMinimumWindow.height());
    splitMain_->setSizes({bars.leftWidth, std::max(1, width - bars.leftWidth)});
    splitLeft_->setSizes({bars.upperLeft, std::max(1, height - bars.upperLeft)});
    splitRight_->setSizes({bars.upperRight, std::max(1, height - bars.upperRight)});
    // Asks for column widths for the left width less 4, at least 100: a 90-pixel bar asks for 100.
    const QSize columns = store.ExifColumns(std::max(bars.leftWidth - 4, 100));
    exifList_->SetColumnWidths(columns.width(), columns.height());
    // Connected only once, since this can run again; changed column widths are stored only when
    // writable() allows.
    if (!columnsWired_) {
        columnsWired_ = true;
        connect(exifList_, &TExifPanelList::columnWidthsChanged, this, [this](int t, int v) {
            if (!writable())
                return;
            if (auto* r = kx::settings::Program().Registry.get())
                TMainLayoutStore(*r).WriteExifColumns(t, v);
        });
    }
    ApplyScreenWidth(WorkArea().width());
    // After the font, whose height it takes.
    exifList_->SetItemHeight(WorkArea().width() * 6 / 800 + QFontMetrics(exifList_->font()).height());
    // Opens the EXIF page of the side bar.
    groupBar_->setCurrentIndex(0);
}

bool TMainPanes::writable() const
{
    // Resizes and splitter moves while the program is inactive or the window hidden do not
    // overwrite the stored layout.
    return kx::settings::Program().AppActive && w_.isVisible();
}

void TMainPanes::SaveWindowSize()
{
    if (!writable())
        return;
    if (auto* reg = kx::settings::Program().Registry.get())
        TMainLayoutStore(*reg).WriteWindowSize(w_.size(), WorkArea());
}

void TMainPanes::SaveSplitters()
{
    if (!writable())
        return;
    if (auto* reg = kx::settings::Program().Registry.get())
        TMainLayoutStore(*reg).WriteBars(
            {splitMain_->sizes().value(0), splitLeft_->sizes().value(0), splitRight_->sizes().value(0)});
}

void TMainPanes::ApplyScreenWidth(int screenWidth)
{
    // Screens up to 1024 wide keep the defaults; wider ones get a padded load indicator and an
    // 8-point EXIF font.
    if (screenWidth <= 1024)
        return;
    loadIndicator_->setContentsMargins(4, 4, 4, 4);
    QFont font = exifList_->font();
    font.setPointSize(8);
    exifList_->setFont(font);
}

bool TMainPanes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == &w_) {
        SaveWindowSize();
        emit windowResized();
    } else if (event->type() == QEvent::Resize && watched == singleView_) {
        emit pictureViewResized();
    }
    // Never consumes: the window and the view still handle their own resizes.
    return false;
}

} // namespace kx::browse
