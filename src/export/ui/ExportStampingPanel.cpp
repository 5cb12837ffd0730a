/*
 * Edits the stamping defaults of an export: memo source and text, date source, a fixed date for
 * pictures without one, the date format, and four text slots. Two slots are for the memo (kSlotHM,
 * kSlotSM) and two for the date (kSlotHD, kSlotSD), each shown by a TTextSlotHalf. Reload reads
 * the stored choices into the widgets and shows the slots held in the shared
 * CExportPicAndVideoBase. TakeAndStore validates the input, writes only the changed values,
 * remembers the format and memo in their histories, and copies each slot back into the base object
 * and saves it. Loading a slot from the current picture is left to the owner through
 * loadFromPictureRequested.
 */
#include "export/ui/ExportStampingPanel.h"

#include "settings/VxRegistryControl.h"
#include "common/ui/History.h"
#include "export/ExportFileSet.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ui/ExportColorButton.h"
#include "export/ui/ExportMemoCombo.h"
#include "export/ui/ExportMessages.h"
#include "export/ui/FrmExportPicAndVideo_CR.h"
#include "export/ui/FrmExportPicAndVideo_ModifyWeekName.h"
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>

namespace kx::exporter::ui {

namespace {

// Up to ten date formats are kept in the history under the prefix DateFormat.
constexpr int kHistoryCount = 10;
const QString kFormatPrefix = QStringLiteral("DateFormat");
// Restored as the preview button's tooltip when the mouse leaves it after a preview.
const QString kPreviewHint = QStringLiteral("点击可以以Hint方式查看日期格式的实际效果");

// One spin box of the fixed date: its object name, its stored value name, its range and its
// default.
struct FixedDateField {
    const char* objectName;
    const char* value;
    int low, high, def;
};
// The order is year, month, day, hour, minute, second. TakeAndStore passes the values to
// FixedDateText in this order, and Reload falls back to def when the store has no value.
constexpr FixedDateField kFixedDate[] = {
    {"Edit_Year", "SYear", 1, 65535, 2004}, {"Edit_Month", "SMonth", 1, 12, 2}, {"Edit_Day", "SDay", 1, 31, 7},
    {"Edit_Hour", "SHour", 0, 23, 12},      {"Edit_Min", "SMin", 0, 59, 0},      {"Edit_Sec", "SSec", 0, 59, 0},
};

// Each caption starts with its field code up to '>'. insertField keeps only that code.
const char* const kFieldItems[] = {"<Y:4>拍摄年(4位)", "<Y:2>拍摄年(2位)", "<M>拍摄月", "<D>拍摄日",
                                   "<H>拍摄时",        "<I>拍摄分",        "<S>拍摄秒"};
const QString kLineBreakItem = QStringLiteral("<R>换行");

// Distances are labelled in pixels in video mode and in tenths of a millimetre otherwise.
QString distLabel(const char* side, ExportMode mode)
{
    return QStringLiteral("距离%1边的距离%2:")
        .arg(QString::fromUtf8(side), mode == ExportMode::Video ? QStringLiteral("(Pixel)") : QStringLiteral("(0.1mm)"));
}

} // namespace

// One slot's placement and look. Show fills the widgets from an effect, Take reads them back, and
// UpdateLabels relabels the distances whenever the direction or position changes.
TTextSlotHalf::TTextSlotHalf(const QString& title, ExportMode mode, QWidget* parent) : QGroupBox(title, parent), m_mode(mode)
{
    RadioButton_Horizontal = new QRadioButton(QStringLiteral("横向"), this);
    RadioButton_Vertical = new QRadioButton(QStringLiteral("纵向"), this);
    ComboBox_Position = new QComboBox(this);
    ComboBox_Position->setObjectName(QStringLiteral("ComboBox_Position"));
    ComboBox_Position->addItems(PositionNames(kDirectHorizontal));
    Label_Dist1 = new QLabel(this);
    Label_Dist2 = new QLabel(this);
    SpinEdit_Dist1 = new QSpinBox(this);
    SpinEdit_Dist1->setRange(0, 100000);
    SpinEdit_Dist2 = new QSpinBox(this);
    SpinEdit_Dist2->setRange(0, 100000);
    ComboBox_BackType = new QComboBox(this);
    ComboBox_BackType->addItems({QStringLiteral("透明"), QStringLiteral("半透明"), QStringLiteral("实色填充")});
    ColorBox_Back = new TExportColorButton(this);
    ColorBox_Font = new TExportColorButton(this);
    Button_More = new QPushButton(QStringLiteral("更多设置"), this);
    Button_LoadPlacement = new QPushButton(QStringLiteral("载入设置"), this);
    Button_LoadPlacement->setToolTip(QStringLiteral("读入正在设置照片的文本位置设置"));
    Button_LoadLook = new QPushButton(QStringLiteral("载入设置"), this);
    Button_LoadLook->setToolTip(QStringLiteral("读入正在设置照片的文本效果"));
    for (QPushButton* b : {Button_More, Button_LoadPlacement, Button_LoadLook})
        b->setAutoDefault(false);

    auto* g = new QGridLayout(this);
    auto* dir = new QHBoxLayout;
    dir->addWidget(RadioButton_Horizontal);
    dir->addWidget(RadioButton_Vertical);
    dir->addWidget(ComboBox_Position, 1);
    dir->addWidget(Button_LoadPlacement);
    g->addLayout(dir, 0, 0, 1, 4);
    g->addWidget(Label_Dist1, 1, 0);
    g->addWidget(SpinEdit_Dist1, 1, 1);
    g->addWidget(Label_Dist2, 2, 0);
    g->addWidget(SpinEdit_Dist2, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("背景:"), this), 3, 0);
    auto* look = new QHBoxLayout;
    look->addWidget(ComboBox_BackType);
    look->addWidget(ColorBox_Back);
    look->addWidget(new QLabel(QStringLiteral("字体:"), this));
    look->addWidget(ColorBox_Font);
    look->addWidget(Button_More);
    look->addWidget(Button_LoadLook);
    g->addLayout(look, 3, 1, 1, 3);

