/*
 * The export window: StartOperate takes the files of the chosen range, asks the start dialog where
 * the info files go, works out the target folder and prepares it, then runs CExifInfoExport on a
 * worker with an engine of its own. The worker hands back the report and the exporter's error list
 * together in one Outcome. The finish step shows the errors and, for listed files only, writes
 * each reached row's result.
 */
#include "exiftools/ui/FrmExportExifInfo.h"

#include "settings/VxRegistryControl.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfoFile.h"
#include "exiftools/ExifInfoExport.h"
#include "exiftools/ui/FrmExportExifInfo_Process.h"

namespace kx::exiftools {

namespace {
const QString kSection = QStringLiteral("ExportExif");
const QString kNewPathFlag = QStringLiteral("NewPathFlag");
const QString kNewPath = QStringLiteral("NewPath");
} // namespace

TFrmExportExifInfo::TFrmExportExifInfo(kx::common::TBatchToolServices& services, QWidget* parent)
    : TExifInfoFileWindow(QStringLiteral("FrmExportExifInfo"), QStringLiteral("导出Exif信息"), kSection,
                          QStringLiteral("导出"), services, parent)
{
    SetStartButton(QStringLiteral("Button_Export"), QStringLiteral("导 出"), QStringLiteral("开始进行导出操作"));
}

int TFrmExportExifInfo::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services)
{
    TFrmExportExifInfo window(services, parent);
    window.AddFiles(files);
    return window.exec();
}

void TFrmExportExifInfo::AddFiles(const QStringList& files)
{
    m_list.AddRows(files, false);
    FilesHandedOver();
}

void TFrmExportExifInfo::StartOperate()
{
    QStringList files;
    QString sourceFolder;
    // CheckList of an empty list supplies the message FilesOfRange shows when the range holds no
    // files.
    if (!FilesOfRange(files, sourceFolder, CExifInfoExport::CheckList({})))
        return;

    kx::settings::TVxRegistryControl& store = Store();
    const bool wasNewPath = store.ReadBool(kSection, kNewPathFlag, false);
    // The dialog starts from the stored flag and folder; the flag is written back only when it
    // changed, the folder only when it is used.
    TFrmExportExifInfo_Process start(wasNewPath, store.ReadString(kSection, kNewPath), this);
    emit startDialogShown(&start);
    if (start.exec() != QDialog::Accepted)
        return;
    if (start.UseNewPath() != wasNewPath)
        store.WriteBool(kSection, kNewPathFlag, start.UseNewPath());

    CExifInfoExport::Options options;
    options.folderMode = CurrentRange() == RangeFolder;
    // Example: with the new path "/home/me/pics/", infoFolder becomes "/home/me/pics/" followed by
    // the info folder name and '/'.
    const QString subfolder = QString::fromUtf8(exif::kInfoFileFolder.data()) + QLatin1Char('/');
    if (start.UseNewPath()) {
        store.WriteString(kSection, kNewPath, start.NewPath());
        options.infoFolder = start.NewPath() + subfolder;
    } else if (options.folderMode) {
        options.infoFolder = sourceFolder + subfolder;
    }
    if (!options.infoFolder.isEmpty()) {
        // A non-empty message stops the run before the list is cleared.
        const QString problem = CExifInfoExport::PrepareTargetFolder(options.infoFolder);
        if (!problem.isEmpty()) {
            kx::common::ShowWarning(this, problem);
            return;
        }
    }

    m_list.ClearResults();
    struct Outcome {
        BatchReport report;
        TExifErrorList errors;
    };
    auto engine = kx::common::WorkerEngineLike(m_services.engine);
    RunOnWorker(
        [engine, options, files](kx::common::IBatchHost& host) {
            CExifInfoExport exporter(*engine, options);
            Outcome out;
            out.report = exporter.Run(files, host);
            out.errors = exporter.Errors();
            return out;
        },
        [this, folderMode = options.folderMode](const Outcome& out) {
            ShowErrors(out.errors);
            if (!folderMode) {
                // In folder mode the list rows are not the files that were run, so statuses are
                // written only for listed files; both bounds keep i inside the report's reached
                // entries and the list's rows.
                for (int i = 0; i < out.report.processed && i < m_list.Count(); ++i)
                    m_list.SetStatus(i, out.report.results[size_t(i)]);
            }
        });
}

} // namespace kx::exiftools
