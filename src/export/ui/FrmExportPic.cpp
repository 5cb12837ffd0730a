/*
 * Runs the per-picture export window in one of two modes: print, with export sizes and a DPI, or
 * video. Each constructor stores shared services, stamping and dialogs, makes the mode's renderer,
 * builds a vertical splitter (file list above, image view and entry controls below) over a status
 * bar, and links the dialogs. The static Run shows the defaults dialog first and opens the window
 * only when it is accepted. Selecting a list row loads that picture's entry through SelectEntry,
 * while the entry controls' signals drive editing, batch setting and runs. While a batch setting
 * is active, space, Escape and closing behave differently.
 */
#include "export/ui/FrmExportPic.h"

#include "settings/VxRegistryControl.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicRender.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ExportSettings.h"
#include "export/ui/ExportEntryControls.h"
#include "export/ui/ExportMemoBox.h"
#include "export/ui/ExportMessages.h"
#include "export/ui/ExportStampingPanel.h"
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"
#include "export/ui/FrmExportPic_PreProcess.h"
#include "export/ui/FrmExportVideo_PreProcess.h"
#include "imaging/ImageView.h"

#include <QCheckBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace kx::exporter::ui {

namespace {

// The file list pane's height is kept between this and the work area less the preview's room.
constexpr int kListMinHeight = 74;
// The room kept for the lower pane when the stored list height is clamped.
constexpr int kPreviewMinHeight = 300;
// A resize of the view waits this long for the next one before the picture is made again.
constexpr int kRefitDelayMs = 60;

// autoDefault is off, so a focused button does not become the dialog's default and Enter does not
// press it.
QPushButton* makeButton(QWidget* parent, const char* text, const char* name)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The print constructor. m_sizes and m_printDialog are set here and the whole print defaults are
// copied, so the status bar can show their DPI and rotation.
TFrmExportPic::TFrmExportPic(kx::common::TBatchToolServices& services, CExportPicSizeDefine& sizes,
                             CExportPicAndVideoBase& stamping, TFrmExportPic_PreProcess& defaultsDialog,
                             TFrmExportPicAndVideo_TextEffectSet& effectDialog, const TExportPicDefaultSet& defaults,
                             QString browseFolder, QWidget* parent)
    : QDialog(parent),
      m_services(services),
      m_mode(ExportMode::Print),
      m_sizes(&sizes),
      m_stamping(stamping),
      m_printDialog(&defaultsDialog),
      m_effectDialog(effectDialog),
      m_defaults(defaults),
      m_browseFolder(std::move(browseFolder)),
      m_list({QStringLiteral("导出尺寸")}),
      m_listSettings(services.store, kPrintSection, services.exeFolder)
{
    setObjectName(QStringLiteral("FrmExportPic"));
    setWindowTitle(QStringLiteral("数码冲印导出"));
    makeRender();
    buildControls();
    connectDialogs(defaultsDialog.Stamping);
}

// The video constructor. m_sizes is not set, so the entry controls get no size lines. Only
// AutoRotate is copied into m_defaults, because the status bar reads that field in both modes.
TFrmExportPic::TFrmExportPic(kx::common::TBatchToolServices& services, CExportPicAndVideoBase& stamping,
                             TFrmExportVideo_PreProcess& defaultsDialog, TFrmExportPicAndVideo_TextEffectSet& effectDialog,
                             const TExportVideoDefaultSet& defaults, QString browseFolder, QWidget* parent)
    : QDialog(parent),
      m_services(services),
      m_mode(ExportMode::Video),
      m_stamping(stamping),
      m_videoDialog(&defaultsDialog),
      m_effectDialog(effectDialog),
      m_browseFolder(std::move(browseFolder)),
      m_videoDefaults(defaults),
      m_list({QStringLiteral("设置")}),
      m_listSettings(services.store, kVideoSection, services.exeFolder)
{
    setObjectName(QStringLiteral("FrmExportVideo"));
    setWindowTitle(QStringLiteral("影像制作导出"));
    m_defaults.AutoRotate = defaults.AutoRotate;
    makeRender();
    buildControls();
    connectDialogs(defaultsDialog.Stamping);
}

TFrmExportPic::~TFrmExportPic() = default;

// Video has no DPI, so its resolution is 0. Print carries the DPI from the defaults.
TStampUnits TFrmExportPic::units() const
{
    return m_mode == ExportMode::Video ? TStampUnits{ExportMode::Video, 0} : TStampUnits{ExportMode::Print, m_defaults.ExportDPI};
}

QString TFrmExportPic::section() const
{
    return m_mode == ExportMode::Video ? kVideoSection : kPrintSection;
}

// Only the renderer for the current mode is made, and each gets default process options.
void TFrmExportPic::makeRender()
{
    if (m_mode == ExportMode::Video)
        m_video = std::make_unique<CExportVideo>(m_stamping, m_services.engine, m_videoDefaults, TExportProcessOptions{});
    else
        m_render = std::make_unique<CExportPicRender>(*m_sizes, m_stamping, m_services.engine, m_defaults,
                                                      TExportProcessOptions{});
}

void TFrmExportPic::buildControls()
{
    // The list pane shares m_list and the settings for this mode's section.
    m_panel = new kx::common::TBatchFileListPanel(m_list, m_listSettings, m_services, this);
    // The preview pane shows the picture; the list's own thumbnail would only load it twice.
    for (const char* name : {"CheckBox_Preview", "Panel_Preview"})
        if (QWidget* w = m_panel->findChild<QWidget*>(QLatin1String(name)))
            w->hide();
    m_view = new kx::imaging::ImageView(this);
    m_view->setObjectName(QStringLiteral("ImageEnView_Preview"));
    m_view->setMouseMode(kx::imaging::ImageView::MouseMode::Select);
    m_view->setShadeOutside(true);
    // Resizes of the viewport restart the refit timer. Its mouse events go to viewMouseEvent
    // first, which may consume them.
    m_view->viewport()->installEventFilter(this);
    // The drag frame is drawn only while a text drag is in progress. QRect's bottomRight is
    // inclusive, so one pixel is added to reach the far edge. A drag rect at (10,10) of size 20x5
    // has bottomRight (29,14), and the frame ends at (30,15) in bitmap coordinates. Drawing with
    // XOR keeps the dotted white line visible over any colour.
    m_view->setPaintHook([this](QPainter& p, const kx::imaging::ImageView& v) {
        if (!m_textDragging)
            return;
        const QRectF r(v.bitmapToView(m_dragRect.topLeft()), v.bitmapToView(m_dragRect.bottomRight() + QPoint(1, 1)));
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    });

    // The two-in-one layout applies only in print mode.
    m_controls = new TExportEntryControls(m_mode, m_mode == ExportMode::Print && m_defaults.TwoInOne,
                                          m_sizes ? m_sizes->ComboLines() : QStringList(), m_services.store, section(),
                                          this);
    m_start = makeButton(this, "开始处理", "Button_StartOperate");
    m_exit = makeButton(this, "退　　出", "Button_Exit");
    m_noSizeWarning = new QCheckBox(QStringLiteral("不显示尺寸不足警告窗口"), this);
    m_noSizeWarning->setObjectName(QStringLiteral("CheckBox_NoSizeWarning"));

    auto* status = new QHBoxLayout;
    buildStatusBar(status);

    auto* right = new QHBoxLayout;
    right->addWidget(m_view, 1);
    right->addWidget(m_controls);
    auto* rightPane = new QWidget(this);
    rightPane->setLayout(right);
    right->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter_Panes"));
    splitter->addWidget(m_panel);
    splitter->addWidget(rightPane);
    // When the window has no screen yet, an assumed 1280x800 work area is used.
    const QRect work = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // The stored height defaults to a seventh of the work height. It is clamped between 74 and the
    // work height less 300. With an 800-pixel work area the default is 114 and the upper bound is
    // 500, so a stored 600 becomes 500. The max keeps the upper bound from falling below 74 on
    // short screens, as std::clamp requires.
    const int listHeight = std::clamp(m_services.store.ReadInteger(section(), QStringLiteral("TPHeight"), work.height() / 7),
                                      kListMinHeight, std::max(kListMinHeight, work.height() - kPreviewMinHeight));
    splitter->setSizes({listHeight, work.height() - listHeight});
    splitter->setStretchFactor(1, 1);
    // Every move of the splitter stores the first pane's height for the next opening.
    connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] {
        m_services.store.WriteInteger(section(), QStringLiteral("TPHeight"), splitter->sizes().value(0));
    });
    auto* root = new QVBoxLayout(this);
    root->addWidget(splitter, 1);
    root->addLayout(status);
    resize(work.size());
    // The per-picture settings stay disabled until a picture is selected.
    setPerPictureEnabled(false);
    connectControls();
    m_batchTimer.setSingleShot(true);
    connect(&m_batchTimer, &QTimer::timeout, this, &TFrmExportPic::batchTimeout);
    // Each resize restarts this single-shot timer, so a burst of resizes gives one refit 60 ms
    // after the last one.
    m_refitTimer.setSingleShot(true);
    m_refitTimer.setInterval(kRefitDelayMs);
    connect(&m_refitTimer, &QTimer::timeout, this, &TFrmExportPic::refitAfterResize);
}