    // Only the horizontal button is connected. Both radio buttons share this parent, so choosing
    // either toggles both and one connection catches each change.
    connect(RadioButton_Horizontal, &QRadioButton::toggled, this, &TTextSlotHalf::UpdateLabels);
    connect(ComboBox_Position, &QComboBox::currentIndexChanged, this, &TTextSlotHalf::UpdateLabels);
    // A transparent background has no colour, so its colour button goes off.
    connect(ComboBox_BackType, &QComboBox::currentIndexChanged, this,
            [this](int i) { ColorBox_Back->setEnabled(i != kBackTransparent); });
}

// Indexes 0 to 3 are the four corners and 4 and 5 the centred places; the index is stored as
// DispPos.
QStringList TTextSlotHalf::PositionNames(int direction)
{
    // The two centred places lie on the edges the text runs along.
    const bool vertical = direction == kDirectVertical;
    // Horizontal text gets top- and bottom-centred places, and vertical text gets left- and
    // right-centred ones.
    return {QStringLiteral("左上角"), QStringLiteral("右上角"), QStringLiteral("左下角"), QStringLiteral("右下角"),
            vertical ? QStringLiteral("左居中") : QStringLiteral("上居中"),
            vertical ? QStringLiteral("右居中") : QStringLiteral("下居中")};
}

