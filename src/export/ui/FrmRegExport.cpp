/*
 * Exports ID photos to print sheets. Run shows the defaults dialog first, then this window.
 * Picking a row in the file list calls SelectEntry, which asks a worker for a preview; showPicture
 * then loads that row's stored settings into the controls and restores its crop area. Each file's
 * rotation, sheet size, ID size, aspect lock and area live in m_entries, reached by row through
 * Entry. Hand edits come back through controlChanged and viewSelectionChanged. Start copies every
 * entry to a worker run, and showRunResults writes the results back by row.
 */
#include "export/ui/FrmRegExport.h"

#include "settings/VxRegistryControl.h"
#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/BatchToolWindow.h"
#include "common/ui/KLX_DataModule.h"
#include "export/ExportPreview.h"
#include "export/ExportPreviewLoader.h"
#include "export/ExportSettings.h"
#include "export/ui/ExportCropPreview.h"
#include "export/ui/ExportMessages.h"
#include "export/ui/FrmExportPicAndVideo_ProcessDialog.h"
#include "export/ui/FrmRegExport_PreProcess.h"
#include "common/ui/LoadMeterRule.h"
#include "imaging/ImageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace kx::exporter::ui {

namespace {

// The export IO's meter rule: the meter moves in tenths.
constexpr int kExportMeterStep = 10;

// Indexed by the state that CheckArea returns in areaChanged, so that state picks which of these
// three looks the area-size label takes.
const char* const kAreaStyles[] = {
    "background-color: rgb(0,0,255); color: white;",
    "background-color: rgb(248,248,175); color: red;",
    "background-color: rgb(255,0,0); color: white; font-style: italic;",
};

// autoDefault is off, so pressing Enter in a field of this dialog does not fire whichever button
// last had focus.
QPushButton* makeButton(QWidget* parent, const char* text, const char* name)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the list panel, the preview and the per-picture controls. The controls stay disabled
// until a picture has loaded.
TFrmRegExport::TFrmRegExport(kx::common::TBatchToolServices& services, const TRegExportDefaultSet& defaults,
                             QString browseFolder, QWidget* parent)
    : QDialog(parent),
      m_services(services),
      m_defaults(defaults),
      m_browseFolder(std::move(browseFolder)),
      m_list({QStringLiteral("导出尺寸")}),
      m_listSettings(services.store, kIdSection, services.exeFolder)
{
    setObjectName(QStringLiteral("FrmRegExport"));
    setWindowTitle(QStringLiteral("证件照冲印导出"));
    m_panel = new kx::common::TBatchFileListPanel(m_list, m_listSettings, services, this);
    // findChild returns null for a name the panel lacks, so a missing widget is simply skipped.
    for (const char* name : {"CheckBox_Preview", "Panel_Preview", "Button_CompactFileList", "Button_ClearFileList"})
        if (QWidget* w = m_panel->findChild<QWidget*>(QLatin1String(name)))
            w->hide();
    m_view = new kx::imaging::ImageView(this);
    m_view->setObjectName(QStringLiteral("ImageEnView_Preview"));
    // In select mode the user draws a band on the preview. That band is the crop area, and
    // everything outside it is shaded.
    m_view->setMouseMode(kx::imaging::ImageView::MouseMode::Select);
    m_view->setShadeOutside(true);
    connect(m_view, &kx::imaging::ImageView::selectionChanged, this, &TFrmRegExport::viewSelectionChanged);

    m_controls = new QWidget(this);
    ComboBox_RotateIndex = new QComboBox(m_controls);
    ComboBox_RotateIndex->setObjectName(QStringLiteral("ComboBox_RotateIndex"));
    ComboBox_RotateIndex->addItems({QStringLiteral("不旋转"), QStringLiteral("顺时针90度"), QStringLiteral("顺时针180度"),
                                    QStringLiteral("逆时针90度")});
    ComboBox_ComboSizeIndex = new QComboBox(m_controls);
    ComboBox_ComboSizeIndex->setObjectName(QStringLiteral("ComboBox_ComboSizeIndex"));
    ComboBox_ComboSizeIndex->addItems({QStringLiteral("3R(5x3.5寸)"), QStringLiteral("4R(6x4寸)"), QStringLiteral("5R(7x5寸)")});
    ComboBox_RegSizeIndex = new QComboBox(m_controls);
    ComboBox_RegSizeIndex->setObjectName(QStringLiteral("ComboBox_RegSizeIndex"));
    ComboBox_RegSizeIndex->addItems({QStringLiteral("1寸(1x1.5寸)"), QStringLiteral("2寸(1.5x2寸)")});
    CheckBox_KeepAspect = new QCheckBox(QStringLiteral("选择时保持宽高比例"), m_controls);
    CheckBox_KeepAspect->setObjectName(QStringLiteral("CheckBox_KeepAspect"));
    CheckBox_RememberArea = new QCheckBox(QStringLiteral("记忆最后选定的裁剪区域供后续未设置图片使用"), m_controls);
    CheckBox_RememberArea->setObjectName(QStringLiteral("CheckBox_RememberArea"));
    CheckBox_RememberArea->setToolTip(QStringLiteral("只影响手工进行的设置"));
    auto* next = makeButton(m_controls, "下幅图片", "Button_NextPic");
    auto* clear = makeButton(m_controls, "取消选择", "Button_ClearSelect");
    Button_PreCrop = makeButton(m_controls, "预览裁剪", "Button_PreCrop");
    auto* up = makeButton(this, "上移", "Button_Up");
    up->setToolTip(QStringLiteral("将选定文件上移一位"));
    auto* down = makeButton(this, "下移", "Button_Down");
    down->setToolTip(QStringLiteral("将选定文件下移一位"));
    Button_StartOperate = makeButton(this, "开始处理", "Button_StartOperate");
    auto* exit = m_exit = makeButton(this, "退　　出", "Button_Exit");
    // In the mixed mode one paper serves all; the ID size may change only on 2寸 sheets.
    if (m_defaults.MixMode == kIdMixed) {
        ComboBox_ComboSizeIndex->setEnabled(false);
        ComboBox_RegSizeIndex->setEnabled(m_defaults.RegSize == kIdSize2Inch);
    }

    auto* cl = new QGridLayout(m_controls);
    cl->addWidget(new QLabel(QStringLiteral("图片旋转:"), m_controls), 0, 0);
    cl->addWidget(ComboBox_RotateIndex, 0, 1);
    cl->addWidget(new QLabel(QStringLiteral("合成尺寸:"), m_controls), 1, 0);
    cl->addWidget(ComboBox_ComboSizeIndex, 1, 1);
    cl->addWidget(new QLabel(QStringLiteral("单张尺寸:"), m_controls), 2, 0);
    cl->addWidget(ComboBox_RegSizeIndex, 2, 1);
    cl->addWidget(CheckBox_KeepAspect, 3, 0, 1, 2);
    cl->addWidget(CheckBox_RememberArea, 4, 0, 1, 2);
    cl->addWidget(next, 5, 0);
    cl->addWidget(clear, 5, 1);
    cl->addWidget(Button_PreCrop, 6, 0, 1, 2);
    cl->setRowStretch(7, 1);

    Info_SelectAreaSizeInch = new QLabel(this);
    Info_SelectAreaSizeInch->setObjectName(QStringLiteral("Info_SelectAreaSizeInch"));
    Info_SelectAreaSizeInch->setMinimumWidth(150);
    Info_SelectAreaSizeInch->setToolTip(QStringLiteral("选择区域的冲印尺寸"));
    Info_ImageResolution = new QLabel(this);
    Info_ImageResolution->setObjectName(QStringLiteral("Info_ImageResolution"));
    Info_ImageResolution->setToolTip(QStringLiteral("整幅照片的尺寸及颜色深度"));
    Info_ImageFileIndex = new QLabel(QStringLiteral("0/0"), this);
    Info_ImageFileIndex->setObjectName(QStringLiteral("Info_ImageFileIndex"));
    Info_ImageFileIndex->setToolTip(QStringLiteral("当前处理的文件序号/总文件数"));
    Info_AutoRotate = new QLabel(m_defaults.AutoRotate ? QStringLiteral("自动旋转图片") : QStringLiteral("禁止自动旋转图片"), this);
    Info_AutoRotate->setObjectName(QStringLiteral("Info_AutoRotate"));
    Info_AutoRotate->setToolTip(QStringLiteral("是否根据Exif信息中记录的拍摄方向自动旋转图片"));
    // Pictures left as they were stored are the exception worth seeing.
    if (!m_defaults.AutoRotate)
        Info_AutoRotate->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    Info_ExportDPI = new QLabel(QStringLiteral("%1 DPI").arg(m_defaults.ExportDPI), this);
    Info_ExportDPI->setObjectName(QStringLiteral("Info_ExportDPI"));
    Info_MixMode = new QLabel(m_defaults.MixMode == kIdMixed ? QStringLiteral("多人混排") : QStringLiteral("单人单排"), this);
    Info_MixMode->setObjectName(QStringLiteral("Info_MixMode"));
    Info_MixMode->setToolTip(QStringLiteral("编排模式"));
    auto* status = new QHBoxLayout;
    for (QLabel* l : {Info_SelectAreaSizeInch, Info_ImageResolution, Info_ImageFileIndex, Info_AutoRotate, Info_ExportDPI,
                      Info_MixMode}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        status->addWidget(l);
    }
    ImageLoadIndicator = new QProgressBar(this);
    ImageLoadIndicator->setObjectName(QStringLiteral("ImageLoadIndicator"));
    ImageLoadIndicator->setRange(0, 100);
    ImageLoadIndicator->setValue(0);
    ImageLoadIndicator->setMaximumWidth(120);
    ImageLoadIndicator->setTextVisible(false);
    status->addWidget(ImageLoadIndicator);
    status->addStretch(1);
    status->addWidget(up);
    status->addWidget(down);
    status->addWidget(Button_StartOperate);
    status->addWidget(exit);
    auto* pane = new QWidget(this);
    auto* pl = new QHBoxLayout(pane);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(m_view, 1);
    pl->addWidget(m_controls);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_panel);
    splitter->addWidget(pane);
    // Before the window is on a screen there is no geometry to read, so a fixed work area stands
    // in.
    const QRect work = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // The list height comes from the "TPHeight" value, defaulting to a seventh of the work height.
    // It is clamped to at least 74 and at most the height minus 300, though never below 74. For
    // example, on an 800-pixel area a stored 700 becomes 500.
    const int listHeight = std::clamp(services.store.ReadInteger(kIdSection, QStringLiteral("TPHeight"), work.height() / 7), 74,
                                      std::max(74, work.height() - 300));
    splitter->setSizes({listHeight, work.height() - listHeight});
    splitter->setStretchFactor(1, 1);
    // Each drag of the splitter stores the list pane's height, so the next window opens with the
    // same split.
    connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] {
        m_services.store.WriteInteger(kIdSection, QStringLiteral("TPHeight"), splitter->sizes().value(0));
    });
    auto* root = new QVBoxLayout(this);
    root->addWidget(splitter, 1);
    root->addLayout(status);
    resize(work.size());

    // An invalid current index becomes row -1, which SelectEntry treats as "show no picture".
    connect(m_panel->View()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { SelectEntry(current.isValid() ? current.row() : -1); });
    // The remember-area box is not connected here; showPicture reads it only when a picture is
    // shown.
    for (QComboBox* c : {ComboBox_RotateIndex, ComboBox_ComboSizeIndex, ComboBox_RegSizeIndex})
        connect(c, &QComboBox::currentIndexChanged, this, &TFrmRegExport::controlChanged);
    connect(CheckBox_KeepAspect, &QCheckBox::toggled, this, &TFrmRegExport::controlChanged);
    connect(next, &QPushButton::clicked, this, &TFrmRegExport::Button_NextPicClick);
    connect(clear, &QPushButton::clicked, this, &TFrmRegExport::Button_ClearSelectClick);
    connect(Button_PreCrop, &QPushButton::clicked, this, &TFrmRegExport::Button_PreCropClick);
    connect(&m_list, &kx::common::TBatchFileList::contentChanged, this, [this] {
        // Removing the shown row may leave the selection where it was (or nowhere) without a
        // change of the current row.
        const int current = m_panel->CurrentRow();
        // With five rows and row 4 shown, removing a row leaves a count of 4. Since m_row 4 is not
        // below that, the current row is selected again. Otherwise only the "n/count" text needs
        // to change.
        if (m_list.Count() == 0 || m_row >= m_list.Count())
            SelectEntry(current);
        else
            Info_ImageFileIndex->setText(QStringLiteral("%1/%2").arg(m_row + 1).arg(m_list.Count()));
    });
    // The crop preview works on the same view and button, and it is given the button's current
    // caption.
    m_cropPreview = std::make_unique<TExportCropPreview>(*m_view, *Button_PreCrop, Button_PreCrop->text());
    // The commands handed over are the direct children of the controls pane, plus the list panel,
    // the move buttons and the start button.
    m_cropPreview->SetCommands(m_controls->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)
                               << m_panel << up << down << Button_StartOperate);
    connect(up, &QPushButton::clicked, this, &TFrmRegExport::Button_UpClick);
    connect(down, &QPushButton::clicked, this, &TFrmRegExport::Button_DownClick);
    connect(Button_StartOperate, &QPushButton::clicked, this, &TFrmRegExport::Button_StartOperateClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    m_controls->setEnabled(false);
}

