/*
 * Runs the workshop as a frameless, full-screen modal dialog, and holds its zoom, status line,
 * delete, basket and external-program commands, and its keys and mouse. The worker object m_files
 * reports through ShowMeter, LoadFinished and SaveFinished, and a choice in the strip arrives
 * through FileSelected; loads and saves run there. Each loaded or changed picture goes through
 * ApplyZoom, which refreshes the view and then UpdateStatus. Mouse moves on the view's viewport
 * open the strip at the top edge and the options panel at the left edge, and a right click opens
 * the popup menu. Closing goes through closeEvent, which waits for a running job and asks about
 * unsaved changes first.
 */
#include "workshop/ui/FrmGlowbench_Main.h"

#include "common/batch/FileOperation.h"
#include "common/ui/FileDeleteQuestion.h"
#include "imaging/ImageView.h"
#include "workshop/ui/FrmGlowbench_FileList.h"
#include "workshop/ui/FrmGlowbench_HistogramView.h"
#include "workshop/ui/FrmGlowbench_Options.h"
#include "workshop/ui/FrmGlowbench_PreMessages.h"
#include "workshop/ui/GlowbenchHost.h"
#include "workshop/ui/GlowbenchPopupMenu.h"
#include "workshop/ui/GlowbenchStatusBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace kx::workshop {

namespace {
// Points are mapped into the dialog, which covers the screen, so the test fires only on the
// outermost row or column of pixels.
constexpr int kEdge = 0;            // the mouse touches an edge at this coordinate
} // namespace

// Returns exec()'s result; a normal close ends in done(Accepted).
int TFrmGlowbench_Main::Run(QWidget* parent, const QStringList& files, kx::settings::TVxRegistryControl& registry,
                            IGlowbenchHost* host)
{
    TFrmGlowbench_PreMessages::ShowIfWanted(parent, registry);
    TFrmGlowbench_Main workshop(registry, host, parent);
    // The files are in the strip before exec(), so showEvent can select the first one.
    workshop.FileList().AddFiles(files);
    return workshop.exec();
}

TFrmGlowbench_Main::TFrmGlowbench_Main(kx::settings::TVxRegistryControl& registry, IGlowbenchHost* host, QWidget* parent)
    : QDialog(parent), m_registry(registry), m_host(host)
{
    setObjectName(QStringLiteral("TFrmGlowbench_Main"));
    setWindowTitle(QStringLiteral("图像加油站"));
    setWindowFlag(Qt::FramelessWindowHint);
    // The destructor aborts its load and deletes it explicitly before the other children go.
    m_files = new TGlowbench_PictureFiles(this);
    connect(m_files, &TGlowbench_PictureFiles::progress, this, &TFrmGlowbench_Main::ShowMeter);
    connect(m_files, &TGlowbench_PictureFiles::loadFinished, this, &TFrmGlowbench_Main::LoadFinished);
    connect(m_files, &TGlowbench_PictureFiles::saveFinished, this, &TFrmGlowbench_Main::SaveFinished);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new kx::imaging::ImageView(this);
    m_view->setObjectName(QStringLiteral("ImageView_Glowbench"));
    m_view->viewport()->setMouseTracking(true);
    // The viewport gets the mouse events, so eventFilter watches it; mouse tracking makes moves
    // arrive with no button held.
    m_view->viewport()->installEventFilter(this);
    // The right-button press is handled by eventFilter's own menu alone.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(m_view, 1);
    m_statusBar = new TGlowbenchStatusBar(this);
    layout->addWidget(m_statusBar);
    // eventFilter lowers the task bar again on the next move over the view.
    connect(m_statusBar, &TGlowbenchStatusBar::taskbarZoneReached, this, [this] { m_taskbar.Lift(); });
    // RunAdjustment sets the meter back to 0 when the adjustment ends.
    m_module.SetProgressCallback([this](int percent) { m_statusBar->SetMeter(percent); });

    // Without a host, nothing here receives externalProgramRequested, so RunExternal has no
    // effect.
    if (host)
        connect(this, &TFrmGlowbench_Main::externalProgramRequested, this, [host](int slot, const QString& path) {
            // The program works where the picture is, whatever folder the main window shows.
            host->RunExternalProgram(slot, path, QFileInfo(path).absolutePath());
        });
    m_fileList = new TFrmGlowbench_FileList(registry, host, this);
    m_options = new TFrmGlowbench_Options(registry, this);
    m_histogram = new TFrmGlowbench_HistogramView(registry, this);
    connect(m_fileList, &TFrmGlowbench_FileList::fileSelected, this, &TFrmGlowbench_Main::FileSelected);
    connect(m_fileList, &TFrmGlowbench_FileList::listChanged, this, &TFrmGlowbench_Main::UpdateStatus);
    connect(m_view, &kx::imaging::ImageView::doubleClicked, this, [this] {
        // Example: with 3 files and the third shown, 3 < 3 fails and the histogram opens; with no
        // selection, CurrentIndex is -1 and the first picture loads.
        if (m_fileList->CurrentIndex() + 1 < m_fileList->Count())
            NextPicture();
        else
            ShowHistogram();
    });
    UpdateStatus();
}

