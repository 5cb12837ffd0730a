/*
 * The start dialog of the rotation run: it loads the prefix flag, the new-folder flag and the
 * folder history from the given settings section, and on OK (the button or Enter in the folder
 * edit) checks and prepares the chosen folder before accepting. The caller reads PrefixOn,
 * UseNewPath, NewFolder and FolderBox after exec returns Accepted and stores the choices itself.
 * The "..." button fills the folder edit from the folder chooser.
 */
#include "exiftools/ui/FrmAutoRotateImage_Process.h"

#include "settings/VxRegistryControl.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/EnterKeyFilter.h"
#include "common/ui/FrmSelectPathForm.h"
#include "common/ui/History.h"
#include "common/ui/WidgetHelpers.h"
#include "exiftools/AutoRotateImage.h"
#include "exiftools/ui/ExifToolDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::exiftools {

TFrmAutoRotateImage_Process::TFrmAutoRotateImage_Process(kx::common::TBatchToolServices& services,
                                                         const QString& section, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("FrmAutoRotateImage_Process"));
    setWindowTitle(QStringLiteral("自动旋转-开始处理"));
    auto* group = new QGroupBox(QStringLiteral("新文件名"), this);
    m_prefix = new QCheckBox(QStringLiteral("以'Rotate_'为新文件名前缀"), group);
    m_prefix->setObjectName(QStringLiteral("CheckBox_PreRotateStr"));
    m_useNewPath = new QCheckBox(QStringLiteral("使用新路径保存文件:"), group);
    m_useNewPath->setObjectName(QStringLiteral("CheckBox_UseNewPath"));
    m_path = new QComboBox(group);
    m_path->setObjectName(QStringLiteral("ComboBox_NewFileSavePath"));
    m_path->setEditable(true);
    // NoInsert keeps typed text out of the item list; the history grows only through the caller's
    // RememberHistory on FolderBox.
    m_path->setInsertPolicy(QComboBox::NoInsert);
    m_path->setMinimumWidth(320);
    m_selectPath = new QPushButton(QStringLiteral("..."), group);
    m_selectPath->setObjectName(QStringLiteral("Button_SelectPath"));
    // With autoDefault off, giving "..." focus does not make it the button Enter presses.
    m_selectPath->setAutoDefault(false);
    auto* folder = new QHBoxLayout;
    folder->addWidget(m_path, 1);
    folder->addWidget(m_selectPath);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(m_prefix);
    layout->addWidget(m_useNewPath);
    layout->addLayout(folder);
    auto* root = new QVBoxLayout(this);
    root->addWidget(group);
    root->addLayout(OkCancelRow(this, [this] { Button_OKClick(); }));

    // These defaults match the ones TFrmAutoRotateImage::StartOperate compares against before
    // writing.
    m_prefix->setChecked(services.store.ReadBool(section, QStringLiteral("PreRotateStrFlag"), true));
    m_useNewPath->setChecked(services.store.ReadBool(section, QStringLiteral("UseNewPath"), false));
    kx::common::LoadHistory(m_path, kFolderHistoryCount, kFolderHistoryPrefix, section, services.store);
    // Called by hand since the toggled connection comes after; an unchecked box starts with the
    // folder controls off.
    enableFolder(m_useNewPath->isChecked());

    connect(m_useNewPath, &QCheckBox::toggled, this, &TFrmAutoRotateImage_Process::enableFolder);
    // Enter in the folder edit runs the same check as the OK button.
    connect(new kx::common::TEnterKeyFilter(m_path->lineEdit()), &kx::common::TEnterKeyFilter::enterPressed, this,
            &TFrmAutoRotateImage_Process::Button_OKClick);
    connect(m_selectPath, &QPushButton::clicked, this, [this] {
        // The chooser opens at the trimmed text; a cancel returns empty and leaves the edit as it
        // was.
        const QString chosen = ChooseFolder(this, m_services, m_path->currentText().trimmed());
        if (!chosen.isEmpty())
            m_path->setEditText(chosen);
    });
}

bool TFrmAutoRotateImage_Process::PrefixOn() const
{
    return m_prefix->isChecked();
}

bool TFrmAutoRotateImage_Process::UseNewPath() const
{
    return m_useNewPath->isChecked();
}

void TFrmAutoRotateImage_Process::enableFolder(bool on)
{
    kx::common::EnableControl(m_path, on);
    m_selectPath->setEnabled(on);
}

void TFrmAutoRotateImage_Process::Button_OKClick()
{
    // Cleared first so an unchecked box, or a second OK, never leaves a folder from an earlier
    // click.
    m_folder.clear();
    if (m_useNewPath->isChecked()) {
        QString folder = m_path->currentText();
        // A non-empty message means the folder can't be used; otherwise whatever PrepareFolder
        // left in `folder` is what NewFolder returns.
        const QString problem = CAutoRotateImage::PrepareFolder(folder);
        if (!problem.isEmpty()) {
            // Returning without accept keeps the dialog open with the user's text so it can be
            // corrected.
            kx::common::ShowHint(this, problem);
            return;
        }
        m_folder = folder;
    }
    accept();
}

} // namespace kx::exiftools
