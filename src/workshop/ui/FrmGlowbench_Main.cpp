#include "workshop/ui/FrmGlowbench_Main.h"

#include "settings/VxRegistryControl.h"
#include "common/batch/FileOperation.h"
#include "common/ui/LoadMeterRule.h"
#include "common/ui/FileDeleteQuestion.h"
#include "exif/ExifInfo.h"
#include "exif/ContainerExif.h"
#include "imaging/ImageView.h"
#include "imaging/Resample.h"
#include "workshop/Glowbench_LabPlanes.h"
#include "workshop/ui/FrmGlowbench_AddSomeLight_Options.h"
#include "workshop/ui/FrmGlowbench_Brightness_Options.h"
#include "workshop/ui/FrmGlowbench_ChannelMixer_Options.h"
#include "workshop/ui/FrmGlowbench_ColorBalance_Options.h"
#include "workshop/ui/FrmGlowbench_FileList.h"
#include "workshop/ui/FrmGlowbench_HistogramView.h"
#include "workshop/ui/FrmGlowbench_HueSaturation_Options.h"
#include "workshop/ui/FrmGlowbench_Levels_Options.h"
#include "workshop/ui/FrmGlowbench_Nikon5700_Options.h"
#include "workshop/ui/FrmGlowbench_Options.h"
#include "workshop/ui/FrmGlowbench_PSTZ_Options.h"
#include "workshop/ui/FrmGlowbench_PreMessages.h"
#include "workshop/ui/FrmGlowbench_RXFSMH_Options.h"
#include "workshop/ui/FrmGlowbench_SMTX_Options.h"
#include "workshop/ui/FrmGlowbench_USMSharp_Options.h"
#include "workshop/ui/FrmGlowbench_WBByPoint_Options.h"
#include "workshop/ui/GlowbenchHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace kx::workshop {

namespace {
const QString kSection = QStringLiteral("Glowbench");
const QString kModifiedQuestion = QStringLiteral("图像已被修改，是否保存？   ");
const QString kLoadFailed = QStringLiteral("[载入文件失败!]");
const QString kSaveFailed = QStringLiteral("保存文件失败!    ");
const QString kJpegExtension = QStringLiteral(".jpg");

// HEIF, AVIF and WebP pictures are read but written as JPEG.
bool IsModernSource(const QString& path)
{
    return kx::exif::ContainerOfName(QFileInfo(path).fileName().toStdString()) != kx::exif::ExifContainer::None;
}

// The first free NAME_(NNN).EXT beside the picture; EXT is .jpg for sources written as JPEG.
QString FirstFreeNumberedName(const QString& picture)
{
    const QFileInfo info(picture);
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_(");
    const QString ext = IsModernSource(picture) ? kJpegExtension
                        : info.suffix().isEmpty() ? QString()
                                                  : QLatin1Char('.') + info.suffix();
    for (int n = 1;; ++n) {
        const QString target = base + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + QLatin1Char(')') + ext;
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink())
            return target;
    }
}
const QString kNoMemory = QStringLiteral("申请内存失败, 请重新启动系统后再试!");
constexpr int kDefaultQuality = 95;
constexpr int kMeterStep = 20;
constexpr int kAutoClip = 5;
constexpr int kEdge = 0;            // the mouse touches an edge at this coordinate
constexpr int kTaskbarZone = 5;     // rows at the bottom of the screen that bring the task bar
constexpr double kFixedZooms[] = {10, 25, 50, 75, 100, 125, 150, 175, 200, 250, 300};
constexpr int kExternalPrograms = 5;
constexpr qint64 kShowAsKilobytes = 2048;

// The marker of the picture's EXIF block among its kept JPEG segments.
constexpr int kApp1 = 0xE1;

QString groupNumber(qint64 v) { return QLocale(QLocale::English).toString(v); }

// Reduced copy for previews; the full picture when it already fits or memory runs short.
QImage reducedCopy(const QImage& picture, QSize size)
{
    if (size == picture.size())
        return picture;
    return kx::imaging::resampled(picture, size.width(), size.height(), kx::imaging::ResampleFilter::Lanczos3);
}
} // namespace

