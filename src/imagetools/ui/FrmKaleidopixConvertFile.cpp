/*
 * Builds the convert-file tool window: a target-type combo, a lower-case-extension box and a JPEG
 * quality part, each loaded from the settings store under the convert section and written back as
 * soon as the user changes it. StartOperate reads the stored trash and new-path choices, shows the
 * process dialog for the output folder and the deletion, and writes the chosen values back. It
 * then joins the window's controls and the dialog's values into a CConvertFile, asks before any
 * folder is emptied, and prepares the folder. For a BMP target it also stores the browsing folder,
 * which the JPEG dialog later shows as its preset. The conversion runs on a worker, and its report
 * fills the result of every row.
 */
#include "imagetools/ui/FrmKaleidopixConvertFile.h"

#include "settings/VxRegistryControl.h"
#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "imagetools/ui/FrmKaleidopixConvertFile_Process.h"
#include "imagetools/ui/OutputFolderPart.h"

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
    : TBatchToolWindow(QStringLiteral("FrmKaleidopixConvertFile"), QStringLiteral("批量转换文件"), kSection, services,
                       parent, {}, OptionsPlace::Beside),
      m_browsingFolder(browsingFolder)
{
    auto& store = services.store;
    m_target = new QComboBox(this);
    m_target->setObjectName(QStringLiteral("ComboBox_NewFileExt"));
    m_target->addItems({QStringLiteral(".JPG"), QStringLiteral(".BMP")});
    m_lowerCase = new QCheckBox(QStringLiteral("后缀名小写"), this);
    m_lowerCase->setObjectName(QStringLiteral("CheckBox_ExtLowerCase"));
    // A missing key gives an unchecked box and a quality of 95.
    m_lowerCase->setChecked(store.ReadBool(kSection, QStringLiteral("ExtLowerCase"), false));
    m_quality = new TJpegQualityPart(this);
    m_quality->SetValue(store.ReadInteger(kSection, QStringLiteral("JPEGQuality"), 95));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("转换为:"), m_target);
    OptionsLayout()->addLayout(form);
    OptionsLayout()->addWidget(m_lowerCase);
    OptionsLayout()->addWidget(m_quality);
    OptionsLayout()->addStretch(1);
    resize(860, 500);

    // The round trip: the other type than last time, stored at once.
    const ConvertTarget preselected = PreselectedTarget(store.ReadInteger(kSection, QStringLiteral("ExtIndex"), 0));
    // Target() casts the combo index straight to ConvertTarget, and this line casts the other way,
    // so the items added above must stay in ConvertTarget's order.
    m_target->setCurrentIndex(int(preselected));
    // Writing now means the next opening preselects from this choice even when the window is
    // closed without a run.
    store.WriteInteger(kSection, QStringLiteral("ExtIndex"), int(preselected));
    // The quality only matters when the output is JPEG, so the part is disabled for BMP.
    m_quality->setEnabled(preselected == ConvertTarget::Jpeg);

    // The handler is connected after the preselection, so setCurrentIndex above does not pass
    // through it; the store write before it does that job instead.
    connect(m_target, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_services.store.WriteInteger(kSection, QStringLiteral("ExtIndex"), index);
        m_quality->setEnabled(ConvertTarget(index) == ConvertTarget::Jpeg);
    });
    // clicked fires only on user clicks, not on setChecked, so loading the stored state does not
    // write it back.
    connect(m_lowerCase, &QCheckBox::clicked, this,
            [this](bool on) { m_services.store.WriteBool(kSection, QStringLiteral("ExtLowerCase"), on); });
    connect(m_quality, &TJpegQualityPart::valueChanged, this,
            [this](int q) { m_services.store.WriteInteger(kSection, QStringLiteral("JPEGQuality"), q); });
}

// The window lives on the stack for the modal loop, and exec's result is returned to the caller.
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

void TFrmKaleidopixConvertFile::StartOperate()
{
    // Nothing is read or shown when the list panel refuses to start.
    if (!m_panel->CheckStart())
        return;
    auto& store = m_services.store;
    const ConvertTarget target = Target();
    TConvertProcessValues values;
    // The defaults are no trash and a new path when the keys are missing.
    values.toTrash = store.ReadBool(kSection, QStringLiteral("MoveToRecy"), false);
    values.useNewPath = store.ReadBool(kSection, QStringLiteral("UseNewPath"), true);
    // This is the folder stored by an earlier BMP run; the dialog shows it only for a JPEG target.
    const QString preset = store.ReadString(kSection, QStringLiteral("ToBMPSourPath"));
    TFrmKaleidopixConvertFile_Process dialog(target, values, preset, m_services, this);
    // The signal is emitted before exec, so a connected slot can fill in the dialog before its
    // modal loop runs.
    emit processDialogShown(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only an accepted dialog gets this far, so its values are the ones the user confirmed.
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
    // The shared pointer is copied into the worker lambda, which keeps the converter alive after
    // StartOperate returns.
    auto converter = std::make_shared<CConvertFile>(options);

    // Emptying a folder is asked about first: the browsing folder always, any other one when the
    // files are deleted for good rather than moved to the trash.
    const QString deleteQuestion = DeleteQuestion(options, m_browsingFolder);
    // No is the default button, and any answer but Yes ends the start without converting or
    // storing the BMP folder.
    if (!deleteQuestion.isEmpty() &&
        QMessageBox::question(this, QStringLiteral("提 示"), deleteQuestion,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // A failed preparation only shows the file operation's error text; the run still goes on.
    if (!converter->PrepareFolder(m_services.dataModule.FileOperation1, m_list.FullPaths()))
        kx::common::ShowHint(this, m_services.dataModule.LastFileOpError());
    // This is stored only for BMP and only when there is a browsing folder, so an empty path never
    // replaces the last one.
    if (target == ConvertTarget::Bmp && !m_browsingFolder.isEmpty())
        store.WriteString(kSection, QStringLiteral("ToBMPSourPath"), m_browsingFolder);

    m_list.ClearResults();
    // The paths are captured by value at start, so editing the list during the run does not change
    // what is converted.
    RunOnWorker([converter, files = m_list.FullPaths()](
                    kx::common::IBatchHost& host) { return converter->Run(files, host); },
                [this](const exiftools::BatchReport& report) {
                    ShowResultsOfEveryRow(report.results);
                });
}

} // namespace kx::imagetools
