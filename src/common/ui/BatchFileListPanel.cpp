/*
 * Shows a batch tool's file list beside an optional preview of the selected file and runs the add,
 * remove, compact and clear commands on the shared TBatchFileList. Every change of selection,
 * model reset or preview toggle goes through RefreshPreview, which asks a QtConcurrent worker for
 * the thumbnail and shooting date and shows the answer only if it is still the latest request.
 * m_previewRow and m_previewGeneration are the state that decides this: a negative m_previewRow
 * makes the next refresh of a selected row start a new worker, and each new request or
 * clearPreview raises the generation so older answers are dropped. HidePreviewForRun and
 * RestorePreviewAfterRun bracket a tool's run.
 */
#include "common/ui/BatchFileListPanel.h"

#include "common/batch/BatchFileList.h"
#include "common/batch/BatchListSettings.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "common/ui/OpenImageDialog.h"
#include "common/ui/WorkerEngine.h"
#include "exif/ExifInfo.h"
#include "imaging/GridThumbnail.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kx::common {

namespace {

// The fill of the preview image when there is no picture: at start, with no selection and when the
// thumbnail could not be made.
const QColor kEmptyPreview(128, 128, 128);

// The selected file's preview as a worker made it.
struct TPreviewPicture {
    QImage image;
    QString date;
};
// Both the fixed size of the image label and the size asked of the thumbnail maker, so a thumbnail
// never resizes the label.
constexpr QSize kPreviewSize(160, 120);
constexpr int ColumnFolderWidthIndex = TBatchFileList::ColumnFolder;

void showBox(QWidget* parent, const QString& text, const QString& caption, QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox_BatchTool"));
    box.exec();
}

// Keeps the hourglass for the time a slow step runs.
struct WaitCursor {
    // The override cursor is a stack in Qt, so each WaitCursor restores exactly the cursor it
    // covered, even when the scope is left early.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void ShowHint(QWidget* parent, const QString& text)
{
    showBox(parent, text, QStringLiteral("提 示"), QMessageBox::Critical);
}

void ShowWarning(QWidget* parent, const QString& text)
{
    showBox(parent, text, QStringLiteral("错误"), QMessageBox::Warning);
}

void ShowInformation(QWidget* parent, const QString& text)
{
    showBox(parent, text, QStringLiteral("提 示"), QMessageBox::Information);
}

TBatchFileListPanel::TBatchFileListPanel(TBatchFileList& list, TBatchListSettings& settings,
                                         TBatchToolServices& services, QWidget* parent)
    : QWidget(parent), m_list(list), m_settings(settings), m_services(services)
{
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("ListView_FileList"));
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setModel(&m_list);
    m_view->header()->setStretchLastSection(true);
    m_view->header()->setDefaultSectionSize(150);
    m_view->header()->resizeSection(ColumnFolderWidthIndex, 220);
    // The filter sits on the viewport, not the view, because the viewport is the widget that
    // receives the mouse presses handled in eventFilter.
    m_view->viewport()->installEventFilter(this);

    // Each command button is made the same way; the object names are what the tools and tests look
    // the buttons up by.
    const auto button = [this](const QString& caption, const char* name, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setAutoDefault(false);  // Enter in a tool's boxes must not open the add menu
        return b;
    };
    m_append = button(QStringLiteral("添加文件"), "Button_AppendFile", QStringLiteral("将一个新文件添加进文件列表"));
    m_remove = button(QStringLiteral("去除文件"), "Button_RemoveFile", QStringLiteral("将一个文件从文件列表中移除"));
    m_compact = button(QStringLiteral("精简列表"), "Button_CompactFileList",
                       QStringLiteral("将已处理成功的文件从文件列表中移除"));
    m_clear = button(QStringLiteral("清空列表"), "Button_ClearFileList", QStringLiteral("将文件列表清空"));