// Renames the position items for the current direction, keeping the selection. It then labels the
// edges each distance is measured from and turns off the distance a centred place does not use.
void TTextSlotHalf::UpdateLabels()
{
    const int pos = ComboBox_Position->currentIndex();
    const bool horizontal = RadioButton_Horizontal->isChecked();
    const QStringList names = PositionNames(horizontal ? kDirectHorizontal : kDirectVertical);
    for (int i = 0; i < ComboBox_Position->count(); ++i)
        ComboBox_Position->setItemText(i, names.value(i));
    // For a corner both distances are used: distance 1 is from its left or right edge, and
    // distance 2 from its top or bottom edge.
    if (pos <= kPosBottomRight) {
        Label_Dist1->setText(distLabel((pos == kPosTopLeft || pos == kPosBottomLeft) ? "左" : "右", m_mode));
        Label_Dist2->setText(distLabel(pos <= kPosTopRight ? "上" : "下", m_mode));
        SpinEdit_Dist1->setEnabled(true);
        SpinEdit_Dist2->setEnabled(true);
    } else if (horizontal) {
        Label_Dist1->setText(distLabel("左", m_mode));
        Label_Dist2->setText(distLabel(pos == kPosCentreFirst ? "上" : "下", m_mode));
        SpinEdit_Dist1->setEnabled(false);
        SpinEdit_Dist2->setEnabled(true);
    } else {
        Label_Dist1->setText(distLabel(pos == kPosCentreFirst ? "左" : "右", m_mode));
        Label_Dist2->setText(distLabel("上", m_mode));
        SpinEdit_Dist1->setEnabled(true);
        SpinEdit_Dist2->setEnabled(false);
    }
}

void TTextSlotHalf::Show(const TTextEffectSet& e)
{
    (e.DispDirect == kDirectVertical ? RadioButton_Vertical : RadioButton_Horizontal)->setChecked(true);
    // The position is clamped to the six items and the background type to the three, so an
    // out-of-range stored value still selects an item.
    ComboBox_Position->setCurrentIndex(std::clamp(e.DispPos, 0, 5));
    SpinEdit_Dist1->setValue(e.EdgeDist1);
    SpinEdit_Dist2->setValue(e.EdgeDist2);
    ComboBox_BackType->setCurrentIndex(std::clamp(e.BackType, 0, 2));
    // Set directly because currentIndexChanged does not fire when the index is already the same.
    ColorBox_Back->setEnabled(e.BackType != kBackTransparent);
    ColorBox_Back->SetColor(e.BackColor);
    ColorBox_Font->SetColor(e.FontColor);
    // Called directly for the same reason: unchanged values emit no signal, so the names and
    // labels would otherwise stay as they were.
    UpdateLabels();
}

void TTextSlotHalf::Take(TTextEffectSet& e) const
{
    e.DispDirect = RadioButton_Vertical->isChecked() ? kDirectVertical : kDirectHorizontal;
    e.DispPos = ComboBox_Position->currentIndex();
    e.EdgeDist1 = SpinEdit_Dist1->value();
    e.EdgeDist2 = SpinEdit_Dist2->value();
    e.BackType = ComboBox_BackType->currentIndex();
    // While the background is transparent its colour button is off, and the effect's earlier back
    // colour is kept.
    if (ColorBox_Back->isEnabled())
        e.BackColor = ColorBox_Back->Color();
    e.FontColor = ColorBox_Font->Color();
}

