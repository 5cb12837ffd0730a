/*
 * Builds the per-picture settings pane and keeps it in step with one picture's settings. build
 * creates the widgets and wires each user edit to one of the pane's signals. ShowEntry and
 * SetAreaType fill the widgets with m_updating set, so the handlers stay silent while the code
 * itself sets values. showDependentControls runs after every fill and every edit to show or enable
 * the switches that depend on others, and ReadInto copies the edited values back out. The Set...
 * methods turn groups of controls on or off for the window's states: no picture, crop preview,
 * batch setting and pause.
 */
#include "export/ui/ExportEntryControls.h"

#include "export/ExportPreview.h"
#include "export/ui/ExportColorButton.h"
#include "export/ui/ExportMemoBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kx::exporter::ui {

namespace {

// Gives a widget its object name and hands the same pointer back, so creating, naming and storing
// a widget fit in one expression.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Buttons are made non-auto-default, so a button that takes the focus does not become the window's
// default button.
QPushButton* makeButton(QWidget* parent, const char* text, const char* name)
{
    auto* b = named(new QPushButton(QString::fromUtf8(text), parent), name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// m_mode decides which rows exist (print or video) and m_twoInOne decides whether the single-print
// switch shows. Both are set in the initializer list because build reads them.
TExportEntryControls::TExportEntryControls(ExportMode mode, bool twoInOne, const QStringList& sizeLines,
                                           kx::settings::TVxRegistryControl& store, const QString& section,
                                           QWidget* parent)
    : QWidget(parent), m_mode(mode), m_twoInOne(twoInOne)
{
    setObjectName(QStringLiteral("Panel_Controls"));
    build(sizeLines, store, section);
}

void TExportEntryControls::build(const QStringList& sizeLines, kx::settings::TVxRegistryControl& store,
                                 const QString& section)
{
    // The settings are turned off apart from the buttons (no picture, the batch setting walking).
    m_settings = new QWidget(this);
    // Every setting widget is a child of m_settings, so SetSettingsEnabled and SetCropPreview turn
    // them all off with one call. The buttons are children of the pane itself and keep their own
    // state.
    QWidget* const settings = m_settings;
    m_rotate = named(new QComboBox(settings), "ComboBox_RotateIndex");
    // The item order is the rotation index that rotationChosen reports and that ShowEntry selects
    // from e.Rotation.
    m_rotate->addItems({QStringLiteral("不旋转"), QStringLiteral("顺时针90度"), QStringLiteral("顺时针180度"),
                        QStringLiteral("逆时针90度")});
    m_size = named(new QComboBox(settings), "ComboBox_PhotoSizeIndex");
    m_size->addItems(sizeLines);
    m_copies = named(new QSpinBox(settings), "SpinEdit_ExportNumber");
    // A stored copy count outside 1 to 9999 is clamped by QSpinBox when ShowEntry sets it.
    m_copies->setRange(1, 9999);
    m_areaType = named(new QComboBox(settings), "ComboBox_SelectAreaType");
    // The item index is the area type that AreaType returns and areaTypeChosen reports.
    m_areaType->addItems({QStringLiteral("最大尺寸"), QStringLiteral("最佳尺寸"), QStringLiteral("手工选择")});
    m_addBlank = named(new QCheckBox(QStringLiteral("导出照片四周留空白"), settings), "CheckBox_AddBlank");
    m_keepAspect = named(new QCheckBox(QStringLiteral("选择时保持宽高比"), settings), "CheckBox_KeepAspect");
    m_mustFill = named(new QCheckBox(QStringLiteral("冲印时强制满幅面"), settings), "CheckBox_MustFillArea");
    m_mustFill->setToolTip(QStringLiteral("勾选将在导出时忽略宽高比和冲印尺寸宽高比的差异"));
    m_reverseAspect = named(new QCheckBox(QStringLiteral("逆向保持宽高比例"), settings), "CheckBox_ReverseAspect");
    m_reverseAspect->setToolTip(QStringLiteral("勾选此选项可在横(竖)拍的照片上拉取竖(横)的选择区域"));
    m_singlePrint = named(new QCheckBox(QStringLiteral("强制非二合一冲印"), settings), "CheckBox_SinglePrint");
    m_fillColor = named(new TExportColorButton(settings), "ComboBox_FillColor");

    auto* textBox = new QGroupBox(QStringLiteral("文本叠加"), settings);
    m_addMemo = named(new QCheckBox(QStringLiteral("叠加注释文本"), textBox), "CheckBox_AddMemo");
    // The memo box loads its recent texts from store under section. Its confirmed text reaches the
    // window through MemoBox(), not through entryEdited.
    m_memo = new TExportMemoBox(store, section, textBox);
    m_memoHorizontal = named(new QRadioButton(QStringLiteral("横向"), textBox), "RadioButton_MemoHorizontal");
    m_memoVertical = named(new QRadioButton(QStringLiteral("纵向"), textBox), "RadioButton_MemoVertical");
    m_addDate = named(new QCheckBox(QStringLiteral("叠加日期文本"), textBox), "CheckBox_AddDate");
    auto* tl = new QGridLayout(textBox);
    tl->addWidget(m_addMemo, 0, 0);
    tl->addWidget(m_memoHorizontal, 0, 1);
    tl->addWidget(m_memoVertical, 0, 2);
    tl->addWidget(m_memo, 1, 0, 1, 3);
    tl->addWidget(m_addDate, 2, 0);

    // These buttons are parented to the pane, not to m_settings, so turning the settings off
    // leaves them usable.
    m_nextPic = makeButton(this, "下图", "Button_NextPic");
    m_preCrop = makeButton(this, "预裁", "Button_PreCrop");
    m_effect = makeButton(this, "效果", "Button_Effect");
    m_batch = makeButton(this, "批量", "Button_Batch");
    m_modifyDefault = makeButton(this, "修缺", "Button_ModifyDefault");
    m_reset = makeButton(this, "重设", "Button_Reset");
    m_cancelSet = makeButton(this, "取消设置", "Button_CancelSet");
    // Stays hidden until SetBatchSetting(true).
    m_cancelSet->hide();
    m_pause = named(new QLabel(QStringLiteral("Pause"), this), "Panel_Pause");
    m_pause->setAlignment(Qt::AlignCenter);
    m_pause->setStyleSheet(QStringLiteral("background-color: rgb(255,255,0); font-weight: bold;"));
    // The pane filters the label's events so that a press on it becomes resumeRequested; see
    // eventFilter.
    m_pause->installEventFilter(this);
    m_pause->hide();

    auto* cl = new QGridLayout(settings);
    cl->setContentsMargins(0, 0, 0, 0);
    // r counts grid rows as they are filled, so widgets left out in one mode leave no empty rows.
    int r = 0;
    cl->addWidget(new QLabel(QStringLiteral("旋转:"), settings), r, 0);
    cl->addWidget(m_rotate, r++, 1);
    const bool print = m_mode == ExportMode::Print;
    // In print mode, size, copies and area type get rows and the fill colour is hidden. In video
    // mode those and the print-only switches are hidden, and the fill colour takes a row instead.
    if (print) {
        cl->addWidget(new QLabel(QStringLiteral("尺寸:"), settings), r, 0);
        cl->addWidget(m_size, r++, 1);
        cl->addWidget(new QLabel(QStringLiteral("张数:"), settings), r, 0);
        cl->addWidget(m_copies, r++, 1);
        cl->addWidget(new QLabel(QStringLiteral("区域选择:"), settings), r, 0);
        cl->addWidget(m_areaType, r++, 1);
        m_fillColor->hide();
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{m_size, m_copies, m_areaType, m_addBlank, m_reverseAspect,
                                                          m_singlePrint})
            w->hide();
        cl->addWidget(new QLabel(QStringLiteral("填色:"), settings), r, 0);
        cl->addWidget(m_fillColor, r++, 1);
    }
    // Print mode adds all five switches, while video mode adds only keep-aspect and must-fill. In
    // print mode this gives rows rotation 0, size 1, copies 2, area 3, switches 4 to 8 and the
    // text box 9. In video mode it gives rotation 0, fill 1, switches 2 and 3, and the text box 4.
    for (QCheckBox* c : {m_addBlank, m_keepAspect, m_mustFill, m_reverseAspect, m_singlePrint})
        if (print || c == m_keepAspect || c == m_mustFill)
            cl->addWidget(c, r++, 0, 1, 2);
    m_singlePrint->setVisible(print && m_twoInOne);
    cl->addWidget(textBox, r++, 0, 1, 2);
    auto* pane = new QVBoxLayout(this);
    pane->addWidget(m_settings);
    auto* buttons = new QGridLayout;
    // The six buttons fill a three-column grid: i / 3 gives the row and i % 3 the column. For
    // example, index 4 (m_modifyDefault) lands at row 1, column 1. m_cancelSet then spans all
    // three columns on row 2, below them.
    QPushButton* grid[] = {m_nextPic, m_preCrop, m_effect, m_batch, m_modifyDefault, m_reset};
    constexpr int kButtonColumns = 3;
    for (int i = 0; i < int(std::size(grid)); ++i)
        buttons->addWidget(grid[i], i / kButtonColumns, i % kButtonColumns);
    buttons->addWidget(m_cancelSet, 2, 0, 1, kButtonColumns);
    pane->addLayout(buttons);
    pane->addWidget(m_pause);
    pane->addStretch(1);

    // These signals are sent only for the user's edits. While ShowEntry or SetAreaType fills the
    // widgets, m_updating suppresses them.
    connect(m_rotate, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating)
            emit rotationChosen(index);
    });
    connect(m_areaType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating)
            emit areaTypeChosen(index);
    });
    // The settings that ReadInto collects share one handler. It updates the dependent controls
    // first, so they already match the new value when the window handles entryEdited.
    const auto edited = [this] {
        if (m_updating)
            return;
        showDependentControls();
        emit entryEdited();
    };
    connect(m_size, &QComboBox::currentIndexChanged, this, edited);
    connect(m_copies, &QSpinBox::valueChanged, this, edited);
    for (QCheckBox* c : {m_addBlank, m_keepAspect, m_mustFill, m_reverseAspect, m_singlePrint, m_addMemo, m_addDate})
        connect(c, &QCheckBox::toggled, this, edited);
    // Only the vertical button is connected. The two radio buttons share a parent, so choosing
    // either one toggles both, and a single connection reports each change of direction once.
    connect(m_memoVertical, &QRadioButton::toggled, this, edited);
    // The fill colour has its own signal because ReadInto does not take it.
    connect(m_fillColor, &TExportColorButton::colorChanged, this, [this](TColorRef c) {
        if (!m_updating)
            emit fillColorChosen(c);
    });
    // Button clicks are only forwarded as signals; what each one does is decided by the window.
    connect(m_nextPic, &QPushButton::clicked, this, &TExportEntryControls::nextPictureRequested);
    connect(m_preCrop, &QPushButton::clicked, this, &TExportEntryControls::cropPreviewRequested);
    connect(m_effect, &QPushButton::clicked, this, &TExportEntryControls::effectRequested);
    connect(m_batch, &QPushButton::clicked, this, &TExportEntryControls::batchRequested);
    connect(m_modifyDefault, &QPushButton::clicked, this, &TExportEntryControls::modifyDefaultsRequested);
    connect(m_reset, &QPushButton::clicked, this, &TExportEntryControls::resetRequested);
    connect(m_cancelSet, &QPushButton::clicked, this, &TExportEntryControls::cancelSetRequested);
}