    m_addMenu = new QMenu(this);
    m_addMenu->setObjectName(QStringLiteral("PopupMenu_AddFile"));
    const auto item = [this](const QString& caption, const char* name, auto slot) {
        QAction* a = m_addMenu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    };
    item(QStringLiteral("从图像收集篮读入(清除现有列表)"), "PopupMenu_AddFile_FromBasketClearList",
         [this] { AddFromBasket(true); });
    item(QStringLiteral("从图像收集篮读入(保留现有列表)"), "PopupMenu_AddFile_FromBasketKeepList",
         [this] { AddFromBasket(false); });
    item(QStringLiteral("从文件夹读入"), "PopupMenu_AddFile_FromFolder", [this] { AddFromFolder(); });

    connect(m_append, &QPushButton::clicked, this, &TBatchFileListPanel::showAddMenu);
    connect(m_remove, &QPushButton::clicked, this, &TBatchFileListPanel::RemoveSelected);
    connect(m_compact, &QPushButton::clicked, this, &TBatchFileListPanel::CompactList);
    connect(m_clear, &QPushButton::clicked, this, &TBatchFileListPanel::ClearList);

    m_previewBox = new QCheckBox(QStringLiteral("预览"), this);
    m_previewBox->setObjectName(QStringLiteral("CheckBox_Preview"));
    m_previewArea = new QWidget(this);
    m_previewArea->setObjectName(QStringLiteral("Panel_Preview"));
    m_image = new QLabel(m_previewArea);
    m_image->setObjectName(QStringLiteral("Image_Preview"));
    m_image->setFixedSize(kPreviewSize);
    m_image->setAlignment(Qt::AlignCenter);
    m_date = new QLabel(m_previewArea);
    m_date->setObjectName(QStringLiteral("Panel_ImageDate"));
    m_date->setToolTip(QStringLiteral("照片的拍摄日期"));
    m_date->setFrameShape(QFrame::Panel);
    m_date->setFrameShadow(QFrame::Sunken);
    m_date->setAlignment(Qt::AlignCenter);
    m_previewLayout = new QVBoxLayout(m_previewArea);
    m_previewLayout->setContentsMargins(0, 0, 0, 0);
    m_previewLayout->addWidget(m_image);
    m_previewLayout->addWidget(m_date);
    m_previewLayout->addStretch(1);

    auto* side = new QVBoxLayout;
    side->addWidget(m_previewBox);
    side->addWidget(m_previewArea);
    side->addStretch(1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_append, m_remove, m_compact, m_clear})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(m_view, 1);
    left->addLayout(buttons);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addLayout(left, 1);
    root->addLayout(side);

    // The box starts from the stored setting. Toggling it writes the setting back. The area is
    // shown only when the box is on and no run has hidden it, and m_previewRow is set to -2 so
    // that RefreshPreview reads the file anew instead of taking the old row as already shown.
    m_previewBox->setChecked(m_settings.Preview());
    m_previewArea->setVisible(m_previewBox->isChecked());
    connect(m_previewBox, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.SetPreview(on);
        m_previewArea->setVisible(on && !m_hiddenForRun);
        m_previewRow = -2;
        RefreshPreview();
    });
    // A mouse click moves the current row before it selects it, so the current row's signal comes
    // while the old row is still the selected one; the selection's own signal comes last.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        RefreshPreview();
        emit selectedRowChanged(CurrentRow());
    });
    // A reset can leave no selection or a new file at the same index, so the preview and listeners
    // are brought up to date here as well.
    connect(&m_list, &QAbstractItemModel::modelReset, this, [this] {
        RefreshPreview();
        emit selectedRowChanged(CurrentRow());
    });
    // Starts with the grey image and m_previewRow at -1, so the first selected row always starts a
    // worker.
    clearPreview();
}

