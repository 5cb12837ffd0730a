/*
 * Keeps up to 30 print sizes in fixed slots, loads and saves them in the store's size section, and
 * lays them out for the drop-down, summary and edit dialog. Sizes are fixed-point inches with
 * margins in tenths of a millimetre; ComputePixels turns them into pixels for a resolution and
 * runs before the pixel fields are read. Every list view goes through Occupied, so a list position
 * counts only named slots and is not a slot number. Loading with nothing stored falls back to the
 * built-in table, and TakeFromEditList rebuilds and saves at once.
 */
#include "export/ExportPicSizeDefine.h"

#include "settings/VxRegistryControl.h"
#include "common/base/NumberFormat.h"
#include "export/ExportUnits.h"

namespace kx::exporter {

namespace {

// A built-in size; the margins run left, top, right, bottom, in tenths of a millimetre.
struct DefaultSize {
    const char* name;
    int widthTenths, heightTenths;  // inches x 10
    int left, top, right, bottom;
};

// The 4R margins are asymmetric on purpose: the print services cut more on the right.
const DefaultSize kDefaults[] = {
    {"原始尺寸", 50, 35, 0, 0, 0, 0}, {"3R", 50, 35, 3, 3, 3, 3}, {"4R", 60, 40, 8, 4, 14, 4},
    {"5R", 70, 50, 3, 3, 3, 3},      {"6R", 80, 60, 0, 0, 0, 0}, {"8R", 100, 80, 0, 0, 0, 0},
    {"8R+", 120, 80, 0, 0, 0, 0},    {"10R", 120, 100, 0, 0, 0, 0}, {"10R+", 150, 100, 0, 0, 0, 0},
};

QString valueName(const char* stem, int slot)
{
    // Value names carry the slot as two digits: stem "Width" and slot 7 give "Width07".
    return QString::fromLatin1(stem) + QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0'));
}

QString mmText(int tenths)
{
    // Tenths of a millimetre as millimetres with at most one decimal: 35 gives "3.5mm", 30 gives
    // "3mm".
    return QString::fromStdString(base::FormatFloat("0.#", tenths / 10.0)) + QStringLiteral("mm");
}

// A fixed-point number of the dialog's columns, rounded to four decimals.
std::int64_t currencyOf(const QString& text)
{
    // "3.5" gives 35000; text that is not a number gives 0.
    return base::RoundToInt(text.trimmed().toDouble() * CExportPicSizeDefine::kCurrencyOne);
}

} // namespace

CExportPicSizeDefine::CExportPicSizeDefine(settings::TVxRegistryControl& store) : m_store(store)
{
    LoadSizes();
}

void CExportPicSizeDefine::ClearSizes()
{
    // Each slot returns to the empty default: no name, so unoccupied, 5 by 3.5 inches, no margins.
    m_slots.fill(TOneExportPicSizeDefine{});
}

void CExportPicSizeDefine::RestoreDefaultSizes()
{
    ClearSizes();
    // The table fills the first slots in order, the original-size entry first, so it becomes
    // position 0; later slots stay empty.
    int n = 0;
    for (const DefaultSize& d : kDefaults) {
        TOneExportPicSizeDefine& s = m_slots[size_t(n++)];
        s.Name = QString::fromUtf8(d.name);
        // kCurrencyOne / 10 is 1000, so 35 tenths of an inch become 35000, that is 3.5 inches.
        s.Width = std::int64_t(d.widthTenths) * (kCurrencyOne / 10);
        s.Height = std::int64_t(d.heightTenths) * (kCurrencyOne / 10);
        s.BLeft = d.left;
        s.BTop = d.top;
        s.BRight = d.right;
        s.BBottom = d.bottom;
    }
}

void CExportPicSizeDefine::LoadSizes()
{
    ClearSizes();
    bool any = false;
    for (int n = 1; n <= kSlotCount; ++n) {
        // Slots count from 1; an empty stored name leaves the slot cleared and none of its other
        // values are read.
        TOneExportPicSizeDefine& s = Slot(n);
        s.Name = m_store.ReadString(kSection, valueName("Name", n));
        if (s.Name.isEmpty())
            continue;
        any = true;
        // Missing values fall back to 5 by 3.5 inches and zero margins.
        s.Width = m_store.ReadCurrency(kSection, valueName("Width", n), 5 * kCurrencyOne);
        s.Height = m_store.ReadCurrency(kSection, valueName("Height", n), 35 * kCurrencyOne / 10);
        s.BLeft = m_store.ReadInteger(kSection, valueName("BLeft", n), 0);
        s.BRight = m_store.ReadInteger(kSection, valueName("BRight", n), 0);
        s.BTop = m_store.ReadInteger(kSection, valueName("BTop", n), 0);
        s.BBottom = m_store.ReadInteger(kSection, valueName("BBottom", n), 0);
    }
    // Only when no slot has a name; the built-in table is not written back here.
    if (!any)
        RestoreDefaultSizes();
}

void CExportPicSizeDefine::SaveSizes()
{
    for (int n = 1; n <= kSlotCount; ++n) {
        const TOneExportPicSizeDefine& s = Slot(n);
        // The name is written even for an empty slot, so a removed size is stored as empty and
        // LoadSizes skips its old values.
        m_store.WriteString(kSection, valueName("Name", n), s.Name);
        if (!s.Occupied())
            continue;
        m_store.WriteCurrency(kSection, valueName("Width", n), s.Width);
        m_store.WriteCurrency(kSection, valueName("Height", n), s.Height);
        m_store.WriteInteger(kSection, valueName("BLeft", n), s.BLeft);
        m_store.WriteInteger(kSection, valueName("BRight", n), s.BRight);
        m_store.WriteInteger(kSection, valueName("BTop", n), s.BTop);
        m_store.WriteInteger(kSection, valueName("BBottom", n), s.BBottom);
    }
}

void CExportPicSizeDefine::ComputePixels(int resolution)
{
    for (TOneExportPicSizeDefine& s : m_slots) {
        // Paper sides are truncated: a print service never gets more pixels than the paper holds.
        s.WidthPx = std::int32_t(std::int64_t(resolution) * s.Width / kCurrencyOne);
        s.HeightPx = std::int32_t(std::int64_t(resolution) * s.Height / kCurrencyOne);
        s.BLeftPx = TenthMmToPixels(s.BLeft, resolution);
        s.BTopPx = TenthMmToPixels(s.BTop, resolution);
        s.BRightPx = TenthMmToPixels(s.BRight, resolution);
        s.BBottomPx = TenthMmToPixels(s.BBottom, resolution);
    }
}

std::vector<const TOneExportPicSizeDefine*> CExportPicSizeDefine::Occupied() const
{
    // The pointers point into the member array and live as long as this object; with slot 2 empty,
    // slot 3 is position 1.
    std::vector<const TOneExportPicSizeDefine*> list;
    for (const TOneExportPicSizeDefine& s : m_slots) {
        if (s.Occupied())
            list.push_back(&s);
    }
    return list;
}

const TOneExportPicSizeDefine* CExportPicSizeDefine::AtPosition(int position) const
{
    // The occupied list is rebuilt on each call.
    const auto list = Occupied();
    return position >= 0 && position < int(list.size()) ? list[size_t(position)] : nullptr;
}

int CExportPicSizeDefine::PositionOf(const QString& name) const
{
    const auto list = Occupied();
    for (size_t i = 0; i < list.size(); ++i) {
        // The first match in list order wins.
        if (list[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool CExportPicSizeDefine::IsOriginalSize(int position) const
{
    const TOneExportPicSizeDefine* s = AtPosition(position);
    // Position 0 counts as original size whatever its name, as do negative positions and positions
    // past the list.
    return position <= 0 || !s || s->Name == kOriginalSizeName;
}

QString CExportPicSizeDefine::InchText(std::int64_t currency)
{
    // 35000 gives "3.5", 50000 gives "5".
    return QString::fromStdString(base::FormatFloat("0.###", double(currency) / kCurrencyOne));
}

QStringList CExportPicSizeDefine::ComboLines() const
{
    QStringList lines;
    for (const TOneExportPicSizeDefine* s : Occupied()) {
        if (s->Name == kOriginalSizeName)
            lines << s->Name;
        else
            lines << s->Name + QLatin1Char('(') + InchText(s->Width) + QStringLiteral(" x ") + InchText(s->Height)
                         + QStringLiteral("寸)");
    }
    return lines;
}

std::vector<QStringList> CExportPicSizeDefine::SummaryRows() const
{
    std::vector<QStringList> rows;
    for (const TOneExportPicSizeDefine* s : Occupied()) {
        if (s->Name == kOriginalSizeName) {
            rows.push_back({s->Name, QStringLiteral("-"), QStringLiteral("-")});
            continue;
        }
        // The margin column lists left, right, top, bottom.
        rows.push_back({s->Name, InchText(s->Width) + QLatin1Char('x') + InchText(s->Height) + QStringLiteral("寸"),
                        QStringLiteral("%1,%2,%3,%4").arg(s->BLeft).arg(s->BRight).arg(s->BTop).arg(s->BBottom)});
    }
    return rows;
}

QString CExportPicSizeDefine::SummaryTooltip(int position) const
{
    const auto rows = SummaryRows();
    const TOneExportPicSizeDefine* s = AtPosition(position);
    if (!s)
        return {};
    const QString crlf = QStringLiteral("\r\n");
    // Rows follow Occupied's order, and a non-null size shows the position is within them, so the
    // row exists.
    QString tip = s->Name + crlf + rows[size_t(position)][1];
    // Position 0 gets only name and size; others add the four margins in millimetres, one
    // CRLF-separated line each.
    if (position > 0) {
        tip += crlf + QStringLiteral("左边边缘空白: ") + mmText(s->BLeft) + crlf + QStringLiteral("右边边缘空白: ")
            + mmText(s->BRight) + crlf + QStringLiteral("上边边缘空白: ") + mmText(s->BTop) + crlf
            + QStringLiteral("下边边缘空白: ") + mmText(s->BBottom);
    }
    return tip;
}

std::vector<TSizeEditRow> CExportPicSizeDefine::EditRows() const
{
    std::vector<TSizeEditRow> rows;
    const QString dash = QStringLiteral("-");
    for (const TOneExportPicSizeDefine* s : Occupied()) {
        if (s->Name == kOriginalSizeName)
            rows.push_back({s->Name, dash, dash, dash, dash, dash, dash});
        else
            rows.push_back({s->Name, InchText(s->Width), InchText(s->Height), QString::number(s->BLeft),
                            QString::number(s->BRight), QString::number(s->BTop), QString::number(s->BBottom)});
    }
    return rows;
}

void CExportPicSizeDefine::TakeFromEditList(const std::vector<TSizeEditRow>& rows)
{
    ClearSizes();
    // Row k fills slot k+1; rows beyond 30 are dropped.
    const int count = std::min(int(rows.size()), kSlotCount);
    for (int k = 0; k < count; ++k) {
        const TSizeEditRow& row = rows[size_t(k)];
        TOneExportPicSizeDefine& s = m_slots[size_t(k)];
        s.Name = row.name.trimmed();
        // The original-size row keeps only its name; size and margins stay at the cleared
        // defaults.
        if (s.Name == kOriginalSizeName)
            continue;
        // A row with an empty name is still parsed but stays unoccupied, so it is neither listed
        // nor saved.
        s.Width = currencyOf(row.width);
        s.Height = currencyOf(row.height);
        s.BLeft = row.left.trimmed().toInt();
        s.BRight = row.right.trimmed().toInt();
        s.BTop = row.top.trimmed().toInt();
        s.BBottom = row.bottom.trimmed().toInt();
    }
    // An empty list brings back the built-in table before saving.
    if (count == 0)
        RestoreDefaultSizes();
    SaveSizes();
}

} // namespace kx::exporter