// Fills every widget from e with m_updating set, so none of their change handlers emits. The
// rotation is shown here, although ReadInto does not read it back.
void TExportEntryControls::ShowEntry(const TExportFileSet& e)
{
    m_updating = true;
    m_rotate->setCurrentIndex(e.Rotation);
    m_size->setCurrentIndex(e.SizeIndex);
    m_copies->setValue(e.Copies);
    m_addBlank->setChecked(e.AddBlank);
    m_keepAspect->setChecked(e.KeepAspect);
    m_mustFill->setChecked(e.MustFillArea);
    m_reverseAspect->setChecked(e.ReverseAspect);
    m_singlePrint->setChecked(e.SinglePrint);
    m_addMemo->setChecked(e.AddMemo);
    // ShowText also drops any typing that was not confirmed for the previous picture.
    m_memo->ShowText(e.MemoText);
    (e.MemoEffect.DispDirect == kDirectVertical ? m_memoVertical : m_memoHorizontal)->setChecked(true);
    m_addDate->setChecked(e.AddDate);
    m_fillColor->SetColor(e.FillColor);
    // Called directly because the edit handler was muted. Without this call the dependent controls
    // would keep the previous picture's state.
    showDependentControls();
    m_updating = false;
}

void TExportEntryControls::showDependentControls()
{
    const bool print = m_mode == ExportMode::Print;
    // Must-fill shows only while keep-aspect is off, and reverse-aspect only in print mode while
    // keep-aspect is on. Hiding a check box keeps its checked state, which ReadInto still reads.
    m_mustFill->setVisible(!m_keepAspect->isChecked());
    m_reverseAspect->setVisible(print && m_keepAspect->isChecked());
    m_singlePrint->setVisible(print && m_twoInOne);
    // In two-in-one mode a paired picture takes the default size, prints and margins.
    const bool ownSize = !m_twoInOne || m_singlePrint->isChecked();
    m_size->setEnabled(ownSize);
    m_copies->setEnabled(ownSize);
    m_addBlank->setEnabled(ownSize);
    // The memo text and its direction show only while adding the memo is checked.
    const bool memo = m_addMemo->isChecked();
    m_memo->setVisible(memo);
    m_memoHorizontal->setVisible(memo);
    m_memoVertical->setVisible(memo);
}