// Builds the memo box, date box, format box, field menu and four halves, and wires them together.
// Reload runs last to fill everything from the store and from stamping.
TExportStampingPanel::TExportStampingPanel(CExportPicAndVideoBase& stamping, settings::TVxRegistryControl& store,
                                           TFrmExportPicAndVideo_TextEffectSet& effectDialog, QWidget* parent)
    : QWidget(parent), m_stamping(stamping), m_store(store), m_effectDialog(effectDialog)
{
    const ExportMode mode = stamping.Mode();
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto* memoBox = new QGroupBox(QStringLiteral("注释文本内容"), this);
    RadioButton_NoMemoText = new QRadioButton(QStringLiteral("不叠加注释文本"), memoBox);
    RadioButton_OwnerMemoText = new QRadioButton(QStringLiteral("叠加Exif信息中的注释文本"), memoBox);
    RadioButton_SameMemoText = new QRadioButton(QStringLiteral("叠加统一的注释文本:"), memoBox);
    ComboBox_MemoText = new TExportMemoCombo(m_store, m_stamping.Section(), memoBox);
    named(RadioButton_NoMemoText, "RadioButton_NoMemoText");
    named(RadioButton_OwnerMemoText, "RadioButton_OwnerMemoText");
    named(RadioButton_SameMemoText, "RadioButton_SameMemoText");
    named(ComboBox_MemoText, "ComboBox_MemoText");
    auto* ml = new QVBoxLayout(memoBox);
    ml->addWidget(RadioButton_NoMemoText);
    ml->addWidget(RadioButton_OwnerMemoText);
    ml->addWidget(RadioButton_SameMemoText);
    ml->addWidget(ComboBox_MemoText);

    auto* dateBox = new QGroupBox(QStringLiteral("日期文本内容"), this);
    RadioButton_NoDateText = new QRadioButton(QStringLiteral("不叠加日期文本"), dateBox);
    RadioButton_OwnerDateText = new QRadioButton(QStringLiteral("叠加Exif信息中的日期文本"), dateBox);
    CheckBox_AddDateForNoDatePic = new QCheckBox(QStringLiteral("为无拍摄日期的图片叠加以下日期:"), dateBox);
    named(RadioButton_NoDateText, "RadioButton_NoDateText");
    named(RadioButton_OwnerDateText, "RadioButton_OwnerDateText");
    named(CheckBox_AddDateForNoDatePic, "CheckBox_AddDateForNoDatePic");
    auto* dl = new QVBoxLayout(dateBox);
    dl->addWidget(RadioButton_NoDateText);
    dl->addWidget(RadioButton_OwnerDateText);
    dl->addWidget(CheckBox_AddDateForNoDatePic);
    auto* fixed = new QHBoxLayout;
    const char* separators[] = {"/", "/", " ", ":", ":", ""};
    // The separators give Y/M/D H:M:S: "/" after year and month, a space after day, ":" after hour
    // and minute, and nothing after seconds.
    for (size_t i = 0; i < Edit_FixedDate.size(); ++i) {
        auto* s = new QSpinBox(dateBox);
        s->setObjectName(QLatin1String(kFixedDate[i].objectName));
        s->setRange(kFixedDate[i].low, kFixedDate[i].high);
        Edit_FixedDate[i] = s;
        fixed->addWidget(s);
        if (*separators[i])
            fixed->addWidget(new QLabel(QString::fromUtf8(separators[i]), dateBox));
    }
    dl->addLayout(fixed);

    GroupBox_DateFormat = new QGroupBox(QStringLiteral("日期文本格式"), this);
    ComboBox_DateFormat = new QComboBox(GroupBox_DateFormat);
    ComboBox_DateFormat->setEditable(true);
    ComboBox_DateFormat->setInsertPolicy(QComboBox::NoInsert);
    named(ComboBox_DateFormat, "ComboBox_DateFormat");
    Button_InsertField = new QPushButton(QStringLiteral("在日期格式中插入域"), GroupBox_DateFormat);
    Button_InsertField->setToolTip(QStringLiteral("域是指日期文本中可以变化的变量"));
    Button_DateTextPreview = new QPushButton(QStringLiteral("格式效果预览"), GroupBox_DateFormat);
    Button_DateTextPreview->setToolTip(kPreviewHint);
    // The filter resets the preview tooltip when the mouse leaves the button.
    Button_DateTextPreview->installEventFilter(this);
    Button_ModifyWeekName = new QPushButton(QStringLiteral("修改星期名称"), GroupBox_DateFormat);
    named(Button_InsertField, "Button_InsertField");
    named(Button_DateTextPreview, "Button_DateTextPreview");
    named(Button_ModifyWeekName, "Button_ModifyWeekName");
    for (QPushButton* b : {Button_InsertField, Button_DateTextPreview, Button_ModifyWeekName})
        b->setAutoDefault(false);
    auto* fl = new QGridLayout(GroupBox_DateFormat);
    fl->addWidget(ComboBox_DateFormat, 0, 0, 1, 3);
    fl->addWidget(Button_InsertField, 1, 0);
    fl->addWidget(Button_DateTextPreview, 1, 1);
    fl->addWidget(Button_ModifyWeekName, 1, 2);

    PopupMenu_Field = new QMenu(this);
    PopupMenu_Field->setObjectName(QStringLiteral("PopupMenu_Field"));
    // The caption is captured by value, because item points into the array and the lambda runs
    // later.
    for (const char* item : kFieldItems) {
        const QString caption = QString::fromUtf8(item);
        PopupMenu_Field->addAction(caption, this, [this, caption] { insertField(caption); });
    }
    PopupMenu_Field->addSeparator();
    const QString week = QStringLiteral("<W>星期名称");
    PopupMenu_Field->addAction(week, this, [this, week] { insertField(week); });
    PopupMenu_Field->addSeparator();
    // A line break first asks for a gap; see insertLineBreak.
    PopupMenu_Field->addAction(kLineBreakItem, this, &TExportStampingPanel::insertLineBreak);

    const char* titles[kSlotCount] = {"横拍照片文本显示位置及效果", "竖拍照片文本显示位置及效果",
                                      "横拍照片文本显示位置及样式", "竖拍照片文本显示位置及样式"};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        Halves[size_t(slot)] = new TTextSlotHalf(QString::fromUtf8(titles[slot]), mode, this);
        // The load buttons report the slot, with false for placement and true for look.
        Halves[size_t(slot)]->setObjectName(QStringLiteral("Half_") + CExportPicAndVideoBase::SlotName(slot));
        TTextSlotHalf* half = Halves[size_t(slot)];
        connect(half->Button_LoadPlacement, &QPushButton::clicked, this,
                [this, slot] { emit loadFromPictureRequested(slot, false); });
        connect(half->Button_LoadLook, &QPushButton::clicked, this,
                [this, slot] { emit loadFromPictureRequested(slot, true); });
        // The dialog starts from the slot's stored effect overlaid with the half's unsaved widget
        // values, so it shows what is on screen. On acceptance the result replaces m_stamping's
        // slot at once and the half is refreshed. On cancel both are left as they were.
        connect(half->Button_More, &QPushButton::clicked, this, [this, slot, half] {
            const bool memo = slot == kSlotHM || slot == kSlotSM;
            TTextEffectSet effect = m_stamping.Slots[size_t(slot)];
            half->Take(effect);
            // The same effect is passed as both the memo and the date effect, because only the
            // group matching this slot's kind is shown and read back.
            m_effectDialog.SetEffects(effect, effect);
            m_effectDialog.ShowGroups(memo, !memo);
            if (m_effectDialog.exec() == QDialog::Accepted) {
                m_stamping.Slots[size_t(slot)] = memo ? m_effectDialog.MemoEffect() : m_effectDialog.DateEffect();
                half->Show(m_stamping.Slots[size_t(slot)]);
            }
        });
    }
    auto* memoLook = new QGroupBox(QStringLiteral("注释文本位置及效果设置"), this);
    auto* mll = new QHBoxLayout(memoLook);
    mll->addWidget(Halves[kSlotHM]);
    mll->addWidget(Halves[kSlotSM]);
    auto* dateLook = new QGroupBox(QStringLiteral("日期文本位置及效果设置"), this);
    auto* dll = new QHBoxLayout(dateLook);
    dll->addWidget(Halves[kSlotHD]);
    dll->addWidget(Halves[kSlotSD]);

    auto* top = new QHBoxLayout;
    top->addWidget(memoBox);
    top->addWidget(dateBox);
    top->addWidget(GroupBox_DateFormat);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addLayout(top);
    root->addWidget(memoLook);
    root->addWidget(dateLook);

    // Any change of memo or date source recomputes which controls are enabled.
    for (QRadioButton* r : {RadioButton_NoMemoText, RadioButton_OwnerMemoText, RadioButton_SameMemoText,
                            RadioButton_NoDateText, RadioButton_OwnerDateText})
        connect(r, &QRadioButton::toggled, this, &TExportStampingPanel::enableControls);
    connect(CheckBox_AddDateForNoDatePic, &QCheckBox::toggled, this, &TExportStampingPanel::enableControls);
    connect(Button_InsertField, &QPushButton::clicked, this, [this] { PopupMenu_Field->popup(QCursor::pos()); });
    connect(Button_DateTextPreview, &QPushButton::clicked, this, &TExportStampingPanel::previewFormat);
    connect(Button_ModifyWeekName, &QPushButton::clicked, this, [this] {
        TFrmExportPicAndVideo_ModifyWeekName dialog(m_stamping, this);
        // The week names may have changed in the dialog, so the button's tooltip is rebuilt from
        // m_stamping.
        if (dialog.exec() == QDialog::Accepted)
            rebuildWeekHint();
    });
    // Reload needs every widget, so it runs after all of them exist.
    Reload();
}

