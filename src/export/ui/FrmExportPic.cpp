#include "export/ui/FrmExportPic.h"

#include "settings/VxRegistryControl.h"
#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/BatchToolWindow.h"
#include "common/ui/History.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicRender.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ExportSettings.h"
#include "export/PrintExport.h"
#include "export/ui/ExportColorButton.h"
#include "export/ui/ExportMessages.h"
#include "export/ui/FrmExportVideo_PreProcess.h"
#include "export/ui/ExportStampingPanel.h"
#include "export/ui/FrmExportPicAndVideo_BatchProcOptions.h"
#include "export/ui/FrmExportPicAndVideo_ProcessDialog.h"
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"
#include "export/ui/FrmExportPic_PreProcess.h"
#include "export/ui/FrmExportPic_SizeWarning.h"
#include "imaging/ImageView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kx::exporter::ui {

namespace {

constexpr int kSizeColumn = 0;  // the tool column "导出尺寸"
const QString kCropMark = QStringLiteral("(裁剪)");
const QString kMsgLoadFirst = QStringLiteral("请先载入图片再进行该项操作!");
const QString kMsgAreaFirst = QStringLiteral("请先选定裁剪区域!");


QPushButton* makeButton(QWidget* parent, const char* text, const char* name)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Colours of the area size field.
const char* const kAreaStyles[] = {
    "background-color: rgb(0,0,255); color: white;",
    "background-color: rgb(248,248,175); color: red;",
    "background-color: rgb(255,0,0); color: white; font-style: italic;",
};

} // namespace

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

void TFrmExportPic::connectDialogs(TExportStampingPanel* defaultsStamping)
{
    m_batchTimer.setSingleShot(true);
    connect(&m_batchTimer, &QTimer::timeout, this, &TFrmExportPic::batchTimeout);
    connect(&m_effectDialog, &TFrmExportPicAndVideo_TextEffectSet::previewRequested, this, [this] {
        if (m_row < 0)
            return;
        TExportFileSet& e = Entry(m_row);
        e.MemoEffect = m_effectDialog.MemoEffect();
        e.DateEffect = m_effectDialog.DateEffect();
        redrawStamps();
    });
    connect(defaultsStamping, &TExportStampingPanel::loadFromPictureRequested, this,
            [this, defaultsStamping](int slot, bool look) {
                if (m_row < 0 || !m_loaded)
                    return;
                const TExportFileSet& e = Entry(m_row);
                const TTextEffectSet& source = (slot == kSlotHM || slot == kSlotSM) ? e.MemoEffect : e.DateEffect;
                TTextEffectSet& target = m_stamping.Slots[size_t(slot)];
                if (look) {
                    CExportPicAndVideoBase::CopyEffect(target, source, true);
                } else {
                    target.DispDirect = source.DispDirect;
                    target.DispPos = source.DispPos;
                    target.EdgeDist1 = source.EdgeDist1;
                    target.EdgeDist2 = source.EdgeDist2;
                }
                defaultsStamping->RefreshSlots();
                ShowExportMessage(defaultsStamping->window(), kCaptionHintSpaced,
                                  look ? QStringLiteral("效果设置载入成功!") : QStringLiteral("文本位置设置载入成功!"),
                                  QMessageBox::Information);
            });
}

TStampUnits TFrmExportPic::units() const
{
    return m_mode == ExportMode::Video ? TStampUnits{ExportMode::Video, 0} : TStampUnits{ExportMode::Print, m_defaults.ExportDPI};
}

QString TFrmExportPic::section() const
{
    return m_mode == ExportMode::Video ? kVideoSection : kPrintSection;
}