void TExportEntryControls::ReadInto(TExportFileSet& e) const
{
    e.SizeIndex = m_size->currentIndex();
    e.Copies = m_copies->value();
    e.AddBlank = m_addBlank->isChecked();
    e.KeepAspect = m_keepAspect->isChecked();
    e.MustFillArea = m_mustFill->isChecked();
    e.ReverseAspect = m_reverseAspect->isChecked();
    // In video mode and without two-in-one the flag is true whatever the hidden box says. Only
    // print mode with two-in-one takes the box's state.
    e.SinglePrint = m_mode == ExportMode::Video || !m_twoInOne || m_singlePrint->isChecked();
    e.AddMemo = m_addMemo->isChecked();
    e.AddDate = m_addDate->isChecked();
    // Only the vertical button is read; any other state counts as horizontal.
    e.MemoEffect.DispDirect = m_memoVertical->isChecked() ? kDirectVertical : kDirectHorizontal;
}

int TExportEntryControls::AreaType() const
{
    return m_areaType->currentIndex();
}

// m_updating keeps areaTypeChosen from firing, since the window itself sets this value.
void TExportEntryControls::SetAreaType(int type)
{
    m_updating = true;
    m_areaType->setCurrentIndex(type);
    m_updating = false;
}

QPoint TExportEntryControls::EffectButtonPos() const
{
    // The button's top-left corner in screen coordinates.
    return m_effect->mapToGlobal(QPoint(0, 0));
}

