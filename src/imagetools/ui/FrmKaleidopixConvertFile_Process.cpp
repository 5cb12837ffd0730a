/*
 * A modal dialog that decides where converted files go, whether same-type files are deleted first,
 * and whether deleted files go to the trash. It starts from the caller's values and keeps them in
 * m_values. Button_OKClick overwrites m_values only after the folder part accepts the folder, and
 * the caller reads them through Values() after exec. The folder history key depends on the target,
 * and for a JPEG target a non-empty preset replaces the text loaded from that history.
 */
#include "imagetools/ui/FrmKaleidopixConvertFile_Process.h"

#include "imagetools/ui/OutputFolderPart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::imagetools {

TFrmKaleidopixConvertFile_Process::TFrmKaleidopixConvertFile_Process(ConvertTarget target,
                                                                     const TConvertProcessValues& values,
                                                                     const QString& presetFolder,
                                                                     kx::common::TBatchToolServices& services,
                                                                     QWidget* parent)
    : QDialog(parent), m_values(values)
{
    setObjectName(QStringLiteral("FrmKaleidopixConvertFile_Process"));
    setWindowTitle(QStringLiteral("批量转换文件-开始处理"));
    m_output = new TOutputFolderPart(QStringLiteral("使用新路径保存转换后的文件:"), services, this);
    m_output->LoadHistory(kConvertSection, target == ConvertTarget::Bmp ? QStringLiteral("BMPFileSavePath")
                                                                        : QStringLiteral("JPGFileSavePath"));
    // The preset is set after LoadHistory so it wins over the history. It is also set before the
    // folderTextChanged connection below, so it does not go through that handler.
    if (target == ConvertTarget::Jpeg && !presetFolder.isEmpty())
        m_output->SetFolderText(presetFolder);
    m_output->UseNewPath()->setChecked(values.useNewPath);
    // The delete box always starts unchecked; values.deleteSameType is not loaded into it.
    m_delete = new QCheckBox(DeleteOptionCaption(target), this);
    m_delete->setObjectName(QStringLiteral("CheckBox_DelAllSameTypeFile"));
    m_trash = new QCheckBox(QStringLiteral("将文件移除到回收站"), this);
    m_trash->setObjectName(QStringLiteral("CheckBox_MoveToRecy"));
    m_trash->setChecked(values.toTrash);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Button_OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Button_Cancel"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(m_output);
    root->addWidget(m_delete);
    root->addWidget(m_trash);
    root->addWidget(buttons);

    // The deletion is meant for the folder the user looked at: a new text unchecks it.
    connect(m_output, &TOutputFolderPart::folderTextChanged, this, [this] { m_delete->setChecked(false); });
    // Both boxes feed updateStates, so the trash box follows whether the new path is used and
    // whether deletion is chosen.
    connect(m_output->UseNewPath(), &QCheckBox::toggled, this, &TFrmKaleidopixConvertFile_Process::updateStates);
    connect(m_delete, &QCheckBox::toggled, this, &TFrmKaleidopixConvertFile_Process::updateStates);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmKaleidopixConvertFile_Process::Button_OKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Pressing Enter in the folder box has the same effect as OK, including the folder check.
    connect(m_output, &TOutputFolderPart::enterPressed, this, &TFrmKaleidopixConvertFile_Process::Button_OKClick);
    // This is run once so the initial enabled states match the loaded values before any toggle.
    updateStates();
}

// The delete box needs a new path, and the trash box needs deletion as well. For example, with a
// new path and no deletion, the delete box is enabled and the trash box is disabled but keeps its
// check.
void TFrmKaleidopixConvertFile_Process::updateStates()
{
    const bool newPath = m_output->UseNewPath()->isChecked();
    m_delete->setEnabled(newPath);
    m_trash->setEnabled(newPath && m_delete->isChecked());
}

void TFrmKaleidopixConvertFile_Process::Button_OKClick()
{
    QString folder;
    // Check fills in the folder. When it fails, the dialog stays open and m_values is unchanged.
    if (!m_output->Check(folder))
        return;
    m_values.useNewPath = m_output->UseNewPath()->isChecked();
    // Deletion counts only with a new path, so a box left checked and then disabled by unchecking
    // the new path gives false.
    m_values.deleteSameType = m_values.useNewPath && m_delete->isChecked();
    m_values.toTrash = m_trash->isChecked();
    m_values.folder = folder;
    // The folder enters the history only when it is actually used.
    if (m_values.useNewPath)
        m_output->RememberFolder(folder);
    accept();
}

} // namespace kx::imagetools