int TFrmGlowbench_Main::Run(QWidget* parent, const QStringList& files, kx::settings::TVxRegistryControl& registry,
                            IGlowbenchHost* host)
{
    TFrmGlowbench_PreMessages::ShowIfWanted(parent, registry);
    TFrmGlowbench_Main workshop(registry, host, parent);
    workshop.FileList().AddFiles(files);
    return workshop.exec();
}

TFrmGlowbench_Main::TFrmGlowbench_Main(kx::settings::TVxRegistryControl& registry, IGlowbenchHost* host, QWidget* parent)
    : QDialog(parent), m_registry(registry), m_host(host)
{
    setObjectName(QStringLiteral("TFrmGlowbench_Main"));
    setWindowTitle(QStringLiteral("图像加油站"));
    setWindowFlag(Qt::FramelessWindowHint);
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
    m_view->viewport()->installEventFilter(this);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(m_view, 1);
    auto* bar = new QStatusBar(this);
    m_statusBar = bar;
    bar->setSizeGripEnabled(false);
    for (auto& field : m_status) {
        field = new QLabel(this);
        bar->addWidget(field);
    }
    m_meter = new QProgressBar(this);
    m_meter->setRange(0, 100);
    m_meter->setMaximumWidth(160);
    m_meter->setTextVisible(false);
    bar->addPermanentWidget(m_meter);
    layout->addWidget(bar);
    // The task bar comes up from anywhere along the status bar, its fields included.
    bar->setMouseTracking(true);
    bar->installEventFilter(this);
    for (QWidget* child : bar->findChildren<QWidget*>()) {
        child->setMouseTracking(true);
        child->installEventFilter(this);
    }
    m_module.SetProgressCallback([this](int percent) { m_meter->setValue(percent); });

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
    if (!m_loaded && !Busy() && m_fileList->Count() > 0 && m_currentFile.isEmpty())
        m_fileList->Select(0);
    ApplyZoom();
    if (m_loaded)
        m_histogram->show();
}

void TFrmGlowbench_Main::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (m_loaded)
        ApplyZoom();
}

// ---------------------------------------------------------------------------------------------
// Loading and the file strip

