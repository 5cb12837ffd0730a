/*
 * Edits two TTextEffectSet records, the memo and the date text, through two identical editor
 * groups whose child widgets are named from a one-letter prefix. SetEffects keeps each record
 * inside its group and loads it into the widgets. MemoEffect and DateEffect copy that kept record
 * and overwrite it with the widget values, skipping any widget that is disabled, so those fields
 * keep their earlier values. The groups sit in a scroll area above a fixed button row. FitInto
 * sizes and places the window inside a screen's work area, and ShowGroups and every show call it.
 * The preview button only emits previewRequested.
 */
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"

#include "export/ExportFonts.h"
#include "export/ui/ExportColorButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <vector>

namespace kx::exporter::ui {

namespace {

// Upper bound of the four edge blank spin boxes and the character distance spin box. The same
// bound holds in both unit modes.
constexpr int kMaxLength = 100000;
// Upper bound of both shadow offset spin boxes. Their lower bound is 0, so a shadow can only be
// offset right and down.
constexpr int kMaxShadowOffset = 1000;

// Video mode gets the pixel label and every other mode gets the tenth-of-a-millimetre label.
// SetMode writes the text into all unit labels of both groups.
QString unitText(ExportMode mode)
{
    return mode == ExportMode::Video ? QStringLiteral("(Pixel)") : QStringLiteral("(0.1mm)");
}

// Shows the family a stored font name is drawn with; the stored name stays in the record until
// the user picks another family.
void showFont(QFontComboBox* box, const QString& stored, bool cjk)
{
    // The box shows the family the stored name resolves to. The tooltip shows "stored → used" only
    // when the stored name is non-empty and differs from it; otherwise it shows just the used
    // family.
    const QString used = InstalledFontFamily(stored, cjk);
    box->setCurrentFont(QFont(used));
    box->setToolTip(stored.isEmpty() || stored == used ? used : stored + QStringLiteral(" → ") + used);
}

// Returns the stored name while the box still shows the family that name resolves to. This lets an
// unresolved stored font survive an OK with no font change. An empty stored name, or a family the
// user picked, yields the shown family.
QString pickedFont(const QFontComboBox* box, const QString& stored, bool cjk)
{
    const QString shown = box->currentFont().family();
    return !stored.isEmpty() && shown == InstalledFontFamily(stored, cjk) ? stored : shown;
}

} // namespace

// One group of the dialog: every look field of one TTextEffectSet.
class TTextEffectEditor : public QGroupBox {
public:
    // Each helper names its widget from the role and the prefix, so prefix "M" with role
    // "FrameWidth" gives "SpinEdit_MFrameWidth". The lambdas capture by reference and are only
    // used inside this constructor.
    TTextEffectEditor(const QString& title, const QString& prefix, QWidget* parent) : QGroupBox(title, parent)
    {
        auto spin = [&](const char* role, int lo, int hi) {
            auto* s = new QSpinBox(this);
            s->setObjectName(QStringLiteral("SpinEdit_") + prefix + QLatin1String(role));
            s->setRange(lo, hi);
            return s;
        };
        auto colour = [&](const char* role) {
            auto* c = new TExportColorButton(this);
            c->setObjectName(QStringLiteral("ColorBox_") + prefix + QLatin1String(role));
            return c;
        };
        auto check = [&](const char* text, const char* role) {
            auto* c = new QCheckBox(QString::fromUtf8(text), this);
            c->setObjectName(QStringLiteral("CheckBox_") + prefix + QLatin1String(role));
            return c;
        };
        hasFrame = check("允许显示边框", "HasFrame");
        frameColor = colour("FrameColor");
        // The upper bound 32767 is the largest std::int16_t. get() narrows this value to that
        // type, so every value the box allows fits.
        frameWidth = spin("FrameWidth", 0, 32767);
        blankT = spin("EdgeBlankT", 0, kMaxLength);
        blankL = spin("EdgeBlankL", 0, kMaxLength);
        blankB = spin("EdgeBlankB", 0, kMaxLength);
        blankR = spin("EdgeBlankR", 0, kMaxLength);
        backType = new QComboBox(this);
        backType->setObjectName(QStringLiteral("ComboBox_") + prefix + QStringLiteral("BackType"));
        // The item index is the stored BackType. enable() compares it with kBackTransparent and
        // kBackSemiTransparent, so the order of these three items is the stored encoding.
        backType->addItems({QStringLiteral("透明"), QStringLiteral("半透明"), QStringLiteral("实色填充")});
        backTranst = spin("BackTranst", 0, 100);
        backColor = colour("BackColor");
        charDist = spin("CharDist", 0, kMaxLength);
        enFont = new QFontComboBox(this);
        enFont->setObjectName(QStringLiteral("FontBox_") + prefix + QStringLiteral("EnFontName"));
        scFont = new QFontComboBox(this);
        scFont->setObjectName(QStringLiteral("FontBox_") + prefix + QStringLiteral("SCFontName"));
        // Restricts the list to families that support Simplified Chinese; the English box lists
        // every family.
        scFont->setWritingSystem(QFontDatabase::SimplifiedChinese);
        fontColor = colour("FontColor");
        fontSize = spin("FontSize", 1, 1000);
        bold = check("粗体", "FontBold");
        italic = check("斜体", "FontItalic");
        underline = check("下划线", "FontUL");
        strike = check("删除线", "FontSO");
        shadow = check("允许阴影效果", "FontShadow");
        shadowColor = colour("FontSC");
        shadowX = spin("FontSOX", 0, kMaxShadowOffset);
        shadowY = spin("FontSOY", 0, kMaxShadowOffset);

        auto* frameBox = new QGroupBox(QStringLiteral("边框及边缘空白设置"), this);
        auto* fg = new QGridLayout(frameBox);
        auto* fset = new QGroupBox(QStringLiteral("边框设置"), frameBox);
        auto* fsl = new QGridLayout(fset);
        fsl->addWidget(hasFrame, 0, 0, 1, 3);
        fsl->addWidget(new QLabel(QStringLiteral("颜色:"), fset), 1, 0);
        fsl->addWidget(frameColor, 1, 1);
        fsl->addWidget(new QLabel(QStringLiteral("宽度:"), fset), 2, 0);
        fsl->addWidget(frameWidth, 2, 1);
        // Every label made by unit() is recorded in units and gets its text only later, from
        // setUnit. Each group makes four of them.
        fsl->addWidget(unit(fset), 2, 2);
        auto* bset = new QGroupBox(QStringLiteral("边缘空白设置"), frameBox);
        auto* bsl = new QGridLayout(bset);
        bsl->addWidget(new QLabel(QStringLiteral("空白宽度:"), bset), 0, 0);
        bsl->addWidget(unit(bset), 0, 1);
        // The blanks take rows 1 to 4, below the header row. r then reaches 5, so background mode
        // lands on row 5, transparency on row 6 and fill colour on row 7.
        const std::pair<const char*, QSpinBox*> blanks[] = {{"上", blankT}, {"左", blankL}, {"下", blankB}, {"右", blankR}};
        int r = 1;
        for (const auto& [t, s] : blanks) {
            bsl->addWidget(new QLabel(QString::fromUtf8(t), bset), r, 0, Qt::AlignRight);
            bsl->addWidget(s, r++, 1);
        }
        bsl->addWidget(new QLabel(QStringLiteral("背景模式:"), bset), r, 0);
        bsl->addWidget(backType, r++, 1);
        bsl->addWidget(new QLabel(QStringLiteral("透明程度:"), bset), r, 0);
        bsl->addWidget(backTranst, r, 1);
        bsl->addWidget(new QLabel(QStringLiteral("%"), bset), r++, 2);
        bsl->addWidget(new QLabel(QStringLiteral("填充颜色:"), bset), r, 0);
        bsl->addWidget(backColor, r, 1);
        fg->addWidget(fset, 0, 0);
        fg->addWidget(bset, 0, 1);

        auto* fontBox = new QGroupBox(QStringLiteral("字体设置"), this);
        auto* fl = new QGridLayout(fontBox);
        fl->addWidget(new QLabel(QStringLiteral("间距:"), fontBox), 0, 0);
        fl->addWidget(charDist, 0, 1);
        fl->addWidget(unit(fontBox), 0, 2);
        fl->addWidget(new QLabel(QStringLiteral("英文:"), fontBox), 1, 0);
        fl->addWidget(enFont, 1, 1, 1, 2);
        fl->addWidget(new QLabel(QStringLiteral("中文:"), fontBox), 2, 0);
        fl->addWidget(scFont, 2, 1, 1, 2);
        fl->addWidget(new QLabel(QStringLiteral("颜色:"), fontBox), 3, 0);
        fl->addWidget(fontColor, 3, 1);
        fl->addWidget(new QLabel(QStringLiteral("大小:"), fontBox), 4, 0);
        fl->addWidget(fontSize, 4, 1);
        auto* styles = new QHBoxLayout;
        styles->addWidget(new QLabel(QStringLiteral("修饰:"), fontBox));
        for (QCheckBox* c : {bold, italic, underline, strike})
            styles->addWidget(c);
        fl->addLayout(styles, 5, 0, 1, 3);
        auto* sbox = new QGroupBox(QStringLiteral("阴影设置"), fontBox);
        auto* sl = new QGridLayout(sbox);
        sl->addWidget(shadow, 0, 0, 1, 4);
        sl->addWidget(new QLabel(QStringLiteral("颜色:"), sbox), 1, 0);
        sl->addWidget(shadowColor, 1, 1);
        sl->addWidget(new QLabel(QStringLiteral("偏移:"), sbox), 2, 0);
        auto* off = new QHBoxLayout;
        off->addWidget(new QLabel(QStringLiteral("("), sbox));
        off->addWidget(shadowX);
        off->addWidget(new QLabel(QStringLiteral(","), sbox));
        off->addWidget(shadowY);
        off->addWidget(new QLabel(QStringLiteral(")"), sbox));
        sl->addLayout(off, 2, 1, 1, 3);
        sl->addWidget(unit(sbox), 3, 1);
        fl->addWidget(sbox, 6, 0, 1, 3);

        auto* root = new QHBoxLayout(this);
        root->addWidget(frameBox);
        root->addWidget(fontBox);

        // Each change re-runs enable() so the dependent widgets follow the check boxes and the
        // background mode.
        connect(hasFrame, &QCheckBox::toggled, this, [this] { enable(); });
        connect(shadow, &QCheckBox::toggled, this, [this] { enable(); });
        connect(backType, &QComboBox::currentIndexChanged, this, [this] { enable(); });
        // Once the user picks a family, the tooltip drops the "stored → used" form that showFont
        // set.
        connect(enFont, &QFontComboBox::activated, this, [this] { enFont->setToolTip(enFont->currentFont().family()); });
        connect(scFont, &QFontComboBox::activated, this, [this] { scFont->setToolTip(scFont->currentFont().family()); });
    }