// Reads the memo source, recent memo texts, date switches, fixed date and date format history from
// the store. It shows the slots from m_stamping.Slots, which it does not read from the store.
void TExportStampingPanel::Reload()
{
    const QString& section = m_stamping.Section();
    // Clamped to 0 to 2 so that any stored value selects one of the three radio buttons; the
    // default is kMemoNone.
    const int source = std::clamp(m_store.ReadInteger(section, QStringLiteral("MTextType"), kMemoNone), 0, 2);
    (source == kMemoCommonText ? RadioButton_SameMemoText
                               : source == kMemoOwnComment ? RadioButton_OwnerMemoText : RadioButton_NoMemoText)
        ->setChecked(true);
    ComboBox_MemoText->Load();
    const bool addDate = m_store.ReadBool(section, QStringLiteral("AddDate"), true);
    (addDate ? RadioButton_OwnerDateText : RadioButton_NoDateText)->setChecked(true);
    CheckBox_AddDateForNoDatePic->setChecked(m_store.ReadBool(section, QStringLiteral("AddDateNP"), false));
    for (size_t i = 0; i < Edit_FixedDate.size(); ++i)
        Edit_FixedDate[i]->setValue(
            m_store.ReadInteger(section, QLatin1String(kFixedDate[i].value), kFixedDate[i].def));
    ComboBox_DateFormat->clear();
    kx::common::LoadHistory(ComboBox_DateFormat, kHistoryCount, kFormatPrefix, section, m_store);
    // With no stored formats, the mode's default format is shown as edit text without becoming a
    // list entry.
    if (ComboBox_DateFormat->count() == 0)
        ComboBox_DateFormat->setEditText(m_stamping.Mode() == ExportMode::Video
                                             ? CExportPicAndVideoBase::kDefaultVideoDateFormat
                                             : CExportPicAndVideoBase::kDefaultPrintDateFormat);
    rebuildWeekHint();
    RefreshSlots();
    // Called directly because setChecked fires toggled only when the state changes.
    enableControls();
}

