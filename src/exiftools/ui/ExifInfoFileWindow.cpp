/*
 * Adds a choice to the shared EXIF tool window between the listed files and a whole folder, plus a
 * two-column list of failed files. The choice is restored from and stored to the settings section,
 * and rangeChanged keeps the controls in step with it. FilesOfRange gives the deriving window the
 * files and source folder for the current choice. ShowErrors and ErrorLines convert between error
 * lines and the list's rows.
 */
#include "exiftools/ui/ExifInfoFileWindow.h"

#include "settings/VxRegistryControl.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/WidgetHelpers.h"
#include "exiftools/ExifErrorList.h"
#include "exiftools/ExifInfoExport.h"
#include "exiftools/ui/ExifToolDialogs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QTreeWidget>

namespace kx::exiftools {

namespace {
const QString kRange = QStringLiteral("Range");
}

TExifInfoFileWindow::TExifInfoFileWindow(const QString& objectName, const QString& caption, const QString& section,
                                         const QString& verb, kx::common::TBatchToolServices& services, QWidget* parent)
    : TExifToolWindow(objectName, caption, section, services, parent)
{
    auto* group = new QGroupBox(this);
    m_files = new QRadioButton(QStringLiteral("为选定文件") + verb, group);
    m_files->setObjectName(QStringLiteral("RadioButton_ExportFile"));
    m_folder = new QRadioButton(QStringLiteral("为选定目录") + verb + QStringLiteral(":"), group);
    m_folder->setObjectName(QStringLiteral("RadioButton_ExportPath"));
    m_folderEdit = new QLineEdit(group);
    m_folderEdit->setObjectName(QStringLiteral("Edit_ExportPath"));
    kx::common::MarkFolderEdit(m_folderEdit);
    auto* browse = new QPushButton(QStringLiteral("..."), group);
    browse->setObjectName(QStringLiteral("Button_SelectExportPath"));
    browse->setAutoDefault(false);
    m_errors = new QTreeWidget(this);
    m_errors->setObjectName(QStringLiteral("ListBox_ErrorFile"));
    m_errors->setColumnCount(2);
    m_errors->setHeaderLabels({QStringLiteral("文件名"), QStringLiteral("错误原因")});
    m_errors->setRootIsDecorated(false);
    m_errors->header()->resizeSection(0, 220);
    m_errors->setMaximumHeight(130);
    auto* layout = new QGridLayout(group);
    layout->addWidget(m_files, 0, 0);
    layout->addWidget(m_folder, 1, 0);
    layout->addWidget(m_folderEdit, 1, 1);
    layout->addWidget(browse, 1, 2);
    layout->setColumnStretch(1, 1);
    OptionsLayout()->addWidget(group);
    OptionsLayout()->addWidget(m_errors);

    // Any stored value other than RangeFiles, a missing one included, opens with the folder
    // choice. Storing is skipped here, so opening the window does not rewrite the setting.
    const Range range = services.store.ReadInteger(section, kRange, RangeFolder) == RangeFiles ? RangeFiles : RangeFolder;
    (range == RangeFiles ? m_files : m_folder)->setChecked(true);
    rangeChanged(range, false);
    connect(m_files, &QRadioButton::clicked, this, [this] { rangeChanged(RangeFiles, true); });
    connect(m_folder, &QRadioButton::clicked, this, [this] { rangeChanged(RangeFolder, true); });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = ChooseFolder(this, m_services, m_folderEdit->text().trimmed());
        if (!chosen.isEmpty())
            m_folderEdit->setText(chosen);
    });
    // The files choice is enabled only while the list has rows, checked again after every insert,
    // removal and reset.
    connect(&m_list, &QAbstractItemModel::rowsInserted, this, [this] {
        m_files->setEnabled(!m_list.IsEmpty());
    });
    connect(&m_list, &QAbstractItemModel::rowsRemoved, this, [this] { m_files->setEnabled(!m_list.IsEmpty()); });
    connect(&m_list, &QAbstractItemModel::modelReset, this, [this] { m_files->setEnabled(!m_list.IsEmpty()); });
    m_files->setEnabled(!m_list.IsEmpty());
}

void TExifInfoFileWindow::FilesHandedOver()
{
    // Only an empty folder edit is filled, with the folder of the first listed file, so a typed
    // folder survives new files.
    if (!m_list.IsEmpty() && m_folderEdit->text().isEmpty())
        m_folderEdit->setText(m_list.Folder(0));
}

TExifInfoFileWindow::Range TExifInfoFileWindow::CurrentRange() const
{
    // Any state other than the files choice being checked counts as the folder choice.
    return m_files->isChecked() ? RangeFiles : RangeFolder;
}

void TExifInfoFileWindow::rangeChanged(Range range, bool store)
{
    const bool files = range == RangeFiles;
    kx::common::EnableControl(m_folderEdit, !files);
    // In folder mode the list view, its remove button and its preview checkbox are disabled, and
    // the selection is dropped. The buttons are found by object name and skipped when absent.
    m_panel->View()->setEnabled(files);
    if (QWidget* remove = m_panel->findChild<QWidget*>(QStringLiteral("Button_RemoveFile")))
        remove->setEnabled(files);
    if (QCheckBox* preview = m_panel->findChild<QCheckBox*>(QStringLiteral("CheckBox_Preview")))
        preview->setEnabled(files);
    if (!files)
        m_panel->SelectRow(-1);
    if (store)
        Store().WriteInteger(Section(), kRange, range);
}

bool TExifInfoFileWindow::FilesOfRange(QStringList& files, QString& sourceFolder, const QString& emptyListMessage)
{
    if (CurrentRange() == RangeFiles) {
        // With the files choice, the source folder is that of the first listed file, even if later
        // files lie elsewhere.
        files = m_list.FullPaths();
        if (files.isEmpty()) {
            kx::common::ShowWarning(this, emptyListMessage);
            return false;
        }
        sourceFolder = m_list.Folder(0);
        return true;
    }
    // Folder mode checks the trimmed folder first and shows the problem text; the source folder
    // then ends with a slash.
    const QString folder = m_folderEdit->text().trimmed();
    const QString problem = CExifInfoExport::CheckFolder(folder);
    if (!problem.isEmpty()) {
        kx::common::ShowWarning(this, problem);
        return false;
    }
    files = CExifInfoExport::FolderFiles(folder);
    sourceFolder = QFileInfo(folder).absoluteFilePath() + QLatin1Char('/');
    return true;
}

void TExifInfoFileWindow::ShowErrors(const TExifErrorList& errors)
{
    m_errors->clear();
    for (const QString& line : errors.Lines()) {
        // Each line is split at its first semicolon into file name and reason; ErrorLines joins
        // the two columns with one again.
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        m_errors->addTopLevelItem(new QTreeWidgetItem({line.left(semicolon), line.mid(semicolon + 1)}));
    }
}

QStringList TExifInfoFileWindow::ErrorLines() const
{
    QStringList lines;
    for (int i = 0; i < m_errors->topLevelItemCount(); ++i)
        lines << m_errors->topLevelItem(i)->text(0) + QLatin1Char(';') + m_errors->topLevelItem(i)->text(1);
    return lines;
}

} // namespace kx::exiftools
