/*
 * Keeps the EXIF panel's ten display groups as doubly linked chains threaded through the engine's
 * item table, with each group's head, colours and flags held here. Group 0 uses the
 * PrevInAll/NextInAll links and holds a full ordering; groups 1..9 share the
 * PrevInGroup/NextInGroup links and the item's Group field, and SetGroupChain keeps an item in at
 * most one of them. Chains and colours are loaded from and saved to the settings store, and each
 * option setter writes its value and refills a panel that is showing. FillPanel writes lines of
 * the form group digit, item digits, title, ";", value into the target list, whose delegate parses
 * them back and calls DrawPanelLine.
 */
#include "browse/exifpanel/ExifPanelModel.h"

#include "settings/VxRegistryControl.h"
#include "browse/exifpanel/ExifPanelList.h"
#include "exif/ExifInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>

#include <algorithm>

namespace kx::browse {

using kx::exif::CExifInfo;
using kx::exif::ExifItem;
using kx::exif::kExifItemCount;

namespace {

// Each group gets this back colour when groups are loaded, unless a stored colour replaces it.
const QColor kLoadBackColor(189, 189, 255);
const QColor kValueColor(128, 0, 0);
const QColor kHighlightBack(248, 248, 175);
const QColor kGridColor(152, 152, 152);

// Built-in order of group 0.
std::vector<int> defaultGroupZero()
{
    std::vector<int> v = {2,   3,   8,   21,  1,   15,  19,  32,  33,  108, 114, 131, 115, 26, 18, 20, 128,
                          29,  34,  116, 117, 35,  42,  106, 111, 112, 113, 124, 125, 126, 127, 129, 130, 110,
                          105, 107, 109, 123, 119, 118, 120, 121, 122, 37,  43,  44,  25,  31,  4,   5,   6,
                          7,   22,  23,  9,   10,  11,  12,  13,  14,  24,  28,  30,  47,  48,  49,  51,  53,
                          54,  17,  27,  50,  41,  46,  39,  40,  38,  45,  52,  16,  36,  55,  56,  58,  57,
                          61,  64,  65,  67,  59,  66,  70,  71,  72,  73,  62,  63,  60,  69,  68};
    // Items 74 to 104 follow the hand-ordered ones in number order; SetGroupChain drops any
    // repeats.
    for (int i = 74; i <= 104; ++i)
        v.push_back(i);
    return v;
}

bool validItem(int item)
{
    // Items are numbered from 1, and -1 marks a missing link or head, so any number outside this
    // range ends a chain walk.
    return item >= 1 && item <= kExifItemCount;
}

QString fromUtf8(const std::string& s)
{
    // Passing the length decodes the whole std::string rather than stopping at its first null
    // byte.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

int ColorToSetting(const QColor& c)
{
    // Example: QColor(189, 189, 255) packs to 189 | 189 << 8 | 255 << 16 = 0xFFBDBD; alpha is not
    // stored.
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QColor ColorFromSetting(int value)
{
    // Only the low three bytes are read, so the colour comes back opaque.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TExifPanelModel::TExifPanelModel(CExifInfo& engine, kx::settings::TVxRegistryControl& store)
    : m_engine(engine), m_store(store)
{
    // Starting values; SetDefaultGroups then replaces them, group 0 alone hiding items without a
    // value.
    for (int n = 0; n < kExifGroupCount; ++n) {
        m_groups[size_t(n)].BackColor = kLoadBackColor;
        m_groups[size_t(n)].FontColor = Qt::black;
        m_groups[size_t(n)].NoValueDisplayFlag = n != 0;
    }
    SetDefaultGroups();
}

// ---- Chains -------------------------------------------------------------------------------------

void TExifPanelModel::clearLinks()
{
    // Resets every item's group and all four links; the heads in m_groups are left for the caller
    // to reset.
    for (int i = 1; i <= kExifItemCount; ++i) {
        ExifItem& it = m_engine.Items[size_t(i)];
        it.Group = it.PrevInAll = it.NextInAll = it.PrevInGroup = it.NextInGroup = -1;
    }
}

std::vector<int> TExifPanelModel::GroupChain(int n) const
{
    std::vector<int> out;
    if (n < 0 || n >= kExifGroupCount)
        return out;
    int item = m_groups[size_t(n)].Head;
    while (validItem(item) && out.size() < size_t(kExifItemCount)) {
        out.push_back(item);
        const ExifItem& it = m_engine.Items[size_t(item)];
        // Group 0 follows the all-items links, every other group the per-group links.
        item = n == 0 ? it.NextInAll : it.NextInGroup;
    }
    return out;
}

void TExifPanelModel::SetGroupChain(int n, const std::vector<int>& items)
{
    if (n < 0 || n >= kExifGroupCount)
        return;
    // Unlink the old members first.
    for (int item : GroupChain(n)) {
        ExifItem& it = m_engine.Items[size_t(item)];
        if (n == 0) {
            it.PrevInAll = it.NextInAll = -1;
        } else {
            it.PrevInGroup = it.NextInGroup = -1;
            it.Group = -1;
        }
    }
    // Keep each valid item once; in groups 1..9 an item that belongs to another group stays there.
    std::vector<int> chain;
    for (int item : items) {
        if (!validItem(item) || std::find(chain.begin(), chain.end(), item) != chain.end())
            continue;
        // Example: with item 2 already in group 1, SetGroupChain(3, {2, 19}) links only 19 into
        // group 3.
        if (n > 0 && m_engine.Items[size_t(item)].Group > 0)
            continue;
        chain.push_back(item);
    }
    // An empty result leaves Head at -1, which GroupChain reads as an empty chain.
    m_groups[size_t(n)].Head = chain.empty() ? -1 : chain.front();
    for (size_t i = 0; i < chain.size(); ++i) {
        ExifItem& it = m_engine.Items[size_t(chain[i])];
        // Neighbours come from the filtered list, so skipped items leave no gaps in the links.
        const int prev = i > 0 ? chain[i - 1] : -1;
        const int next = i + 1 < chain.size() ? chain[i + 1] : -1;
        if (n == 0) {
            it.PrevInAll = prev;
            it.NextInAll = next;
        } else {
            it.PrevInGroup = prev;
            it.NextInGroup = next;
            it.Group = n;
        }
    }
}

bool TExifPanelModel::InGroupZero(int item) const
{
    if (!validItem(item))
        return false;
    const ExifItem& it = m_engine.Items[size_t(item)];
    // The head of a one-item chain has neither neighbour but is in the chain all the same.
    return it.PrevInAll != -1 || it.NextInAll != -1 || m_groups[0].Head == item;
}

// ---- Settings -----------------------------------------------------------------------------------

void TExifPanelModel::SetDefaultGroups()
{
    // SetGroupChain unlinks only the chain a group holds now, so all links are cleared first, and
    // the heads are then reset so no group walks an item left over from before.
    clearLinks();
    struct Def {
        std::vector<int> items;
        QColor back;
        bool noValue;
    };
    const QColor standard(174, 215, 215);
    // Group 2 lists two items by the engine's names; groups 6..9 start empty.
    const Def defs[kExifGroupCount] = {
        {defaultGroupZero(), standard, false},
        {{2, 3, 8}, standard, true},
        {{kx::exif::item::kDateTimeOriginal, kx::exif::item::kDateTime}, QColor(218, 209, 184), true},
        {{19, 26, 29, 18, 20, 35, 32, 33, 34}, QColor(232, 232, 208), true},
        {{43, 44, 25, 106}, QColor(235, 214, 214), true},
        {{15, 37}, QColor(206, 206, 206), true},
        {{}, standard, true},
        {{}, standard, true},
        {{}, standard, true},
        {{}, standard, true},
    };
    for (int n = 0; n < kExifGroupCount; ++n) {
        TExifDisplayGroup& g = m_groups[size_t(n)];
        g.Head = -1;
        g.DispFlag = true;
        g.BackColor = defs[n].back;
        g.FontColor = Qt::black;
        g.NoValueDisplayFlag = defs[n].noValue;
        SetGroupChain(n, defs[n].items);
    }
}

void TExifPanelModel::LoadGroups()
{
    clearLinks();
    for (TExifDisplayGroup& g : m_groups) {
        g.Head = -1;
        g.DispFlag = true;
        g.BackColor = kLoadBackColor;
        g.FontColor = Qt::black;
    }
    // Set once any group has a stored chain; if none has, the defaults replace everything below.
    bool anyStored = false;
    for (int n = 0; n < kExifGroupCount; ++n) {
        unsigned char buffer[kGroupChainBytes];
        const QString prefix = QStringLiteral("Group%1").arg(n);
        // A result of 0 or less is taken to mean the group has no stored chain, and it stays empty
        // with the load colours.
        const int size = m_store.ReadBinary(kExifInfoSection, prefix + QStringLiteral("Item"), kGroupChainBytes, buffer);
        if (size <= 0)
            continue;
        anyStored = true;
        // Each stored byte is one item number; SetGroupChain drops invalid numbers and repeats,
        // and since groups load in index order, a lower group claims a shared item first.
        SetGroupChain(n, std::vector<int>(buffer, buffer + std::min(size, kGroupChainBytes)));
        TExifDisplayGroup& g = m_groups[size_t(n)];
        // The current values serve as defaults, so a missing entry keeps the load colour, black,
        // DispFlag true, or the NoValueDisplayFlag the group already had.
        g.BackColor = ColorFromSetting(
            m_store.ReadInteger(kExifInfoSection, prefix + QStringLiteral("BackColor"), ColorToSetting(g.BackColor)));
        g.FontColor = ColorFromSetting(
            m_store.ReadInteger(kExifInfoSection, prefix + QStringLiteral("FontColor"), ColorToSetting(g.FontColor)));
        g.DispFlag = m_store.ReadBool(kExifInfoSection, prefix + QStringLiteral("DispFlag"), g.DispFlag);
        g.NoValueDisplayFlag =
            m_store.ReadBool(kExifInfoSection, prefix + QStringLiteral("NoValueDisplayFlag"), g.NoValueDisplayFlag);
    }
    if (!anyStored)
        SetDefaultGroups();
}

void TExifPanelModel::SaveGroups()
{
    // While windows are taken down at exit nothing is saved.
    if (!AppActive())
        return;
    for (int n = 0; n < kExifGroupCount; ++n) {
        const QString prefix = QStringLiteral("Group%1").arg(n);
        std::vector<unsigned char> bytes;
        // Item numbers are written one byte each and at most kGroupChainBytes of them, the size
        // LoadGroups reads back; a longer chain is cut short.
        for (int item : GroupChain(n))
            if (bytes.size() < size_t(kGroupChainBytes))
                bytes.push_back(static_cast<unsigned char>(item));
        const TExifDisplayGroup& g = m_groups[size_t(n)];
        m_store.WriteBinary(kExifInfoSection, prefix + QStringLiteral("Item"), int(bytes.size()), bytes.data());
        m_store.WriteInteger(kExifInfoSection, prefix + QStringLiteral("BackColor"), ColorToSetting(g.BackColor));
        m_store.WriteInteger(kExifInfoSection, prefix + QStringLiteral("FontColor"), ColorToSetting(g.FontColor));
        m_store.WriteBool(kExifInfoSection, prefix + QStringLiteral("DispFlag"), g.DispFlag);
        m_store.WriteBool(kExifInfoSection, prefix + QStringLiteral("NoValueDisplayFlag"), g.NoValueDisplayFlag);
    }
}

void TExifPanelModel::LoadSettings()
{
    // With nothing stored, the all-items view is off and not-default highlighting on; change
    // highlighting is never stored and starts off at each load.
    m_engine.DispAllItem = m_store.ReadBool(kExifInfoSection, QStringLiteral("DispAllItem"), false);
    m_engine.NotDefHL = m_store.ReadBool(kExifInfoSection, QStringLiteral("NotDefHL"), true);
    m_engine.ChangeHighlight = false;
    // The engine mirrors the settings' form; anything but English reads as Chinese.
    auto lang = [this](const char* name) {
        const int stored = m_store.ReadInteger(kExifInfoSection, QLatin1String(name), kx::exif::kLangSettingChinese);
        return kx::exif::LangSetting(kx::exif::LangFromSetting(stored));
    };
    m_engine.NameLang = lang("NameLang");
    m_engine.ValueLang = lang("ValueLang");
    // Groups load after the options, which FillPanel also reads.
    LoadGroups();
}

// ---- Options --------------------------------------------------------------------------------------

bool TExifPanelModel::DispAllItem() const { return m_engine.DispAllItem; }
bool TExifPanelModel::NotDefHL() const { return m_engine.NotDefHL; }
bool TExifPanelModel::ChangeHighlight() const { return m_engine.ChangeHighlight; }
// The engine holds languages in settings form; these getters return kLangEnglish or kLangChinese.
int TExifPanelModel::NameLang() const { return kx::exif::LangFromSetting(m_engine.NameLang); }
int TExifPanelModel::ValueLang() const { return kx::exif::LangFromSetting(m_engine.ValueLang); }

void TExifPanelModel::refillIfShown()
{
    TExifPanelList* list = TargetList();
    // Only a target list that already has lines is refilled, and never during a slide show.
    if (!SlideShowRunning() && list && list->count() > 0)
        FillPanel();
}

void TExifPanelModel::SetDispAllItem(bool on)
{
    // Each setter returns when the value is unchanged, so a repeated value neither writes the
    // store nor refills.
    if (m_engine.DispAllItem == on)
        return;
    m_engine.DispAllItem = on;
    m_store.WriteBool(kExifInfoSection, QStringLiteral("DispAllItem"), on);
    refillIfShown();
}

void TExifPanelModel::SetNotDefHL(bool on)
{
    if (m_engine.NotDefHL == on)
        return;
    m_engine.NotDefHL = on;
    m_store.WriteBool(kExifInfoSection, QStringLiteral("NotDefHL"), on);
    refillIfShown();
}

void TExifPanelModel::SetValueLang(int lang)
{
    // Converting to settings form before comparing makes two spellings of one language compare
    // equal.
    const int v = kx::exif::LangSetting(lang);
    if (m_engine.ValueLang == v)
        return;
    m_engine.ValueLang = v;
    m_store.WriteInteger(kExifInfoSection, QStringLiteral("ValueLang"), v);
    refillIfShown();
}

void TExifPanelModel::SetNameLang(int lang)
{
    const int v = kx::exif::LangSetting(lang);
    if (m_engine.NameLang == v)
        return;
    m_engine.NameLang = v;
    m_store.WriteInteger(kExifInfoSection, QStringLiteral("NameLang"), v);
    refillIfShown();
}

void TExifPanelModel::SetChangeHighlight(bool on)
{
    if (m_engine.ChangeHighlight == on)
        return;
    // Unlike the other options, this one is not written to the store.
    m_engine.ChangeHighlight = on;
    refillIfShown();
}

// ---- Texts ----------------------------------------------------------------------------------------

QString TExifPanelModel::ItemTitle(int item, int lang) const
{
    if (!validItem(item))
        return {};
    const ExifItem& it = m_engine.Items[size_t(item)];
    // Any language other than English selects the Chinese title.
    return fromUtf8(lang == kx::exif::kLangEnglish ? it.KeyName : it.ChineseTitle);
}

QString TExifPanelModel::ItemValueText(int item, int lang) const
{
    // An item without a value gives an empty string, which FillPanel treats as no value.
    if (!validItem(item) || !m_engine.ItemHasValue(item))
        return {};
    return fromUtf8(m_engine.ItemValue(item, lang == kx::exif::kLangEnglish ? kx::exif::kLangEnglish : kx::exif::kLangChinese));
}

QString TExifPanelModel::ItemDescription(int item, int lang) const
{
    if (!validItem(item))
        return {};
    return fromUtf8(m_engine.Items[size_t(item)].Description[lang == kx::exif::kLangEnglish ? kx::exif::kLangEnglish : kx::exif::kLangChinese]);
}

QString TExifPanelModel::PanelLineText(int group, int item) const
{
    // Example: group 3, item 19 gives "3019", then title, ";" and value; TExifPanelList::ParseLine
    // reads these first four characters back.
    return QString::number(group) + QStringLiteral("%1").arg(item, 3, 10, QLatin1Char('0')) +
           ItemTitle(item, NameLang()) + QLatin1Char(';') + ItemValueText(item, ValueLang());
}

QString TExifPanelModel::GetItemHint(int item) const
{
    if (!validItem(item))
        return {};
    // The hint always ends the title with ':'; the value follows only when the item has one.
    QString hint = ItemTitle(item, NameLang()) + QLatin1Char(':');
    if (m_engine.ItemHasValue(item))
        hint += ItemValueText(item, ValueLang());
    return hint;
}

int TExifPanelModel::FindItemByName(const QString& title, int lang) const
{
    // The lowest matching item number wins.
    for (int i = 1; i <= kExifItemCount; ++i)
        if (ItemTitle(i, lang) == title)
            return i;
    return -1;
}

// ---- Panel ----------------------------------------------------------------------------------------

TExifPanelList* TExifPanelModel::TargetList() const
{
    // In full screen with the EXIF panel hidden there is no target, so nothing is filled.
    if (IsFullScreen())
        return FullScreenExifShown() ? FullScreenList : nullptr;
    return MainList;
}

void TExifPanelModel::FillPanel()
{
    TExifPanelList* list = TargetList();
    if (!list)
        return;
    // Updates are off while the list is cleared and filled, then turned back on.
    list->setUpdatesEnabled(false);
    list->clear();
    QStringList lines;
    auto addGroup = [&](int n) {
        // With NoValueDisplayFlag set, a group also lists its items that have no value text.
        const bool showEmpty = m_groups[size_t(n)].NoValueDisplayFlag;
        for (int item : GroupChain(n))
            if (showEmpty || !ItemValueText(item, ValueLang()).isEmpty())
                lines << PanelLineText(n, item);
    };
    // The all-items view shows group 0's chain alone; otherwise groups 1..9 with DispFlag set
    // appear in group order, and group 0's DispFlag is not read.
    if (DispAllItem()) {
        addGroup(0);
    } else {
        for (int n = 1; n < kExifGroupCount; ++n)
            if (m_groups[size_t(n)].DispFlag)
                addGroup(n);
    }
    list->addItems(lines);
    list->setUpdatesEnabled(true);
}

bool TExifPanelModel::ChangeHighlighted(int item) const
{
    // Both the current and the previous picture must have EXIF for a change to show.
    if (!ChangeHighlight() || !m_engine.PrevHasExif || !m_engine.HasExif || !validItem(item))
        return false;
    namespace items = kx::exif::item;
    // Items listed in kTimeStampItems are never highlighted as changed.
    if (std::find(std::begin(items::kTimeStampItems), std::end(items::kTimeStampItems), item) != std::end(items::kTimeStampItems))
        return false;
    const ExifItem& it = m_engine.Items[size_t(item)];
    // The two value slots hold the current and the previous picture; a value that appears or
    // disappears counts as a change, otherwise the English texts are compared.
    const int cur = m_engine.SetIndex();
    const int prev = 1 - cur;
    if (it.HasValue[cur] != it.HasValue[prev])
        return true;
    return it.HasValue[cur] && it.Value[cur][kx::exif::kLangEnglish] != it.Value[prev][kx::exif::kLangEnglish];
}

bool TExifPanelModel::NotDefaultHighlighted(int item) const
{
    if (!NotDefHL() || !m_engine.HasExif || !validItem(item) || !m_engine.ItemHasValue(item))
        return false;
    const ExifItem& it = m_engine.Items[size_t(item)];
    // An item with no default in either slot is never highlighted; otherwise it is when its
    // English value matches neither default.
    if (it.DefaultValue[0].empty() && it.DefaultValue[1].empty())
        return false;
    const std::string& v = m_engine.ItemValue(item, kx::exif::kLangEnglish);
    return v != it.DefaultValue[0] && v != it.DefaultValue[1];
}

void TExifPanelModel::DrawPanelLine(const TExifPanelList& list, QPainter& canvas, const QRect& rect, int group,
                                    int item) const
{
    // The group digit is clamped, so an out-of-range digit draws with group 0's or group 9's
    // colours.
    const TExifDisplayGroup& g = m_groups[size_t(std::clamp(group, 0, kExifGroupCount - 1))];
    const int titleWidth = list.TitleWidth();
    const int valueWidth = list.ValueWidth();
    // Cells come from the header's column widths rather than from the rect's width; any width
    // beyond both columns shows only the back colour.
    const QRect titleCell(rect.left(), rect.top(), titleWidth, rect.height());
    const QRect valueCell(rect.left() + titleWidth, rect.top(), valueWidth, rect.height());

    canvas.save();
    canvas.fillRect(rect, g.BackColor);

    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(Qt::red);
    canvas.setBrush(Qt::yellow);
    // A 5 by 5 marker, vertically centred: at a height of 17 its top sits 6 pixels down.
    canvas.drawEllipse(QRect(rect.left() + 3, rect.top() + (rect.height() - 5) / 2, 5, 5));

    QFont font = list.font();
    font.setBold(false);
    font.setItalic(false);
    canvas.setFont(font);
    canvas.setBrush(Qt::NoBrush);

    // The title is clipped to its own cell so a long one cannot run into the value, and it starts
    // 10 pixels in, past the marker.
    canvas.save();
    canvas.setClipRect(titleCell);
    canvas.setPen(g.FontColor);
    canvas.drawText(titleCell.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    ItemTitle(item, NameLang()) + QLatin1Char(':'));
    canvas.restore();

    const bool highlighted = ChangeHighlighted(item) || NotDefaultHighlighted(item);
    canvas.save();
    canvas.setClipRect(valueCell);
    // A highlighted value draws red on the pale yellow fill; any other value draws dark red on the
    // group colour.
    if (highlighted)
        canvas.fillRect(valueCell, kHighlightBack);
    canvas.setPen(highlighted ? QColor(Qt::red) : kValueColor);
    canvas.drawText(valueCell.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    ItemValueText(item, ValueLang()));
    canvas.restore();

    // Grid: a rule along the bottom and a line on the right edge of each cell.
    canvas.setPen(kGridColor);
    canvas.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    canvas.drawLine(titleCell.right(), rect.top(), titleCell.right(), rect.bottom());
    canvas.drawLine(valueCell.right(), rect.top(), valueCell.right(), rect.bottom());
    canvas.restore();
}

QString TExifPanelModel::PanelCopyText() const
{
    // Only the main list is copied, even in full screen.
    if (!MainList)
        return {};
    QString text;
    qsizetype bytes = 0;
    for (int i = 0; i < MainList->count(); ++i) {
        const QString line = MainList->item(i)->text();
        const qsizetype split = line.indexOf(QLatin1Char(';'));
        // mid(4) drops the group and item digits; a line with no ';' counts as all title with an
        // empty value.
        const QString title = (split < 0 ? line : line.left(split)).mid(4);
        const QString value = split < 0 ? QString() : line.mid(split + 1);
        const QString row = title + QStringLiteral(": ") + value + QStringLiteral("\r\n");
        // The limit counts each row's UTF-8 bytes, CRLF included, and stops before the first row
        // that would pass it, so no row is cut: rows of 100 bytes give 163 rows, 16300 bytes.
        const qsizetype rowBytes = row.toUtf8().size();
        if (bytes + rowBytes > kCopyLimit)
            break;
        bytes += rowBytes;
        text += row;
    }
    return text;
}

bool TExifPanelModel::CopyPanelToClipboard() const
{
    if (!MainList || MainList->count() == 0)
        return false;
    QClipboard* clipboard = QApplication::clipboard();
    // The clipboard is cleared before the new text is set.
    clipboard->clear();
    clipboard->setText(PanelCopyText());
    return true;
}

} // namespace kx::browse