// Must run after m_noSizeWarning, m_start and m_exit exist, because it places them. Print hides
// the video type label, and video hides the DPI label and the size warning check box.
void TFrmExportPic::buildStatusBar(QHBoxLayout* status)
{
    const auto field = [this](const char* name, const QString& hint) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setToolTip(hint);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        return l;
    };
    const bool print = m_mode == ExportMode::Print;
    m_areaSize = field("Info_SelectAreaSizeInch", print ? QStringLiteral("选择区域的冲印尺寸") : QString());
    m_areaSize->setMinimumWidth(150);
    m_areaSize->setAutoFillBackground(true);
    m_resolution = field("Info_ImageResolution", QStringLiteral("整幅照片的尺寸及颜色深度"));
    m_fileIndex = field("Info_ImageFileIndex", QStringLiteral("当前处理的文件序号/总文件数"));
    m_autoRotate = field("Info_AutoRotate", QStringLiteral("是否根据Exif信息中记录的拍摄方向自动旋转图片"));
    m_exportDpi = field("Info_ExportDPI", QString());
    m_videoType = field("Info_VideoType", QStringLiteral("影像尺寸"));
    (print ? m_videoType : m_exportDpi)->hide();
    m_noSizeWarning->setVisible(print);
    for (QLabel* l : {m_areaSize, m_resolution, m_fileIndex, m_autoRotate, m_exportDpi, m_videoType})
        status->addWidget(l);
    status->addStretch(1);
    status->addWidget(m_noSizeWarning);
    status->addWidget(m_start);
    status->addWidget(m_exit);

    // Disabled rotation is shown in bold blue so it stands out.
    m_autoRotate->setText(m_defaults.AutoRotate ? QStringLiteral("自动旋转图片") : QStringLiteral("禁止自动旋转图片"));
    if (!m_defaults.AutoRotate)
        m_autoRotate->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    m_exportDpi->setText(QStringLiteral("%1 DPI").arg(m_defaults.ExportDPI));
    m_fileIndex->setText(QStringLiteral("0/0"));
}