TFrmExportPic::~TFrmExportPic() = default;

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
    m_panel = new kx::common::TBatchFileListPanel(m_list, m_listSettings, m_services, this);
    // The preview pane shows the picture; the list's own thumbnail would only load it twice.
    for (const char* name : {"CheckBox_Preview", "Panel_Preview"})
        if (QWidget* w = m_panel->findChild<QWidget*>(QLatin1String(name)))
            w->hide();
    m_view = new kx::imaging::ImageView(this);
    m_view->setObjectName(QStringLiteral("ImageEnView_Preview"));
    m_view->setMouseMode(kx::imaging::ImageView::MouseMode::Select);
    m_view->setShadeOutside(true);
    m_view->viewport()->installEventFilter(this);
    m_view->setPaintHook([this](QPainter& p, const kx::imaging::ImageView& v) {
        if (!m_textDragging)
            return;
        const QRectF r(v.bitmapToView(m_dragRect.topLeft()), v.bitmapToView(m_dragRect.bottomRight() + QPoint(1, 1)));
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    });
    connect(m_view, &kx::imaging::ImageView::selectionChanged, this, &TFrmExportPic::viewSelectionChanged);

    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("Panel_Controls"));
    m_controls->installEventFilter(this);
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    ComboBox_RotateIndex = named(new QComboBox(m_controls), "ComboBox_RotateIndex");
    ComboBox_RotateIndex->addItems({QStringLiteral("不旋转"), QStringLiteral("顺时针90度"), QStringLiteral("顺时针180度"),
                                    QStringLiteral("逆时针90度")});
    ComboBox_PhotoSizeIndex = named(new QComboBox(m_controls), "ComboBox_PhotoSizeIndex");
    if (m_sizes)
        ComboBox_PhotoSizeIndex->addItems(m_sizes->ComboLines());
    SpinEdit_ExportNumber = named(new QSpinBox(m_controls), "SpinEdit_ExportNumber");
    SpinEdit_ExportNumber->setRange(1, 9999);
    ComboBox_SelectAreaType = named(new QComboBox(m_controls), "ComboBox_SelectAreaType");
    ComboBox_SelectAreaType->addItems({QStringLiteral("最大尺寸"), QStringLiteral("最佳尺寸"), QStringLiteral("手工选择")});
    CheckBox_AddBlank = named(new QCheckBox(QStringLiteral("导出照片四周留空白"), m_controls), "CheckBox_AddBlank");
    CheckBox_KeepAspect = named(new QCheckBox(QStringLiteral("选择时保持宽高比"), m_controls), "CheckBox_KeepAspect");
    CheckBox_MustFillArea = named(new QCheckBox(QStringLiteral("冲印时强制满幅面"), m_controls), "CheckBox_MustFillArea");
    CheckBox_MustFillArea->setToolTip(QStringLiteral("勾选将在导出时忽略宽高比和冲印尺寸宽高比的差异"));
    CheckBox_ReverseAspect = named(new QCheckBox(QStringLiteral("逆向保持宽高比例"), m_controls), "CheckBox_ReverseAspect");
    CheckBox_ReverseAspect->setToolTip(QStringLiteral("勾选此选项可在横(竖)拍的照片上拉取竖(横)的选择区域"));
    CheckBox_SinglePrint = named(new QCheckBox(QStringLiteral("强制非二合一冲印"), m_controls), "CheckBox_SinglePrint");
    CheckBox_SinglePrint->setVisible(m_defaults.TwoInOne);
    ComboBox_FillColor = named(new TExportColorButton(m_controls), "ComboBox_FillColor");
    connect(ComboBox_FillColor, &TExportColorButton::colorChanged, this, [this](TColorRef c) {
        if (m_row >= 0)
            Entry(m_row).FillColor = c;
    });
    auto* textBox = new QGroupBox(QStringLiteral("文本叠加"), m_controls);
    CheckBox_AddMemo = named(new QCheckBox(QStringLiteral("叠加注释文本"), textBox), "CheckBox_AddMemo");
    ComboBox_MemoText = named(new QComboBox(textBox), "ComboBox_MemoText");
    ComboBox_MemoText->setEditable(true);
    ComboBox_MemoText->setInsertPolicy(QComboBox::NoInsert);
    kx::common::LoadHistory(ComboBox_MemoText, 10, QStringLiteral("MemoText"), section(), m_services.store);
    SpeedButton_MemoOK = named(new QToolButton(textBox), "SpeedButton_MemoOK");
    SpeedButton_MemoOK->setText(QStringLiteral("√"));
    SpeedButton_MemoOK->setToolTip(QStringLiteral("确认进行修改"));
    SpeedButton_MemoCancel = named(new QToolButton(textBox), "SpeedButton_MemoCancel");
    SpeedButton_MemoCancel->setText(QStringLiteral("×"));
    SpeedButton_MemoCancel->setToolTip(QStringLiteral("取消已进行的修改"));
    for (QToolButton* b : {SpeedButton_MemoOK, SpeedButton_MemoCancel}) {
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);  // the text being typed keeps the focus
        b->hide();
    }
    RadioButton_MemoHorizontal = named(new QRadioButton(QStringLiteral("横向"), textBox), "RadioButton_MemoHorizontal");
    RadioButton_MemoVertical = named(new QRadioButton(QStringLiteral("纵向"), textBox), "RadioButton_MemoVertical");
    CheckBox_AddDate = named(new QCheckBox(QStringLiteral("叠加日期文本"), textBox), "CheckBox_AddDate");
    auto* tl = new QGridLayout(textBox);
    tl->addWidget(CheckBox_AddMemo, 0, 0);
    tl->addWidget(RadioButton_MemoHorizontal, 0, 1);
    tl->addWidget(RadioButton_MemoVertical, 0, 2);
    auto* memoRow = new QHBoxLayout;
    memoRow->setContentsMargins(0, 0, 0, 0);
    memoRow->setSpacing(1);
    memoRow->addWidget(ComboBox_MemoText, 1);
    memoRow->addWidget(SpeedButton_MemoOK);
    memoRow->addWidget(SpeedButton_MemoCancel);
    tl->addLayout(memoRow, 1, 0, 1, 3);
    tl->addWidget(CheckBox_AddDate, 2, 0);

    Button_NextPic = makeButton(m_controls, "下图", "Button_NextPic");
    Button_PreCrop = makeButton(m_controls, "预裁", "Button_PreCrop");
    Button_Effect = makeButton(m_controls, "效果", "Button_Effect");
    Button_Batch = makeButton(m_controls, "批量", "Button_Batch");
    Button_ModifyDefault = makeButton(m_controls, "修缺", "Button_ModifyDefault");
    Button_Reset = makeButton(m_controls, "重设", "Button_Reset");
    Button_CancelSet = makeButton(m_controls, "取消设置", "Button_CancelSet");
    Button_CancelSet->hide();
    Button_StartOperate = makeButton(this, "开始处理", "Button_StartOperate");
    Button_Exit = makeButton(this, "退　　出", "Button_Exit");
    CheckBox_NoSizeWarning = named(new QCheckBox(QStringLiteral("不显示尺寸不足警告窗口"), this), "CheckBox_NoSizeWarning");
    Panel_Pause = named(new QLabel(QStringLiteral("Pause"), this), "Panel_Pause");
    Panel_Pause->setAlignment(Qt::AlignCenter);
    Panel_Pause->setStyleSheet(QStringLiteral("background-color: rgb(255,255,0); font-weight: bold;"));
    Panel_Pause->installEventFilter(this);
    Panel_Pause->hide();

    auto* cl = new QGridLayout(m_controls);
    int r = 0;
    cl->addWidget(new QLabel(QStringLiteral("旋转:"), m_controls), r, 0);
    cl->addWidget(ComboBox_RotateIndex, r++, 1);
    const bool print = m_mode == ExportMode::Print;
    if (print) {
        cl->addWidget(new QLabel(QStringLiteral("尺寸:"), m_controls), r, 0);
        cl->addWidget(ComboBox_PhotoSizeIndex, r++, 1);
        cl->addWidget(new QLabel(QStringLiteral("张数:"), m_controls), r, 0);
        cl->addWidget(SpinEdit_ExportNumber, r++, 1);
        cl->addWidget(new QLabel(QStringLiteral("区域选择:"), m_controls), r, 0);
        cl->addWidget(ComboBox_SelectAreaType, r++, 1);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{ComboBox_PhotoSizeIndex, SpinEdit_ExportNumber,
                                                          ComboBox_SelectAreaType, CheckBox_AddBlank,
                                                          CheckBox_ReverseAspect, CheckBox_SinglePrint})
            w->hide();
        cl->addWidget(new QLabel(QStringLiteral("填色:"), m_controls), r, 0);
        cl->addWidget(ComboBox_FillColor, r++, 1);
    }
    if (print)
        ComboBox_FillColor->hide();
    for (QCheckBox* c : {CheckBox_AddBlank, CheckBox_KeepAspect, CheckBox_MustFillArea, CheckBox_ReverseAspect,
                         CheckBox_SinglePrint})
        if (print || c == CheckBox_KeepAspect || c == CheckBox_MustFillArea)
            cl->addWidget(c, r++, 0, 1, 2);
    cl->addWidget(textBox, r++, 0, 1, 2);
    auto* buttons = new QGridLayout;
    QPushButton* grid[] = {Button_NextPic, Button_PreCrop, Button_Effect, Button_Batch, Button_ModifyDefault, Button_Reset};
    for (int i = 0; i < 6; ++i)
        buttons->addWidget(grid[i], i / 3, i % 3);
    buttons->addWidget(Button_CancelSet, 2, 0, 1, 3);
    cl->addLayout(buttons, r++, 0, 1, 2);
    cl->addWidget(Panel_Pause, r++, 0, 1, 2);
    cl->setRowStretch(r, 1);

    auto* status = new QHBoxLayout;
    Info_SelectAreaSizeInch = named(new QLabel(this), "Info_SelectAreaSizeInch");
    Info_SelectAreaSizeInch->setToolTip(QStringLiteral("选择区域的冲印尺寸"));
    Info_SelectAreaSizeInch->setMinimumWidth(150);
    Info_SelectAreaSizeInch->setAutoFillBackground(true);
    Info_ImageResolution = named(new QLabel(this), "Info_ImageResolution");
    Info_ImageResolution->setToolTip(QStringLiteral("整幅照片的尺寸及颜色深度"));
    Info_ImageFileIndex = named(new QLabel(this), "Info_ImageFileIndex");
    Info_ImageFileIndex->setToolTip(QStringLiteral("当前处理的文件序号/总文件数"));
    Info_AutoRotate = named(new QLabel(this), "Info_AutoRotate");
    Info_AutoRotate->setToolTip(QStringLiteral("是否根据Exif信息中记录的拍摄方向自动旋转图片"));
    Info_ExportDPI = named(new QLabel(this), "Info_ExportDPI");
    Info_VideoType = named(new QLabel(this), "Info_VideoType");
    Info_VideoType->setToolTip(QStringLiteral("影像尺寸"));
    (print ? Info_VideoType : Info_ExportDPI)->hide();
    if (!print) {
        CheckBox_NoSizeWarning->hide();
        Info_SelectAreaSizeInch->setToolTip(QString());
    }
    for (QLabel* l : {Info_SelectAreaSizeInch, Info_ImageResolution, Info_ImageFileIndex, Info_AutoRotate, Info_ExportDPI,
                      Info_VideoType}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        status->addWidget(l);
    }
    status->addStretch(1);
    status->addWidget(CheckBox_NoSizeWarning);
    status->addWidget(Button_StartOperate);
    status->addWidget(Button_Exit);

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
    const QRect work = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    const int listHeight = std::clamp(m_services.store.ReadInteger(section(), QStringLiteral("TPHeight"), work.height() / 7),
                                      74, std::max(74, work.height() - 300));
    splitter->setSizes({listHeight, work.height() - listHeight});
    splitter->setStretchFactor(1, 1);
    connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] {
        m_services.store.WriteInteger(section(), QStringLiteral("TPHeight"), splitter->sizes().value(0));
    });
    auto* root = new QVBoxLayout(this);
    root->addWidget(splitter, 1);
    root->addLayout(status);
    resize(work.size());

    Info_AutoRotate->setText(m_defaults.AutoRotate ? QStringLiteral("自动旋转图片") : QStringLiteral("禁止自动旋转图片"));
    if (!m_defaults.AutoRotate)
        Info_AutoRotate->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    Info_ExportDPI->setText(QStringLiteral("%1 DPI").arg(m_defaults.ExportDPI));
    Info_ImageFileIndex->setText(QStringLiteral("0/0"));
    setPerPictureEnabled(false);

    connect(m_panel->View()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { rowChanged(current.isValid() ? current.row() : -1); });
    connect(&m_list, &kx::common::TBatchFileList::contentChanged, this, [this] {
        if (m_row >= m_list.Count())
            m_row = -1;
        Info_ImageFileIndex->setText(QStringLiteral("%1/%2").arg(m_row + 1).arg(m_list.Count()));
    });
    connect(ComboBox_RotateIndex, &QComboBox::currentIndexChanged, this, &TFrmExportPic::rotationChanged);
    for (QComboBox* c : {ComboBox_PhotoSizeIndex, ComboBox_SelectAreaType})
        connect(c, &QComboBox::currentIndexChanged, this, &TFrmExportPic::entryControlChanged);
    connect(SpinEdit_ExportNumber, &QSpinBox::valueChanged, this, &TFrmExportPic::entryControlChanged);
    for (QCheckBox* c : {CheckBox_AddBlank, CheckBox_KeepAspect, CheckBox_MustFillArea, CheckBox_ReverseAspect,
                         CheckBox_SinglePrint, CheckBox_AddMemo, CheckBox_AddDate})
        connect(c, &QCheckBox::toggled, this, &TFrmExportPic::entryControlChanged);
    connect(RadioButton_MemoVertical, &QRadioButton::toggled, this, &TFrmExportPic::entryControlChanged);
    // A typed or chosen memo waits for its confirmation; the picture keeps its text meanwhile.
    connect(ComboBox_MemoText, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (m_updating || m_row < 0)
            return;
        showMemoEditButtons(text != Entry(m_row).MemoText);
    });
    connect(ComboBox_MemoText->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (SpeedButton_MemoOK->isVisible())
            SpeedButton_MemoOKClick();
    });
    connect(SpeedButton_MemoOK, &QToolButton::clicked, this, &TFrmExportPic::SpeedButton_MemoOKClick);
    connect(SpeedButton_MemoCancel, &QToolButton::clicked, this, &TFrmExportPic::SpeedButton_MemoCancelClick);
    connect(CheckBox_NoSizeWarning, &QCheckBox::toggled, this,
            [this](bool on) { m_warnState = on ? kWarnNever : kWarnShown; });
    connect(Button_NextPic, &QPushButton::clicked, this, &TFrmExportPic::Button_NextPicClick);
    connect(Button_PreCrop, &QPushButton::clicked, this, &TFrmExportPic::Button_PreCropClick);
    connect(Button_Effect, &QPushButton::clicked, this, &TFrmExportPic::Button_EffectClick);
    connect(Button_Batch, &QPushButton::clicked, this, &TFrmExportPic::Button_BatchClick);
    connect(Button_ModifyDefault, &QPushButton::clicked, this, &TFrmExportPic::Button_ModifyDefaultClick);
    connect(Button_Reset, &QPushButton::clicked, this, &TFrmExportPic::Button_ResetClick);
    connect(Button_CancelSet, &QPushButton::clicked, this, &TFrmExportPic::Button_CancelSetClick);
    connect(Button_StartOperate, &QPushButton::clicked, this, &TFrmExportPic::Button_StartOperateClick);
    connect(Button_Exit, &QPushButton::clicked, this, &TFrmExportPic::reject);
}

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

