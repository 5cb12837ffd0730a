// Loading, saving and moving along the strip: every load and save runs on the worker; the window
// shows the busy cursor and the meter meanwhile, refuses a second job, and carries out what waited
// for the job in hand (a strip choice, a close, the load or program that followed a save) when it ends.
#include "workshop/ui/FrmGlowbench_Main.h"

#include "settings/VxRegistryControl.h"
#include "imaging/ImageView.h"
#include "workshop/ui/FrmGlowbench_FileList.h"
#include "workshop/ui/FrmGlowbench_HistogramView.h"
#include "workshop/ui/GlowbenchSaveNames.h"

#include <QFileInfo>
#include <QMessageBox>

namespace kx::workshop {

namespace {
// The registry section that holds the JPEG quality under the key JPEGQ.
const QString kSection = QStringLiteral("Glowbench");
const QString kModifiedQuestion = QStringLiteral("图像已被修改，是否保存？   ");
const QString kSaveFailed = QStringLiteral("保存文件失败!    ");
// Used when no value is stored; SaveTo clamps whatever it reads to 1..100.
constexpr int kDefaultQuality = 95;
} // namespace

void TFrmGlowbench_Main::FileSelected(int index)
{
    // An index out of range gives an empty path as well, through value().
    const QString path = index >= 0 ? m_fileList->Files().value(index) : QString();
    // Example: while A loads, choosing B queues B; choosing A again drops the queue, so A stays.
    // During a save every choice is queued.
    if (Busy()) {
        // The latest choice is taken when the job in hand ends; the file being loaded needs none.
        if (path.isEmpty() || path.compare(m_loadingPath, Qt::CaseInsensitive) != 0 || !m_files->Loading())
            m_queuedIndex = index;
        else
            m_queuedIndex.reset();
        return;
    }
    if (path.isEmpty()) {
        ClearPicture();
        return;
    }
    // Asks only when a loaded, modified picture would be left for another file; No falls through
    // to the load, and LoadFinished resets the counter.
    if (path.compare(m_currentFile, Qt::CaseInsensitive) != 0 && m_loaded && m_counter > 0) {
        // After a failed save the changes are still only here: stay with them.
        if (Ask(kModifiedQuestion, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            m_pendingPath = path;
            // When the save cannot start, the strip's highlight goes back to the file on screen.
            if (!SaveTo(SaveTarget(), ThenDo::LoadPending))
                StripSelectionRefused();
            return;
        }
    }
    LoadFile(path);
}

// False when busy, when the path is empty (the picture is then cleared), when the file is missing,
// or when the worker refuses.
bool TFrmGlowbench_Main::LoadFile(const QString& path)
{
    if (Busy())
        return false;
    if (path.isEmpty()) {
        ClearPicture();
        return false;
    }
    // A hidden view has no size yet worth reducing the picture to.
    const QSize view = m_view->isVisible() ? m_view->viewport()->size() : QSize();
    // View size and zoom go with the request so the worker can return the picture already reduced
    // for the screen, which ApplyZoom takes as shown.
    if (!QFileInfo::exists(path) || !m_files->StartLoad(path, {view, m_zoomMode, m_fixedZoom}))
        return false;
    // FileSelected compares against this to spot the file that is being loaded being chosen again.
    m_loadingPath = path;
    setCursor(Qt::BusyCursor);
    return true;
}

void TFrmGlowbench_Main::ShowMeter(int percent)
{
    // A progress report that arrives after the job has ended is ignored.
    if (Busy())
        m_statusBar->ShowProgress(percent);
}

void TFrmGlowbench_Main::LoadFinished(const TGlowbench_LoadedPicture& loaded)
{
    unsetCursor();
    m_statusBar->SetMeter(0);
    m_loadingPath.clear();
    // A stopped load leaves the previous picture and its history untouched.
    if (loaded.aborted) {
        emit pictureLoaded(false);
        ContinueWhenIdle();
        return;
    }
    m_counter = 0;
    m_histogram->Clear();
    m_undo = QImage();
    m_redo = QImage();
    // Set even on failure, so the status shows the name of the file that failed.
    m_currentFile = loaded.path;
    m_saveTarget.clear();
    if (!loaded.ok()) {
        m_picture = QImage();
        m_markers.clear();
        m_loaded = false;
        m_infoValid = false;
        m_loadFailed = true;
        m_view->setBitmap(QImage());
        UpdateStatus();
        emit pictureChanged();
        emit pictureLoaded(false);
        ContinueWhenIdle();
        return;
    }
    m_picture = loaded.picture;
    m_markers = loaded.markers;
    m_xDpi = loaded.xDpi;
    m_yDpi = loaded.yDpi;
    m_loadFailed = false;
    m_loaded = true;
    m_infoValid = true;
    m_fileSize = loaded.fileSize;
    // Example: 24 bits per pixel gives "24bit"; 0 gives no text.
    m_depthText = loaded.bitsPerPixel > 0 ? QString::number(loaded.bitsPerPixel) + QStringLiteral("bit") : QString();
    ApplyZoom(loaded.shown);
    m_histogram->SetHistogram(loaded.histogram);
    // When hidden, showEvent shows it later.
    if (isVisible())
        m_histogram->show();
    UpdateStatus();
    emit pictureChanged();
    emit pictureLoaded(true);
    ContinueWhenIdle();
}

void TFrmGlowbench_Main::ContinueWhenIdle()
{
    if (Busy())
        return;
    // A close waiting for the job wins, and any queued strip choice is dropped.
    if (m_closeWhenIdle) {
        m_closeWhenIdle = false;
        m_queuedIndex.reset();
        close();
        return;
    }
    if (m_queuedIndex) {
        // Cleared first, since FileSelected may queue again.
        const int index = *std::exchange(m_queuedIndex, std::nullopt);
        FileSelected(index);
    }
}

void TFrmGlowbench_Main::ClearPicture()
{
    m_picture = m_undo = m_redo = m_backup = QImage();
    m_currentFile.clear();
    m_loaded = m_infoValid = m_loadFailed = false;
    m_counter = 0;
    m_view->setBitmap(QImage());
    m_histogram->Clear();
    m_histogram->hide();
    UpdateStatus();
    emit pictureChanged();
}

TFrmGlowbench_Main::Leave TFrmGlowbench_Main::AskLeaveModified(bool withCancel, ThenDo then)
{
    // Returns Go without a question when nothing is loaded or nothing has changed.
    if (!m_loaded || m_counter == 0)
        return Leave::Go;
    const int buttons = QMessageBox::Yes | QMessageBox::No | (withCancel ? QMessageBox::Cancel : 0);
    switch (Ask(kModifiedQuestion, buttons)) {
    case QMessageBox::Yes:
        return SaveTo(SaveTarget(), then) ? Leave::AfterSave : Leave::Stay;
    case QMessageBox::No:
        // No drops the changes, so a later question about the same picture does not come.
        m_counter = 0;
        UpdateStatus();
        return Leave::Go;
    default:
        return Leave::Stay;
    }
}

void TFrmGlowbench_Main::NextPicture()
{
    const int next = m_fileList->CurrentIndex() + 1;
    if (Busy() || next >= m_fileList->Count())
        return;
    // Set before asking, since a Yes save loads it from SaveFinished.
    m_pendingPath = m_fileList->Files().value(next);
    switch (AskLeaveModified(true, ThenDo::LoadPending)) {
    case Leave::Stay:
        return;
    case Leave::AfterSave:
        // Moves the highlight without a fileSelected signal; the load starts only after the save
        // succeeds.
        m_fileList->SetCurrentSilently(next);
        return;
    case Leave::Go:
        // Select triggers FileSelected; the counter is 0 by now, so no second question comes.
        m_fileList->Select(next);
        return;
    }
}


// Resets the highlight to the shown file without a selection signal; indexOf matches case exactly.
void TFrmGlowbench_Main::StripSelectionRefused() { m_fileList->SetCurrentSilently(m_fileList->Files().indexOf(m_currentFile)); }

// Reloads from disk without asking; LoadFinished then drops the changes and the history.
void TFrmGlowbench_Main::Revert()
{
    if (Busy() || m_currentFile.isEmpty())
        return;
    LoadFile(m_currentFile);
}

// Takes its own copy of the picture, markers and resolution, and records the follow-up only when
// the worker accepts the job.
bool TFrmGlowbench_Main::SaveTo(const QString& path, ThenDo then)
{
    if (!Ready())
        return false;
    TGlowbench_SaveRequest request;
    request.path = path;
    request.picture = m_picture;
    request.markers = m_markers;
    request.jpegQuality = std::clamp(m_registry.ReadInteger(kSection, QStringLiteral("JPEGQ"), kDefaultQuality), 1, 100);
    request.xDpi = m_xDpi;
    request.yDpi = m_yDpi;
    if (!m_files->StartSave(std::move(request)))
        return false;
    m_afterSave = then;
    setCursor(Qt::BusyCursor);
    return true;
}

void TFrmGlowbench_Main::SaveFinished(const TGlowbench_SavedPicture& saved)
{
    unsetCursor();
    m_statusBar->SetMeter(0);
    // Reset here so a later save does not repeat this follow-up.
    const ThenDo then = std::exchange(m_afterSave, ThenDo::Nothing);
    if (!saved.ok()) {
        // The change stays, with its undo step; whatever was to follow the save does not happen.
        m_closeWhenIdle = false;
        if (then == ThenDo::LoadPending)
            StripSelectionRefused();
        QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), kSaveFailed, QMessageBox::Ok, this);
        box.exec();
        emit pictureSaved(false);
        ContinueWhenIdle();
        return;
    }
    // Undo is dropped, so a step back past the saved state is not offered.
    m_counter = 0;
    m_undo = QImage();
    if (then == ThenDo::TakeCopy) {
        // The copy is the picture from now on, beside its original in the strip.
        m_fileList->InsertAfterCurrent(saved.path);
        m_currentFile = saved.path;
        m_saveTarget.clear();
        m_fileSize = saved.fileSize;
    } else if (saved.path.compare(m_currentFile, Qt::CaseInsensitive) == 0) {
        m_fileSize = saved.fileSize;
    }
    UpdateStatus();
    emit pictureChanged();
    emit pictureSaved(true);
    switch (then) {
    case ThenDo::LoadPending: LoadFile(m_pendingPath); break;
    case ThenDo::Close: m_closeWhenIdle = true; break;
    case ThenDo::RunPendingExternal: emit externalProgramRequested(m_pendingSlot, m_currentFile); break;
    case ThenDo::Nothing:
    case ThenDo::TakeCopy: break;
    }
    // Then closes, or takes a queued strip choice, once no new job is running.
    ContinueWhenIdle();
}

QString TFrmGlowbench_Main::SaveTarget()
{
    // A JPEG is saved over itself.
    if (!IsGlowbenchModernSource(m_currentFile))
        return m_currentFile;
    // Later saves of this picture go to the same file.
    if (m_saveTarget.isEmpty())
        m_saveTarget = GlowbenchJpegBeside(m_currentFile);
    return m_saveTarget;
}

bool TFrmGlowbench_Main::SaveUnderName()
{
    // Unlike SaveNumbered, refuses an unchanged picture.
    if (!Ready() || m_counter == 0)
        return false;
    return SaveTo(SaveTarget());
}

bool TFrmGlowbench_Main::SaveNumbered()
{
    if (!Ready())
        return false;
    // The numbered copy becomes the picture on screen, inserted after the original in the strip.
    return SaveTo(GlowbenchNumberedName(m_currentFile), ThenDo::TakeCopy);
}

} // namespace kx::workshop