TFrmRegExport::~TFrmRegExport() = default;

// Cancelling the defaults dialog returns Rejected without opening the window. Otherwise the window
// gets those defaults and the files, and its own exec result is returned.
int TFrmRegExport::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services,
                       const QString& browseFolder)
{
    TFrmRegExport_PreProcess defaults(services.store, parent);
    if (defaults.exec() != QDialog::Accepted)
        return QDialog::Rejected;
    TFrmRegExport window(services, defaults.Defaults(), browseFolder, parent);
    window.AddFiles(files);
    return window.exec();
}

// A row is selected only when none is shown yet. The selection change then reaches SelectEntry
// through currentRowChanged.
void TFrmRegExport::AddFiles(const QStringList& files)
{
    m_list.AddRows(files, false);
    if (m_list.Count() > 0 && m_row < 0)
        m_panel->SelectRow(0);
}

// Every per-file setting is read and written through this reference. The run works on copies, and
// showRunResults writes them back by row.
TRegExportFileSet& TFrmRegExport::Entry(int row)
{
    return m_entries.Of(row);
}

// The reselect is queued so it runs after the dialog is on screen. A row selected before showing,
// such as by AddFiles in Run, is then requested again at the viewport's shown size.
void TFrmRegExport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QMetaObject::invokeMethod(
        this, [this] { if (m_row >= 0) SelectEntry(m_row); }, Qt::QueuedConnection);
}