void TFrmExportPic::SetVideoTypeText(const QString& text)
{
    m_videoType->setText(text);
}

void TFrmExportPic::connectControls()
{
    connect(m_view, &kx::imaging::ImageView::selectionChanged, this, &TFrmExportPic::viewSelectionChanged);
    // An invalid current index, such as after the list is cleared, is passed on as row -1.
    connect(m_panel->View()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { rowChanged(current.isValid() ? current.row() : -1); });
    connect(&m_list, &kx::common::TBatchFileList::contentChanged, this, [this] {
        // When the list shrinks past the current row, the row is dropped to -1. The counter then
        // shows m_row + 1, for example "0/3".
        if (m_row >= m_list.Count())
            m_row = -1;
        m_fileIndex->setText(QStringLiteral("%1/%2").arg(m_row + 1).arg(m_list.Count()));
    });
    TExportEntryControls* c = m_controls;
    connect(c, &TExportEntryControls::entryEdited, this, &TFrmExportPic::entryEdited);
    connect(c, &TExportEntryControls::areaTypeChosen, this, &TFrmExportPic::areaTypeChosen);
    connect(c, &TExportEntryControls::rotationChosen, this, &TFrmExportPic::rotationChosen);
    // The colour goes straight into the current row's entry. With no row selected it is ignored.
    connect(c, &TExportEntryControls::fillColorChosen, this, [this](TColorRef color) {
        if (m_row >= 0)
            Entry(m_row).FillColor = color;
    });
    connect(c, &TExportEntryControls::nextPictureRequested, this, &TFrmExportPic::nextPicture);
    connect(c, &TExportEntryControls::cropPreviewRequested, this, &TFrmExportPic::toggleCropPreview);
    connect(c, &TExportEntryControls::effectRequested, this, &TFrmExportPic::editEffects);
    connect(c, &TExportEntryControls::batchRequested, this, &TFrmExportPic::startBatch);
    connect(c, &TExportEntryControls::modifyDefaultsRequested, this, &TFrmExportPic::modifyDefaults);
    connect(c, &TExportEntryControls::resetRequested, this, &TFrmExportPic::resetEntry);
    connect(c, &TExportEntryControls::cancelSetRequested, this, &TFrmExportPic::cancelBatchEntry);
    connect(c, &TExportEntryControls::resumeRequested, this, [this] {
        if (m_batchPaused)
            setPaused(false);
    });
    connect(c->MemoBox(), &TExportMemoBox::confirmed, this, &TFrmExportPic::memoConfirmed);
    // Checking the box stops size warnings for good, and unchecking returns to the shown state.
    connect(m_noSizeWarning, &QCheckBox::toggled, this, [this](bool on) { m_warnState = on ? kWarnNever : kWarnShown; });
    connect(m_start, &QPushButton::clicked, this, &TFrmExportPic::startRun);
    connect(m_exit, &QPushButton::clicked, this, &TFrmExportPic::reject);
}

