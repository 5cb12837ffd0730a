/*
 * A modal folder chooser over a TFolderTreeModel that includes hidden folders. GoTo reveals a
 * folder, expands its ancestors and makes it current, then starts m_following. For five seconds
 * after that, rows the model inserts or relays out from its background reads re-center the current
 * node, until a mouse press, wheel turn or key press on the tree ends it. Refresh replaces the
 * whole model and returns to the nearest folder that still exists, and OK stores the current path
 * with a trailing '/' in m_result before accepting.
 */
#include "common/ui/FrmSelectPathForm.h"

#include "common/ui/FolderTreeModel.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace kx::common {

namespace {
// How long after going to a folder the tree keeps it in view while levels come in around it.
constexpr int kFollowMs = 5000;
} // namespace

TFrmSelectPathForm::TFrmSelectPathForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSelectPathForm"));
    setWindowTitle(QStringLiteral("选择文件夹"));
    setModal(true);
    resize(360, 420);

    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("DirTree_Dir"));
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label_Path"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setMinimumWidth(1);
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_refresh = new QPushButton(QStringLiteral("刷新"), this);
    m_refresh->setObjectName(QStringLiteral("Button_Refresh"));
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("Button_OK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("Button_Cancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_refresh);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_label);
    layout->addLayout(buttons);

    // The user scrolls or picks in the tree now.
    m_tree->viewport()->installEventFilter(this);
    // Together with the viewport filter above, input on the scroll bar or on the tree widget
    // itself also ends the follow period.
    m_tree->verticalScrollBar()->installEventFilter(this);
    m_tree->installEventFilter(this);
    connect(m_refresh, &QPushButton::clicked, this, &TFrmSelectPathForm::Button_RefreshClick);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        const QString path = CurrentPath();
        if (path.isEmpty())
            return;
        // A path already ending in '/', such as the root "/", is kept as it is; "/home/u" becomes
        // "/home/u/".
        m_result = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    buildModel();
    GoTo(QDir::homePath());
}

void TFrmSelectPathForm::buildModel()
{
    auto* old = m_model;
    m_model = new TFolderTreeModel(this, TSubfolders::WithHidden);
    m_tree->setModel(m_model);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TFrmSelectPathForm::followCurrent);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &TFrmSelectPathForm::followCurrent);
    // setModel gives the view a new selection model, so this connection is made again for every
    // model built.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFrmSelectPathForm::nodeSelected);
    // The old model is deleted only after setModel has moved the view onto the new one.
    delete old;
    // The new model has no current node yet, so this empties the label and disables OK.
    nodeSelected();
}

bool TFrmSelectPathForm::GoTo(const QString& folder)
{
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty() || !QFileInfo(trimmed).isDir())
        return false;
    // Reveal gets an absolute path and builds the node chain down to the folder before the levels
    // above it are listed.
    const QModelIndex index = m_model->Reveal(QFileInfo(trimmed).absoluteFilePath());
    if (!index.isValid())
        return false;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        m_tree->expand(p);
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
    // Opens the window in which followCurrent keeps re-centering on this node.
    m_following.start();
    return true;
}

void TFrmSelectPathForm::followCurrent()
{
    // An invalid timer means the user has touched the tree since the last GoTo; with a GoTo at 0
    // s, rows arriving at 3 s re-center the node but rows at 6 s do not.
    if (!m_following.isValid() || m_following.elapsed() > kFollowMs)
        return;
    const QModelIndex current = m_tree->currentIndex();
    if (current.isValid())
        m_tree->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

bool TFrmSelectPathForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        m_following.invalidate();
        break;
    default:
        break;
    }
    // The event is never consumed here, so the tree still receives it.
    return QDialog::eventFilter(watched, event);
}

QString TFrmSelectPathForm::CurrentPath() const
{
    const QModelIndex index = m_tree->currentIndex();
    return index.isValid() ? m_model->filePath(index) : QString();
}

void TFrmSelectPathForm::nodeSelected()
{
    const QString path = CurrentPath();
    m_label->setText(path);
    m_label->setToolTip(path);
    m_ok->setEnabled(!path.isEmpty());
}

void TFrmSelectPathForm::Button_RefreshClick()
{
    // A fresh model re-reads every folder; the node in use is selected again when it still exists.
    QString keep = CurrentPath();
    buildModel();
    // Climbs to the nearest existing ancestor, so a deleted /a/b/c falls back to /a/b, stopping at
    // the root; an empty path stays empty and GoTo then fails.
    while (!keep.isEmpty() && !QFileInfo(keep).isDir() && keep != QDir::rootPath())
        keep = QFileInfo(keep).absolutePath();
    GoTo(keep);
    // Refreshes the label and OK even when GoTo failed and nothing is current.
    nodeSelected();
}

bool TFrmSelectPathForm::Execute(const QString& preset)
{
    GoTo(preset);
    nodeSelected();
    // Cleared so a cancelled run leaves SelectedPath empty; an empty or missing preset makes GoTo
    // fail and the last position stays.
    m_result.clear();
    return exec() == QDialog::Accepted;
}

} // namespace kx::common