TIdMargins TFrmRegExport::marginsOf(const TRegExportFileSet& e) const
{
    // A picture switched to 1寸 on a mixed 2寸 sheet is centred in its cell by these margins.
    return IdEntryFrame(m_defaults, e).margins;
}

// The cell is the size that the margined area is checked against in areaChanged.
QSize TFrmRegExport::cellOf(const TRegExportFileSet& e) const
{
    return IdEntryFrame(m_defaults, e).layout.cell;
}

// The target's width-to-height ratio drives both the selection aspect and the stretched crop
// preview.
QSize TFrmRegExport::photoTarget(const TRegExportFileSet& e) const
{
    return IdEntryFrame(m_defaults, e).target;
}

void TFrmRegExport::applyConstraint()
{
    if (m_row < 0)
        return;
    const TRegExportFileSet& e = Entry(m_row);
    const QSize t = photoTarget(e);
    // A ratio of 0.0 leaves the band free. With the aspect lock on, a 300x400 target gives 0.75.
    m_view->setSelectionAspect(e.KeepAspect && !t.isEmpty() ? double(t.width()) / t.height() : 0.0);
}

// Each call ends any crop preview and marks the picture as not loaded until the new one arrives.
// The counter shows row+1, so row -1 among three files reads "0/3".
void TFrmRegExport::SelectEntry(int row)
{
    endCropPreview();
    m_row = row;
    m_loaded = false;
    Info_ImageFileIndex->setText(QStringLiteral("%1/%2").arg(row + 1).arg(m_list.Count()));
    if (row < 0 || row >= m_list.Count()) {
        m_row = -1;
        showNoPicture();
        emit previewReady(-1);
        return;
    }
    TRegExportFileSet& e = Entry(row);
    // Initialized is set only after a successful load, so a file that failed to load gets the
    // defaults again each time it is selected.
    if (!e.Initialized) {
        e.ComboSize = m_defaults.ComboSize;
        e.RegSize = m_defaults.RegSize;
        e.KeepAspect = true;
        e.Rotation = 0;
    }
    // The picture is made on a worker and shown once it is ready, unless another picture was asked
    // for meanwhile.
    const int asked = ++m_pictureAsked;
    // The watcher is parented to the dialog and deletes itself once its result has been taken.
    auto* watcher = new QFutureWatcher<TPreviewPicture>(this);
    ImageLoadIndicator->setValue(0);
    connect(watcher, &QFutureWatcherBase::progressValueChanged, this, [this, asked](int percent) {
        // Progress is shown only for the latest request, and MeterAccepts filters it to steps of
        // kExportMeterStep.
        if (asked == m_pictureAsked && kx::common::MeterAccepts(percent, kExportMeterStep))
            ImageLoadIndicator->setValue(percent);
    });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, row, asked] {
        const TPreviewPicture picture = watcher->result();
        watcher->deleteLater();
        // Both checks are needed. A newer request raises m_pictureAsked, and a removed or changed
        // row alters m_row.
        if (asked == m_pictureAsked && row == m_row) {
            ImageLoadIndicator->setValue(100);
            showPicture(row, picture);
        }
    });
    // The preview is requested at the viewport's size, with this file's turn and the run-wide EXIF
    // setting.
    watcher->setFuture(m_previews.Request({e.Path, m_defaults.AutoRotate, e.Rotation, m_view->viewport()->size()}));
}