void TFrmExportPic::showMemoEditButtons(bool on)
{
    SpeedButton_MemoOK->setVisible(on);
    SpeedButton_MemoCancel->setVisible(on);
}

void TFrmExportPic::SpeedButton_MemoOKClick()
{
    if (m_row < 0)
        return;
    const QString text = ComboBox_MemoText->currentText();
    Entry(m_row).MemoText = text;
    if (!text.isEmpty()) {
        const QSignalBlocker quiet(ComboBox_MemoText);
        kx::common::RememberHistory(ComboBox_MemoText, text, true, QStringLiteral("MemoText"), section(), 10,
                                    m_services.store);
        ComboBox_MemoText->setEditText(text);
    }
    showMemoEditButtons(false);
    redrawStamps();
}

void TFrmExportPic::SpeedButton_MemoCancelClick()
{
    if (m_row < 0)
        return;
    {
        const QSignalBlocker quiet(ComboBox_MemoText);
        ComboBox_MemoText->setEditText(Entry(m_row).MemoText);
    }
    showMemoEditButtons(false);
}

void TFrmExportPic::rowChanged(int row)
{
    if (row == m_row && m_loaded)
        return;
    SelectEntry(row);
}

void TFrmExportPic::setPerPictureEnabled(bool on)
{
    m_controls->setEnabled(on || m_batchPaused);
    if (m_batchSetting && !m_batchPaused)
        m_controls->setEnabled(false);
    Button_CancelSet->setEnabled(m_batchSetting);
}

