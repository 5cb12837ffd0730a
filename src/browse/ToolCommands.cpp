/*
 * Connects the main window's tool controls to the batch tools. The constructor walks kEntries and
 * registers, through the browser's command table, a callback for each object name that calls Open
 * with that row's command and file source; the browser's batch-rename request reaches Open the
 * same way. Open maps the command string to a tool's static Run and passes it to runBatchTool.
 * runBatchTool picks the EXIF engine and data module, builds the tool services and runs the tool
 * inside OpenToolWindow's busy bracket, then marks the basket and asks for a listing refresh.
 * "Options" is handled apart: it opens the settings dialog and skips runBatchTool.
 */
#include "browse/ToolCommands.h"

#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/FrmMain.h"
#include "browse/ImageBasket.h"
#include "browse/ui/MainBrowser.h"
#include "browse/ProgramObjects.h"
#include "browse/CommandTable.h"
#include "browse/MainSlideShow.h"
#include "browse/slideshow/SlideShowStyle.h"
#include "desktop/ui/FrmKaleidopixOption.h"
#include "common/PathText.h"
#include "common/batch/BatchFileList.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "exiftools/ui/FrmAutoRotateImage.h"
#include "exiftools/ui/FrmExportExifInfo.h"
#include "exiftools/ui/FrmInportExifInfo.h"
#include "exiftools/ui/FrmModifyDateTime.h"
#include "exiftools/ui/FrmModifyExif.h"
#include "exiftools/ui/FrmModifyImageOrientation.h"
#include "exiftools/ui/FrmRebuildThumb.h"
#include "exiftools/ui/FrmShiftDateTime.h"
#include "export/ui/FrmExportPic.h"
#include "export/ui/FrmExportVideo.h"
#include "export/ui/FrmRegExport.h"
#include "filetools/ui/FrmKaleidopixCopyFile.h"
#include "filetools/ui/FrmKaleidopixRenameFile.h"
#include "imagetools/ui/FrmKaleidopixConvertFile.h"
#include "imagetools/ui/FrmResizeImage.h"
#include "imagetools/ui/FrmRotateImage.h"

#include <QAction>
#include <QToolButton>
#include <QWidget>