void TFrmGlowbench_Main::FileSelected(int index)
{
    const QString path = index >= 0 ? m_fileList->Files().value(index) : QString();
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
    if (path.compare(m_currentFile, Qt::CaseInsensitive) != 0 && m_loaded && m_counter > 0) {
        // After a failed save the changes are still only here: stay with them.
        if (Ask(kModifiedQuestion, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            m_pendingPath = path;
            if (!SaveTo(SaveTarget(), ThenDo::LoadPending))
                StripSelectionRefused();
            return;
        }
    }
    LoadFile(path);
}

bool TFrmGlowbench_Main::LoadFile(const QString& path)
{
    if (Busy())
        return false;
    if (path.isEmpty()) {
        ClearPicture();
        return false;
    }
    if (!QFileInfo::exists(path) || !m_files->StartLoad(path))
        return false;
    m_loadingPath = path;
    setCursor(Qt::BusyCursor);
    return true;
}

void TFrmGlowbench_Main::ShowMeter(int percent)
{
    if (Busy() && kx::common::MeterAccepts(percent, kMeterStep))
        m_meter->setValue(percent);
}

void TFrmGlowbench_Main::LoadFinished(const TGlowbench_LoadedPicture& loaded)
{
    unsetCursor();
    m_meter->setValue(0);
    m_loadingPath.clear();
    if (loaded.aborted) {
        emit pictureLoaded(false);
        ContinueWhenIdle();
        return;
    }
    m_counter = 0;
    m_histogram->Clear();
    m_undo = QImage();
    m_redo = QImage();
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
    m_depthText = loaded.bitsPerPixel > 0 ? QString::number(loaded.bitsPerPixel) + QStringLiteral("bit") : QString();
    ApplyZoom();
    m_histogram->SetHistogram(loaded.histogram);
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
    if (m_closeWhenIdle) {
        m_closeWhenIdle = false;
        m_queuedIndex.reset();
        close();
        return;
    }
    if (m_queuedIndex) {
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
    if (!m_loaded || m_counter == 0)
        return Leave::Go;
    const int buttons = QMessageBox::Yes | QMessageBox::No | (withCancel ? QMessageBox::Cancel : 0);
    switch (Ask(kModifiedQuestion, buttons)) {
    case QMessageBox::Yes:
        return SaveTo(SaveTarget(), then) ? Leave::AfterSave : Leave::Stay;
    case QMessageBox::No:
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
    m_pendingPath = m_fileList->Files().value(next);
    switch (AskLeaveModified(true, ThenDo::LoadPending)) {
    case Leave::Stay:
        return;
    case Leave::AfterSave:
        m_fileList->SetCurrentSilently(next);
        return;
    case Leave::Go:
        m_fileList->Select(next);
        return;
    }
}

void TFrmGlowbench_Main::StripSelectionRefused() { m_fileList->SetCurrentSilently(m_fileList->Files().indexOf(m_currentFile)); }

// ---------------------------------------------------------------------------------------------
// Edit history: the pictures share their pixels, so every step is an exchange, never a copy.

void TFrmGlowbench_Main::RecordUndo() { m_undo = m_picture; }

void TFrmGlowbench_Main::Modified()
{
    m_counter = std::min(m_counter + 1, kMaxModifications);
    UpdateStatus();
    emit pictureChanged();
}

void TFrmGlowbench_Main::Undo()
{
    if (!CanUndo())
        return;
    m_redo = std::exchange(m_picture, std::exchange(m_undo, QImage()));
    if (m_counter == 1)
        m_counter = 0;
    ApplyZoom();
    UpdateStatus();
    emit pictureChanged();
}

void TFrmGlowbench_Main::Redo()
{
    if (!CanRedo())
        return;
    m_undo = std::exchange(m_picture, std::exchange(m_redo, QImage()));
    ApplyZoom();
    Modified();
}

void TFrmGlowbench_Main::Revert()
{
    if (Busy() || m_currentFile.isEmpty())
        return;
    LoadFile(m_currentFile);
}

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
    m_meter->setValue(0);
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
    ContinueWhenIdle();
}

QString TFrmGlowbench_Main::SaveTarget()
{
    if (!IsModernSource(m_currentFile))
        return m_currentFile;
    // The source is never overwritten, nor a JPEG of the same name already there (another
    // camera's copy, an earlier convert); later saves of this picture go to the same file.
    if (m_saveTarget.isEmpty()) {
        const QFileInfo info(m_currentFile);
        m_saveTarget = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + kJpegExtension;
        if (QFileInfo::exists(m_saveTarget) || QFileInfo(m_saveTarget).isSymLink())
            m_saveTarget = FirstFreeNumberedName(m_currentFile);
    }
    return m_saveTarget;
}

bool TFrmGlowbench_Main::SaveUnderName()
{
    if (!Ready() || m_counter == 0)
        return false;
    return SaveTo(SaveTarget());
}

bool TFrmGlowbench_Main::SaveNumbered()
{
    if (!Ready())
        return false;
    return SaveTo(FirstFreeNumberedName(m_currentFile), ThenDo::TakeCopy);
}

// ---------------------------------------------------------------------------------------------
// Rotation

void TFrmGlowbench_Main::ResetExifOrientation()
{
    for (auto& marker : m_markers) {
        if (marker.code != kApp1 || !marker.data.startsWith(QByteArray("Exif\0\0", 6)))
            continue;
        // The writer works on the whole segment: marker and length in front of the payload.
        const int length = int(marker.data.size()) + 2;
        QByteArray segment;
        segment.append(char(0xFF)).append(char(kApp1)).append(char((length >> 8) & 0xFF)).append(char(length & 0xFF));
        segment.append(marker.data);
        kx::exif::CExifInfo exif;
        auto* bytes = reinterpret_cast<std::uint8_t*>(segment.data());
        // It changes the tag in place when there is one and leaves the block alone otherwise.
        exif.SetOrientationAndResolution(std::span<std::uint8_t>(bytes, size_t(segment.size())), 1, -1);
        marker.data = segment.mid(4);
    }
}

void TFrmGlowbench_Main::Rotate(kx::imaging::Turn turn)
{
    if (!Ready())
        return;
    QImage turned = kx::imaging::turned(m_picture, turn);
    if (turned.isNull())
        return;
    m_redo = QImage();
    RecordUndo();
    m_picture = turned;
    ResetExifOrientation();
    Modified();
    ApplyZoom();
    m_histogram->Compute(m_picture);
}

// ---------------------------------------------------------------------------------------------
// Adjustments

QImage& TFrmGlowbench_Main::RestoreFullAndRecordUndo()
{
    m_picture = m_backup;
    m_undo = m_backup;
    m_reduction = 1;
    return m_picture;
}

void TFrmGlowbench_Main::UndoPreview()
{
    if (!m_undo.isNull())
        m_picture = m_undo;
}

void TFrmGlowbench_Main::RepaintView()
{
    m_view->setBitmap(m_picture);
    m_view->viewport()->repaint();
}

bool TFrmGlowbench_Main::RunAdjustment(Adjustment adjustment)
{
    if (!Ready())
        return false;
    QTimer timer;
    m_previewTimer = &timer;
    timer.setInterval(500);
    m_redo = QImage();
    bool ok = false;
    if (adjustment == Adjustment::AutoWhiteBalance || adjustment == Adjustment::AutoExposure) {
        RecordUndo();
        if (adjustment == Adjustment::AutoWhiteBalance)
            m_module.AutoWhiteBalance(m_picture, kAutoClip);
        else
            m_module.AutoExposure(m_picture, kAutoClip);
        ok = true;
    } else {
        ok = RunDialog(adjustment);
    }
    m_previewTimer = nullptr;
    m_backup = QImage();
    m_reduction = 1;
    ApplyZoom();
    if (ok) {
        Modified();
        m_histogram->Compute(m_picture);
        if (adjustment != Adjustment::Levels)
            m_histogram->show();
    }
    m_meter->setValue(0);
    return ok;
}

bool TFrmGlowbench_Main::RunDialog(Adjustment adjustment)
{
    const bool ownView = adjustment == Adjustment::WhiteBalanceByPoint || adjustment == Adjustment::Sharpen;
    const QImage keptUndo = m_undo;
    TGlowbench_LabPlanes planes;
    if (ownView) {
        if (adjustment == Adjustment::Sharpen && !planes.Allocate(m_picture.width(), m_picture.height())) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), kNoMemory, QMessageBox::Ok, this);
            box.exec();
            return false;
        }
        RecordUndo();
        m_reduction = 1;
    } else {
        m_backup = m_picture;
        const auto reduction = GlowbenchReducedSize(m_view->viewport()->size(), m_picture.size());
        QImage working = reducedCopy(m_picture, reduction.size);
        if (!working.isNull() && working.size() != m_picture.size()) {
            m_picture = working;
            m_reduction = reduction.factor;
        } else {
            m_reduction = 1;
        }
        RecordUndo();
        // The reduced copy is made to fit the view: at the picture's own zoom it would show at
        // another size than the picture it stands for.
        ApplyZoom();
        if (m_reduction != 1) {
            m_view->setZoom(GlowbenchFitPercent(m_view->viewport()->size(), m_picture.size(), false));
            UpdateStatus();
        }
    }

    std::unique_ptr<TFrmGlowbench_OptionsBase> dialog;
    switch (adjustment) {
    case Adjustment::Levels: dialog = std::make_unique<TFrmGlowbench_Levels_Options>(*this, this); break;
    case Adjustment::AddSomeLight: dialog = std::make_unique<TFrmGlowbench_AddSomeLight_Options>(*this, this); break;
    case Adjustment::Brightness: dialog = std::make_unique<TFrmGlowbench_Brightness_Options>(*this, this); break;
    case Adjustment::SpecialEffects: dialog = std::make_unique<TFrmGlowbench_SMTX_Options>(*this, this); break;
    case Adjustment::SkinTone: dialog = std::make_unique<TFrmGlowbench_RXFSMH_Options>(*this, this); break;
    case Adjustment::ColorBalance: dialog = std::make_unique<TFrmGlowbench_ColorBalance_Options>(*this, this); break;
    case Adjustment::HueSaturation: dialog = std::make_unique<TFrmGlowbench_HueSaturation_Options>(*this, this); break;
    case Adjustment::WhiteBalanceByPoint: dialog = std::make_unique<TFrmGlowbench_WBByPoint_Options>(*this, this); break;
    case Adjustment::CameraCorrection: dialog = std::make_unique<TFrmGlowbench_Nikon5700_Options>(*this, this); break;
    case Adjustment::ChannelMixer: dialog = std::make_unique<TFrmGlowbench_ChannelMixer_Options>(*this, this); break;
    case Adjustment::ColorCast: dialog = std::make_unique<TFrmGlowbench_PSTZ_Options>(*this, this); break;
    case Adjustment::Sharpen: dialog = std::make_unique<TFrmGlowbench_USMSharp_Options>(*this, planes, this); break;
    case Adjustment::AutoWhiteBalance:
    case Adjustment::AutoExposure: break;
    }
    emit dialogOpened(dialog.get());
    // OK that left the picture as it was is no change: nothing to undo, nothing to save.
    const bool ok = dialog->exec() == QDialog::Accepted && dialog->PictureChanged();
    dialog.reset();
    if (!ok) {
        if (ownView)
            UndoPreview();
        else
            m_picture = m_backup;
        m_undo = keptUndo;
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Zoom and status

double TFrmGlowbench_Main::ZoomPercent() const { return m_view->zoom(); }

void TFrmGlowbench_Main::ApplyZoom()
{
    m_view->setBitmap(m_picture);
    double z = 100;
    const QSize viewSize = m_view->viewport()->size();
    switch (m_zoomMode) {
    case GlowbenchZoomMode::ActualSize: z = 100; break;
    case GlowbenchZoomMode::FitWindow: z = GlowbenchFitPercent(viewSize, m_picture.size(), false); break;
    case GlowbenchZoomMode::FillWindow: z = GlowbenchFitPercent(viewSize, m_picture.size(), true); break;
    case GlowbenchZoomMode::Fixed: z = m_fixedZoom; break;
    }
    m_view->setZoom(z);
    UpdateStatus();
}

void TFrmGlowbench_Main::SetZoomMode(GlowbenchZoomMode mode, double fixedPercent)
{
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

QString TFrmGlowbench_Main::StatusText(StatusField field) const { return m_status[field]->text(); }

void TFrmGlowbench_Main::UpdateStatus()
{
    if (!m_status[0])
        return;
    if (m_infoValid && m_loaded) {
        QString res = QStringLiteral("%1x%2").arg(m_picture.width()).arg(m_picture.height());
        if (!m_depthText.isEmpty())
            res += QLatin1Char('x') + m_depthText;
        m_status[FieldResolution]->setText(res);
        m_status[FieldZoom]->setText(QString::number(std::nearbyint(m_view->zoom())) + QLatin1Char('%'));
        m_status[FieldSize]->setText(m_fileSize > kShowAsKilobytes
                                         ? groupNumber(qint64(std::nearbyint(m_fileSize / 1024.0))) + QStringLiteral("KB")
                                         : groupNumber(m_fileSize) + QStringLiteral("字节"));
    } else {
        m_status[FieldResolution]->clear();
        m_status[FieldZoom]->clear();
        m_status[FieldSize]->clear();
    }
    if (m_loadFailed) {
        m_status[FieldFileName]->setText(kLoadFailed);
        m_status[FieldFileName]->setStyleSheet(QStringLiteral("color: red"));
    } else {
        m_status[FieldFileName]->setStyleSheet(QString());
        m_status[FieldFileName]->setText(m_currentFile.isEmpty() ? QString()
                                                                 : QFileInfo(m_currentFile).fileName() + (m_counter > 0 ? QStringLiteral("*") : QString()));
    }
    m_status[FieldPosition]->setText(QStringLiteral("%1/%2").arg(m_fileList ? m_fileList->CurrentIndex() + 1 : 0).arg(m_fileList ? m_fileList->Count() : 0));
}

void TFrmGlowbench_Main::ShowHistogram()
{
    if (!m_loaded)
        return;
    m_histogram->Compute(m_picture);
    m_histogram->show();
    m_histogram->raise();
}

// ---------------------------------------------------------------------------------------------
// Files

void TFrmGlowbench_Main::DeleteCurrent(bool permanently)
{
    if (Busy() || m_currentFile.isEmpty())
        return;
    // The picture on screen goes, whatever the strip's selection has become meanwhile.
    const QString file = m_currentFile;
    if (!kx::common::ConfirmFileDelete(this, 1, permanently))
        return;
    kx::common::TFileOperation operation;
    operation.options = permanently ? kx::common::TFileOperation::FilesOnly : kx::common::TFileOperation::kDeleteOptions;
    operation.Delete({file});
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
        const QStringList why = operation.Errors();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("错误"),
                        why.isEmpty() ? QStringLiteral("无法删除文件: ") + file : why.join(QLatin1Char('\n')),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    m_counter = 0;
    const QStringList files = m_fileList->Files();
    const auto shown = std::find_if(files.begin(), files.end(),
                                    [&](const QString& f) { return f.compare(file, Qt::CaseInsensitive) == 0; });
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
    m_pendingSlot = slot;
    if (AskLeaveModified(true, ThenDo::RunPendingExternal) == Leave::Go)
        emit externalProgramRequested(slot, m_currentFile);
}

// ---------------------------------------------------------------------------------------------
// Menu, keys and mouse

std::unique_ptr<QMenu> TFrmGlowbench_Main::BuildPopupMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    QMenu* m = menu.get();
    // Nothing that reads or changes the picture or its file while a load or save runs.
    const bool ready = Ready();
    const bool haveFile = !m_currentFile.isEmpty() && !Busy();
    auto add = [this](QMenu* into, const QString& text, bool enabled, auto slot) {
        QAction* a = into->addAction(text, this, slot);
        a->setEnabled(enabled);
        return a;
    };
    add(m, QStringLiteral("载入下幅图片"), !Busy() && m_fileList->CurrentIndex() + 1 < m_fileList->Count(), [this] { NextPicture(); });
    m->addSeparator();
    QMenu* edit = m->addMenu(QStringLiteral("操作/保存"));
    add(edit, QStringLiteral("取消最后一次进行的修改"), CanUndo(), [this] { Undo(); });
    add(edit, QStringLiteral("重做最后一次被恢复的操作"), CanRedo(), [this] { Redo(); });
    add(edit, QStringLiteral("从硬盘文件中重新载入图像"), haveFile, [this] { Revert(); });
    edit->addSeparator();
    add(edit, QStringLiteral("以原名保存文件"), ready && m_counter > 0, [this] { SaveUnderName(); });
    add(edit, QStringLiteral("文件名递增添加序号保存"), ready, [this] { SaveNumbered(); });
    struct Item {
        const char* text;
        Adjustment adjustment;
    };
    auto group = [&](const QString& title, std::initializer_list<Item> items) {
        QMenu* g = m->addMenu(title);
        g->setEnabled(ready);
        for (const Item& i : items) {
            const Adjustment a = i.adjustment;
            add(g, QString::fromUtf8(i.text), ready, [this, a] { RunAdjustment(a); });
        }
    };
    group(QStringLiteral("亮度调整"), {{"色阶调整(曝光不足或照片发灰) ...", Adjustment::Levels},
                                      {"补光板(照片局部曝光不足) ...", Adjustment::AddSomeLight},
                                      {"亮度/对比度 ...", Adjustment::Brightness}});
    group(QStringLiteral("色彩调整"), {{"数码特效 ...", Adjustment::SpecialEffects},
                                      {"人像肤色调整(白里透红,与众不同)...", Adjustment::SkinTone},
                                      {"色彩平衡(偏色及颜色渲染) ...", Adjustment::ColorBalance},
                                      {"色相/饱和度 ...", Adjustment::HueSaturation},
                                      {"白平衡单点取样调整 ...", Adjustment::WhiteBalanceByPoint},
                                      {"Nikon 5700人像偏红修正 ...", Adjustment::CameraCorrection},
                                      {"通道混合器 ...", Adjustment::ChannelMixer},
                                      {"照片偏色调整(偏红/偏黄/偏蓝/偏绿)...", Adjustment::ColorCast},
                                      {"自动白平衡", Adjustment::AutoWhiteBalance},
                                      {"自动曝光(使图片更鲜明清晰)", Adjustment::AutoExposure}});
    group(QStringLiteral("其它调整"), {{"超级锐化 ...", Adjustment::Sharpen}});
    QMenu* turn = m->addMenu(QStringLiteral("旋转/翻转"));
    turn->setEnabled(ready);
    using kx::imaging::Turn;
    add(turn, QStringLiteral("顺时针90度"), ready, [this] { Rotate(Turn::Clockwise90); });
    add(turn, QStringLiteral("顺时针180度"), ready, [this] { Rotate(Turn::Half); });
    add(turn, QStringLiteral("逆时针90度"), ready, [this] { Rotate(Turn::CounterClockwise90); });
    add(turn, QStringLiteral("左右翻转"), ready, [this] { Rotate(Turn::MirrorLeftRight); });
    add(turn, QStringLiteral("上下翻转"), ready, [this] { Rotate(Turn::MirrorTopBottom); });
    add(m, QStringLiteral("显示曝光直方图"), m_loaded, [this] { ShowHistogram(); });
    QMenu* files = m->addMenu(QStringLiteral("文件操作"));
    add(files, QStringLiteral("从硬盘中删除文件"), haveFile, [this] {
        DeleteCurrent(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
    });
    add(files, QStringLiteral("加入到图像收集篮"), m_host && !m_currentFile.isEmpty(), [this] { AddCurrentToBasket(); });
    QMenu* external = m->addMenu(QStringLiteral("调用外部程序"));
    const QStringList captions = m_host ? m_host->ExternalProgramCaptions() : QStringList();
    for (int slot = 0; slot < kExternalPrograms; ++slot) {
        QAction* a = add(external, captions.value(slot), haveFile, [this, slot] { RunExternal(slot); });
        a->setVisible(!captions.value(slot).isEmpty());
    }
    external->menuAction()->setVisible(std::any_of(captions.begin(), captions.end(), [](const QString& c) { return !c.isEmpty(); }));
    QMenu* zoom = m->addMenu(QStringLiteral("缩    放"));
    add(zoom, QStringLiteral("放    大"), m_loaded, [this] { ZoomIn(); });
    add(zoom, QStringLiteral("缩    小"), m_loaded, [this] { ZoomOut(); });
    add(zoom, QStringLiteral("实际大小"), m_loaded, [this] { SetZoomMode(GlowbenchZoomMode::ActualSize); });
    add(zoom, QStringLiteral("适应窗口"), m_loaded, [this] { SetZoomMode(GlowbenchZoomMode::FitWindow); });
    add(zoom, QStringLiteral("充满窗口"), m_loaded, [this] { SetZoomMode(GlowbenchZoomMode::FillWindow); });
    QMenu* fixed = zoom->addMenu(QStringLiteral("比例缩放"));
    for (double z : kFixedZooms)
        add(fixed, QStringLiteral("%1%").arg(int(z), 3), m_loaded, [this, z] { SetZoomMode(GlowbenchZoomMode::Fixed, z); });
    m->addSeparator();
    add(m, QStringLiteral("退    出"), true, [this] { close(); });
    return menu;
}

void TFrmGlowbench_Main::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        if (m_histogram->isVisible())
            m_histogram->hide();
        else
            close();
        return;
    case Qt::Key_A:
        SetZoomMode(m_zoomMode == GlowbenchZoomMode::ActualSize ? GlowbenchZoomMode::FitWindow : GlowbenchZoomMode::ActualSize);
        return;
    case Qt::Key_Z:
        ZoomIn();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TFrmGlowbench_Main::reject() { close(); }

void TFrmGlowbench_Main::closeEvent(QCloseEvent* e)
{
    if (Busy()) {
        // A load is stopped at its next step; a save is let end. The window closes then.
        m_closeWhenIdle = true;
        if (m_files->Loading())
            m_files->AbortLoad();
        e->ignore();
        return;
    }
    if (AskLeaveModified(true, ThenDo::Close) != Leave::Go) {
        e->ignore();
        return;
    }
    m_histogram->hide();
    QDialog::done(QDialog::Accepted);
    e->accept();
}

void TFrmGlowbench_Main::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    m_taskbar.Release();
}

bool TFrmGlowbench_Main::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && watched != m_view->viewport()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == m_statusBar || m_statusBar->isAncestorOf(w))) {
            const QScreen* s = screen();
            const int y = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
            if (s && y > s->geometry().bottom() - kTaskbarZone)
                m_taskbar.Lift();
        }
    }
    if (watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            m_taskbar.Lower();
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QPoint global = m_view->viewport()->mapTo(this, p);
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
                return true;
            }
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

int TFrmGlowbench_Main::Ask(const QString& text, int buttons)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), text, QMessageBox::StandardButtons(buttons), this);
    return box.exec();
}

} // namespace kx::workshop
