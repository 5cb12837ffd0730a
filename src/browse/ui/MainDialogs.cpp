/*
 * Carries out the main window's dialogs and the file commands that confirm first, on behalf of
 * TMainBrowser and TFrmMain. The open, folder, delete and rename commands return at once while a
 * slide show runs. Each modal step runs inside a TBusyGuard on the window and the browser's folder
 * watcher. For opening and folder choosing, the guard's block closes before the chosen file or
 * folder is acted on. A dialog object from the program objects is used when one exists; otherwise
 * a locally owned one is made for the call.
 */
#include "browse/ui/MainDialogs.h"

#include "settings/ProgramValues.h"
#include "browse/FileListDisplay.h"
#include "browse/FrmAbout.h"
#include "browse/FrmKaleidopixHelp.h"
#include "browse/FrmMain.h"
#include "browse/ImageBasket.h"
#include "browse/ProgramObjects.h"
#include "browse/ShellList.h"
#include "browse/ToolWindowHost.h"
#include "browse/ui/BusyGuards.h"
#include "browse/ui/MainBrowser.h"
#include "common/PathText.h"
#include "common/batch/FileOperation.h"
#include "common/ui/FrmSelectPathForm.h"
#include "common/ui/KLX_DataModule.h"
#include "common/ui/OpenImageDialog.h"
#include "platform/InstalledFiles.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace kx::browse {

// Parented to the browser, which therefore deletes it; the browser and window references are kept
// for every later call.
TMainDialogs::TMainDialogs(TMainBrowser& browser, TFrmMain& window) : QObject(&browser), b_(browser), w_(window) {}

void TMainDialogs::ShowAbout()
{
    TFrmAbout about(ProgramHomePage(), &w_);
    about.exec();
}

QString TMainDialogs::HelpFilePath()
{
    // An empty configured exe folder falls back to the running executable's directory, given a
    // trailing backslash before the data file path is built from it.
    const QString exeFolder = kx::settings::Program().ExeFolder;
    const QString folder = exeFolder.isEmpty() ? kx::common::WithTrailingBackslash(QCoreApplication::applicationDirPath()) : exeFolder;
    return kx::platform::ProgramDataFile(folder, QStringLiteral("help/index.html"));
}

void TMainDialogs::ShowHelp()
{
    // A missing file clears the path, so the built-in window gets an empty name. An existing one
    // goes to the desktop handler first, and only a failed open falls through to the built-in
    // window.
    QString file = HelpFilePath();
    // Without a program of the desktop for web pages the help window shows them itself.
    if (!QFileInfo(file).isFile())
        file.clear();
    else if (QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        return;
    // ToolFiles::None hands no file list; the factory makes the help window under the owner it is
    // given.
    OpenToolWindow(b_, ToolFiles::None, [&file](QWidget* owner, const QStringList&) {
        return std::make_unique<TFrmKaleidopixHelp>(ProgramHomePage(), file, owner);
    });
}

void TMainDialogs::OpenPicture()
{
    if (b_.Display().SlideShowRunning())
        return;
    QString chosen;
    {
        TBusyGuard busy(w_, b_.FolderWatcher());
        // own holds a dialog only when the data module supplies none. A shared dialog is reused
        // and never deleted here, while a local one is destroyed at the end of the block.
        std::unique_ptr<kx::common::TOpenImageDialog> own;
        kx::common::TOpenImageDialog* dialog = nullptr;
        if (auto* module = Objects().DataModule)
            dialog = module->OpenImageDialog1();
        if (!dialog) {
            own = std::make_unique<kx::common::TOpenImageDialog>(&w_);
            dialog = own.get();
        }
        // With no current folder the dialog keeps its own start directory.
        if (!w_.CurrentFolder().isEmpty())
            dialog->setDirectory(w_.CurrentFolder());
        // Only the first selected file is taken; a cancelled dialog or an empty selection leaves
        // chosen empty, so nothing opens.
        if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().first();
    }
    // The keys go on working without a click: back to the window and its list.
    w_.activateWindow();
    b_.FocusBrowsingList();
    // Runs after the guard's block has closed, so the busy bracket is already released.
    if (!chosen.isEmpty())
        w_.OpenFileRequest(chosen);
}

void TMainDialogs::ChooseOtherFolder()
{
    if (b_.Display().SlideShowRunning())
        return;
    std::unique_ptr<kx::common::TFrmSelectPathForm> own;
    kx::common::TFrmSelectPathForm* chooser = Objects().SelectPathForm;
    if (!chooser) {
        own = std::make_unique<kx::common::TFrmSelectPathForm>(&w_);
        chooser = own.get();
    }
    bool chosen = false;
    {
        TBusyGuard busy(w_, b_.FolderWatcher());
        chosen = chooser->Execute(w_.CurrentFolder());
    }
    // A confirmed choice alone is not enough: an empty selected path leaves the tree where it is.
    if (chosen && !chooser->SelectedPath().isEmpty())
        b_.GoToFolder(chooser->SelectedPath());
}

void TMainDialogs::DeleteSelected(bool fromBasket, bool permanent)
{
    if (b_.Display().SlideShowRunning())
        return;
    TImageBasket& basket = b_.Basket();
    // Either the whole basket or the list's selection is deleted, never a mix of both.
    const QStringList files = fromBasket ? basket.Files() : b_.ShellList()->SelectedPaths();
    if (files.isEmpty()) {
        b_.ShowError(QStringLiteral("请先选定需要删除的文件!"), QStringLiteral("提 示"));
        return;
    }
    TBusyGuard busy(w_, b_.FolderWatcher());
    // The guard covers both the confirmation and the deletion.
    if (b_.ConfirmDelete(files, permanent)) {
        // A file that could not go stays where it was, and the user is told which and why.
        kx::common::TFileOperation op;
        // Permanent deletion uses FilesOnly; any other deletion uses the operation's
        // kDeleteOptions.
        op.options = permanent ? kx::common::TFileOperation::FilesOnly : kx::common::TFileOperation::kDeleteOptions;
        op.Delete(files);
        const QStringList failures = op.Errors();
        if (!failures.isEmpty())
            b_.ShowWarning(failures.join(QLatin1Char('\n')), QStringLiteral("错误"));
        // Drops basket entries whose files are gone; files that failed to delete stay in the
        // basket.
        if (fromBasket)
            basket.RemoveMissing();
    }
}

void TMainDialogs::RenameSelected(bool shift)
{
    if (b_.Display().SlideShowRunning())
        return;
    TShellList& list = *b_.ShellList();
    const QList<int> selected = list.SelectedIndexes();
    // In-place editing needs all of these: exactly one selected entry, an empty basket, Shift up,
    // the name list mode and no full screen. For example, two selected files, or one file in
    // thumbnail mode, go to the batch tool.
    if (selected.size() == 1 && b_.Basket().IsEmpty() && !shift && b_.FileList().Mode == TFileListDisplay::kNameList &&
        !b_.Display().FullScreen()) {
        list.EditLabel(selected.first());
        return;
    }
    // With nothing selected the tool opens with an empty list, as copy and resize do.
    emit batchRenameRequested();
}

} // namespace kx::browse
