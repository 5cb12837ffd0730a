/*
 * Shows the workshop's source pictures as a one-row strip of thumbnails that hides when the mouse
 * leaves it. The path list m_files and the list widget rows stay index for index. A thumbnail
 * provider makes the icons on workers and returns each one with its index and path. m_current is
 * the selected place, or -1 when nothing is selected. Select changes it and emits fileSelected,
 * the other edits move it silently, and m_guard stops the widget's own row signal from selecting
 * again. Thumbnail size, hint display, strip height and the last folder are kept in the registry.
 */
#include "workshop/ui/FrmGlowbench_FileList.h"

#include "settings/VxRegistryControl.h"
#include "imaging/GridThumbnail.h"
#include "imaging/ThumbProvider.h"
#include "common/ui/OpenImageDialog.h"
#include "workshop/ui/GlowbenchEdgeResizer.h"
#include "workshop/ui/GlowbenchHost.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench\\FileList");
constexpr int kDefaultHeight = 137;
constexpr int kMinHeight = 80;
constexpr int kMinWidth = 100;
constexpr int kMinThumb = 1, kMaxThumb = 7;
// JPEG pictures, and the phone and web pictures the workshop saves as JPEG.
bool isWorkshopSourceName(const QString& name)
{
    // Only the suffix counts, compared in upper case, so "a.Jpg" passes and a name without a
    // suffix does not.
    static const QStringList kExtensions{QStringLiteral("JPG"),  QStringLiteral("JPEG"), QStringLiteral("JPE"),
                                         QStringLiteral("HEIC"), QStringLiteral("HEIF"), QStringLiteral("HIF"),
                                         QStringLiteral("AVIF"), QStringLiteral("WEBP")};
    return kExtensions.contains(QFileInfo(name).suffix().toUpper());
}
QSize thumbCell(int k) { return kx::imaging::thumbCellSize(k); }
}