TFrmGlowbench_Main::~TFrmGlowbench_Main()
{
    // A load in hand is stopped; a save is waited for, so a file is never left half replaced.
    m_files->AbortLoad();
    delete m_files;
}

void TFrmGlowbench_Main::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The window covers the whole screen, and the full-screen state hides the task bar until the
    // window hides.
    if (QScreen* s = screen())
        setGeometry(s->geometry());
    m_taskbar.Cover();
    // A failed load still sets m_currentFile, so showing the window again does not retry it or
    // reselect the first file.
    if (!m_loaded && !Busy() && m_fileList->Count() > 0 && m_currentFile.isEmpty())
        m_fileList->Select(0);
    // This runs after the geometry change, so a fitting zoom is worked out for the full-screen
    // viewport.
    ApplyZoom();
    if (m_loaded)
        m_histogram->show();
}

void TFrmGlowbench_Main::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // In fit mode the zoom follows the new viewport size; a fixed percent stays as it is.
    if (m_loaded)
        ApplyZoom();
}

// Zoom and status

double TFrmGlowbench_Main::ZoomPercent() const { return m_view->zoom(); }

// ZoomIn and ZoomOut change only the view's zoom and leave m_zoomMode alone, so the next call here
// restores the mode's zoom.
void TFrmGlowbench_Main::ApplyZoom(const QImage& shown)
{
    m_view->setBitmap(m_picture, shown);
    m_view->setZoom(GlowbenchZoomPercent(m_zoomMode, m_view->viewport()->size(), m_picture.size(), m_fixedZoom));
    UpdateStatus();
}

void TFrmGlowbench_Main::SetZoomMode(GlowbenchZoomMode mode, double fixedPercent)
{
    // The mode cannot change while no picture is shown.
    if (!m_loaded)
        return;
    m_zoomMode = mode;
    m_fixedZoom = fixedPercent;
    ApplyZoom();
}

void TFrmGlowbench_Main::ZoomIn()
{
    if (!m_loaded)
        return;
    m_view->setZoom(GlowbenchZoomIn(m_view->zoom()));
    UpdateStatus();
}

void TFrmGlowbench_Main::ZoomOut()
{
    if (!m_loaded)
        return;
    m_view->setZoom(GlowbenchZoomOut(m_view->zoom()));
    UpdateStatus();
}

QString TFrmGlowbench_Main::StatusText(StatusField field) const { return m_statusBar->Text(field); }

void TFrmGlowbench_Main::UpdateStatus()
{
    if (!m_statusBar)
        return;
    TGlowbenchStatus status;
    status.pictureShown = m_infoValid && m_loaded;
    status.size = m_picture.size();
    status.depthText = m_depthText;
    status.zoomPercent = m_view->zoom();
    status.fileSize = m_fileSize;
    status.loadFailed = m_loadFailed;
    status.fileName = m_currentFile.isEmpty() ? QString() : QFileInfo(m_currentFile).fileName();
    status.modified = m_counter > 0;
    // Position counts from 1, and is 0 when nothing in the strip is selected (CurrentIndex -1).
    status.position = m_fileList ? m_fileList->CurrentIndex() + 1 : 0;
    status.count = m_fileList ? m_fileList->Count() : 0;
    m_statusBar->Show(status);
}

void TFrmGlowbench_Main::ShowHistogram()
{
    if (!m_loaded)
        return;
    m_histogram->Compute(m_picture);
    m_histogram->show();
    m_histogram->raise();
}

// The file on screen: deletion, the basket and the external programs

