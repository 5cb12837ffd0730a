/*
 * Collects how exported files are written (resampling filter, file type, JPEG quality and
 * destination folder) and prepares that folder. Most controls write their new value to the store
 * under the given section as soon as they change, so those choices persist even if the dialog is
 * cancelled. Button_OKClick checks and creates the destination, remembers it in the folder
 * history, optionally deletes files of the chosen type there, and only then accepts. Options
 * builds its result from the controls plus the folder and emptied flag recorded by the last OK, so
 * it is complete only after an accepted OK.
 */
#include "export/ui/FrmExportPicAndVideo_ProcessDialog.h"

#include "settings/VxRegistryControl.h"
#include "common/PathText.h"
#include "common/batch/ScopedFileOperationOptions.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/EnterKeyFilter.h"
#include "common/ui/FrmSelectPathForm.h"
#include "common/ui/History.h"
#include "common/ui/KLX_DataModule.h"
#include "export/ExportSettings.h"
#include "export/ui/ExportMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace kx::exporter::ui {

namespace {

// Key prefix and count of the destination folder history that is kept in the store and shown in
// the path combo box.
const QString kFolderPrefix = QStringLiteral("FileSavePath");
constexpr int kFolderCount = 10;

bool isJpegType(int index)
{
    // Only the ".JPG" entry counts as JPEG, compared without regard to case; the quality bar and
    // the emptying pattern both depend on this.
    return kExportExtensions[index].compare(QLatin1String(".JPG"), Qt::CaseInsensitive) == 0;
}

QString withSeparator(const QString& folder)
{
    return kx::common::WithTrailingBackslash(folder);
}

} // namespace

