/*
 * The export start dialog: it shows the stored new-folder flag and path, enables the path edit
 * only while the box is checked, and on OK (the button or Enter in the path) checks and prepares
 * that folder before accepting. The caller reads UseNewPath and NewPath afterwards and stores
 * them.
 */
#include "exiftools/ui/FrmExportExifInfo_Process.h"

#include "common/ui/BatchFileListPanel.h"
#include "common/ui/EnterKeyFilter.h"
#include "common/ui/WidgetHelpers.h"
#include "exif/ExifInfoFile.h"
#include "exiftools/AutoRotateImage.h"
#include "exiftools/ui/ExifToolDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kx::exiftools {

TFrmExportExifInfo_Process::TFrmExportExifInfo_Process(bool useNewPath, const QString& newPath, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmExportExifInfo_Process"));
    setWindowTitle(QStringLiteral("导出Exif信息-开始处理"));
    m_useNewPath = new QCheckBox(QStringLiteral("使用非缺省的文件夹保存Exif信息文件"), this);
    m_useNewPath->setObjectName(QStringLiteral("CheckBox_UseNewPath"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("Edit_ExifInfoSavePath"));
    m_path->setMinimumWidth(360);
    kx::common::MarkFolderEdit(m_path);
    auto* root = new QVBoxLayout(this);
    root->addWidget(m_useNewPath);
    root->addWidget(new QLabel(QStringLiteral("(自动在其下创建Exif Info子目录):"), this));
    root->addWidget(m_path);
    root->addLayout(OkCancelRow(this, [this] { Button_OKClick(); }));

    m_useNewPath->setChecked(useNewPath);
    m_path->setText(newPath);
    // Set by hand because the toggled connection is made just after.
    kx::common::EnableControl(m_path, useNewPath);
    connect(m_useNewPath, &QCheckBox::toggled, this, [this](bool on) { kx::common::EnableControl(m_path, on); });
    connect(new kx::common::TEnterKeyFilter(m_path), &kx::common::TEnterKeyFilter::enterPressed, this,
            &TFrmExportExifInfo_Process::Button_OKClick);
}

bool TFrmExportExifInfo_Process::UseNewPath() const
{
    return m_useNewPath->isChecked();
}

void TFrmExportExifInfo_Process::Button_OKClick()
{
    // Cleared so an unchecked box gives an empty NewPath even after an earlier OK.
    m_folder.clear();
    if (m_useNewPath->isChecked()) {
        QString folder = m_path->text();
        // PrepareFolder gets the info subfolder name as well; a non-empty message keeps the dialog
        // open, and the caller appends that subfolder name to NewPath itself.
        const QString problem = CAutoRotateImage::PrepareFolder(folder, QString::fromUtf8(exif::kInfoFileFolder.data()));
        if (!problem.isEmpty()) {
            kx::common::ShowHint(this, problem);
            return;
        }
        m_folder = folder;
    }
    accept();
}

} // namespace kx::exiftools