void TExportStampingPanel::RefreshSlots()
{
    for (int slot = 0; slot < kSlotCount; ++slot)
        Halves[size_t(slot)]->Show(m_stamping.Slots[size_t(slot)]);
}

void TExportStampingPanel::RestoreDefaultEffects()
{
    // The panel does not write to the store here; it resets the slots in m_stamping and redisplays
    // them.
    for (int slot = 0; slot < kSlotCount; ++slot)
        m_stamping.ResetSlot(slot, false);
    RefreshSlots();
}

void TExportStampingPanel::SetFormatVisible(bool on)
{
    GroupBox_DateFormat->setVisible(on);
}

void TExportStampingPanel::SetLoadButtonsEnabled(bool on)
{
    for (TTextSlotHalf* half : Halves) {
        half->Button_LoadPlacement->setEnabled(on);
        half->Button_LoadLook->setEnabled(on);
    }
}

// The memo combo is on only for the common text. The fixed-date boxes are on only when the
// picture's own date is added and the no-date check box is ticked.
void TExportStampingPanel::enableControls()
{
    ComboBox_MemoText->setEnabled(RadioButton_SameMemoText->isChecked());
    const bool dated = RadioButton_OwnerDateText->isChecked();
    CheckBox_AddDateForNoDatePic->setEnabled(dated);
    const bool fixed = dated && CheckBox_AddDateForNoDatePic->isChecked();
    for (QSpinBox* s : Edit_FixedDate)
        s->setEnabled(fixed);
}