// The full size is updated only when the facts report ok, and the preview factor only when a
// bitmap came back. m_updating keeps the control updates below from reaching controlChanged.
void TFrmRegExport::showPicture(int row, const TPreviewPicture& picture)
{
    TRegExportFileSet& e = Entry(row);
    m_facts = picture.facts;
    if (m_facts.ok) {
        m_fullWidth = picture.full.width();
        m_fullHeight = picture.full.height();
    }
    const imaging::Bitmap bitmap = picture.bitmap;
    if (!bitmap.isNull())
        m_factor = picture.factor;
    m_updating = true;
    ComboBox_RotateIndex->setCurrentIndex(e.Rotation);
    ComboBox_ComboSizeIndex->setCurrentIndex(e.ComboSize);
    ComboBox_RegSizeIndex->setCurrentIndex(e.RegSize);
    CheckBox_KeepAspect->setChecked(e.KeepAspect);
    m_updating = false;
    // On a failed load the view is emptied and the controls are disabled, but previewReady is
    // still emitted for the row.
    if (bitmap.isNull()) {
        Info_ImageResolution->setText(QStringLiteral("载入文件失败"));
        m_view->setBitmap(imaging::Bitmap());
        m_controls->setEnabled(false);
        emit previewReady(row);
        return;
    }
    m_loaded = true;
    e.Initialized = true;
    m_controls->setEnabled(true);
    Info_ImageResolution->setText(QStringLiteral("%1x%2x24位真彩色").arg(m_fullWidth).arg(m_fullHeight));
    m_view->setBitmap(bitmap, picture.scaled);
    m_view->setZoom(picture.zoom);
    applyConstraint();
    // The last hand-drawn area is reused only when this file has no area of its own, remembering
    // is on, and the area fits inside this picture's full size.
    if (!e.HasSelection && CheckBox_RememberArea->isChecked() && m_lastHandArea.isValid() &&
        QRect(0, 0, m_fullWidth, m_fullHeight).contains(m_lastHandArea)) {
        e.SelLeft = m_lastHandArea.left();
        e.SelTop = m_lastHandArea.top();
        // Entries store right and bottom as exclusive ends. A QRect with left 10 and width 100 has
        // right() 109, so SelRight becomes 110.
        e.SelRight = m_lastHandArea.right() + 1;
        e.SelBottom = m_lastHandArea.bottom() + 1;
        e.HasSelection = true;
    }
    if (e.HasSelection)
        SetArea(QRect(QPoint(e.SelLeft, e.SelTop), QPoint(e.SelRight - 1, e.SelBottom - 1)));
    else {
        Info_SelectAreaSizeInch->clear();
        Info_SelectAreaSizeInch->setStyleSheet(QString());
        refreshSizeColumn(row);
    }
    emit previewReady(row);
}

