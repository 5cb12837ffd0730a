/*
 * The import window: StartOperate gathers the stored import options, lets the start dialog change
 * them and build the importer, writes back what changed, and prepares the importer when the
 * default folder is the source. The importer moves into a shared_ptr so the copied worker job
 * keeps it alive. The worker returns the report and the error list together; the finish step shows
 * the errors and, for listed files only, the row statuses, then selects the current row again.
 */
#include "exiftools/ui/FrmInportExifInfo.h"

#include "settings/VxRegistryControl.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exiftools/ExifInfoImport.h"
#include "exiftools/ui/FrmInportExifInfo_Process.h"

namespace kx::exiftools {

namespace {
const QString kSection = QStringLiteral("InportExif");
const QString kOnlyNoExif = QStringLiteral("OPNExif");
const QString kInfoSource = QStringLiteral("InfoSource");
const QString kExifFolder = QStringLiteral("ExifFolder");
const QString kExifFileName = QStringLiteral("ExifFileName");
using Source = CExifInfoImport::Source;
} // namespace

TFrmInportExifInfo::TFrmInportExifInfo(kx::common::TBatchToolServices& services, QWidget* parent)
    : TExifInfoFileWindow(QStringLiteral("FrmInportExifInfo"), QStringLiteral("导入Exif信息"), kSection,
                          QStringLiteral("导入"), services, parent)
{
    SetStartButton(QStringLiteral("Button_Export"), QStringLiteral("导　　入"), QStringLiteral("开始进行导入操作"));
}

int TFrmInportExifInfo::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services)
{
    TFrmInportExifInfo window(services, parent);
    window.AddFiles(files);
    return window.exec();
}

void TFrmInportExifInfo::AddFiles(const QStringList& files)
{
    m_list.AddRows(files, false);
    FilesHandedOver();
}

void TFrmInportExifInfo::StartOperate()
{
    QStringList files;
    QString sourceFolder;
    if (!FilesOfRange(files, sourceFolder, CExifInfoImport::CheckList({})))
        return;

    kx::settings::TVxRegistryControl& store = Store();
    CExifInfoImport::Options stored;
    stored.folderMode = CurrentRange() == RangeFolder;
    stored.sourceFolder = sourceFolder;
    // Stored as an int; anything other than OtherFolder's or SingleFile's value, a missing entry
    // included, maps to DefaultFolder.
    const int source = store.ReadInteger(kSection, kInfoSource, int(Source::DefaultFolder));
    stored.source = source == int(Source::OtherFolder) ? Source::OtherFolder
                    : source == int(Source::SingleFile) ? Source::SingleFile
                                                        : Source::DefaultFolder;
    stored.otherFolder = store.ReadString(kSection, kExifFolder);
    stored.singleFile = store.ReadString(kSection, kExifFileName);
    // Defaults to true when never stored.
    stored.onlyWithoutExif = store.ReadBool(kSection, kOnlyNoExif, true);

    TFrmInportExifInfo_Process start(m_services, stored, this);
    emit startDialogShown(&start);
    if (start.exec() != QDialog::Accepted)
        return;
    const CExifInfoImport::Options& chosen = start.Options();
    // The importer built by the dialog is owned here from now on; `chosen` still refers into the
    // dialog, which lives until this method returns.
    std::unique_ptr<CExifInfoImport> import = start.TakeImport();
    if (chosen.onlyWithoutExif != stored.onlyWithoutExif)
        store.WriteBool(kSection, kOnlyNoExif, chosen.onlyWithoutExif);
    // Only the path of the chosen source is saved, trimmed; the other path keeps its stored value.
    if (chosen.source == Source::OtherFolder)
        store.WriteString(kSection, kExifFolder, chosen.otherFolder.trimmed());
    else if (chosen.source == Source::SingleFile)
        store.WriteString(kSection, kExifFileName, chosen.singleFile.trimmed());
    if (chosen.source == Source::DefaultFolder) {
        // A non-empty message stops the run before the source choice is saved.
        const QString problem = import->Prepare();
        if (!problem.isEmpty()) {
            kx::common::ShowWarning(this, problem);
            return;
        }
    }
    if (chosen.source != stored.source)
        store.WriteInteger(kSection, kInfoSource, int(chosen.source));

    m_list.ClearResults();
    struct Outcome {
        BatchReport report;
        TExifErrorList errors;
    };
    // Shared ownership lets every copy of the job keep the importer alive until the worker is
    // done.
    std::shared_ptr<CExifInfoImport> run = std::move(import);
    RunOnWorker(
        [run, engine = start.Engine(), files](kx::common::IBatchHost& host) {
            Outcome out;
            out.report = run->Run(files, host);
            out.errors = run->Errors();
            return out;
        },
        [this, folderMode = chosen.folderMode](const Outcome& out) {
            ShowErrors(out.errors);
            if (!folderMode) {
                for (int i = 0; i < out.report.processed && i < m_list.Count(); ++i)
                    m_list.SetStatus(i, out.report.ShownResult(i));
                // The pictures may now carry another thumbnail and date.
                const int row = m_panel->CurrentRow();
                // Clearing the selection first makes SelectRow(row) a change even when that row
                // was already selected.
                m_panel->SelectRow(-1);
                m_panel->SelectRow(row);
            }
        });
}

} // namespace kx::exiftools