QSize TFrmExportPic::constraint(const TExportFileSet& e) const
{
    if (m_mode == ExportMode::Video)
        return QSize(std::max(1, m_videoDefaults.VideoWidth), std::max(1, m_videoDefaults.VideoHeight));
    QSize c = m_render->PrintArea(e, m_fullWidth, m_fullHeight);
    if (c.isEmpty())
        return {};
    if (e.KeepAspect && e.ReverseAspect)
        c.transpose();
    return QSize(std::max(1, c.width()), std::max(1, c.height()));
}

void TFrmExportPic::applyConstraint()
{
    if (m_row < 0)
        return;
    const TExportFileSet& e = Entry(m_row);
    const QSize c = constraint(e);
    m_view->setSelectionAspect(e.KeepAspect && !c.isEmpty() ? double(c.width()) / c.height() : 0.0);
}

void TFrmExportPic::SelectEntry(int row)
{
    endCropPreview();
    m_row = row;
    m_loaded = false;
    m_blocks = {};
    Info_ImageFileIndex->setText(QStringLiteral("%1/%2").arg(row + 1).arg(m_list.Count()));
    if (row < 0 || row >= m_list.Count()) {
        m_view->setBitmap(imaging::Bitmap());
        setPerPictureEnabled(false);
        emit previewReady(-1);
        return;
    }
    // The picture is made on a worker (or was made ahead); it is shown once it is ready, unless
    // another picture was asked for meanwhile.
    const int asked = ++m_pictureAsked;
    m_picturePending = true;
    auto* watcher = new QFutureWatcher<TPreviewPicture>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, row, asked] {
        TPreviewPicture picture = watcher->result();
        watcher->deleteLater();
        if (asked == m_pictureAsked && row == m_row)
            showPicture(row, std::move(picture));
    });
    watcher->setFuture(m_previews.Request(previewRequest(Entry(row))));
}

void TFrmExportPic::showPicture(int row, TPreviewPicture picture)
{
    m_picturePending = false;
    TExportFileSet& e = Entry(row);
    m_facts = picture.facts;
    if (m_facts.ok) {
        m_fullWidth = picture.full.width();
        m_fullHeight = picture.full.height();
    }
    const imaging::Bitmap bitmap = picture.bitmap;
    if (!bitmap.isNull())
        m_factor = picture.factor;
    if (bitmap.isNull()) {
        Info_ImageResolution->setText(QStringLiteral("载入文件失败"));
        Info_SelectAreaSizeInch->clear();
        m_view->setBitmap(imaging::Bitmap());
        setPerPictureEnabled(false);
        emit previewReady(row);
        prefetchFollowing(row);
        batchPictureShown(row);
        return;
    }
    m_loaded = true;
    m_base = bitmap;
    m_baseScaled = picture.scaled;
    Info_ImageResolution->setText(QStringLiteral("%1x%2x24位真彩色").arg(m_fullWidth).arg(m_fullHeight));
    if (!e.Initialized)
    {
        if (m_video)
            m_video->ApplyDefaults(e, m_facts);
        else
            m_render->ApplyDefaults(e, m_facts);
    }
    if (m_warnState != kWarnNever)
        m_warnState = kWarnArmed;
    showEntryControls(e);
    setPerPictureEnabled(true);
    m_view->setBitmap(m_base, m_baseScaled);
    m_view->setZoom(picture.zoom);
    applyConstraint();
    if (e.HasSelection) {
        const QRect full = e.Selection().intersected(QRect(0, 0, m_fullWidth, m_fullHeight));
        m_updating = true;
        m_view->setSelection(QRect(full.left() / m_factor, full.top() / m_factor, full.width() / m_factor,
                                   full.height() / m_factor));
        m_updating = false;
        areaSettled(!m_batchSetting);
    } else {
        areaFromType();
    }
    emit previewReady(row);
    prefetchFollowing(row);
    batchPictureShown(row);
}

void TFrmExportPic::batchPictureShown(int row)
{
    // The batch setting keeps each picture on screen for its delay from when it is shown.
    if (m_batchSetting && row == m_batchPos) {
        m_batchShown.start();
        m_batchTimer.start(m_batchDelay);
    }
}

TPreviewRequest TFrmExportPic::previewRequest(const TExportFileSet& e) const
{
    return {e.Path, m_defaults.AutoRotate, e.Rotation, m_view->viewport()->size()};
}

void TFrmExportPic::prefetchFollowing(int row)
{
    // "下图" goes on cyclically; the pictures after this one are made while it is looked at.
    std::vector<TPreviewRequest> next;
    const int count = m_list.Count();
    for (int step = 1; step <= kPrefetchAhead && step < count; ++step)
        next.push_back(previewRequest(Entry((row + step) % count)));
    m_previews.Prefetch(next);
}

