/*
 * Builds the copy/move window on the shared batch tool window. It adds a destination box with
 * history, a folder chooser and a box that leaves out info files. StartOperate collects the rows,
 * prepares the destination and records it in the history. It then hands copies of the rows to
 * CCopyFiles::Run through RunOnWorker. The second callback writes each row's status back and
 * closes the window when every row is done. Settings and history live in the store section of the
 * mode, so copy and move keep them apart.
 */
#include "filetools/ui/FrmKaleidopixCopyFile.h"

#include "settings/VxRegistryControl.h"
#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/EnterKeyFilter.h"
#include "common/ui/FrmSelectPathForm.h"
#include "common/ui/History.h"
#include "common/ui/KLX_DataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace kx::filetools {

namespace {

const QString kHistoryPrefix = QStringLiteral("DestPath");
constexpr int kHistoryCount = 10;

} // namespace

TFrmKaleidopixCopyFile::TFrmKaleidopixCopyFile(CopyMode mode, kx::common::TBatchToolServices& services, QWidget* parent)
    : TBatchToolWindow(QStringLiteral("FrmKaleidopixCopyFile"), CCopyFiles::Caption(mode), CCopyFiles::Section(mode),
                       services, parent),
      m_mode(mode)
{
    // Moved rows leave the list by themselves.
    if (QWidget* compact = m_panel->findChild<QWidget*>(QStringLiteral("Button_CompactFileList")))
        compact->setEnabled(mode == CopyMode::Copy);

    m_destination = new QComboBox(this);
    m_destination->setObjectName(QStringLiteral("ComboBox_NewFileSavePath"));
    m_destination->setEditable(true);
    // Entries reach the history list only through RememberHistory after a start, not by typing in
    // the box.
    m_destination->setInsertPolicy(QComboBox::NoInsert);
    m_destination->setMinimumWidth(320);
    // Enter in the box's edit starts the run through the window's start handler.
    connect(new kx::common::TEnterKeyFilter(m_destination->lineEdit()), &kx::common::TEnterKeyFilter::enterPressed, this,
            &TFrmKaleidopixCopyFile::Button_StartOperateClick);
    m_selectPath = new QPushButton(QStringLiteral("..."), this);
    m_selectPath->setObjectName(QStringLiteral("Button_SelectPath"));
    m_selectPath->setAutoDefault(false);
    m_noInfoFiles = new QCheckBox(CCopyFiles::NoInfoFilesCaption(mode), this);
    m_noInfoFiles->setObjectName(QStringLiteral("CheckBox_NoProcessExifFile"));
    auto* dest = new QHBoxLayout;
    dest->addWidget(new QLabel(QStringLiteral("新路径名:"), this));
    dest->addWidget(m_destination, 1);
    dest->addWidget(m_selectPath);
    OptionsLayout()->addLayout(dest);
    AddToButtonRow(m_noInfoFiles);
    resize(720, 480);

    const QString section = CCopyFiles::Section(mode);
    kx::common::LoadHistory(m_destination, kHistoryCount, kHistoryPrefix, section, services.store);
    m_destination->setToolTip(m_destination->currentText().trimmed());
    // Info files are left out by default unless the user cleared the box earlier.
    m_noInfoFiles->setChecked(services.store.ReadBool(section, QStringLiteral("NoExifFile"), true));

    connect(m_destination, &QComboBox::editTextChanged, this,
            [this](const QString& text) { m_destination->setToolTip(text.trimmed()); });
    // `section` is captured by value because the handler outlives the constructor.
    connect(m_noInfoFiles, &QCheckBox::clicked, this, [this, section](bool on) {
        m_services.store.WriteBool(section, QStringLiteral("NoExifFile"), on);
    });
    connect(m_selectPath, &QPushButton::clicked, this, &TFrmKaleidopixCopyFile::Button_SelectPathClick);
}

int TFrmKaleidopixCopyFile::Run(QWidget* parent, const QStringList& files, CopyMode mode,
                                kx::common::TBatchToolServices& services)
{
    // The window lives on the stack for the modal exec, and exec's result is returned to the
    // caller.
    TFrmKaleidopixCopyFile window(mode, services, parent);
    window.m_list.AddRows(files, false);
    return window.exec();
}

void TFrmKaleidopixCopyFile::Button_SelectPathClick()
{
    std::unique_ptr<kx::common::TFrmSelectPathForm> own;
    // The chooser from services is reused when there is one; otherwise one is made for this click
    // and freed on return.
    kx::common::TFrmSelectPathForm* chooser = m_services.selectPathForm;
    if (!chooser) {
        own = std::make_unique<kx::common::TFrmSelectPathForm>(this);
        chooser = own.get();
    }
    if (chooser->Execute(m_destination->currentText().trimmed()))
        m_destination->setEditText(chooser->SelectedPath());
}

void TFrmKaleidopixCopyFile::StartOperate()
{
    if (!m_panel->CheckStart())
        return;
    std::vector<TCopyRow> rows;
    rows.reserve(size_t(m_list.Count()));
    for (int i = 0; i < m_list.Count(); ++i)
        rows.push_back({m_list.Folder(i), m_list.FileName(i)});
    const bool withInfo = !m_noInfoFiles->isChecked();
    kx::common::TKLX_DataModule& dm = m_services.dataModule;

    // The set-up first, so its messages come before any file is touched.
    QString destination;
    // PrepareDestination hands back the destination in `destination`, and that value, not the
    // typed text, is remembered and passed to the run.
    const CopySetup setup = CCopyFiles::PrepareDestination(m_destination->currentText().trimmed(), withInfo, destination);
    if (setup != CopySetup::Ready) {
        kx::common::ShowHint(this, CCopyFiles::SetupMessage(setup));
        return;
    }
    kx::common::RememberHistory(m_destination, destination, false, kHistoryPrefix, CCopyFiles::Section(m_mode),
                                kHistoryCount, m_services.store);

    RunOnWorker(
        [mode = m_mode, rows, destination, withInfo, op = &dm.FileOperation1](kx::common::IBatchHost& host) {
            return CCopyFiles::Run(mode, rows, destination, withInfo, host, *op);
        },
        [this](const TCopyResult& result) {
            // Status i belongs to list row i, because the rows were built in list order and the
            // list is only compacted afterwards.
            for (size_t i = 0; i < result.status.size(); ++i)
                m_list.SetStatus(int(i), result.status[i]);
            if (m_mode == CopyMode::Move)
                m_panel->CompactList();
            bool allDone = true;
            for (int i = 0; i < m_list.Count(); ++i)
                allDone = allDone && kx::common::IsResultDone(m_list.Status(i));
            // The window closes with accept only when every row left in the list reports done;
            // otherwise it stays open with the hint so the failed rows can be seen.
            if (allDone) {
                accept();
                return;
            }
            kx::common::ShowHint(this, kx::common::kSomeOperationsFailed);
        });
}

} // namespace kx::filetools
