#include "browse/ui/FolderTreePane.h"

#include "browse/FrmMain.h"
#include "browse/ShellList.h"
#include "browse/ui/BusyGuards.h"
#include "browse/ui/MainBrowser.h"
#include "common/ui/FolderTreeModel.h"
#include "platform/TrashService.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

namespace kx::browse {

namespace {
// How long after a folder change the tree keeps the folder in view while the model goes on
// inserting and sorting the levels around it.
constexpr int kFollowMs = 5000;
constexpr int kScrollDelayMs = 50;
constexpr int kTreeMinimumHeight = 60;
} // namespace

TFolderTreePane::TFolderTreePane(TMainBrowser& browser, TFrmMain& window, QSplitter* column)
    : QObject(&browser), b_(browser), w_(window)
{
    model_ = new kx::common::TFolderTreeModel(this);
    // When the model drops the current node (the folder went, or its background listing was
    // taken just before the folder was made), the view and its selection move the current node to
    // a neighbour. That move is not the user's pick and must not enter the neighbour. Connected
    // before the view takes the model, so the hold is up before they move it.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { droppingRows_ = true; });
    tree_ = new QTreeView;
    column->insertWidget(0, tree_);
    // The side bar below takes what the window gains.
    column->setStretchFactor(1, 1);
    tree_->setObjectName(QStringLiteral("ShellTree_MainWindow"));
    tree_->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c)
        tree_->hideColumn(c);
    tree_->setHeaderHidden(true);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setMinimumHeight(kTreeMinimumHeight);
    connect(tree_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (w_.EditingLabel() && !b_.ShellList()->Editing())
            labelEdited();
    });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (syncing_ || droppingRows_)
            return;
        // The user picked the node where it stands: the tree stays as it is.
        stopFollowing();
        b_.EnterFolder(model_->filePath(index));
    });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = tree_->indexAt(pos);
        rightClicked_ = index.isValid() ? model_->filePath(index) : QString();
        emit folderMenuRequested(tree_->viewport()->mapToGlobal(pos));
    });
    // The model fills its levels in the background; the tree follows the current folder as
    // soon as the level holding it is there.
    scroll_ = new QTimer(this);
    scroll_->setSingleShot(true);
    scroll_->setInterval(kScrollDelayMs);
    connect(scroll_, &QTimer::timeout, this, [this] {
        const QModelIndex current = model_->index(QDir::cleanPath(w_.CurrentFolder()));
        if (current.isValid() && current == tree_->currentIndex())
            tree_->scrollTo(current, QAbstractItemView::PositionAtCenter);
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        droppingRows_ = false;
        holdCurrentFolder();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (currentFolderLost_)
            holdCurrentFolder();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TFolderTreePane::followLater);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &TFolderTreePane::followLater);
    connect(model_, &kx::common::TFolderTreeModel::directoryLoaded, this, [this](const QString& loaded) {
        const QString current = QDir::cleanPath(w_.CurrentFolder());
        if (!current.isEmpty() && (current == loaded || current.startsWith(loaded + QLatin1Char('/')) || loaded == QLatin1String("/")))
            SyncToCurrentFolder();
    });
    tree_->viewport()->installEventFilter(this);
    tree_->verticalScrollBar()->installEventFilter(this);
}

void TFolderTreePane::SyncToCurrentFolder()
{
    const QString folder = w_.CurrentFolder();
    if (folder.isEmpty())
        return;
    const QModelIndex index = model_->Reveal(QDir::cleanPath(folder));
    if (!index.isValid())
        return;  // not a folder (any more)
    // The user's own pick, whose level has come in: nothing to bring into view.
    if (tree_->currentIndex() == index && !follow_)
        return;
    if (tree_->currentIndex() != index) {
        const bool old = syncing_;
        syncing_ = true;
        tree_->setCurrentIndex(index);
        syncing_ = old;
    }
    // Scrolled from the event loop, never in the middle of a folder change: laying the tree out while
    // the model is still taking in a level it has just created can reach nodes it has not finished
    // (seen as crashes in QFileSystemModel::flags with large parent folders). The model goes on
    // inserting and sorting the levels around it for a while; the tree keeps the folder in view
    // until then, or until the user takes the tree in hand.
    follow_ = true;
    followAge_.start();
    scroll_->start();
}