void TFrmExportPic::showEntryControls(const TExportFileSet& e)
{
    m_updating = true;
    ComboBox_RotateIndex->setCurrentIndex(e.Rotation);
    ComboBox_PhotoSizeIndex->setCurrentIndex(e.SizeIndex);
    SpinEdit_ExportNumber->setValue(e.Copies);
    CheckBox_AddBlank->setChecked(e.AddBlank);
    CheckBox_KeepAspect->setChecked(e.KeepAspect);
    CheckBox_MustFillArea->setChecked(e.MustFillArea);
    CheckBox_MustFillArea->setVisible(!e.KeepAspect);
    CheckBox_ReverseAspect->setChecked(e.ReverseAspect);
    CheckBox_ReverseAspect->setVisible(e.KeepAspect);
    CheckBox_SinglePrint->setChecked(e.SinglePrint);
    const bool ownSize = !m_defaults.TwoInOne || e.SinglePrint;
    ComboBox_PhotoSizeIndex->setEnabled(ownSize);
    SpinEdit_ExportNumber->setEnabled(ownSize);
    CheckBox_AddBlank->setEnabled(ownSize);
    CheckBox_AddMemo->setChecked(e.AddMemo);
    ComboBox_MemoText->setVisible(e.AddMemo);
    RadioButton_MemoHorizontal->setVisible(e.AddMemo);
    RadioButton_MemoVertical->setVisible(e.AddMemo);
    ComboBox_MemoText->setEditText(e.MemoText);
    showMemoEditButtons(false);
    (e.MemoEffect.DispDirect == kDirectVertical ? RadioButton_MemoVertical : RadioButton_MemoHorizontal)->setChecked(true);
    CheckBox_AddDate->setChecked(e.AddDate);
    ComboBox_FillColor->SetColor(e.FillColor);
    if (m_mode == ExportMode::Video) {
        CheckBox_ReverseAspect->hide();
        CheckBox_SinglePrint->hide();
    }
    m_updating = false;
}

void TFrmExportPic::entryControlChanged()
{
    if (m_updating || m_row < 0 || !m_loaded)
        return;
    TExportFileSet& e = Entry(m_row);
    const int oldSize = e.SizeIndex;
    const bool oldBlank = e.AddBlank;
    e.SizeIndex = ComboBox_PhotoSizeIndex->currentIndex();
    e.Copies = SpinEdit_ExportNumber->value();
    e.AddBlank = CheckBox_AddBlank->isChecked();
    e.KeepAspect = CheckBox_KeepAspect->isChecked();
    e.MustFillArea = CheckBox_MustFillArea->isChecked();
    e.ReverseAspect = CheckBox_ReverseAspect->isChecked();
    e.SinglePrint = !m_defaults.TwoInOne || CheckBox_SinglePrint->isChecked();
    e.AddMemo = CheckBox_AddMemo->isChecked();
    e.AddDate = CheckBox_AddDate->isChecked();
    e.MemoEffect.DispDirect = RadioButton_MemoVertical->isChecked() ? kDirectVertical : kDirectHorizontal;
    if (m_mode == ExportMode::Video)
        e.SinglePrint = true;
    if ((oldSize != e.SizeIndex || oldBlank != e.AddBlank) && m_warnState != kWarnNever)
        m_warnState = kWarnArmed;
    showEntryControls(e);
    applyConstraint();
    if (sender() == ComboBox_SelectAreaType || !e.HasSelection || ComboBox_SelectAreaType->currentIndex() != kAreaManual)
        areaFromType();
    else {
        // A manual area stays and takes the new ratio.
        const QSize c = constraint(e);
        QRect area = e.Selection();
        if (e.KeepAspect && !c.isEmpty()) {
            const QRect fitted = AreaForType(kAreaLargest, c, area.width(), area.height());
            area = QRect(area.topLeft() + fitted.topLeft(), fitted.size());
        }
        SetArea(area);
    }
}

void TFrmExportPic::rotationChanged(int index)
{
    if (m_updating || m_row < 0)
        return;
    TExportFileSet& e = Entry(m_row);
    const bool wasLandscape = m_fullWidth >= m_fullHeight;
    e.Rotation = index;
    e.HasSelection = false;
    const QSize full = CorrectedSize(m_facts, m_defaults.AutoRotate, index);
    const bool landscape = full.width() >= full.height();
    if (landscape != wasLandscape) {
        e.MemoEffect = m_stamping.Slots[landscape ? kSlotHM : kSlotSM];
        e.DateEffect = m_stamping.Slots[landscape ? kSlotHD : kSlotSD];
    }
    m_loaded = false;
    SelectEntry(m_row);
}

void TFrmExportPic::areaFromType()
{
    if (m_row < 0 || !m_loaded)
        return;
    TExportFileSet& e = Entry(m_row);
    const QSize c = e.KeepAspect ? constraint(e) : QSize();
    const int type = m_batchSetting ? kAreaLargest : ComboBox_SelectAreaType->currentIndex();
    SetArea(AreaForType(type, c, m_fullWidth, m_fullHeight, e.HasSelection ? e.Selection() : QRect()));
}

void TFrmExportPic::SetArea(const QRect& full)
{
    m_updating = true;
    m_view->setSelection(QRect(full.left() / m_factor, full.top() / m_factor, std::max(1, full.width() / m_factor),
                               std::max(1, full.height() / m_factor)));
    m_updating = false;
    if (m_row >= 0) {
        TExportFileSet& e = Entry(m_row);
        e.SetSelection(full.intersected(QRect(0, 0, m_fullWidth, m_fullHeight)));
    }
    areaSettled(!m_batchSetting);
}