// The sizes, stamping, effects and defaults dialogs live on this stack frame and are shared by
// reference with the window. If the defaults are rejected, no window is made and Rejected is
// returned. The defaults dialog is configured for the window only after the window exists.
int TFrmExportPic::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services,
                       const QString& browseFolder)
{
    CExportPicSizeDefine sizes(services.store);
    CExportPicAndVideoBase stamping(services.store, ExportMode::Print);
    TFrmExportPicAndVideo_TextEffectSet effects(ExportMode::Print, parent);
    TFrmExportPic_PreProcess defaults(sizes, stamping, effects, services.store, parent);
    if (defaults.exec() != QDialog::Accepted)
        return QDialog::Rejected;
    TFrmExportPic window(services, sizes, stamping, defaults, effects, defaults.Defaults(), browseFolder, parent);
    defaults.ConfigureForWindow(defaults.Defaults().TwoInOne);
    effects.SetPreviewEnabled(true);
    window.AddFiles(files);
    return window.exec();
}

// The first row is selected only when no row is current, so later additions keep the current
// selection.
void TFrmExportPic::AddFiles(const QStringList& files)
{
    m_list.AddRows(files, false);
    if (m_list.Count() > 0 && m_row < 0)
        m_panel->SelectRow(0);
}

TExportFileSet& TFrmExportPic::Entry(int row)
{
    return m_entries.Of(row);
}

void TFrmExportPic::rowChanged(int row)
{
    // The entry is loaded again unless it is the same row and already loaded.
    if (row == m_row && m_loaded)
        return;
    SelectEntry(row);
}

void TFrmExportPic::setPerPictureEnabled(bool on)
{
    // Settings are enabled for a selected picture outside a batch setting, and always while a
    // batch is paused. For example, on with batch setting running and not paused gives disabled.
    m_controls->SetSettingsEnabled((on && !m_batchSetting) || m_batchPaused);
}

void TFrmExportPic::nextPicture()
{
    // The selection wraps around. With five rows, row 4 moves to 0, and no selection (-1) also
    // moves to 0.
    if (m_list.Count() == 0)
        return;
    // Any crop preview ends before the row changes.
    endCropPreview();
    m_panel->SelectRow((m_row + 1) % m_list.Count());
}

bool TFrmExportPic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport()) {
        if (event->type() == QEvent::Resize)
            m_refitTimer.start();
        // Only mouse events that viewMouseEvent reports as handled are kept from the viewport.
        if (auto* mouse = dynamic_cast<QMouseEvent*>(event); mouse && viewMouseEvent(mouse))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmExportPic::keyPressEvent(QKeyEvent* event)
{
    // Only during a batch setting: space toggles the pause and Escape ends the batch. Other keys,
    // and all keys otherwise, go to QDialog.
    if (m_batchSetting) {
        if (event->key() == Qt::Key_Space) {
            setPaused(!m_batchPaused);
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            endBatch(true);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void TFrmExportPic::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The list may be filled before the window is shown; the reduction and zoom follow the
    // view's real size, so the selected picture is loaded again once the layout is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A reload is skipped while a batch setting owns the selection.
            if (m_row >= 0 && !m_batchSetting)
                SelectEntry(m_row);
        },
        Qt::QueuedConnection);
}

void TFrmExportPic::reject()
{
    // The window stays while the batch setting walks the list; during a run, Escape and closing
    // stop the run after the picture in hand and the window shows what was done.
    if (m_batchSetting)
        return;
    if (Running()) {
        m_run->Cancel();
        return;
    }
    // The crop preview is ended before the dialog closes.
    endCropPreview();
    QDialog::reject();
}

} // namespace kx::exporter::ui
