/*
 * Lets the user pick where the EXIF import reads its info files from (the default folder, another
 * folder or one file for all) and whether only pictures without EXIF are processed, and builds the
 * import on OK. The constructor shows the stored choices from `m_options` and only then wires the
 * radio toggles and the two "..." buttons. Button_OKClick copies the controls back into
 * `m_options`, makes a worker engine and a CExifInfoImport on it, and prepares that import for the
 * non-default sources. After acceptance the caller takes the import with TakeImport and keeps
 * Engine() alive at least as long as the import.
 */
#include "exiftools/ui/FrmInportExifInfo_Process.h"

#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolWindow.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/WidgetHelpers.h"
#include "exiftools/ui/ExifToolDialogs.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kx::exiftools {

using Source = CExifInfoImport::Source;

// `options` is moved into `m_options`, which the dialog edits in place and Options() hands back
// after the dialog closes.
TFrmInportExifInfo_Process::TFrmInportExifInfo_Process(kx::common::TBatchToolServices& services,
                                                       CExifInfoImport::Options options, QWidget* parent)
    : QDialog(parent), m_services(services), m_options(std::move(options))
{
    setObjectName(QStringLiteral("FrmInportExifInfo_Process"));
    setWindowTitle(QStringLiteral("导入Exif信息-开始处理"));
    auto* group = new QGroupBox(QStringLiteral("Exif信息文件来源设置"), this);
    m_default = new QRadioButton(QStringLiteral("Exif信息文件位于缺省的路径下"), group);
    m_default->setObjectName(QStringLiteral("RadioButton_DefaultExifInfoFile"));
    m_default->setToolTip(QStringLiteral("使用的Exif信息文件位于图形文件所处路径下的Exif Info子目录中"));
    m_otherFolder = new QRadioButton(QStringLiteral("Exif信息文件位于指定的文件夹下:"), group);
    m_otherFolder->setObjectName(QStringLiteral("RadioButton_AnotherExifFolder"));
    m_folderEdit = new QLineEdit(group);
    m_folderEdit->setObjectName(QStringLiteral("Edit_AnotherExifFolder"));
    m_folderEdit->setMinimumWidth(300);
    kx::common::MarkFolderEdit(m_folderEdit);
    auto* selectFolder = new QPushButton(QStringLiteral("..."), group);
    selectFolder->setObjectName(QStringLiteral("Button_SelectExifFolder"));
    // With auto-default off, the "..." button never becomes the default button when it gets focus,
    // so Enter does not open the folder chooser.
    selectFolder->setAutoDefault(false);
    m_singleFile = new QRadioButton(QStringLiteral("所有文件使用同一个Exif信息文件:"), group);
    m_singleFile->setObjectName(QStringLiteral("RadioButton_SingleExifInfoFile"));
    m_fileEdit = new QLineEdit(group);
    m_fileEdit->setObjectName(QStringLiteral("Edit_SingleExifInfoFile"));
    kx::common::MarkFolderEdit(m_fileEdit);
    auto* selectFile = new QPushButton(QStringLiteral("..."), group);
    selectFile->setObjectName(QStringLiteral("Button_SelectExifFile"));
    selectFile->setAutoDefault(false);
    m_onlyNoExif = new QCheckBox(QStringLiteral("只对没有Exif信息的JPEG文件进行操作"), this);
    m_onlyNoExif->setObjectName(QStringLiteral("CheckBox_OnlyProcessNoExifFile"));

    auto* grid = new QGridLayout(group);
    // Five grid rows: the two radios span all three columns, and each edit takes two columns with
    // its "..." button in column 2.
    grid->addWidget(m_default, 0, 0, 1, 3);
    grid->addWidget(m_otherFolder, 1, 0, 1, 3);
    grid->addWidget(m_folderEdit, 2, 0, 1, 2);
    grid->addWidget(selectFolder, 2, 2);
    grid->addWidget(m_singleFile, 3, 0, 1, 3);
    grid->addWidget(m_fileEdit, 4, 0, 1, 2);
    grid->addWidget(selectFile, 4, 2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(group);
    root->addWidget(m_onlyNoExif);
    root->addLayout(OkCancelRow(this, [this] { Button_OKClick(); }));

    m_folderEdit->setText(m_options.otherFolder);
    m_fileEdit->setText(m_options.singleFile);
    // A source that is neither OtherFolder nor SingleFile falls back to the default-folder radio.
    m_onlyNoExif->setChecked(m_options.onlyWithoutExif);
    (m_options.source == Source::OtherFolder  ? m_otherFolder
     : m_options.source == Source::SingleFile ? m_singleFile
                                              : m_default)
        ->setChecked(true);
    // Runs once by hand so the edits' enabled state matches the stored source before any toggle is
    // connected.
    sourceChanged();
    // A switch fires toggled twice, once for the radio going off and once for the one going on;
    // sourceChanged reads both radios, so both calls leave the same state.
    for (QRadioButton* r : {m_default, m_otherFolder, m_singleFile})
        connect(r, &QRadioButton::toggled, this, &TFrmInportExifInfo_Process::sourceChanged);
    connect(selectFolder, &QPushButton::clicked, this, [this] {
        // An empty answer leaves the edit as it was.
        const QString chosen = ChooseFolder(this, m_services, m_folderEdit->text().trimmed());
        if (!chosen.isEmpty())
            m_folderEdit->setText(chosen);
    });
    connect(selectFile, &QPushButton::clicked, this, &TFrmInportExifInfo_Process::Button_SelectFileClick);
}

void TFrmInportExifInfo_Process::sourceChanged()
{
    kx::common::EnableControl(m_folderEdit, m_otherFolder->isChecked());
    kx::common::EnableControl(m_fileEdit, m_singleFile->isChecked());
}

void TFrmInportExifInfo_Process::Button_SelectFileClick()
{
    QFileDialog dialog(this, QStringLiteral("选择Exif信息文件"), QFileInfo(m_fileEdit->text()).absolutePath(),
                       QStringLiteral("Exif Info File(*.DEI)"));
    dialog.setDefaultSuffix(QStringLiteral("DEI"));
    // Only an existing file can be picked; the default suffix is appended when a typed name has
    // none.
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Checking selectedFiles guards first() against an empty list.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_fileEdit->setText(dialog.selectedFiles().first());
}

void TFrmInportExifInfo_Process::Button_OKClick()
{
    // With no radio checked, the source counts as the default folder.
    m_options.source = m_otherFolder->isChecked()  ? Source::OtherFolder
                       : m_singleFile->isChecked() ? Source::SingleFile
                                                   : Source::DefaultFolder;
    // Both paths are kept whatever the source, so the unused one is still there the next time the
    // dialog opens.
    m_options.otherFolder = m_folderEdit->text();
    m_options.singleFile = m_fileEdit->text();
    m_options.onlyWithoutExif = m_onlyNoExif->isChecked();
    // The import runs on a worker later: it reads through an engine of its own.
    m_engine = kx::common::WorkerEngineLike(m_services.engine);
    auto import = std::make_unique<CExifInfoImport>(*m_engine, m_options);
    // The default folder is checked after the choices are stored; the others before closing.
    if (m_options.source != Source::DefaultFolder) {
        const QString problem = import->Prepare();
        // Prepare returns an empty text on success; otherwise the warning is shown, the dialog
        // stays open, and the local import is destroyed on return.
        if (!problem.isEmpty()) {
            kx::common::ShowWarning(this, problem);
            return;
        }
    }
    // Reached only for the default folder or after a successful Prepare; accept then closes the
    // dialog as Accepted.
    m_import = std::move(import);
    accept();
}

} // namespace kx::exiftools