TFrmExportPicAndVideo_ProcessDialog::TFrmExportPicAndVideo_ProcessDialog(kx::common::TBatchToolServices& services,
                                                                         QString section, bool fixedLanczos,
                                                                         QString browseFolder, QWidget* parent)
    : QDialog(parent), m_services(services), m_section(std::move(section)), m_browseFolder(std::move(browseFolder))
{
    setObjectName(QStringLiteral("FrmExportPicAndVideo_ProcessDialog"));
    setWindowTitle(QStringLiteral("图片导出处理"));
    settings::TVxRegistryControl& store = services.store;
    // The stored options are read once. The two check boxes below read their own keys directly,
    // with defaults of on for the new path and off for the recycle bin.
    const TExportProcessOptions stored = LoadExportProcessOptions(store, m_section);

    ComboBox_ResampleFilter = new QComboBox(this);
    ComboBox_ResampleFilter->setObjectName(QStringLiteral("ComboBox_ResampleFilter"));
    ComboBox_ResampleFilter->addItems({QStringLiteral("无"), QStringLiteral("自动"), QStringLiteral("Lanczos3")});
    // With fixedLanczos the filter is forced to Lanczos3 and locked, whatever was stored.
    ComboBox_ResampleFilter->setCurrentIndex(fixedLanczos ? kResampleLanczos3 : stored.ResampleFilter);
    ComboBox_ResampleFilter->setEnabled(!fixedLanczos);
    ComboBox_NewFileExt = new QComboBox(this);
    ComboBox_NewFileExt->setObjectName(QStringLiteral("ComboBox_NewFileExt"));
    // If the stored extension matches none of the four entries, the second entry is selected.
    int extIndex = 1;
    for (int i = 0; i < 4; ++i) {
        ComboBox_NewFileExt->addItem(kExportExtensions[i]);
        if (kExportExtensions[i] == stored.Extension)
            extIndex = i;
    }
    ComboBox_NewFileExt->setCurrentIndex(extIndex);
    ScrollBar_JPEGFileSaveQuality = new QScrollBar(Qt::Horizontal, this);
    ScrollBar_JPEGFileSaveQuality->setObjectName(QStringLiteral("ScrollBar_JPEGFileSaveQuality"));
    ScrollBar_JPEGFileSaveQuality->setRange(1, 100);
    // Stored quality is clamped into the bar's range, e.g. 0 shows as 1 and 150 as 100.
    ScrollBar_JPEGFileSaveQuality->setValue(std::clamp(stored.JpegQuality, 1, 100));
    Label_JPEGQuality = new QLabel(QString::number(ScrollBar_JPEGFileSaveQuality->value()), this);
    CheckBox_UseNewPath = new QCheckBox(QStringLiteral("新文件保存路径:"), this);
    CheckBox_UseNewPath->setObjectName(QStringLiteral("CheckBox_UseNewPath"));
    CheckBox_UseNewPath->setToolTip(QStringLiteral("选择导出后文件存放的路径"));
    CheckBox_UseNewPath->setChecked(store.ReadBool(m_section, QStringLiteral("UseNewPath"), true));
    ComboBox_NewFileSavePath = new QComboBox(this);
    ComboBox_NewFileSavePath->setObjectName(QStringLiteral("ComboBox_NewFileSavePath"));
    ComboBox_NewFileSavePath->setEditable(true);
    ComboBox_NewFileSavePath->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_NewFileSavePath->setMinimumWidth(300);
    kx::common::LoadHistory(ComboBox_NewFileSavePath, kFolderCount, kFolderPrefix, m_section, store);
    Button_SelectPath = new QPushButton(QStringLiteral("..."), this);
    Button_SelectPath->setObjectName(QStringLiteral("Button_SelectPath"));
    Button_SelectPath->setAutoDefault(false);
    CheckBox_DelAllSameTypeFile = new QCheckBox(this);
    CheckBox_DelAllSameTypeFile->setObjectName(QStringLiteral("CheckBox_DelAllSameTypeFile"));
    CheckBox_MoveToRecy = new QCheckBox(QStringLiteral("将文件移除到回收站"), this);
    CheckBox_MoveToRecy->setObjectName(QStringLiteral("CheckBox_MoveToRecy"));
    CheckBox_MoveToRecy->setChecked(store.ReadBool(m_section, QStringLiteral("MoveToRecy"), false));
    auto* ok = new QPushButton(QStringLiteral("确　定"), this);
    ok->setObjectName(QStringLiteral("Button_OK"));
    // Neither button is auto-default; Enter in the path field reaches Button_OKClick through the
    // key filter connected below instead.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取　消"), this);
    cancel->setObjectName(QStringLiteral("Button_Cancel"));
    cancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("缩放算法选择:"), this), 0, 0);
    grid->addWidget(ComboBox_ResampleFilter, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("保存文件类型:"), this), 1, 0);
    grid->addWidget(ComboBox_NewFileExt, 1, 1);
    auto* quality = new QGroupBox(QStringLiteral("JPEG文件保存质量"), this);
    auto* ql = new QHBoxLayout(quality);
    ql->addWidget(ScrollBar_JPEGFileSaveQuality, 1);
    ql->addWidget(Label_JPEGQuality);
    auto* folder = new QHBoxLayout;
    folder->addWidget(CheckBox_UseNewPath);
    folder->addWidget(ComboBox_NewFileSavePath, 1);
    folder->addWidget(Button_SelectPath);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addWidget(quality);
    root->addLayout(folder);
    root->addWidget(CheckBox_DelAllSameTypeFile);
    root->addWidget(CheckBox_MoveToRecy);
    root->addLayout(buttons);

    // Runs once before the connections so that the emptying label, the quality controls and the
    // path controls match the initial type and check box state.
    typeChanged();
    connect(ComboBox_ResampleFilter, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The write is skipped while the combo box is disabled, as it is under fixedLanczos, so no
        // change made then reaches the store.
        if (ComboBox_ResampleFilter->isEnabled())
            m_services.store.WriteInteger(m_section, QStringLiteral("ResampleFilter"), i);
    });
    connect(ComboBox_NewFileExt, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Stores the index rather than the extension text, then updates the controls that depend
        // on the type.
        m_services.store.WriteInteger(m_section, QStringLiteral("ExtIndex"), i);
        typeChanged();
    });
    connect(ScrollBar_JPEGFileSaveQuality, &QScrollBar::valueChanged, this, [this](int v) {
        Label_JPEGQuality->setText(QString::number(v));
        m_services.store.WriteInteger(m_section, QStringLiteral("JPEGQuality"), v);
    });
    connect(CheckBox_UseNewPath, &QCheckBox::toggled, this, [this](bool on) {
        m_services.store.WriteBool(m_section, QStringLiteral("UseNewPath"), on);
        enableControls();
    });
    // Any change of the path text unchecks the emptying box, so emptying is confirmed for the
    // folder that is currently typed.
    connect(ComboBox_NewFileSavePath, &QComboBox::editTextChanged, this,
            [this] { CheckBox_DelAllSameTypeFile->setChecked(false); });
    connect(CheckBox_DelAllSameTypeFile, &QCheckBox::toggled, this, [this] { enableControls(); });
    connect(CheckBox_MoveToRecy, &QCheckBox::toggled, this,
            [this](bool on) { m_services.store.WriteBool(m_section, QStringLiteral("MoveToRecy"), on); });
    connect(new kx::common::TEnterKeyFilter(ComboBox_NewFileSavePath->lineEdit()),
            &kx::common::TEnterKeyFilter::enterPressed, this, &TFrmExportPicAndVideo_ProcessDialog::Button_OKClick);
    connect(Button_SelectPath, &QPushButton::clicked, this, &TFrmExportPicAndVideo_ProcessDialog::Button_SelectPathClick);
    connect(ok, &QPushButton::clicked, this, &TFrmExportPicAndVideo_ProcessDialog::Button_OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmExportPicAndVideo_ProcessDialog::typeChanged()
{
    const bool jpeg = isJpegType(ComboBox_NewFileExt->currentIndex());
    CheckBox_DelAllSameTypeFile->setText(jpeg ? QStringLiteral("操作前移除目的路径下的所有JPG文件")
                                              : QStringLiteral("操作前移除目的路径下的所有BMP文件"));
    // Changing the type unchecks the emptying box, because which files would be deleted depends on
    // the type.
    CheckBox_DelAllSameTypeFile->setChecked(false);
    ScrollBar_JPEGFileSaveQuality->setEnabled(jpeg);
    Label_JPEGQuality->setEnabled(jpeg);
    enableControls();
}

// Emptying is only possible with a new path, and the recycle-bin choice is only enabled while
// emptying is checked, since it affects only that deletion.
void TFrmExportPicAndVideo_ProcessDialog::enableControls()
{
    const bool newPath = CheckBox_UseNewPath->isChecked();
    ComboBox_NewFileSavePath->setEnabled(newPath);
    Button_SelectPath->setEnabled(newPath);
    CheckBox_DelAllSameTypeFile->setEnabled(newPath);
    if (!newPath)
        CheckBox_DelAllSameTypeFile->setChecked(false);
    CheckBox_MoveToRecy->setEnabled(CheckBox_DelAllSameTypeFile->isChecked());
}

void TFrmExportPicAndVideo_ProcessDialog::Button_SelectPathClick()
{
    // Uses the shared chooser from the services when there is one; otherwise a local chooser is
    // created and destroyed when this method returns.
    std::unique_ptr<kx::common::TFrmSelectPathForm> own;
    kx::common::TFrmSelectPathForm* chooser = m_services.selectPathForm;
    if (!chooser) {
        own = std::make_unique<kx::common::TFrmSelectPathForm>(this);
        chooser = own.get();
    }
    // The chooser starts at the trimmed current text. A chosen path replaces that text, which
    // unchecks the emptying box through editTextChanged.
    if (chooser->Execute(ComboBox_NewFileSavePath->currentText().trimmed()))
        ComboBox_NewFileSavePath->setEditText(chooser->SelectedPath());
}

TExportProcessOptions TFrmExportPicAndVideo_ProcessDialog::Options() const
{
    TExportProcessOptions o;
    o.ResampleFilter = ComboBox_ResampleFilter->currentIndex();
    o.Extension = kExportExtensions[ComboBox_NewFileExt->currentIndex()];
    o.JpegQuality = ScrollBar_JPEGFileSaveQuality->value();
    // m_folder is only set by Button_OKClick, so before an accepted OK the folder is empty even
    // with the box checked.
    o.NewFolder = CheckBox_UseNewPath->isChecked() ? m_folder : QString();
    // True only if the last OK went through the emptying branch.
    o.OverwriteAll = m_emptied;
    return o;
}

void TFrmExportPicAndVideo_ProcessDialog::Button_OKClick()
{
    // Reset first so that a rejected or failed earlier OK leaves no folder or emptied flag behind.
    m_emptied = false;
    m_folder.clear();
    if (CheckBox_UseNewPath->isChecked()) {
        const QString folder = withSeparator(ComboBox_NewFileSavePath->currentText());
        // Returning without accept keeps the dialog open for correction; the same holds for the
        // failures below.
        if (folder.isEmpty()) {
            ShowExportMessage(this, kCaptionHintSpaced, QStringLiteral("请输入新文件保存的路径!"));
            return;
        }
        // An existing folder is used as it is; otherwise mkpath creates it along with any missing
        // parent folders.
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            ShowExportMessage(this, kCaptionHintSpaced, QStringLiteral("创建新文件保存路径失败, 请检查路径名是否正确!"));
            return;
        }
        // RememberHistory may rewrite the combo box's text, which would uncheck the emptying box
        // through editTextChanged; saving and restoring the state keeps the user's choice.
        const bool wasEmptyingChecked = CheckBox_DelAllSameTypeFile->isChecked();
        kx::common::RememberHistory(ComboBox_NewFileSavePath, folder, false, kFolderPrefix, m_section, kFolderCount,
                                    m_services.store);
        CheckBox_DelAllSameTypeFile->setChecked(wasEmptyingChecked);
        m_folder = folder;
        if (CheckBox_DelAllSameTypeFile->isChecked()) {
            const QString browse = withSeparator(m_browseFolder);
            // The extra question is asked only when the destination resolves to the same canonical
            // path as the main window's current folder. Answering no returns without accepting,
            // though the folder is already in the history.
            if (!browse.isEmpty() && QDir(browse).canonicalPath() == QDir(folder).canonicalPath() &&
                !AskExportYesNo(this, kCaptionHintSpaced,
                                QStringLiteral("你选择了删除当前浏览路径下的所有文件, 是否继续?")))
                return;
            const bool jpeg = isJpegType(ComboBox_NewFileExt->currentIndex());
            QStringList victims;
            const QDir dir(folder);
            // Collects only files directly in the folder, hidden ones included, that match the
            // pattern for the chosen type; subfolders are not searched.
            for (const QString& name : dir.entryList({jpeg ? QStringLiteral("*.JPG") : QStringLiteral("*.BMP")},
                                                     QDir::Files | QDir::Hidden))
                victims << dir.filePath(name);
            if (!victims.isEmpty()) {
                kx::common::TFileOperation& op = m_services.dataModule.FileOperation1;
                // FilesOnly is always set, plus AllowUndo when the recycle bin box is checked.
                const unsigned options = kx::common::TFileOperation::FilesOnly |
                                         (CheckBox_MoveToRecy->isChecked() ? kx::common::TFileOperation::AllowUndo : 0u);
                // The options are handed to the shared file operation through scoped for this one
                // Delete.
                kx::common::TScopedFileOperationOptions scoped(op, options);
                op.Delete(victims);
            }
            // Set even when no file matched, so Options reports OverwriteAll whenever emptying was
            // chosen.
            m_emptied = true;
        }
    }
    accept();
}

} // namespace kx::exporter::ui