TFrmGlowbench_FileList::TFrmGlowbench_FileList(kx::settings::TVxRegistryControl& registry, IGlowbenchHost* host, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_host(host)
{
    setObjectName(QStringLiteral("TFrmGlowbench_FileList"));
    setAutoFillBackground(true);
    // The stored size index is clamped to 1..7 and is 4 when absent.
    m_thumbSize = std::clamp(registry.ReadInteger(kSection, QStringLiteral("ThumbSize"), 4), kMinThumb, kMaxThumb);
    m_hints = registry.ReadBool(kSection, QStringLiteral("ThumbHint"), true);
    // Thumbnails are made on workers, from the embedded EXIF thumbnail where there is one.
    m_thumbs = new kx::imaging::ThumbProvider(kx::imaging::defaultEmbeddedThumbnailReader(), this);
    m_thumbs->setCellSize(thumbCell(m_thumbSize));
    connect(m_thumbs, &kx::imaging::ThumbProvider::thumbnailReady, this,
            [this](int index, const QString& path, const QImage& image) { ThumbnailReady(index, path, image); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    m_caption = new QLabel(this);
    layout->addWidget(m_caption);
    ListView_Files = new QListWidget(this);
    ListView_Files->setObjectName(QStringLiteral("ListView_Files"));
    ListView_Files->setViewMode(QListView::IconMode);
    ListView_Files->setFlow(QListView::LeftToRight);
    ListView_Files->setWrapping(false);
    ListView_Files->setMovement(QListView::Static);
    ListView_Files->setContextMenuPolicy(Qt::NoContextMenu);
    ListView_Files->setIconSize(thumbCell(m_thumbSize));
    layout->addWidget(ListView_Files);
    connect(ListView_Files, &QListWidget::currentRowChanged, this, [this](int row) {
        // A row set by the code itself, and a click on the row already current, do not select
        // again.
        if (m_guard || row == m_current)
            return;
        Select(row);
    });
    // 768 is used as the work-area height when there is no parent or screen to measure.
    const int workHeight = parent && parent->screen() ? parent->screen()->availableGeometry().height() : 768;
    resize(std::max(kMinWidth, parent ? parent->width() : kMinWidth),
           LimitHeight(registry.ReadInteger(kSection, QStringLiteral("WinHeight"), kDefaultHeight), workHeight));
    // Only the bottom edge can be dragged. The height is capped at a third of the work area, but
    // the cap is never below 80.
    m_resizer = new TGlowbench_EdgeResizer(this, Qt::BottomEdge, QSize(kMinWidth, kMinHeight),
                                           QSize(QWIDGETSIZE_MAX, std::max(kMinHeight, workHeight / 3)));
    UpdateCaption();
    hide();
}

TFrmGlowbench_FileList::~TFrmGlowbench_FileList() = default;

int TFrmGlowbench_FileList::LimitHeight(int height, int workAreaHeight)
{
    // Caps the height at a third of the work area and floors it at 80, with the floor winning.
    // With a work area of 768, a stored 500 becomes 256 and a stored 50 becomes 80.
    return std::max(kMinHeight, std::min(height, workAreaHeight / 3));
}

void TFrmGlowbench_FileList::AddItem(int index)
{
    auto* item = new QListWidgetItem(QString(), ListView_Files);
    // Each cell is the thumbnail size plus 4 pixels on every side.
    item->setSizeHint(thumbCell(m_thumbSize) + QSize(8, 8));
    if (m_hints)
        item->setToolTip(m_files[index]);
    // The request carries both index and path so that ThumbnailReady can check the answer still
    // fits its place.
    m_thumbs->request(index, m_files[index]);
}

void TFrmGlowbench_FileList::ThumbnailReady(int index, const QString& path, const QImage& image)
{
    // A request made before a removal may come back for a place another file took since.
    if (index < 0 || index >= Count() || m_files[index] != path || image.isNull())
        return;
    ListView_Files->item(index)->setIcon(QIcon(QPixmap::fromImage(image)));
}

void TFrmGlowbench_FileList::WaitForThumbnails()
{
    // Waits until the workers are idle, then delivers the events already posted to this widget, so
    // thumbnails queued back from the workers get their icons before this returns.
    m_thumbs->waitForIdle();
    QCoreApplication::sendPostedEvents(this);
}

void TFrmGlowbench_FileList::AddFiles(const QStringList& files)
{
    for (const QString& f : files) {
        if (!isWorkshopSourceName(f))
            continue;
        // Duplicates are found without regard to case, including within the same batch, because
        // m_files grows as the loop goes.
        const bool present = std::any_of(m_files.begin(), m_files.end(),
                                         [&](const QString& g) { return g.compare(f, Qt::CaseInsensitive) == 0; });
        if (present)
            continue;
        m_files << f;
        AddItem(int(m_files.size()) - 1);
    }
    // A file is selected only when none was. Adding to an empty list selects place 0 and emits
    // fileSelected.
    if (m_current < 0 && !m_files.isEmpty())
        Select(0);
    UpdateCaption();
}

void TFrmGlowbench_FileList::ClearFiles()
{
    m_guard = true;
    m_files.clear();
    // Pending thumbnails are cancelled so that none come back for the emptied list. m_current
    // becomes -1 without fileSelected being emitted.
    m_thumbs->cancelAll();
    ListView_Files->clear();
    m_current = -1;
    m_guard = false;
    UpdateCaption();
}

void TFrmGlowbench_FileList::Select(int index)
{
    if (index < 0 || index >= Count())
        return;
    SetCurrentSilently(index);
    emit fileSelected(index);
}

// Moves the selection without emitting fileSelected. m_guard keeps the row signal from calling
// Select.
void TFrmGlowbench_FileList::SetCurrentSilently(int index)
{
    m_guard = true;
    m_current = index;
    ListView_Files->setCurrentRow(index);
    m_guard = false;
    UpdateCaption();
}

void TFrmGlowbench_FileList::RemoveAt(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_guard = true;
    m_files.removeAt(index);
    delete ListView_Files->takeItem(index);
    // Thumbnails still on their way carry the old places; ask again for those that moved.
    for (int i = index; i < Count(); ++i)
        if (ListView_Files->item(i)->icon().isNull())
            m_thumbs->request(i, m_files[i]);
    // A current place after the removed one moves back one. A current place that was removed stays
    // on that place, which now holds the next file, or moves to the last file when it was at the
    // end. For example, current 3 with place 1 removed gives 2; current 2 of 3 with place 2
    // removed gives 1; removing the only file gives -1.
    if (m_current > index || m_current >= Count())
        m_current = m_current > index ? m_current - 1 : Count() - 1;
    else if (m_current == index)
        m_current = std::min(index, Count() - 1);
    ListView_Files->setCurrentRow(m_current);
    m_guard = false;
    UpdateCaption();
}

void TFrmGlowbench_FileList::InsertAfterCurrent(const QString& path)
{
    // With an empty list m_current is -1, so the path goes to place 0. The path is not checked for
    // type or duplicates here, and fileSelected is not emitted.
    const int at = m_current + 1;
    m_guard = true;
    m_files.insert(at, path);
    auto* item = new QListWidgetItem(QString());
    item->setSizeHint(thumbCell(m_thumbSize) + QSize(8, 8));
    if (m_hints)
        item->setToolTip(path);
    ListView_Files->insertItem(at, item);
    // Thumbnails still on their way carry the old places; ask again for those that moved.
    for (int i = at; i < Count(); ++i)
        if (ListView_Files->item(i)->icon().isNull())
            m_thumbs->request(i, m_files[i]);
    m_current = at;
    ListView_Files->setCurrentRow(at);
    m_guard = false;
    UpdateCaption();
}

QString TFrmGlowbench_FileList::Caption() const
{
    // Reads, for example, "2/5 - [path]"; with nothing selected it reads "0/N" with no path.
    QString text = QStringLiteral("%1/%2").arg(m_current + 1).arg(Count());
    if (m_current >= 0)
        text += QStringLiteral(" - [") + m_files[m_current] + QStringLiteral("]");
    return text;
}

void TFrmGlowbench_FileList::UpdateCaption()
{
    m_caption->setText(Caption());
    // listChanged is emitted on every caption update, including plain moves of the selection.
    emit listChanged();
}

void TFrmGlowbench_FileList::SetThumbSize(int k)
{
    m_thumbSize = std::clamp(k, kMinThumb, kMaxThumb);
    m_registry.WriteInteger(kSection, QStringLiteral("ThumbSize"), m_thumbSize);
    // The new size is stored before the rebuild, so it also holds for the next opening.
    Refill();
}

void TFrmGlowbench_FileList::SetHintsShown(bool on)
{
    m_hints = on;
    m_registry.WriteBool(kSection, QStringLiteral("ThumbHint"), on);
    for (int i = 0; i < ListView_Files->count(); ++i)
        ListView_Files->item(i)->setToolTip(on ? m_files[i] : QString());
}

void TFrmGlowbench_FileList::Refill()
{
    // Rebuilds every row at the new cell size and requests every thumbnail again after cancelling
    // the pending ones. The selection stays on m_current.
    m_guard = true;
    ListView_Files->clear();
    m_thumbs->cancelAll();
    m_thumbs->setCellSize(thumbCell(m_thumbSize));
    ListView_Files->setIconSize(thumbCell(m_thumbSize));
    for (int i = 0; i < Count(); ++i)
        AddItem(i);
    ListView_Files->setCurrentRow(m_current);
    m_guard = false;
}

void TFrmGlowbench_FileList::ShowStrip()
{
    if (QWidget* p = parentWidget()) {
        const int workHeight = p->screen() ? p->screen()->availableGeometry().height() : p->height();
        // Places the strip at the parent's top-left corner, as wide as the parent (at least 100)
        // and keeping its height within LimitHeight.
        setGeometry(0, 0, std::max(kMinWidth, p->width()), LimitHeight(height(), workHeight));
    }
    show();
    raise();
}

void TFrmGlowbench_FileList::leaveEvent(QEvent*)
{
    if (!isVisible())
        return;
    // The height is saved each time the strip hides, so a drag with the resizer is kept for the
    // next opening.
    m_registry.WriteInteger(kSection, QStringLiteral("WinHeight"), height());
    hide();
}

QStringList TFrmGlowbench_FileList::AddDialogFilters()
{
    return kx::common::NameFiltersFromPipeList(QStringLiteral(
        "All graphics(JPG;JPEG;JPE;HEIC;HEIF;HIF;AVIF;WEBP)|*.jpg;*.jpeg;*.jpe;*.heic;*.heif;*.hif;*.avif;*.webp|"
        "JPEG Bitmap(JPG;JPEG;JPE)|*.jpg;*.jpeg;*.jpe|HEIF (HEIC;HEIF;HIF;AVIF)|*.heic;*.heif;*.hif;*.avif|"
        "WebP (WEBP)|*.webp"));
}

void TFrmGlowbench_FileList::AddFromFolder()
{
    // Starts in the folder last added from, otherwise in the host's browse folder, otherwise with
    // an empty start path.
    const QString start = m_registry.ReadString(kSection, QStringLiteral("AddFilePath"), m_host ? m_host->BrowseFolder() : QString());
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("添加新的图形文件"), start,
        AddDialogFilters().join(QStringLiteral(";;")));
    if (files.isEmpty())
        return;
    // The folder of the first chosen file is stored with a trailing slash.
    m_registry.WriteString(kSection, QStringLiteral("AddFilePath"), QFileInfo(files.first()).absolutePath() + QLatin1Char('/'));
    AddFiles(files);
}

void TFrmGlowbench_FileList::contextMenuEvent(QContextMenuEvent* e)
{
    // The cursor position is saved here and put back after the menu closes.
    const QPoint mouse = QCursor::pos();
    QMenu menu(this);
    QAction* clearAdd = menu.addAction(QStringLiteral("从图像收集篮添加文件(清除现有列表)"));
    QAction* keepAdd = menu.addAction(QStringLiteral("从图像收集篮添加文件(保留现有列表)"));
    // The basket entries need the host and are disabled without one, so m_host is not used null
    // below.
    clearAdd->setEnabled(m_host != nullptr);
    keepAdd->setEnabled(m_host != nullptr);
    QAction* folder = menu.addAction(QStringLiteral("从文件夹添加文件 ..."));
    QAction* remove = menu.addAction(QStringLiteral("将文件从处理列表中移除"));
    menu.addSeparator();
    QMenu* sizes = menu.addMenu(QStringLiteral("缩略图尺寸"));
    for (int k = kMinThumb; k <= kMaxThumb; ++k) {
        const QSize c = thumbCell(k);
        // Each label comes from that size's cell, with the height padded to three characters.
        QAction* a = sizes->addAction(QStringLiteral("%1 x %2").arg(c.width()).arg(c.height(), 3));
        a->setCheckable(true);
        a->setChecked(k == m_thumbSize);
        connect(a, &QAction::triggered, this, [this, k] { SetThumbSize(k); });
    }
    QAction* noHint = menu.addAction(QStringLiteral("禁止显示缩略图的Hint信息"));
    noHint->setCheckable(true);
    noHint->setChecked(!m_hints);
    QAction* chosen = menu.exec(e->globalPos());
    if (chosen == clearAdd || chosen == keepAdd) {
        if (chosen == clearAdd)
            ClearFiles();
        AddFiles(m_host->BasketFiles());
    } else if (chosen == folder) {
        AddFromFolder();
    } else if (chosen == remove) {
        const int row = ListView_Files->currentRow();
        if (row < 0)
            QMessageBox::critical(this, QStringLiteral("错误"), QStringLiteral("请先选定需要移除的文件!"));
        else {
            // fileSelected is emitted only when the removed file was the current one. It carries
            // the new m_current, which is -1 if the list is now empty.
            const bool wasCurrent = row == m_current;
            RemoveAt(row);
            if (wasCurrent)
                emit fileSelected(m_current);
        }
    } else if (chosen == noHint) {
        // The checkable action has already toggled when exec returns, so its new check state is
        // the opposite of the new hint setting.
        SetHintsShown(!noHint->isChecked());
    }
    QCursor::setPos(mouse);
}

} // namespace kx::workshop