void TExportEntryControls::SetSettingsEnabled(bool on)
{
    m_settings->setEnabled(on);
}

// While the preview shows, the settings and every button except m_preCrop go off. m_preCrop stays
// on and changes its text, so the same button ends the preview.
void TExportEntryControls::SetCropPreview(bool on)
{
    m_settings->setEnabled(!on);
    for (QPushButton* b : {m_nextPic, m_effect, m_batch, m_modifyDefault, m_reset})
        b->setEnabled(!on);
    m_preCrop->setText(on ? QStringLiteral("取消") : QStringLiteral("预裁"));
}

// During the batch setting all six picture buttons go off, and m_cancelSet is shown and enabled.
// The settings widgets are not touched here.
void TExportEntryControls::SetBatchSetting(bool on)
{
    for (QPushButton* b : {m_nextPic, m_preCrop, m_effect, m_batch, m_modifyDefault, m_reset})
        b->setEnabled(!on);
    m_cancelSet->setVisible(on);
    m_cancelSet->setEnabled(on);
}

void TExportEntryControls::SetPauseShown(bool on)
{
    m_pause->setVisible(on);
}

// A double click on the pane, or on a child that leaves the event unhandled, asks for the next
// picture.
void TExportEntryControls::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    emit nextPictureRequested();
}

// A mouse press on the pause label is consumed (true is returned) and reported as resumeRequested.
// Every other event goes to the base class.
bool TExportEntryControls::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pause && event->type() == QEvent::MouseButtonPress) {
        emit resumeRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kx::exporter::ui