    // The label is parented to the given box, and Qt deletes it with that box. units only lists it
    // so that setUnit can relabel it later.
    QLabel* unit(QWidget* parent)
    {
        auto* l = new QLabel(parent);
        l->setObjectName(QStringLiteral("Label_Unit"));
        units.push_back(l);
        return l;
    }

    void setUnit(const QString& text)
    {
        for (QLabel* l : units)
            l->setText(text);
    }

    // Frame colour and width need the frame. Transparency needs the semi-transparent mode, and
    // fill colour needs any mode but transparent. The shadow fields need the shadow. get() uses
    // these enabled states to decide which fields keep their old values.
    void enable()
    {
        frameColor->setEnabled(hasFrame->isChecked());
        frameWidth->setEnabled(hasFrame->isChecked());
        backTranst->setEnabled(backType->currentIndex() == kBackSemiTransparent);
        backColor->setEnabled(backType->currentIndex() != kBackTransparent);
        shadowColor->setEnabled(shadow->isChecked());
        shadowX->setEnabled(shadow->isChecked());
        shadowY->setEnabled(shadow->isChecked());
    }

    void set(const TTextEffectSet& e)
    {
        // The whole record is kept so that get() starts from it. This carries through fields that
        // have no widget here, and the values of disabled widgets.
        effect = e;
        hasFrame->setChecked(e.HasFrame);
        frameColor->SetColor(e.FrameColor);
        frameWidth->setValue(e.FrameWidth);
        blankL->setValue(e.EdgeBlankL);
        blankT->setValue(e.EdgeBlankT);
        blankR->setValue(e.EdgeBlankR);
        blankB->setValue(e.EdgeBlankB);
        // Out-of-range stored values are pulled into the three items: a stored 5 shows the third
        // item, and -3 shows the first.
        backType->setCurrentIndex(std::clamp(e.BackType, 0, 2));
        backTranst->setValue(e.BackTranst);
        backColor->SetColor(e.BackColor);
        charDist->setValue(e.CharDist);
        showFont(enFont, e.EnFontName, false);
        showFont(scFont, e.SCFontName, true);
        fontColor->SetColor(e.FontColor);
        fontSize->setValue(e.FontSize);
        bold->setChecked(e.FontStyle & kStyleBold);
        italic->setChecked(e.FontStyle & kStyleItalic);
        underline->setChecked(e.FontStyle & kStyleUnderline);
        strike->setChecked(e.FontStyle & kStyleStrikeOut);
        shadow->setChecked(e.FontShadow);
        shadowColor->SetColor(e.FontSC);
        shadowX->setValue(e.FontSOX);
        shadowY->setValue(e.FontSOY);
        // Called explicitly because toggled and currentIndexChanged fire only on a change. A
        // record that matches the current widget state would otherwise leave the enabled states
        // stale.
        enable();
    }