void TFrmExportPic::viewSelectionChanged(const QRect& preview)
{
    if (m_updating || m_row < 0 || !m_loaded)
        return;
    TExportFileSet& e = Entry(m_row);
    if (preview.isEmpty()) {
        e.HasSelection = false;
        m_blocks = {};
        m_view->setBitmap(m_base, m_baseScaled);
        refreshSizeColumn(m_row);
        Info_SelectAreaSizeInch->clear();
        return;
    }
    const int left = std::min(preview.left() * m_factor, m_fullWidth - 1);
    const int top = std::min(preview.top() * m_factor, m_fullHeight - 1);
    const int right = std::min((preview.right() + 1) * m_factor, m_fullWidth);
    const int bottom = std::min((preview.bottom() + 1) * m_factor, m_fullHeight);
    e.SetSelection(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    if (m_bandDragging) {
        updateAreaCheck(false);
        refreshSizeColumn(m_row);
        return;
    }
    areaSettled(!m_batchSetting);
}

void TFrmExportPic::areaSettled(bool warn)
{
    refreshSizeColumn(m_row);
    updateAreaCheck(warn);
    redrawStamps();
}

void TFrmExportPic::updateAreaCheck(bool warn)
{
    if (m_row < 0)
        return;
    const TExportFileSet& e = Entry(m_row);
    if (!e.HasSelection)
        return;
    if (m_mode == ExportMode::Video) {
        Info_SelectAreaSizeInch->setText(QStringLiteral("%1 x %2").arg(e.SelRight - e.SelLeft).arg(e.SelBottom - e.SelTop));
        Info_SelectAreaSizeInch->setStyleSheet(QLatin1String(kAreaStyles[kAreaEnough]));
        return;
    }
    const TAreaCheck check = CheckArea(e.SelRight - e.SelLeft, e.SelBottom - e.SelTop, constraint(e), m_defaults.ExportDPI);
    Info_SelectAreaSizeInch->setText(check.text);
    Info_SelectAreaSizeInch->setStyleSheet(QLatin1String(kAreaStyles[check.state]));
    if (check.state == kAreaEnough) {
        if (m_warnState == kWarnShown)
            m_warnState = kWarnArmed;
        return;
    }
    if (!warn || m_warnState != kWarnArmed || m_batchSetting || m_bandDragging)
        return;
    if (!m_warning)
        m_warning = new TFrmExportPic_SizeWarning(this);
    m_warnState = kWarnShown;
    if (m_warning->Warn()) {
        m_warnState = kWarnNever;
        const QSignalBlocker block(CheckBox_NoSizeWarning);
        CheckBox_NoSizeWarning->setChecked(true);
    }
}

void TFrmExportPic::refreshSizeColumn(int row)
{
    if (row < 0 || row >= m_list.Count())
        return;
    const TExportFileSet& e = Entry(row);
    QString text;
    if (e.Initialized) {
        if (m_sizes) {
            const TOneExportPicSizeDefine* s = m_sizes->AtPosition(e.SizeIndex);
            text = s ? s->Name : QString();
        }
        if (e.HasSelection)
            text += kCropMark;
    }
    m_list.SetToolText(row, kSizeColumn, text);
}

QRect TFrmExportPic::PreviewArea() const
{
    return m_view->selection();
}

void TFrmExportPic::redrawStamps()
{
    if (m_row < 0 || !m_loaded)
        return;
    const TExportFileSet& e = Entry(m_row);
    const QRect area = m_cropPreview ? QRect(QPoint(0, 0), m_base.size()) : m_view->selection();
    m_blocks = {};
    if (!e.HasSelection || area.isEmpty()) {
        showKeepingArea(m_base, m_baseScaled);
        return;
    }
    const QSize fullArea(e.SelRight - e.SelLeft, e.SelBottom - e.SelTop);
    const QSize target = m_video ? m_video->TargetSize(e, fullArea.width(), fullArea.height())
                         : m_render->HasPrintSize(e) ? m_render->TargetSize(e, fullArea.width(), fullArea.height())
                                                     : QSize(area.width() * m_factor, area.height() * m_factor);
    const TStampUnits units = this->units();
    m_blocks = LayoutPreviewBlocks(e, area.size(), target, m_stamping, units);
    imaging::Bitmap shown = m_base.copy();
    {
        // The area of the copy itself, so the stamps land in place.
        imaging::Bitmap region(shown.bits() + qsizetype(area.top()) * shown.bytesPerLine() + area.left() * (shown.depth() / 8), area.width(),
                               area.height(), shown.bytesPerLine(), shown.format());
        StampPicture(region, e, target, m_stamping, units);
    }
    // The view shows the picture reduced: only the stamped blocks are reduced again, onto the
    // reduction made with the picture, instead of the whole picture for every change of a text.
    QImage shownScaled;
    if (!m_baseScaled.isNull() && m_baseScaled.size() == ZoomedSize(shown.size(), m_view->zoom())) {
        shownScaled = m_baseScaled.copy();
        QPainter p(&shownScaled);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double kx = double(shownScaled.width()) / shown.width();
        const double ky = double(shownScaled.height()) / shown.height();
        for (const TDateDispText* block : {m_blocks.hasMemo ? &m_blocks.memo : nullptr, m_blocks.hasDate ? &m_blocks.date : nullptr}) {
            if (!block)
                continue;
            // A pixel around the block takes in what the smoothing spreads from its edge.
            const QRect r = QRect(area.left() + block->BlockX, area.top() + block->BlockY, block->BlockWidth, block->BlockHeight)
                                .adjusted(-2, -2, 2, 2)
                                .intersected(area);
            if (!r.isEmpty())
                p.drawImage(QRectF(r.left() * kx, r.top() * ky, r.width() * kx, r.height() * ky), shown, QRectF(r));
        }
    }
    showKeepingArea(shown, shownScaled);
}

void TFrmExportPic::showKeepingArea(const imaging::Bitmap& bitmap, const QImage& scaled)
{
    // A new bitmap drops the band; the area is the same picture's, so it goes back quietly.
    const QRect area = m_view->selection();
    m_updating = true;
    m_view->setBitmap(bitmap, scaled);
    m_view->setSelection(area);
    m_updating = false;
}

bool TFrmExportPic::blockAt(const QPointF& pos, bool& memo) const
{
    const QRect area = m_view->selection();
    const auto rectOf = [&](const TDateDispText& b) {
        return QRect(area.left() + b.BlockX, area.top() + b.BlockY, b.BlockWidth, b.BlockHeight);
    };
    if (m_blocks.hasDate && rectOf(m_blocks.date).contains(pos.toPoint())) {
        memo = false;
        return true;
    }
    if (m_blocks.hasMemo && rectOf(m_blocks.memo).contains(pos.toPoint())) {
        memo = true;
        return true;
    }
    return false;
}

void TFrmExportPic::finishTextDrag(const QPoint& bitmapPos)
{
    Q_UNUSED(bitmapPos);
    m_textDragging = false;
    if (m_row < 0)
        return;
    TExportFileSet& e = Entry(m_row);
    const QRect area = m_view->selection();
    const TDateDispText& block = m_dragMemo ? m_blocks.memo : m_blocks.date;
    const TDropPlacement p =
        PlacementFromDrop(m_dragRect.left() - area.left(), m_dragRect.top() - area.top(), area.size(),
                          QSize(block.BlockWidth, block.BlockHeight), m_blocks.scale,
                          units());
    TTextEffectSet& effect = m_dragMemo ? e.MemoEffect : e.DateEffect;
    effect.DispPos = p.DispPos;
    effect.EdgeDist1 = p.EdgeDist1;
    effect.EdgeDist2 = p.EdgeDist2;
    redrawStamps();
}

bool TFrmExportPic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_controls && event->type() == QEvent::MouseButtonDblClick) {
        Button_NextPicClick();
        return true;
    }
    if (watched == Panel_Pause && event->type() == QEvent::MouseButtonPress && m_batchPaused) {
        setPaused(false);
        return true;
    }
    if (watched != m_view->viewport())
        return QDialog::eventFilter(watched, event);
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return QDialog::eventFilter(watched, event);
    const QPointF at = m_view->viewToBitmap(mouse->position());
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (mouse->button() != Qt::LeftButton || !m_loaded)
            break;
        if (m_batchSetting && !m_batchPaused) {
            setPaused(true);
            return true;
        }
        if (m_cropPreview)
            return true;
        bool memo = false;
        if (blockAt(at, memo)) {
            const TDateDispText& b = memo ? m_blocks.memo : m_blocks.date;
            const QRect area = m_view->selection();
            m_dragRect = QRect(area.left() + b.BlockX, area.top() + b.BlockY, b.BlockWidth, b.BlockHeight);
            m_dragOffset = at.toPoint() - m_dragRect.topLeft();
            m_dragMemo = memo;
            m_textDragging = true;
            m_view->viewport()->update();
            return true;
        }
        m_bandDragging = true;
        break;
    }
    case QEvent::MouseMove:
        if (m_textDragging) {
            // The block stays inside the crop area.
            const QRect area = m_view->selection();
            QPoint tl = at.toPoint() - m_dragOffset;
            tl.setX(std::clamp(tl.x(), area.left(), std::max(area.left(), area.right() + 1 - m_dragRect.width())));
            tl.setY(std::clamp(tl.y(), area.top(), std::max(area.top(), area.bottom() + 1 - m_dragRect.height())));
            m_dragRect.moveTopLeft(tl);
            m_view->viewport()->update();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_textDragging) {
            finishTextDrag(at.toPoint());
            return true;
        }
        if (m_bandDragging) {
            // The view finishes its band first; the area settles once afterwards.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_bandDragging = false;
                    if (m_row >= 0 && m_loaded && Entry(m_row).HasSelection)
                        areaSettled(!m_batchSetting);
                },
                Qt::QueuedConnection);
            break;
        }
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmExportPic::Button_NextPicClick()
{
    if (m_list.Count() == 0)
        return;
    endCropPreview();
    m_panel->SelectRow((m_row + 1) % m_list.Count());
}