namespace kx::browse {

namespace {

using kx::common::TBatchToolServices;

// The commands and the controls that give them.
struct CommandEntry {
    // The name the control is looked up by in the browser's command table; several rows share one
    // command, so a menu item, a tool-bar button and popup items all open the same tool.
    const char* objectName;
    // Must equal one of the strings Open compares against; for any other string Open returns false
    // and nothing opens.
    const char* command;
    // Basket only for the basket popup's copy command; None only for Options, which needs no file
    // list.
    ToolFiles source;
};

constexpr CommandEntry kEntries[] = {
    {"SpeedButton_CopyFile", "CopyFile", ToolFiles::Selection},
    {"MenuItem_Tool_CopyFile", "CopyFile", ToolFiles::Selection},
    {"PopupMenu_FileList_Copy", "CopyFile", ToolFiles::Selection},
    {"PopupMenu_Image_File_Copy", "CopyFile", ToolFiles::Selection},
    {"PopupMenu_Basket_CopyToFolder", "CopyFile", ToolFiles::Basket},
    {"SpeedButton_MoveFile", "MoveFile", ToolFiles::Selection},
    {"MenuItem_Tool_MoveFile", "MoveFile", ToolFiles::Selection},
    {"PopupMenu_FileList_Move", "MoveFile", ToolFiles::Selection},
    {"PopupMenu_Image_File_Move", "MoveFile", ToolFiles::Selection},
    {"MenuItem_File_ExportExifInfo", "ExportExifInfo", ToolFiles::Selection},
    {"MenuItem_File_InportExifInfo", "InportExifInfo", ToolFiles::Selection},
    {"MenuItem_File_RebuildThumb", "RebuildThumb", ToolFiles::Selection},
    {"MenuItem_File_ModifyExifInfo", "ModifyExif", ToolFiles::Selection},
    {"MenuItem_File_ModifyDateTime", "ModifyDateTime", ToolFiles::Selection},
    {"MenuItem_File_ShiftDateTime", "ShiftDateTime", ToolFiles::Selection},
    {"MenuItem_File_ModifyImageOrientation", "ModifyImageOrientation", ToolFiles::Selection},
    {"MenuItem_Tool_AutoRotate", "AutoRotateImage", ToolFiles::Selection},
    {"MenuItem_Tool_ResizeImage", "ResizeImage", ToolFiles::Selection},
    {"MenuItem_Tool_RotateImage", "RotateImage", ToolFiles::Selection},
    {"MenuItem_Tool_ConvertImage", "ConvertFile", ToolFiles::Selection},
    {"MenuItem_File_ExportPicture", "ExportPic", ToolFiles::Selection},
    {"MenuItem_File_VideoExport", "ExportVideo", ToolFiles::Selection},
    {"MenuItem_File_ZJZExport", "RegExport", ToolFiles::Selection},
    {"MenuItem_Tool_Options", "Options", ToolFiles::None},
};

} // namespace

TToolCommands::TToolCommands(TMainBrowser& browser, TFrmMain& window)
    : QObject(&browser), browser_(browser), window_(window)
{
    for (const CommandEntry& e : kEntries)
        wire(QString::fromLatin1(e.objectName), QString::fromLatin1(e.command), e.source);
    // Several entries (or one while the basket holds files) go to the batch rename tool; a single
    // entry is renamed in place by the browser itself.
    connect(&browser_, &TMainBrowser::batchRenameRequested, this,
            [this] { Open(QStringLiteral("RenameFile"), ToolFiles::Selection); });
}

TToolCommands::~TToolCommands() = default;

void TToolCommands::wire(const QString& objectName, const QString& command, ToolFiles source)
{
    // command and source are captured by value, since the QStrings passed to wire are temporaries
    // built in the constructor's loop.
    browser_.Commands().Wire(objectName, [this, command, source] { Open(command, source); });
}

template <typename RunTool>
int TToolCommands::runBatchTool(ToolFiles source, RunTool&& run)
{
    TProgramObjects& objects = Objects();
    // The fallback engine is made on the first tool run that finds no program-wide engine, and is
    // kept for later runs.
    if (!objects.ExifInfo && !ownEngine_)
        ownEngine_ = std::make_unique<kx::exif::CExifInfo>();
    if (!objects.DataModule && !ownDataModule_)
        ownDataModule_ = std::make_unique<kx::common::TKLX_DataModule>(&window_);
    // The program-wide object wins whenever it exists, even if a fallback was made by an earlier
    // run.
    kx::exif::CExifInfo& engine = objects.ExifInfo ? *objects.ExifInfo : *ownEngine_;
    kx::common::TKLX_DataModule& dataModule = objects.DataModule ? *objects.DataModule : *ownDataModule_;

    TImageBasket& basket = browser_.Basket();
    // The lambda returns an int, so OpenToolWindow takes its integral branch: the tool makes and
    // runs its own window inside the busy bracket, with no finish step.
    return OpenToolWindow(browser_, source, [&](QWidget* owner, const QStringList& files) {
        // The tool's own "from the basket" command takes the basket's files too.
        kx::common::TBasketFiles basketFiles{basket.Files()};
        // Services are built for each run; the basket-files pointer refers to a local that lives
        // only until run returns.
        TBatchToolServices services{kx::settings::Registry(), engine, dataModule, objects.SelectPathForm, &basketFiles,
                                    kx::settings::Program().ExeFolder};
        const int result = run(owner, files, services);
        // taken is set only when the tool used the basket's files through its own command. The
        // basket is then marked the same way as when ToolFileList hands it over.
        if (basketFiles.taken)
            basket.MarkHandedOver();
        // The tool may have changed, added or removed files of the folder: the listing is served
        // again once the window is no longer busy.
        browser_.FileList().RefreshPending = true;
        return result;
    });
}

// Returns true once a known command is dispatched, whatever the tool's result, even when a running
// slide show keeps the tool from opening.
bool TToolCommands::Open(const QString& command, ToolFiles source)
{
    using namespace kx::exiftools;
    using namespace kx::imagetools;
    using namespace kx::exporter::ui;
    using kx::filetools::CopyMode;
    using kx::filetools::TFrmKaleidopixCopyFile;
    using kx::filetools::TFrmKaleidopixRenameFile;
    // Computed on every call, though only the withFolder tools use it.
    const QString folder = kx::common::WithTrailingBackslash(window_.CurrentFolder());
    // simple passes (owner, files, services) to the tool's Run; withFolder adds the current folder
    // as a fourth argument. runTool is captured by reference, which holds because runBatchTool
    // calls it before returning.
    const auto simple = [&](auto runTool) {
        runBatchTool(source, [&](QWidget* o, const QStringList& f, TBatchToolServices& s) { return runTool(o, f, s); });
        return true;
    };
    const auto withFolder = [&](auto runTool) {
        runBatchTool(source,
                     [&](QWidget* o, const QStringList& f, TBatchToolServices& s) { return runTool(o, f, s, folder); });
        return true;
    };
    if (command == QLatin1String("RenameFile"))
        return simple(&TFrmKaleidopixRenameFile::Run);
    if (command == QLatin1String("CopyFile") || command == QLatin1String("MoveFile")) {
        // Copy and Move share one tool and differ only in this mode.
        const CopyMode mode = command == QLatin1String("CopyFile") ? CopyMode::Copy : CopyMode::Move;
        runBatchTool(source, [&](QWidget* o, const QStringList& f, TBatchToolServices& s) {
            return TFrmKaleidopixCopyFile::Run(o, f, mode, s);
        });
        return true;
    }
    if (command == QLatin1String("ExportExifInfo"))
        return simple(&TFrmExportExifInfo::Run);
    if (command == QLatin1String("InportExifInfo"))
        return simple(&TFrmInportExifInfo::Run);
    if (command == QLatin1String("RebuildThumb"))
        return simple(&TFrmRebuildThumb::Run);
    if (command == QLatin1String("ModifyExif"))
        return simple(&TFrmModifyExif::Run);
    if (command == QLatin1String("ModifyDateTime"))
        return simple(&TFrmModifyDateTime::Run);
    if (command == QLatin1String("ShiftDateTime"))
        return simple(&TFrmShiftDateTime::Run);
    if (command == QLatin1String("ModifyImageOrientation"))
        return simple(&TFrmModifyImageOrientation::Run);
    if (command == QLatin1String("AutoRotateImage"))
        return simple(&TFrmAutoRotateImage::Run);
    if (command == QLatin1String("ResizeImage"))
        return simple(&TFrmResizeImage::Run);
    if (command == QLatin1String("RotateImage"))
        return simple(&TFrmRotateImage::Run);
    if (command == QLatin1String("ConvertFile"))
        return withFolder(&TFrmKaleidopixConvertFile::Run);
    if (command == QLatin1String("ExportPic"))
        return withFolder(&TFrmExportPic::Run);
    if (command == QLatin1String("ExportVideo"))
        return withFolder(&TFrmExportVideo::Run);
    if (command == QLatin1String("RegExport"))
        return withFolder(&TFrmRegExport::Run);
    // Not a batch tool: it gets no engine or services and sets no pending refresh.
    if (command == QLatin1String("Options")) {
        TProgramObjects& objects = Objects();
        // Created here when the start sequence made none, since the dialog edits the style through
        // a reference.
        if (!objects.SlideShowStyle)
            objects.SlideShowStyle = std::make_unique<TSlideShowStyle>();
        OpenToolWindow(browser_, ToolFiles::None, [&](QWidget* owner, const QStringList&) {
            kx::desktop::TFrmKaleidopixOption options(*objects.SlideShowStyle, kx::settings::Registry(), owner);
            // Connected only while a slide show object exists; the connection ends when the dialog
            // on the stack is destroyed.
            if (TMainSlideShow* show = browser_.SlideShow())
                QObject::connect(&options, &kx::desktop::TFrmKaleidopixOption::stepDelayChanged, show,
                                 &TMainSlideShow::ApplyStepDelay);
            // The dialog's exec() result is an int, so OpenToolWindow again runs the integral
            // branch.
            return options.exec();
        });
        return true;
    }
    // No batch tool or dialog belongs to this command string.
    return false;
}

} // namespace kx::browse