void TFrmRegExport::showNoPicture()
{
    // Setting the bitmap under m_updating keeps any selection change it causes out of
    // viewSelectionChanged.
    ++m_pictureAsked;  // a picture still being made for a removed row is not shown
    m_controls->setEnabled(false);
    m_updating = true;
    m_view->setBitmap(imaging::Bitmap());
    m_updating = false;
    Info_ImageResolution->clear();
    Info_SelectAreaSizeInch->clear();
    Info_SelectAreaSizeInch->setStyleSheet(QString());
    ImageLoadIndicator->setValue(0);
}

// Full-resolution coordinates are divided by the preview factor, with width and height at least 1.
// With a factor of 4, the area (10,20) 100x150 becomes (2,5) 25x37 on the preview.
void TFrmRegExport::SetArea(const QRect& full)
{
    m_updating = true;
    m_view->setSelection(QRect(full.left() / m_factor, full.top() / m_factor, std::max(1, full.width() / m_factor),
                               std::max(1, full.height() / m_factor)));
    m_updating = false;
    TRegExportFileSet& e = Entry(m_row);
    // The stored area is clipped to the picture. If nothing is left, the file has no area. Passing
    // false to areaChanged keeps a loaded or fitted area from becoming the remembered hand area.
    const QRect r = full.intersected(QRect(0, 0, m_fullWidth, m_fullHeight));
    e.SelLeft = r.left();
    e.SelTop = r.top();
    e.SelRight = r.right() + 1;
    e.SelBottom = r.bottom() + 1;
    e.HasSelection = !r.isEmpty();
    areaChanged(false);
}