void TFrmExportPic::endCropPreview()
{
    if (!m_cropPreview)
        return;
    m_cropPreview = false;
    Button_PreCrop->setText(QStringLiteral("预裁"));
    for (QWidget* w : m_controls->findChildren<QWidget*>())
        w->setEnabled(true);
    m_panel->setEnabled(true);
    Button_StartOperate->setEnabled(true);
    m_view->setBitmap(m_base, m_baseScaled);
    m_view->setZoom(FitZoomPercent(m_base.size(), m_view->viewport()->size()));
    m_updating = true;
    m_view->setSelection(m_cropPreviewArea);
    m_updating = false;
    applyConstraint();
    redrawStamps();
}

void TFrmExportPic::Button_PreCropClick()
{
    if (m_cropPreview) {
        endCropPreview();
        return;
    }
    if (!m_loaded) {
        ShowExportMessage(this, kCaptionHintSpaced, kMsgLoadFirst, QMessageBox::Critical);
        return;
    }
    if (m_view->selection().isEmpty()) {
        ShowExportMessage(this, kCaptionError, kMsgAreaFirst);
        return;
    }
    m_cropPreviewArea = m_view->selection();
    const QRect area = m_cropPreviewArea;
    const imaging::Bitmap base = m_base;
    m_base = base.copy(area);
    m_updating = true;
    m_view->setSelectionAspect(0);
    m_view->clearSelection();
    m_updating = false;
    m_cropPreview = true;
    redrawStamps();
    m_base = base;
    m_view->setZoom(FitZoomPercent(area.size(), m_view->viewport()->size()));
    for (QWidget* w : m_controls->findChildren<QWidget*>())
        w->setEnabled(false);
    Button_PreCrop->setEnabled(true);
    Button_PreCrop->setText(QStringLiteral("取消"));
    m_panel->setEnabled(false);
    Button_StartOperate->setEnabled(false);
}

void TFrmExportPic::Button_EffectClick()
{
    if (!m_loaded) {
        ShowExportMessage(this, kCaptionHintSpaced, kMsgLoadFirst, QMessageBox::Critical);
        return;
    }
    TExportFileSet& e = Entry(m_row);
    if (!e.HasSelection && !m_cropPreview) {
        ShowExportMessage(this, kCaptionError, kMsgAreaFirst);
        return;
    }
    const TTextEffectSet memo = e.MemoEffect, date = e.DateEffect;
    m_effectDialog.SetEffects(memo, date);
    m_effectDialog.ShowGroups(true, true);
    m_effectDialog.move(x(), mapToGlobal(Button_Effect->pos()).y());
    if (m_effectDialog.exec() == QDialog::Accepted) {
        e.MemoEffect = m_effectDialog.MemoEffect();
        e.DateEffect = m_effectDialog.DateEffect();
    } else {
        e.MemoEffect = memo;
        e.DateEffect = date;
    }
    redrawStamps();
}

void TFrmExportPic::Button_ModifyDefaultClick()
{
    if (!m_loaded) {
        ShowExportMessage(this, kCaptionHintSpaced, kMsgLoadFirst, QMessageBox::Critical);
        return;
    }
    if (!Entry(m_row).HasSelection) {
        ShowExportMessage(this, kCaptionError, kMsgAreaFirst);
        return;
    }
    const auto savedSlots = m_stamping.Slots;
    bool accepted = false;
    if (m_videoDialog) {
        m_videoDialog->SetDefaults(m_videoDefaults);
        m_videoDialog->ConfigureForWindow();
        accepted = m_videoDialog->exec() == QDialog::Accepted;
        if (accepted)
            m_videoDefaults = m_videoDialog->Defaults();
    } else {
        m_printDialog->SetDefaults(m_defaults);
        m_printDialog->ConfigureForWindow(m_defaults.TwoInOne);
        accepted = m_printDialog->exec() == QDialog::Accepted;
        if (accepted)
            m_defaults = m_printDialog->Defaults();
    }
    if (!accepted) {
        m_stamping.Slots = savedSlots;
        return;
    }
    makeRender();
    if (AskExportYesNo(this, kCaptionHint, QStringLiteral("是否将新设置应用到当前照片？   ")))
        Button_ResetClick();
}

void TFrmExportPic::Button_ResetClick()
{
    if (m_row < 0)
        return;
    TExportFileSet& e = Entry(m_row);
    e.Initialized = false;
    e.HasSelection = false;
    SelectEntry(m_row);
}

void TFrmExportPic::keyPressEvent(QKeyEvent* event)
{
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
    endCropPreview();
    QDialog::reject();
}