void TFrmGlowbench_Main::DeleteCurrent(bool permanently)
{
    if (Busy() || m_currentFile.isEmpty())
        return;
    // The picture on screen goes, whatever the strip's selection has become meanwhile.
    const QString file = m_currentFile;
    // Returns here on a refusal, with nothing deleted.
    if (!kx::common::ConfirmFileDelete(this, 1, permanently))
        return;
    kx::common::TFileOperation operation;
    operation.options = permanently ? kx::common::TFileOperation::FilesOnly : kx::common::TFileOperation::kDeleteOptions;
    operation.Delete({file});
    // Success is judged by the file being gone, not by the operation: a link left behind whose
    // target is gone fails exists() but still counts as not deleted.
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        const QStringList why = operation.Errors();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("错误"),
                        why.isEmpty() ? QStringLiteral("无法删除文件: ") + file : why.join(QLatin1Char('\n')),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    // The changes to a deleted file are dropped, so no save question follows.
    m_counter = 0;
    const QStringList files = m_fileList->Files();
    // The strip entry is matched without regard to case, as FileSelected compares paths.
    const auto shown = std::find_if(files.begin(), files.end(),
                                    [&](const QString& f) { return f.compare(file, Qt::CaseInsensitive) == 0; });
    // With no current file, the Select below loads the strip's new current picture without asking
    // about changes.
    m_currentFile.clear();
    m_fileList->RemoveAt(int(shown - files.begin()));
    if (m_fileList->CurrentIndex() >= 0)
        m_fileList->Select(m_fileList->CurrentIndex());
    else
        ClearPicture();
}

void TFrmGlowbench_Main::AddCurrentToBasket()
{
    if (m_host && !m_currentFile.isEmpty())
        m_host->AddToBasket(m_currentFile);
}

void TFrmGlowbench_Main::RunExternal(int slot)
{
    if (Busy() || m_currentFile.isEmpty())
        return;
    // Kept for SaveFinished, which starts the program once the save has succeeded.
    m_pendingSlot = slot;
    // On AfterSave, SaveFinished emits later; on Stay, nothing happens.
    if (AskLeaveModified(true, ThenDo::RunPendingExternal) == Leave::Go)
        emit externalProgramRequested(slot, m_currentFile);
}

// Keys and mouse

std::unique_ptr<QMenu> TFrmGlowbench_Main::BuildPopupMenu() { return BuildGlowbenchPopupMenu(*this, m_host); }

void TFrmGlowbench_Main::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        // The first Escape closes the histogram and a second one closes the window.
        if (m_histogram->isVisible())
            m_histogram->hide();
        else
            close();
        return;
    case Qt::Key_A:
        // Any mode other than ActualSize switches to ActualSize.
        SetZoomMode(m_zoomMode == GlowbenchZoomMode::ActualSize ? GlowbenchZoomMode::FitWindow : GlowbenchZoomMode::ActualSize);
        return;
    case Qt::Key_Z:
        ZoomIn();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

// Escape and other rejects go through closeEvent, so the busy wait and the unsaved-changes
// question apply.
void TFrmGlowbench_Main::reject() { close(); }

void TFrmGlowbench_Main::closeEvent(QCloseEvent* e)
{
    // ContinueWhenIdle calls close() again when the job ends.
    if (Busy()) {
        // A load is stopped at its next step; a save is let end. The window closes then.
        m_closeWhenIdle = true;
        if (m_files->Loading())
            m_files->AbortLoad();
        e->ignore();
        return;
    }
    // On AfterSave, SaveFinished sets m_closeWhenIdle; by the next close the counter is 0 and no
    // question comes.
    if (AskLeaveModified(true, ThenDo::Close) != Leave::Go) {
        e->ignore();
        return;
    }
    m_histogram->hide();
    // This sets the result that Run returns.
    QDialog::done(QDialog::Accepted);
    e->accept();
}

void TFrmGlowbench_Main::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    // Pairs with Cover in showEvent.
    m_taskbar.Release();
}

bool TFrmGlowbench_Main::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            m_taskbar.Lower();
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QPoint global = m_view->viewport()->mapTo(this, p);
            // The top edge is tested first, so the top-left corner opens the strip.
            if (global.y() <= kEdge && !m_fileList->isVisible())
                m_fileList->ShowStrip();
            else if (global.x() <= kEdge && !m_options->isVisible())
                m_options->ShowAt(global.y());
            break;
        }
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::RightButton) {
                auto menu = BuildPopupMenu();
                menu->exec(me->globalPosition().toPoint());
                // The press is consumed so the view never sees it.
                return true;
            }
            // The left click still goes on to the view after the histogram closes.
            if (me->button() == Qt::LeftButton && m_histogram->isVisible())
                m_histogram->hide();
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns the StandardButton clicked, which AskLeaveModified switches on.
int TFrmGlowbench_Main::Ask(const QString& text, int buttons)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), text, QMessageBox::StandardButtons(buttons), this);
    return box.exec();
}

} // namespace kx::workshop