// Changes made while m_updating is set, or before a picture has loaded, are ignored.
void TFrmRegExport::viewSelectionChanged(const QRect& preview)
{
    if (m_updating || m_row < 0 || !m_loaded)
        return;
    TRegExportFileSet& e = Entry(m_row);
    if (preview.isEmpty()) {
        e.HasSelection = false;
        Info_SelectAreaSizeInch->clear();
        Info_SelectAreaSizeInch->setStyleSheet(QString());
        refreshSizeColumn(m_row);
        return;
    }
    // Preview pixels are multiplied by the factor and clamped: left and top to the last pixel,
    // right and bottom (exclusive) to the full size. With a factor of 4, preview columns 2..26
    // become SelLeft 8 and SelRight 108.
    e.SelLeft = std::min(preview.left() * m_factor, m_fullWidth - 1);
    e.SelTop = std::min(preview.top() * m_factor, m_fullHeight - 1);
    e.SelRight = std::min((preview.right() + 1) * m_factor, m_fullWidth);
    e.SelBottom = std::min((preview.bottom() + 1) * m_factor, m_fullHeight);
    e.HasSelection = true;
    areaChanged(true);
}

void TFrmRegExport::areaChanged(bool byHand)
{
    const TRegExportFileSet& e = Entry(m_row);
    if (byHand)
        m_lastHandArea = QRect(QPoint(e.SelLeft, e.SelTop), QPoint(e.SelRight - 1, e.SelBottom - 1));
    const TIdMargins m = marginsOf(e);
    // The area with the photo's margins against the photo's cell.
    const TAreaCheck check = CheckArea(e.SelRight - e.SelLeft + m.left + m.right, e.SelBottom - e.SelTop + m.top + m.bottom,
                                       cellOf(e), m_defaults.ExportDPI);
    Info_SelectAreaSizeInch->setText(check.text);
    Info_SelectAreaSizeInch->setStyleSheet(QLatin1String(kAreaStyles[check.state]));
    refreshSizeColumn(m_row);
}