void TFrmExportPic::setBatchControls(bool batch)
{
    m_panel->setEnabled(!batch);
    for (QPushButton* b : {Button_NextPic, Button_PreCrop, Button_Effect, Button_Batch, Button_ModifyDefault, Button_Reset,
                           Button_StartOperate, Button_Exit})
        b->setEnabled(!batch);
    Button_CancelSet->setVisible(batch);
    Button_CancelSet->setEnabled(batch);
    setPerPictureEnabled(!batch && m_loaded);
}

void TFrmExportPic::setPaused(bool paused)
{
    m_batchPaused = paused;
    Panel_Pause->setVisible(paused);
    m_controls->setEnabled(paused || !m_batchSetting);
    if (!paused && m_batchSetting && !m_batchTimer.isActive())
        batchTimeout();
}

void TFrmExportPic::Button_BatchClick()
{
    if (m_list.Count() == 0) {
        ShowExportMessage(this, kCaptionHintSpaced, kMsgLoadFirst, QMessageBox::Critical);
        return;
    }
    TFrmExportPicAndVideo_BatchProcOptions options(m_services.store, section(), this);
    if (options.exec() != QDialog::Accepted)
        return;
    m_batchDelay = options.DelayMs();
    m_batchSetting = true;
    m_batchPaused = false;
    m_batchPos = -1;
    setBatchControls(true);
    setFocus();
    batchNext();
}

void TFrmExportPic::batchNext()
{
    for (int row = m_batchPos + 1; row < m_list.Count(); ++row) {
        const TExportFileSet& e = Entry(row);
        if (e.Initialized && e.HasSelection)
            continue;
        m_batchPos = row;
        m_panel->SelectRow(row);
        if (m_row != row)
            SelectEntry(row);
        m_panel->View()->scrollTo(m_list.index(row, 0));
        if (!m_picturePending)
            batchPictureShown(row);
        return;
    }
    endBatch(false);
}

void TFrmExportPic::batchTimeout()
{
    if (!m_batchSetting || m_batchPaused)
        return;
    if (m_batchShown.isValid() && m_batchShown.elapsed() < m_batchDelay) {
        m_batchTimer.start(int(m_batchDelay - m_batchShown.elapsed()));
        return;
    }
    batchNext();
}

void TFrmExportPic::Button_CancelSetClick()
{
    if (!m_batchSetting || m_row < 0)
        return;
    TExportFileSet& e = Entry(m_row);
    e.Initialized = false;
    e.HasSelection = false;
    m_updating = true;
    m_view->clearSelection();
    m_updating = false;
    refreshSizeColumn(m_row);
    m_batchTimer.stop();
    m_batchPaused = false;
    Panel_Pause->hide();
    batchNext();
}

void TFrmExportPic::endBatch(bool aborted)
{
    Q_UNUSED(aborted);
    m_batchTimer.stop();
    m_batchSetting = false;
    m_batchPaused = false;
    Panel_Pause->hide();
    int notSet = 0;
    for (int row = 0; row < m_list.Count(); ++row) {
        const TExportFileSet& e = Entry(row);
        notSet += (e.Initialized && e.HasSelection) ? 0 : 1;
    }
    setBatchControls(false);
    setPerPictureEnabled(m_loaded);
    if (notSet != 0)
        ShowExportMessage(this, kCaptionHintSpaced, QStringLiteral("共有 [%1] 个文件未进行设置!").arg(notSet),
                          QMessageBox::Information);
    emit batchSettingFinished(notSet);
}

void TFrmExportPic::Button_StartOperateClick()
{
    if (Running())
        return;
    endCropPreview();
    if (m_list.Count() == 0) {
        ShowExportMessage(this, kCaptionHintSpaced, kx::common::kMsgListEmpty, QMessageBox::Critical);
        return;
    }
    bool anyWithoutArea = false;
    for (int row = 0; row < m_list.Count(); ++row)
        anyWithoutArea = anyWithoutArea || !Entry(row).HasSelection;
    if (anyWithoutArea &&
        !AskExportYesNo(this, kCaptionHint, QStringLiteral("有文件未设置裁剪区域，将进行自动裁剪，是否继续？")))
        return;
    TFrmExportPicAndVideo_ProcessDialog process(m_services, section(), m_mode == ExportMode::Video, m_browseFolder,
                                                this);
    if (process.exec() != QDialog::Accepted)
        return;
    const TExportProcessOptions options = process.Options();

    std::vector<TExportFileSet> entries;
    entries.reserve(size_t(m_list.Count()));
    for (int row = 0; row < m_list.Count(); ++row)
        entries.push_back(Entry(row));
    // Rows a cancelled run never reaches must not keep an earlier run's "v".
    for (TExportFileSet& e : entries) {
        e.Status.clear();
        e.Reason.clear();
    }
    m_list.ClearResults();
    m_view->setSelectionAspect(0);
    m_view->hide();
    m_offDuringRun.TurnOff(this, Button_Exit);
    // The run reads the sizes and the stamping as they are now (every control is off until it
    // ends) through an EXIF engine of its own.
    auto engine = kx::common::WorkerEngineLike(m_services.engine);
    CExportPicAndVideoBase* stamping = &m_stamping;
    CExportPicSizeDefine* sizes = m_sizes;
    const bool video = m_mode == ExportMode::Video;
    m_run->Start(
        [=, entries = std::move(entries), printDefaults = m_defaults,
         videoDefaults = m_videoDefaults](kx::common::IBatchHost& host) mutable {
            if (video) {
                CExportVideo exporter(*stamping, *engine, videoDefaults, options);
                exporter.Run(entries, host);
            } else {
                CExportPicRender render(*sizes, *stamping, *engine, printDefaults, options);
                CPrintExport exporter(render, *sizes, printDefaults, options);
                exporter.Run(entries, host);
            }
            return std::move(entries);
        },
        [this](std::vector<TExportFileSet> entries) { showRunResults(entries); });
}

void TFrmExportPic::showRunResults(std::vector<TExportFileSet>& entries)
{
    m_offDuringRun.TurnOn();
    bool allDone = true;
    for (int row = 0; row < m_list.Count(); ++row) {
        TExportFileSet& e = Entry(row);
        e = entries[size_t(row)];
        m_list.SetStatus(row, e.Status);
        refreshSizeColumn(row);
        allDone = allDone && kx::common::IsResultDone(e.Status);
    }
    m_view->show();
    applyConstraint();
    if (!allDone)
        ShowExportMessage(this, kCaptionHintSpaced, kx::common::kSomeOperationsFailed, QMessageBox::Critical);
    redrawStamps();
    emit runFinished();
}

} // namespace kx::exporter::ui
