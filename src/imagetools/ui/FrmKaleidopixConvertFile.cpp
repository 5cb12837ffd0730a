#include "imagetools/ui/FrmKaleidopixConvertFile.h"

#include "settings/VxRegistryControl.h"
#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "imagetools/ui/FrmKaleidopixConvertFile_Process.h"
#include "imagetools/ui/OutputFolderPart.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx::imagetools {

namespace {
const QString kSection = kConvertSection;
} // namespace

TFrmKaleidopixConvertFile::TFrmKaleidopixConvertFile(kx::common::TBatchToolServices& services,
                                                     const QString& browsingFolder, QWidget* parent)
    : QDialog(parent),
      m_services(services),
      m_browsingFolder(browsingFolder),
      m_settings(services.store, kSection, services.exeFolder)
{
    setObjectName(QStringLiteral("FrmKaleidopixConvertFile"));
    setWindowTitle(QStringLiteral("批量转换文件"));
    auto& store = services.store;
    m_panel = new kx::common::TBatchFileListPanel(m_list, m_settings, services, this);
    m_target = new QComboBox(this);
    m_target->setObjectName(QStringLiteral("ComboBox_NewFileExt"));
    m_target->addItems({QStringLiteral(".JPG"), QStringLiteral(".BMP")});
    m_lowerCase = new QCheckBox(QStringLiteral("后缀名小写"), this);
    m_lowerCase->setObjectName(QStringLiteral("CheckBox_ExtLowerCase"));
    m_lowerCase->setChecked(store.ReadBool(kSection, QStringLiteral("ExtLowerCase"), false));
    m_quality = new TJpegQualityPart(this);
    m_quality->SetValue(store.ReadInteger(kSection, QStringLiteral("JPEGQuality"), 95));

    auto* start = new QPushButton(QStringLiteral("开始处理"), this);
    start->setObjectName(QStringLiteral("Button_StartOperate"));
    start->setToolTip(QStringLiteral("开始进行处理"));
    start->setAutoDefault(false);
    auto* exit = new QPushButton(QStringLiteral("退　　出"), this);
    exit->setObjectName(QStringLiteral("Button_Exit"));
    exit->setToolTip(QStringLiteral("退出操作，返回主界面"));
    exit->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("转换为:"), m_target);
    auto* options = new QVBoxLayout;
    options->addLayout(form);
    options->addWidget(m_lowerCase);
    options->addWidget(m_quality);
    options->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(start);
    actions->addWidget(exit);
    options->addLayout(actions);
    auto* root = new QHBoxLayout(this);
    root->addWidget(m_panel, 1);
    root->addLayout(options);
    resize(860, 500);

    // The round trip: the other type than last time, stored at once.
    const ConvertTarget preselected = PreselectedTarget(store.ReadInteger(kSection, QStringLiteral("ExtIndex"), 0));
    m_target->setCurrentIndex(int(preselected));
    store.WriteInteger(kSection, QStringLiteral("ExtIndex"), int(preselected));
    m_quality->setEnabled(preselected == ConvertTarget::Jpeg);

    connect(m_target, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_services.store.WriteInteger(kSection, QStringLiteral("ExtIndex"), index);
        m_quality->setEnabled(ConvertTarget(index) == ConvertTarget::Jpeg);
    });
    connect(m_lowerCase, &QCheckBox::clicked, this,
            [this](bool on) { m_services.store.WriteBool(kSection, QStringLiteral("ExtLowerCase"), on); });
    connect(m_quality, &TJpegQualityPart::valueChanged, this,
            [this](int q) { m_services.store.WriteInteger(kSection, QStringLiteral("JPEGQuality"), q); });
    connect(start, &QPushButton::clicked, this, &TFrmKaleidopixConvertFile::Button_StartOperateClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

int TFrmKaleidopixConvertFile::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services,
                                   const QString& browsingFolder)
{
    TFrmKaleidopixConvertFile window(services, browsingFolder, parent);
    window.m_list.AddRows(files, false);
    return window.exec();
}

ConvertTarget TFrmKaleidopixConvertFile::Target() const
{
    return ConvertTarget(m_target->currentIndex());
}

void TFrmKaleidopixConvertFile::Button_StartOperateClick()
{
    if (!m_panel->CheckStart())
        return;
    auto& store = m_services.store;
    const ConvertTarget target = Target();
    TConvertProcessValues values;
    values.toTrash = store.ReadBool(kSection, QStringLiteral("MoveToRecy"), false);
    values.useNewPath = store.ReadBool(kSection, QStringLiteral("UseNewPath"), true);
    const QString preset = store.ReadString(kSection, QStringLiteral("ToBMPSourPath"));
    TFrmKaleidopixConvertFile_Process dialog(target, values, preset, m_services, this);
    emit processDialogShown(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TConvertProcessValues chosen = dialog.Values();
    store.WriteBool(kSection, QStringLiteral("MoveToRecy"), chosen.toTrash);
    store.WriteBool(kSection, QStringLiteral("UseNewPath"), chosen.useNewPath);

    TConvertOptions options;
    options.target = target;
    options.lowerCase = m_lowerCase->isChecked();
    options.jpegQuality = m_quality->Value();
    options.useNewPath = chosen.useNewPath;
    options.folder = chosen.folder;
    options.deleteSameType = chosen.deleteSameType;
    options.toTrash = chosen.toTrash;
    CConvertFile converter(options);

    // Emptying a folder is asked about first: the browsing folder always, any other one when the
    // files are deleted for good rather than moved to the trash.
    const QString deleteQuestion = DeleteQuestion(options, m_browsingFolder);
    if (!deleteQuestion.isEmpty() &&
        QMessageBox::question(this, QStringLiteral("提 示"), deleteQuestion,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    if (!converter.PrepareFolder(m_services.dataModule.FileOperation1, m_list.FullPaths()))
        kx::common::ShowHint(this, m_services.dataModule.LastFileOpError());
    if (target == ConvertTarget::Bmp && !m_browsingFolder.isEmpty())
        store.WriteString(kSection, QStringLiteral("ToBMPSourPath"), m_browsingFolder);

    m_list.ClearResults();
    // The preview would decode in this thread between files and show pictures the run is replacing;
    // it comes back, read anew, after the summary.
    const kx::common::TPreviewHiddenDuringRun previewHidden(*m_panel);
    const exiftools::BatchReport report = converter.Run(m_list.FullPaths(), m_services.dataModule.BatchHost());
    for (size_t i = 0; i < report.results.size(); ++i)
        m_list.SetStatus(int(i), report.results[i]);
    QApplication::processEvents();
    for (int i = 0; i < m_list.Count(); ++i) {
        if (!kx::common::IsResultDone(m_list.Status(i))) {
            kx::common::ShowHint(this, kx::common::kSomeOperationsFailed);
            break;
        }
    }
}

} // namespace kx::imagetools