// Inserts the code before and including '>' from the caption; for example, "<M>拍摄月" inserts "<M>".
// It replaces the selection, or inserts at the cursor, in the trimmed text and places the cursor
// after the code. Positions come from the untrimmed text, so they are clamped: a cursor at 12 in a
// trimmed text of 10 characters inserts at 10.
void TExportStampingPanel::insertField(const QString& caption)
{
    const QString field = caption.left(caption.indexOf(QLatin1Char('>')) + 1);
    QLineEdit* edit = ComboBox_DateFormat->lineEdit();
    const QString text = edit->text().trimmed();
    int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    int length = edit->hasSelectedText() ? edit->selectedText().size() : 0;
    start = std::clamp(start, 0, int(text.size()));
    length = std::clamp(length, 0, int(text.size()) - start);
    edit->setText(text.left(start) + field + text.mid(start + length));
    edit->setCursorPosition(start + int(field.size()));
    ComboBox_DateFormat->setFocus();
}

// Asks for the gap, starting from the stored LDist, and stores a new gap only when it changed.
// Cancelling inserts nothing.
void TExportStampingPanel::insertLineBreak()
{
    const QString& section = m_stamping.Section();
    const int last = m_store.ReadInteger(section, QStringLiteral("LDist"), 0);
    TFrmExportPicAndVideo_CR dialog(m_stamping.Mode(), last, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (dialog.Gap() != last)
        m_store.WriteInteger(section, QStringLiteral("LDist"), dialog.Gap());
    insertField(dialog.FieldText());
}

// Parses the current format first; a format that fails gives an empty string. Otherwise the date
// lines for dateText at resolution are joined with CRLF.
QString TExportStampingPanel::PreviewText(const QString& dateText, int resolution)
{
    if (m_stamping.ParseDateFormat(ComboBox_DateFormat->currentText()) != kDateFormatOk)
        return {};
    TDateDispText lines;
    m_stamping.FormatDateLines(lines, dateText, resolution);
    QStringList out;
    for (const TOneDateDispLine& line : lines.Lines)
        out << line.Text;
    return out.join(QStringLiteral("\r\n"));
}

void TExportStampingPanel::previewFormat()
{
    if (m_stamping.ParseDateFormat(ComboBox_DateFormat->currentText()) != kDateFormatOk) {
        ShowExportMessage(this, kCaptionError, QStringLiteral("日期格式串有错误!"));
        return;
    }
    // m_resolution is the value last passed to TakeAndStore.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    const QString preview = PreviewText(now, m_resolution);
    Button_DateTextPreview->setToolTip(preview);
    // The preview is the button's hint, shown at once under it for the click.
    QToolTip::showText(Button_DateTextPreview->mapToGlobal(QPoint(0, Button_DateTextPreview->height())), preview,
                       Button_DateTextPreview);
}

// On Leave the tooltip returns to the hint and the shown preview is hidden. The event is still
// passed on.
bool TExportStampingPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Button_DateTextPreview && event->type() == QEvent::Leave) {
        Button_DateTextPreview->setToolTip(kPreviewHint);
        QToolTip::hideText();
    }
    return QWidget::eventFilter(watched, event);
}