int TBatchFileListPanel::CurrentRow() const
{
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // Single selection with whole rows means at most one selected row; an empty selection gives
    // -1.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TBatchFileListPanel::SelectRow(int row)
{
    // Any row out of range, including -1 from an emptied list, clears the selection and so the
    // preview.
    if (row < 0 || row >= m_list.Count()) {
        m_view->selectionModel()->clear();
        RefreshPreview();
        return;
    }
    const QModelIndex idx = m_list.index(row, 0);
    // Selecting a row that is already selected emits no selectionChanged, so the explicit
    // RefreshPreview below is what rereads the file after a caller has set m_previewRow to -2.
    m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(idx);
    RefreshPreview();
}

void TBatchFileListPanel::showAddMenu()
{
    // Opens a little right of and above the pointer, so the menu does not cover the pointer.
    m_addMenu->popup(QCursor::pos() + QPoint(10, -10));
}

void TBatchFileListPanel::keepSelection(const QString& selectedPath)
{
    // An empty path means nothing was selected before the add. A path no longer in the list gives
    // FindRow's result straight to SelectRow, which clears the selection for any index out of
    // range.
    if (!selectedPath.isEmpty())
        SelectRow(m_list.FindRow(selectedPath));
}

void TBatchFileListPanel::AddFromFolder()
{
    TOpenImageDialog* dialog = m_services.dataModule.OpenImageDialog1();
    dialog->setWindowTitle(QStringLiteral("添加新的图形文件"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setDirectory(m_settings.AddFilePath());
    if (dialog->exec() != QDialog::Accepted)
        return;
    AddChosenFiles(dialog->selectedFiles());
}

void TBatchFileListPanel::AddChosenFiles(const QStringList& files)
{
    if (files.isEmpty())
        return;
    m_settings.RememberAddFolderOf(files.first());
    const int row = CurrentRow();
    // The selection is remembered by path before the add, so keepSelection can find the same file
    // again at whatever index it ends up.
    const QString selected = row >= 0 ? m_list.FullPath(row) : QString();
    {
        WaitCursor wait;
        m_list.AddRows(files, true);
    }
    emit filesAdded();
    keepSelection(selected);
}

void TBatchFileListPanel::AddFromBasket(bool clearList)
{
    if (!m_services.basket || m_services.basket->files.isEmpty()) {
        ShowWarning(this, kMsgBasketEmpty);
        return;
    }
    // Marks the basket's files as taken as soon as the basket is found non-empty, before the list
    // is cleared or filled.
    m_services.basket->taken = true;
    if (clearList)
        ClearList();
    const int row = CurrentRow();
    const QString selected = row >= 0 ? m_list.FullPath(row) : QString();
    {
        WaitCursor wait;
        // Updates are off only while the rows go in, so a large basket repaints the view once at
        // the end.
        m_view->setUpdatesEnabled(false);
        m_list.AddRows(m_services.basket->files, true);
        m_view->setUpdatesEnabled(true);
    }
    emit filesAdded();
    keepSelection(selected);
}

void TBatchFileListPanel::RemoveSelected()
{
    const int row = CurrentRow();
    if (row < 0) {
        ShowWarning(this, kMsgSelectRowToRemove);
        return;
    }
    m_list.RemoveRow(row);
    // The next row is the one that moved into the removed index, or the new last row when the last
    // one was removed; an emptied list gives -1, which clears the selection.
    const int next = row < m_list.Count() ? row : m_list.Count() - 1;
    m_previewRow = -2;  // the same index now holds another file
    SelectRow(next);
}

void TBatchFileListPanel::CompactList()
{
    if (m_list.IsEmpty()) {
        clearPreview();
        return;
    }
    const int selected = CurrentRow();
    // The first remaining row at or after the selected one keeps the place of the selection.
    int target = -1;
    // Example: statuses v, x, v, x with row 2 selected. Row 0 is skipped, row 1 counts one, row 2
    // is skipped, and row 3 is the first remaining row at or after 2, so the target is 1, where
    // row 3 ends up after Compact. With no selection the loop never breaks, and the last remaining
    // row is chosen below.
    int remainingBefore = 0;
    for (int i = 0; i < m_list.Count(); ++i) {
        if (m_list.Status(i) == QLatin1String("v"))
            continue;
        if (selected >= 0 && i >= selected) {
            target = remainingBefore;
            break;
        }
        ++remainingBefore;
    }
    m_view->setUpdatesEnabled(false);
    m_list.Compact();
    m_view->setUpdatesEnabled(true);
    if (target < 0)
        target = m_list.Count() - 1;
    m_previewRow = -2;
    SelectRow(target);
}

void TBatchFileListPanel::ClearList()
{
    m_list.Clear();
    clearPreview();
}

bool TBatchFileListPanel::CheckStart()
{
    const QString message = m_list.StartCheck();
    // StartCheck reports a problem as a message; an empty one lets the run start.
    if (message.isEmpty())
        return true;
    ShowHint(this, message);
    return false;
}

void TBatchFileListPanel::clearPreview()
{
    QPixmap grey(kPreviewSize);
    grey.fill(kEmptyPreview);
    m_image->setPixmap(grey);
    m_date->clear();
    m_previewRow = -1;
    // Raising the generation makes any worker still on its way drop its result, so a late
    // thumbnail cannot cover the grey image.
    ++m_previewGeneration;
    emit previewShown(-1);
}

void TBatchFileListPanel::HidePreviewForRun()
{
    m_hiddenForRun = true;
    // The generation is left as it is; a worker that finishes during the run is dropped by the
    // m_hiddenForRun test in its finished handler.
    m_previewArea->setVisible(false);
}

void TBatchFileListPanel::RestorePreviewAfterRun()
{
    // Without a matching hide this does nothing, so a restore that comes twice, from the guard and
    // from endRun, reads the file only once.
    if (!m_hiddenForRun)
        return;
    m_hiddenForRun = false;
    m_previewArea->setVisible(m_previewBox->isChecked());
    m_previewRow = -2;
    RefreshPreview();
}

void TBatchFileListPanel::RefreshPreview()
{
    if (m_hiddenForRun) {
        // A refresh asked during a run is put off: -2 makes the restore read the current row.
        m_previewRow = -2;
        return;
    }
    const int row = CurrentRow();
    if (row < 0 || !m_previewBox->isChecked()) {
        clearPreview();
        return;
    }
    // The row already shown or on its way is not asked for again.
    if (row == m_previewRow)
        return;
    m_previewRow = row;
    // The thumbnail is made on a worker; the latest request wins, so a quick walk down the list
    // shows only where it stops.
    const int generation = ++m_previewGeneration;
    const QString path = m_list.FullPath(row);
    // The watcher is a child of the panel, so it goes away with the panel; otherwise the finished
    // handler frees it with deleteLater after taking its result.
    auto* watcher = new QFutureWatcher<TPreviewPicture>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, row] {
        const TPreviewPicture picture = watcher->result();
        watcher->deleteLater();
        // Only the newest request for the row still shown, outside a run, reaches the labels; any
        // other result is thrown away.
        if (generation != m_previewGeneration || m_hiddenForRun || m_previewRow != row)
            return;
        if (picture.image.isNull()) {
            QPixmap grey(kPreviewSize);
            grey.fill(kEmptyPreview);
            m_image->setPixmap(grey);
        } else {
            m_image->setPixmap(QPixmap::fromImage(picture.image));
        }
        m_date->setText(picture.date);
        emit previewShown(row);
    });
    // The worker gets copies of the path and the engine handle only, and touches no widget; the
    // labels are set on the panel's thread in the finished handler.
    watcher->setFuture(QtConcurrent::run([path, engine = WorkerEngineLike(m_services.engine)] {
        TPreviewPicture picture;
        picture.image =
            kx::imaging::makeThumbnail(path, kPreviewSize, kx::imaging::defaultEmbeddedThumbnailReader()).image;
        std::string time;
        engine->GetShotDateTime(QFile::encodeName(path).toStdString(), false, time);
        picture.date = QString::fromUtf8(time);
        return picture;
    }));
}

void TBatchFileListPanel::AddInfoPanel(QWidget* panel)
{
    // Inserts before the final stretch, so each added panel comes below the date and below any
    // panel added before it.
    m_previewLayout->insertWidget(m_previewLayout->count() - 1, panel);
}

bool TBatchFileListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(event);
        // A press on empty space below the rows clears the selection and the preview; the event is
        // passed on in every case.
        if (!m_view->indexAt(me->position().toPoint()).isValid()) {
            m_view->selectionModel()->clear();
            clearPreview();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kx::common