    // The record with the dialog's values; a disabled field keeps its previous value.
    TTextEffectSet get() const
    {
        // Starts from the record given to set(). A default-constructed record is used if set() was
        // never called.
        TTextEffectSet e = effect;
        e.HasFrame = hasFrame->isChecked();
        if (frameColor->isEnabled())
            e.FrameColor = frameColor->Color();
        if (frameWidth->isEnabled())
            e.FrameWidth = std::int16_t(frameWidth->value());
        // Edge blanks, background mode, character distance, font colour, size and styles are
        // always read, because nothing ever disables these widgets.
        e.EdgeBlankL = blankL->value();
        e.EdgeBlankT = blankT->value();
        e.EdgeBlankR = blankR->value();
        e.EdgeBlankB = blankB->value();
        e.BackType = backType->currentIndex();
        if (backTranst->isEnabled())
            e.BackTranst = backTranst->value();
        if (backColor->isEnabled())
            e.BackColor = backColor->Color();
        e.CharDist = charDist->value();
        e.EnFontName = pickedFont(enFont, effect.EnFontName, false);
        e.SCFontName = pickedFont(scFont, effect.SCFontName, true);
        e.FontColor = fontColor->Color();
        e.FontSize = fontSize->value();
        // FontStyle is rebuilt from the four check boxes alone. Any other bit the stored value
        // held is not kept.
        e.FontStyle = (bold->isChecked() ? kStyleBold : 0u) | (italic->isChecked() ? kStyleItalic : 0u) |
                      (underline->isChecked() ? kStyleUnderline : 0u) | (strike->isChecked() ? kStyleStrikeOut : 0u);
        e.FontShadow = shadow->isChecked();
        if (shadowColor->isEnabled())
            e.FontSC = shadowColor->Color();
        if (shadowX->isEnabled())
            e.FontSOX = shadowX->value();
        if (shadowY->isEnabled())
            e.FontSOY = shadowY->value();
        return e;
    }