void TExportStampingPanel::rebuildWeekHint()
{
    Button_ModifyWeekName->setToolTip(m_stamping.WeekNameHint());
}

// All checks come before any write, so a false result leaves the store and the slots unchanged,
// apart from m_resolution.
bool TExportStampingPanel::TakeAndStore(int resolution, TStampChoices& out)
{
    m_resolution = resolution;
    const QString& section = m_stamping.Section();
    const int source = RadioButton_SameMemoText->isChecked()    ? kMemoCommonText
                       : RadioButton_OwnerMemoText->isChecked() ? kMemoOwnComment
                                                                : kMemoNone;
    const QString memo = ComboBox_MemoText->currentText();
    // The common memo is checked untrimmed.
    if (source == kMemoCommonText && memo.isEmpty()) {
        ShowExportMessage(this, kCaptionError, QStringLiteral("统一的注释文本串不能为空!"));
        return false;
    }
    // While the format box is hidden, the format is neither checked nor remembered.
    if (!GroupBox_DateFormat->isHidden()) {
        const QString format = ComboBox_DateFormat->currentText().trimmed();
        if (format.isEmpty()) {
            ShowExportMessage(this, kCaptionError, QStringLiteral("日期格式串不能为空!"));
            return false;
        }
        if (m_stamping.ParseDateFormat(format) != kDateFormatOk) {
            ShowExportMessage(this, kCaptionError, QStringLiteral("日期格式串有错误!"));
            return false;
        }
        kx::common::RememberHistory(ComboBox_DateFormat, format, true, kFormatPrefix, section, kHistoryCount, m_store);
    }
    // Each value is written only when it differs from what is stored.
    if (source != m_store.ReadInteger(section, QStringLiteral("MTextType"), kMemoNone))
        m_store.WriteInteger(section, QStringLiteral("MTextType"), source);
    if (source == kMemoCommonText)
        ComboBox_MemoText->Remember(memo);
    const bool addDate = RadioButton_OwnerDateText->isChecked();
    if (addDate != m_store.ReadBool(section, QStringLiteral("AddDate"), true))
        m_store.WriteBool(section, QStringLiteral("AddDate"), addDate);
    // AddDateNP is written only while the date is added. With the date off, the stored value is
    // left as it was and out.addDateNP is false.
    const bool addDateNP = addDate && CheckBox_AddDateForNoDatePic->isChecked();
    if (addDate && CheckBox_AddDateForNoDatePic->isChecked() != m_store.ReadBool(section, QStringLiteral("AddDateNP"), false))
        m_store.WriteBool(section, QStringLiteral("AddDateNP"), CheckBox_AddDateForNoDatePic->isChecked());
    out = {};
    out.memoSource = source;
    out.memoText = source == kMemoCommonText ? memo : QString();
    out.addDate = addDate;
    out.addDateNP = addDateNP;
    // The fixed date is stored and formatted only when it will be used.
    if (addDateNP) {
        int v[6];
        for (size_t i = 0; i < Edit_FixedDate.size(); ++i) {
            v[i] = Edit_FixedDate[i]->value();
            const QString name = QLatin1String(kFixedDate[i].value);
            if (v[i] != m_store.ReadInteger(section, name, kFixedDate[i].def))
                m_store.WriteInteger(section, name, v[i]);
        }
        out.fixedDate = CExportPicAndVideoBase::FixedDateText(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    // Each half's widget values are copied into m_stamping.Slots and then saved slot by slot.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        Halves[size_t(slot)]->Take(m_stamping.Slots[size_t(slot)]);
        m_stamping.SaveSlot(slot);
    }
    return true;
}

} // namespace kx::exporter::ui