void TFrmRegExport::refreshSizeColumn(int row)
{
    const TRegExportFileSet& e = Entry(row);
    // ComboSize index 0 is 3R, so adding 3 gives the sheet name. RegSize 2寸 with ComboSize 1 reads
    // "2寸,4R".
    QString text = QStringLiteral("%1寸,%2R").arg(e.RegSize == kIdSize1Inch ? 1 : 2).arg(e.ComboSize + 3);
    if (e.HasSelection)
        text += QStringLiteral("(裁剪)");
    m_list.SetToolText(row, 0, text);
}

void TFrmRegExport::controlChanged()
{
    // Ignored while showPicture or SetArea is filling the controls, and when no row is shown.
    if (m_updating || m_row < 0)
        return;
    TRegExportFileSet& e = Entry(m_row);
    const bool turned = e.Rotation != ComboBox_RotateIndex->currentIndex();
    e.Rotation = ComboBox_RotateIndex->currentIndex();
    e.ComboSize = ComboBox_ComboSizeIndex->currentIndex();
    e.RegSize = ComboBox_RegSizeIndex->currentIndex();
    e.KeepAspect = CheckBox_KeepAspect->isChecked();
    // The stored area belongs to the picture as it was turned before, so it is dropped and the
    // picture is reloaded with the new turn.
    if (turned) {
        e.HasSelection = false;
        SelectEntry(m_row);
        return;
    }
    applyConstraint();
    if (e.HasSelection && e.KeepAspect) {
        // The area keeps its place and takes the photo's ratio.
        const QSize t = photoTarget(e);
        const QRect area(QPoint(e.SelLeft, e.SelTop), QPoint(e.SelRight - 1, e.SelBottom - 1));
        // The fitted rectangle is given relative to the old area, so its top-left is added to the
        // area's own.
        const QRect fitted = AreaForType(kAreaLargest, t, area.width(), area.height());
        SetArea(QRect(area.topLeft() + fitted.topLeft(), fitted.size()));
    } else if (e.HasSelection) {
        areaChanged(false);
    } else {
        refreshSizeColumn(m_row);
    }
}

void TFrmRegExport::Button_NextPicClick()
{
    endCropPreview();
    // Wraps around, so the last of three rows goes back to row 0. From row -1 it goes to row 0.
    if (m_list.Count() > 0)
        m_panel->SelectRow((m_row + 1) % m_list.Count());
}