void TFolderTreePane::holdCurrentFolder()
{
    const QString folder = w_.CurrentFolder();
    const QModelIndex index = folder.isEmpty() ? QModelIndex() : model_->index(QDir::cleanPath(folder));
    // Until the model has the folder again no node is current or marked, so a click on the one
    // the model moved to still enters it.
    currentFolderLost_ = !folder.isEmpty() && !index.isValid();
    if (tree_->currentIndex() == index)
        return;
    const bool old = syncing_;
    syncing_ = true;
    if (index.isValid())
        tree_->setCurrentIndex(index);
    else if (currentFolderLost_)
        tree_->selectionModel()->clear();
    syncing_ = old;
}

void TFolderTreePane::stopFollowing()
{
    // A scroll already due would still move the tree under the user's hand.
    follow_ = false;
    scroll_->stop();
}

void TFolderTreePane::followLater()
{
    if (follow_ && followAge_.isValid() && followAge_.elapsed() < kFollowMs)
        scroll_->start();
    else
        follow_ = false;
}

bool TFolderTreePane::eventFilter(QObject* watched, QEvent* event)
{
    // The user scrolls the tree now.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel)
        stopFollowing();
    // A right click only names the node its menu works on: the current folder stays.
    if (watched == tree_->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        const QModelIndex index = tree_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        rightClicked_ = index.isValid() ? model_->filePath(index) : QString();
        return true;
    }
    return false;
}

void TFolderTreePane::editLabel(const QModelIndex& index)
{
    model_->setReadOnly(false);
    if (!(model_->flags(index) & Qt::ItemIsEditable)) {
        model_->setReadOnly(true);
        return;
    }
    // Hand-overs and keys wait while the name is edited.
    w_.SetEditingLabel(true);
    tree_->setCurrentIndex(index);
    tree_->edit(index);
}

void TFolderTreePane::labelEdited()
{
    model_->setReadOnly(true);
    w_.SetEditingLabel(false);
    // A renamed folder is entered under its new name.
    const QModelIndex index = tree_->currentIndex();
    if (index.isValid())
        b_.EnterFolder(model_->filePath(index));
    b_.EndBusy();
}

bool TFolderTreePane::haveFolder()
{
    if (!rightClicked_.isEmpty())
        return true;
    b_.ShowWarning(QStringLiteral("请先选定路径!"), QStringLiteral("错误"));
    return false;
}

void TFolderTreePane::Reload()
{
    const QString folder = w_.CurrentFolder();
    model_->Reload();
    if (!folder.isEmpty())
        b_.GoToFolder(folder);
}

void TFolderTreePane::NewFolder()
{
    if (!haveFolder())
        return;
    QDir dir(rightClicked_);
    QString name = QStringLiteral("新建文件夹");
    for (int i = 2; dir.exists(name); ++i)
        name = QStringLiteral("新建文件夹 (%1)").arg(i);
    if (!dir.mkdir(name)) {
        b_.ShowWarning(QStringLiteral("不能在指定路径下创建文件夹!"), QStringLiteral("错误"));
        return;
    }
    const QModelIndex index = model_->Reveal(dir.filePath(name));
    tree_->setCurrentIndex(index);
    editLabel(index);
}

void TFolderTreePane::DeleteFolder()
{
    if (!haveFolder() || !b_.ConfirmFolderDelete(rightClicked_))
        return;
    TBusyGuard busy(w_, b_.FolderWatcher());
    const kx::platform::TrashResult trashed = kx::platform::MoveToTrash(rightClicked_);
    if (!trashed.ok)
        b_.ShowWarning(trashed.error, QStringLiteral("错误"));
}

void TFolderTreePane::ShowProperties()
{
    if (!haveFolder())
        return;
    const QFileInfo info(rightClicked_);
    QMessageBox::information(&w_, QStringLiteral("属　性"),
                             QStringLiteral("%1\n修改时间: %2").arg(info.absoluteFilePath(),
                                                                   info.lastModified().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"))));
}

void TFolderTreePane::CopyFolder()
{
    if (!haveFolder())
        return;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(rightClicked_)});
    QApplication::clipboard()->setMimeData(data);
}

void TFolderTreePane::RenameFolder()
{
    if (!haveFolder())
        return;
    const QModelIndex index = model_->index(rightClicked_);
    if (index.isValid())
        editLabel(index);
}

} // namespace kx::browse