    TTextEffectSet effect;
    QCheckBox* hasFrame;
    TExportColorButton* frameColor;
    QSpinBox* frameWidth;
    QSpinBox *blankT, *blankL, *blankB, *blankR;
    QComboBox* backType;
    QSpinBox* backTranst;
    TExportColorButton* backColor;
    QSpinBox* charDist;
    QFontComboBox* enFont;
    QFontComboBox* scFont;
    TExportColorButton* fontColor;
    QSpinBox* fontSize;
    QCheckBox *bold, *italic, *underline, *strike;
    QCheckBox* shadow;
    TExportColorButton* shadowColor;
    QSpinBox *shadowX, *shadowY;
    std::vector<QLabel*> units;
};

TFrmExportPicAndVideo_TextEffectSet::TFrmExportPicAndVideo_TextEffectSet(ExportMode mode, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmExportPicAndVideo_TextEffectSet"));
    setWindowTitle(QStringLiteral("文本效果设置"));
    // The prefixes "M" and "D" keep the object names of the two groups' widgets apart.
    m_memo = new TTextEffectEditor(QStringLiteral("注释文本位置及效果设置"), QStringLiteral("M"), this);
    m_date = new TTextEffectEditor(QStringLiteral("日期文本位置及效果设置"), QStringLiteral("D"), this);
    GroupBox_Memo = m_memo;
    GroupBox_Memo->setObjectName(QStringLiteral("GroupBox_Memo"));
    GroupBox_Date = m_date;
    GroupBox_Date->setObjectName(QStringLiteral("GroupBox_Date"));
    Button_Preview = new QPushButton(QStringLiteral("预览"), this);
    Button_Preview->setObjectName(QStringLiteral("Button_Preview"));
    // Only OK keeps autoDefault. Preview and Cancel therefore never become the button Enter
    // presses when they have focus.
    Button_Preview->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("Button_OK"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("Button_Cancel"));
    cancel->setAutoDefault(false);
    connect(Button_Preview, &QPushButton::clicked, this, &TFrmExportPicAndVideo_TextEffectSet::previewRequested);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button_Preview);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The two groups are taller than a small screen; they scroll there, the buttons never do.
    m_groups = new QWidget(this);
    auto* groups = new QVBoxLayout(m_groups);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->addWidget(m_memo);
    groups->addWidget(m_date);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox_Groups"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The groups widget follows the viewport size. FitInto sets the viewport size through the
    // scroll area's minimum size.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidget(m_groups);
    m_buttons = buttons;
    auto* root = new QVBoxLayout(this);
    root->addWidget(m_scroll, 1);
    root->addLayout(buttons);
    // The unit labels get their text here. Preview starts disabled until a caller enables it.
    SetMode(mode);
    SetPreviewEnabled(false);
}