// The button toggles: a second click ends the shown preview. A preview needs a loaded picture and
// a non-empty band.
void TFrmRegExport::Button_PreCropClick()
{
    if (m_cropPreview->Shown()) {
        endCropPreview();
        return;
    }
    if (!m_loaded) {
        ShowExportMessage(this, kCaptionHintSpaced, kMsgLoadPictureFirst, QMessageBox::Critical);
        return;
    }
    const QRect area = m_view->selection();
    if (area.isEmpty()) {
        ShowExportMessage(this, kCaptionError, kMsgChooseAreaFirst);
        return;
    }
    // The run stretches the area to the photo's shape when the band was drawn freely; the
    // preview shows the same.
    const QSize target = photoTarget(Entry(m_row));
    QSize shape = area.size();
    if (!target.isEmpty())
        shape.setHeight(std::max(1, int(std::lround(double(area.width()) * target.height() / target.width()))));
    // The band is in preview coordinates, so it is cut from the view's bitmap rather than from the
    // full picture.
    m_cropPreview->Show(m_view->bitmap().copy(area).scaled(shape, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool TFrmRegExport::CropPreviewShown() const
{
    return m_cropPreview->Shown();
}

void TFrmRegExport::endCropPreview()
{
    // End reports whether a preview was shown; only then is the selection aspect set again.
    if (m_cropPreview->End())
        applyConstraint();
}

void TFrmRegExport::Button_ClearSelectClick()
{
    m_view->clearSelection();
}

void TFrmRegExport::Button_UpClick()
{
    const int row = m_panel->CurrentRow();
    if (row > 0) {
        m_list.SwapRows(row, row - 1);
        m_panel->SelectRow(row - 1);
    }
}

void TFrmRegExport::Button_DownClick()
{
    const int row = m_panel->CurrentRow();
    if (row >= 0 && row + 1 < m_list.Count()) {
        m_list.SwapRows(row, row + 1);
        m_panel->SelectRow(row + 1);
    }
}

// Both Escape and the exit button come here. During a run the run is cancelled and the window
// stays open.
void TFrmRegExport::reject()
{
    if (Running()) {
        m_run->Cancel();
        return;
    }
    endCropPreview();
    QDialog::reject();
}

void TFrmRegExport::Button_StartOperateClick()
{
    if (Running())
        return;
    endCropPreview();
    // Rows without a crop area are counted so that ExportRunMayStart can decide, together with the
    // row count, whether to go on.
    bool anyWithoutArea = false;
    for (int row = 0; row < m_list.Count(); ++row)
        anyWithoutArea = anyWithoutArea || !Entry(row).HasSelection;
    if (!ExportRunMayStart(this, m_list.Count(), anyWithoutArea))
        return;
    TFrmExportPicAndVideo_ProcessDialog process(m_services, kIdSection, true, m_browseFolder, this);
    if (process.exec() != QDialog::Accepted)
        return;
    const TExportProcessOptions o = process.Options();
    TRegExportProcess options;
    options.Extension = o.Extension;
    options.JpegQuality = o.JpegQuality;
    options.NewFolder = o.NewFolder;
    options.OverwriteAll = o.OverwriteAll;
    // The worker gets copies of the entries, the defaults and the options, so edits in the window
    // cannot reach a running export.
    std::vector<TRegExportFileSet> entries;
    for (int row = 0; row < m_list.Count(); ++row)
        entries.push_back(Entry(row));
    // Rows a cancelled run never reaches must not keep an earlier run's result or its reason.
    for (TRegExportFileSet& e : entries) {
        e.Status.clear();
        e.Reason.clear();
    }
    m_list.ClearResults();
    // The window's controls are switched off for the run, with m_exit passed along, and
    // showRunResults switches them back on.
    m_offDuringRun.TurnOff(this, m_exit);
    m_run->Start(
        [engine = kx::common::WorkerEngineLike(m_services.engine), defaults = m_defaults, options,
         entries = std::move(entries)](kx::common::IBatchHost& host) mutable {
            CIdPhotoExport exporter(*engine, defaults, options);
            exporter.Run(entries, host);
            return std::move(entries);
        },
        [this](std::vector<TRegExportFileSet> entries) { showRunResults(entries); });
}

// Results are matched to rows by index, in the order the entries were copied at start. A message
// appears if any row's status is not done, and runFinished is emitted either way.
void TFrmRegExport::showRunResults(std::vector<TRegExportFileSet>& entries)
{
    m_offDuringRun.TurnOn();
    bool allDone = true;
    for (int row = 0; row < m_list.Count(); ++row) {
        Entry(row) = entries[size_t(row)];
        m_list.SetStatus(row, entries[size_t(row)].Status);
        refreshSizeColumn(row);
        allDone = allDone && kx::common::IsResultDone(entries[size_t(row)].Status);
    }
    if (!allDone)
        ShowExportMessage(this, kCaptionHintSpaced, kx::common::kSomeOperationsFailed, QMessageBox::Critical);
    emit runFinished();
}

} // namespace kx::exporter::ui