void TFrmExportPicAndVideo_TextEffectSet::SetMode(ExportMode mode)
{
    m_memo->setUnit(unitText(mode));
    m_date->setUnit(unitText(mode));
}

void TFrmExportPicAndVideo_TextEffectSet::SetEffects(const TTextEffectSet& memo, const TTextEffectSet& date)
{
    m_memo->set(memo);
    m_date->set(date);
}

TTextEffectSet TFrmExportPicAndVideo_TextEffectSet::MemoEffect() const
{
    return m_memo->get();
}

TTextEffectSet TFrmExportPicAndVideo_TextEffectSet::DateEffect() const
{
    return m_date->get();
}

// Hiding a group changes the groups' size hint, so the window is refitted at once. screen() can be
// null before the window exists, so the primary screen is the fallback.
void TFrmExportPicAndVideo_TextEffectSet::ShowGroups(bool memo, bool date)
{
    m_memo->setVisible(memo);
    m_date->setVisible(date);
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s)
        FitInto(s->availableGeometry());
}

void TFrmExportPicAndVideo_TextEffectSet::FitInto(const QRect& work)
{
    // The style's fonts and margins decide the groups' size; sizes read before polishing are stale.
    ensurePolished();
    // Drops cached size hints so that newly hidden or shown groups and the current unit texts are
    // measured.
    for (QLayout* l : findChildren<QLayout*>())
        l->invalidate();
    // The frame the window manager adds; before the first show it is not known, so a title bar
    // and thin borders are allowed for.
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // The fallback frame is derived from style metrics. For example, a frame width of 2 and a
    // title bar height of 20 give 4 pixels on the sides and bottom and 24 on top.
    if (frame.isNull()) {
        const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 2;
        frame = QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + border, border, border);
    }
    const QMargins m = layout()->contentsMargins();
    // chromeWidth and chromeHeight are everything around the scroll area. Height also counts the
    // spacing and the button row, which stay visible outside the scroll area.
    const int chromeWidth = m.left() + m.right() + frame.left() + frame.right();
    const int chromeHeight =
        m.top() + m.bottom() + layout()->spacing() + m_buttons->sizeHint().height() + frame.top() + frame.bottom();
    const QSize content = m_groups->sizeHint().expandedTo(m_groups->minimumSizeHint());
    const int roomWidth = std::max(1, work.width() - chromeWidth);
    const int roomHeight = std::max(1, work.height() - chromeHeight);
    // The scroll bar width is added only when vertical scrolling happens, because the vertical bar
    // then takes width from the content. For example, content 700×900 in a room of 1000×700
    // scrolls, so the area becomes (700 + bar)×700.
    const bool scrolls = content.height() > roomHeight;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    const QSize area(std::min(content.width() + (scrolls ? bar : 0), roomWidth), std::min(content.height(), roomHeight));
    // The minimum size forces the dialog layout to give the scroll area this much space. Resetting
    // the maximum removes any cap left by an earlier fit.
    m_scroll->setMinimumSize(area);
    m_scroll->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    layout()->activate();
    // The client size is the area plus margins, spacing and buttons, minus the frame. It is never
    // smaller than the layout's own minimum.
    const QSize size = layout()->totalMinimumSize().expandedTo(area + QSize(chromeWidth - frame.left() - frame.right(),
                                                                            chromeHeight - frame.top() - frame.bottom()));
    // The client is capped so that it and the frame fit the work area. This cap can undercut the
    // layout minimum on a very small screen.
    const QSize client =
        size.boundedTo(QSize(work.width() - frame.left() - frame.right(), work.height() - frame.top() - frame.bottom()));
    // pos() is the frame's corner; the client rectangle is set, so the frame lands inside even
    // where the window manager keeps the client where it was asked to be.
    const int outerWidth = client.width() + frame.left() + frame.right();
    const int outerHeight = client.height() + frame.top() + frame.bottom();
    // Until the window is shown its pos() is the client corner this placed last time; it stands
    // for the frame corner placed then.
    const QPoint wanted = pos() == m_placedClient ? m_placedFrame : pos();
    // std::max keeps the upper bound from falling below the left edge, so a window wider than the
    // work area pins to the left. For example, a work area at 0 that is 1920 wide, an outer width
    // of 800 and a wanted x of 1500 give x = 1120.
    const int x = std::clamp(wanted.x(), work.left(), std::max(work.left(), work.left() + work.width() - outerWidth));
    const int y = std::clamp(wanted.y(), work.top(), std::max(work.top(), work.top() + work.height() - outerHeight));
    // setGeometry takes the client rectangle, so the client is offset from the frame corner by the
    // frame margins.
    setGeometry(QRect(QPoint(x + frame.left(), y + frame.top()), client));
    m_placedFrame = QPoint(x, y);
    // Records what pos() reports right after placing the window. The next call can then tell an
    // unmoved, unshown window and reuse m_placedFrame.
    m_placedClient = pos();
}

void TFrmExportPicAndVideo_TextEffectSet::showEvent(QShowEvent* event)
{
    // The place asked for (the effect button's height) may leave the buttons off the screen.
    const QScreen* s = QGuiApplication::screenAt(pos());
    if (!s)
        s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s)
        FitInto(s->availableGeometry());
    // Fitting happens before the base show handling, so the window first appears at its fitted
    // size and place.
    QDialog::showEvent(event);
}

void TFrmExportPicAndVideo_TextEffectSet::SetPreviewEnabled(bool on)
{
    Button_Preview->setEnabled(on);
}

} // namespace kx::exporter::ui
