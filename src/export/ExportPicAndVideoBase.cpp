/*
 * Keeps the stamp text effects and the week-day names for the print or video export, and turns a
 * date format into lines of text. SetMode picks the store section ("ExportPic" or "ExportVideo")
 * and reloads the week names and the four slots, each starting from the built-in look with stored
 * values laid over it. ParseDateFormat fills m_pattern, which FormatDateLines then walks, so a
 * format must be parsed before dates are formatted. An empty or refused format leaves no pattern
 * and so gives no lines.
 */
#include "export/ExportPicAndVideoBase.h"

#include "settings/VxRegistryControl.h"
#include "common/base/Helpers.h"

#include <limits>

namespace kx::exporter {

namespace {

const char* const kPrintWeekNames[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
const char* const kVideoWeekNames[] = {"一", "二", "三", "四", "五", "六", "日"};

// Only the last two digits are kept: 1999 gives "99" and 7 gives "07".
QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v % 100, 2, 10, QLatin1Char('0'));
}

// A field of the date text, 0 when it is not a number.
int numberAt(const QString& text, int from, int length)
{
    bool ok = false;
    const int v = text.mid(from, length).toInt(&ok);
    return ok ? v : 0;
}

} // namespace

CExportPicAndVideoBase::CExportPicAndVideoBase(settings::TVxRegistryControl& store, ExportMode mode) : m_store(store)
{
    SetMode(mode);
}

// slot indexes the four names directly, so it must be 0 to 3.
QString CExportPicAndVideoBase::SlotName(int slot)
{
    static const char* const names[] = {"HM", "SM", "HD", "SD"};
    return QString::fromLatin1(names[slot]);
}

QString CExportPicAndVideoBase::slotSection(int slot) const
{
    // For example, slot HM in print mode is read and written under "ExportPic\TextEffect\HM".
    return m_section + QStringLiteral("\\TextEffect\\") + SlotName(slot);
}

void CExportPicAndVideoBase::SetMode(ExportMode mode)
{
    m_mode = mode;
    m_section = mode == ExportMode::Print ? QStringLiteral("ExportPic") : QStringLiteral("ExportVideo");
    // Changing the mode drops any unsaved slot or week-name edits, since all of them are read
    // again from the store.
    LoadWeekNames();
    for (int slot = 0; slot < kSlotCount; ++slot)
        ResetSlot(slot, true);
}

TTextEffectSet CExportPicAndVideoBase::BuiltInSlot(ExportMode mode, int slot)
{
    // HM and SM are the memo slots, and SM and SD the portrait ones. Only the portrait memo runs
    // vertically; memos sit top left and dates bottom right.
    const bool memo = slot == kSlotHM || slot == kSlotSM;
    const bool portrait = slot == kSlotSM || slot == kSlotSD;
    TTextEffectSet e;
    e.FrameColor = Rgb(253, 53, 53);
    e.FrameWidth = 1;
    e.BackTranst = 50;
    e.BackColor = Rgb(255, 255, 230);
    e.FontStyle = kStyleBold;
    e.EnFontName = QStringLiteral("Times New Roman");
    e.SCFontName = QStringLiteral("宋体");
    e.DispDirect = memo && portrait ? kDirectVertical : kDirectHorizontal;
    e.DispPos = memo ? kPosTopLeft : kPosBottomRight;
    // Print gives a large unframed white memo on a transparent back, and a small framed red date
    // on a semi-transparent back. Video gives every slot white shadowed text on a transparent
    // back, with portrait slots 40 from the first edge instead of 60.
    if (mode == ExportMode::Print) {
        e.EdgeDist1 = 50;
        e.EdgeDist2 = 35;
        e.CharDist = memo ? 0 : 1;
        e.HasFrame = !memo;
        e.BackType = memo ? kBackTransparent : kBackSemiTransparent;
        e.FontSize = memo ? 30 : 12;
        e.FontColor = memo ? Rgb(255, 255, 255) : Rgb(253, 53, 53);
        e.FontShadow = false;
        e.FontSC = Rgb(64, 64, 64);
        e.FontSOX = e.FontSOY = 2;
        e.EdgeBlankL = e.EdgeBlankT = e.EdgeBlankR = e.EdgeBlankB = 8;
    } else {
        e.EdgeDist1 = portrait ? 40 : 60;
        e.EdgeDist2 = 60;
        e.CharDist = 0;
        e.HasFrame = false;
        e.BackType = kBackTransparent;
        e.FontSize = 16;
        e.FontColor = Rgb(255, 255, 255);
        e.FontShadow = true;
        e.FontSC = Rgb(255, 0, 0);
        e.FontSOX = e.FontSOY = 1;
        e.EdgeBlankL = e.EdgeBlankT = e.EdgeBlankR = e.EdgeBlankB = 2;
    }
    return e;
}

void CExportPicAndVideoBase::ResetSlot(int slot, bool load)
{
    TTextEffectSet& e = Slots[size_t(slot)];
    e = BuiltInSlot(m_mode, slot);
    if (!load)
        return;
    const QString s = slotSection(slot);
    // Each read passes the built-in value as its default, so a key that was never stored keeps the
    // built-in look.
    auto integer = [&](const char* name, std::int32_t& field) {
        field = m_store.ReadInteger(s, QString::fromLatin1(name), field);
    };
    auto colour = [&](const char* name, TColorRef& field) {
        field = TColorRef(m_store.ReadInteger(s, QString::fromLatin1(name), std::int32_t(field)));
    };
    integer("DispDirect", e.DispDirect);
    integer("DispPos", e.DispPos);
    integer("EdgeDist1", e.EdgeDist1);
    integer("EdgeDist2", e.EdgeDist2);
    integer("CharDist", e.CharDist);
    colour("FrameColor", e.FrameColor);
    e.FrameWidth = std::int16_t(m_store.ReadInteger(s, QStringLiteral("FrameWidth"), e.FrameWidth));
    integer("EdgeBlankL", e.EdgeBlankL);
    integer("EdgeBlankT", e.EdgeBlankT);
    integer("EdgeBlankR", e.EdgeBlankR);
    integer("EdgeBlankB", e.EdgeBlankB);
    integer("BackType", e.BackType);
    integer("BackTranst", e.BackTranst);
    colour("BackColor", e.BackColor);
    integer("FontSize", e.FontSize);
    colour("FontColor", e.FontColor);
    colour("FontSC", e.FontSC);
    integer("FontSOX", e.FontSOX);
    integer("FontSOY", e.FontSOY);
    e.HasFrame = m_store.ReadBool(s, QStringLiteral("HasFrame"), e.HasFrame);
    e.FontShadow = m_store.ReadBool(s, QStringLiteral("FontShadow"), e.FontShadow);
    // A style member that was never stored is off, although the built-in look is bold.
    e.FontStyle = 0;
    if (m_store.ReadBool(s, QStringLiteral("FontBold"), false))
        e.FontStyle |= kStyleBold;
    if (m_store.ReadBool(s, QStringLiteral("FontItalic"), false))
        e.FontStyle |= kStyleItalic;
    if (m_store.ReadBool(s, QStringLiteral("FontUL"), false))
        e.FontStyle |= kStyleUnderline;
    if (m_store.ReadBool(s, QStringLiteral("FontSO"), false))
        e.FontStyle |= kStyleStrikeOut;
    e.EnFontName = m_store.ReadString(s, QStringLiteral("EnFontName"), e.EnFontName);
    e.SCFontName = m_store.ReadString(s, QStringLiteral("SCFontName"), e.SCFontName);
}

void CExportPicAndVideoBase::SaveSlot(int slot)
{
    const TTextEffectSet& e = Slots[size_t(slot)];
    const QString s = slotSection(slot);
    auto integer = [&](const char* name, std::int32_t v) { m_store.WriteInteger(s, QString::fromLatin1(name), v); };
    auto boolean = [&](const char* name, bool v) { m_store.WriteBool(s, QString::fromLatin1(name), v); };
    integer("DispDirect", e.DispDirect);
    integer("DispPos", e.DispPos);
    // A distance the position does not use keeps what was stored before.
    if (e.DispPos != kPosCentreSecond)
        integer("EdgeDist1", e.EdgeDist1);
    if (e.DispPos != kPosCentreFirst)
        integer("EdgeDist2", e.EdgeDist2);
    integer("CharDist", e.CharDist);
    boolean("HasFrame", e.HasFrame);
    // Frame colour and width are written only with a frame, the back's transparency only for a
    // semi-transparent back, the back colour unless it is transparent, and the shadow's colour and
    // offsets only with a shadow. Values left unwritten keep what the store already had, and
    // ResetSlot reads them back as such.
    if (e.HasFrame) {
        integer("FrameColor", std::int32_t(e.FrameColor));
        integer("FrameWidth", e.FrameWidth);
    }
    integer("EdgeBlankL", e.EdgeBlankL);
    integer("EdgeBlankT", e.EdgeBlankT);
    integer("EdgeBlankR", e.EdgeBlankR);
    integer("EdgeBlankB", e.EdgeBlankB);
    integer("BackType", e.BackType);
    if (e.BackType == kBackSemiTransparent)
        integer("BackTranst", e.BackTranst);
    if (e.BackType != kBackTransparent)
        integer("BackColor", std::int32_t(e.BackColor));
    integer("FontSize", e.FontSize);
    m_store.WriteString(s, QStringLiteral("EnFontName"), e.EnFontName);
    m_store.WriteString(s, QStringLiteral("SCFontName"), e.SCFontName);
    integer("FontColor", std::int32_t(e.FontColor));
    // Each style bit has its own key, matching the four flags ResetSlot rebuilds FontStyle from.
    boolean("FontBold", e.FontStyle & kStyleBold);
    boolean("FontItalic", e.FontStyle & kStyleItalic);
    boolean("FontUL", e.FontStyle & kStyleUnderline);
    boolean("FontSO", e.FontStyle & kStyleStrikeOut);
    boolean("FontShadow", e.FontShadow);
    if (e.FontShadow) {
        integer("FontSC", std::int32_t(e.FontSC));
        integer("FontSOX", e.FontSOX);
        integer("FontSOY", e.FontSOY);
    }
}

void CExportPicAndVideoBase::LoadWeekNames()
{
    const QString s = m_section + QStringLiteral("\\WeekName");
    const char* const* defaults = m_mode == ExportMode::Print ? kPrintWeekNames : kVideoWeekNames;
    // WeekNames uses indices 1 to 7, Monday first by the defaults, stored under keys Name01 to
    // Name07; index 0 is not filled here.
    for (int i = 1; i <= 7; ++i)
        WeekNames[size_t(i)] =
            m_store.ReadString(s, QStringLiteral("Name%1").arg(i, 2, 10, QLatin1Char('0')), QString::fromUtf8(defaults[i - 1]));
}

void CExportPicAndVideoBase::SaveWeekNames()
{
    const QString s = m_section + QStringLiteral("\\WeekName");
    for (int i = 1; i <= 7; ++i)
        m_store.WriteString(s, QStringLiteral("Name%1").arg(i, 2, 10, QLatin1Char('0')), WeekNames[size_t(i)]);
}

bool CExportPicAndVideoBase::CheckDateField(const QString& field)
{
    // Fields are trimmed and compared without regard to case. Accepted are "R:" followed only by
    // digits (including none at all), "Y:2", "Y:4", or one of D, H, I, M, S, W alone. So " r:15 "
    // passes, while "Y:3", "MM" or a bare "R" fail.
    const QString f = field.trimmed().toUpper();
    if (f.startsWith(QLatin1String("R:"))) {
        for (int i = 2; i < f.size(); ++i) {
            if (f[i] < QLatin1Char('0') || f[i] > QLatin1Char('9'))
                return false;
        }
        return true;
    }
    if (f == QLatin1String("Y:2") || f == QLatin1String("Y:4"))
        return true;
    return f.size() == 1 && QStringLiteral("DHIMSW").contains(f[0]);
}

int CExportPicAndVideoBase::ParseDateFormat(const QString& format)
{
    // The pattern is cleared first and again on every failure, so a refused format never leaves
    // any part of itself behind.
    m_pattern.clear();
    if (format.isEmpty())
        return kDateFormatEmpty;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty())
            m_pattern.push_back({TOneDFPatternInExport::Literal, literal, 0});
        literal.clear();
    };
    auto fail = [&](int error) {
        m_pattern.clear();
        return error;
    };
    int i = 0;
    while (i < format.size()) {
        // The limit is checked before each character against the entries pushed so far; text still
        // gathering into a literal is not yet counted.
        if (m_pattern.size() > 17)
            return fail(kDateFormatTooLong);
        const QChar c = format[i];
        if (c == QLatin1Char('<')) {
            const int close = format.indexOf(QLatin1Char('>'), i + 1);
            // A missing closing bracket, or an empty "<>", is a bracket error. A "<" inside a
            // field ends up in its body and fails as a bad field.
            if (close < 0 || close == i + 1)
                return fail(kDateFormatBrackets);
            const QString body = format.mid(i + 1, close - i - 1);
            if (!CheckDateField(body))
                return fail(kDateFormatBadField);
            flushLiteral();
            const QString f = body.trimmed().toUpper();
            TOneDFPatternInExport e;
            // Only R reaches the default branch, since CheckDateField has already refused every
            // other first letter.
            switch (f[0].unicode()) {
            // Text keeps "2" or "4", the digit count that FormatDateLines writes.
            case 'Y': e.kind = TOneDFPatternInExport::Year; e.Text = f.mid(2); break;
            case 'M': e.kind = TOneDFPatternInExport::Month; break;
            case 'D': e.kind = TOneDFPatternInExport::Day; break;
            case 'H': e.kind = TOneDFPatternInExport::Hour; break;
            case 'I': e.kind = TOneDFPatternInExport::Minute; break;
            case 'S': e.kind = TOneDFPatternInExport::Second; break;
            case 'W': e.kind = TOneDFPatternInExport::WeekName; break;
            default: {
                // A break without a number leaves no gap; one past the largest gap is refused
                // like any bad field (its digits may not even fit a number).
                e.kind = TOneDFPatternInExport::LineBreak;
                const QString digits = f.mid(2);
                bool ok = digits.isEmpty();
                const qlonglong n = ok ? 0 : digits.toLongLong(&ok);
                if (!ok || n > kMaxLineGap)
                    return fail(kDateFormatBadField);
                e.Value = int(n);
                break;
            }
            }
            m_pattern.push_back(e);
            i = close + 1;
            continue;
        }
        // A ">" outside a field is refused; all other text between fields, spaces included,
        // becomes literal text.
        if (c == QLatin1Char('>'))
            return fail(kDateFormatBrackets);
        literal += c;
        ++i;
    }
    // Example: "<Y:4>/<M>/<D><R:10><H>:<I>" gives year, "/", month, "/", day, a break with gap 10,
    // hour, ":", minute: nine entries and one break.
    flushLiteral();
    int breaks = 0;
    for (const TOneDFPatternInExport& e : m_pattern)
        breaks += e.kind == TOneDFPatternInExport::LineBreak;
    return breaks > kMaxLineBreaks ? kDateFormatTooManyLines : kDateFormatOk;
}

void CExportPicAndVideoBase::FormatDateLines(TDateDispText& lines, const QString& dateText, int resolution) const
{
    lines.Lines.clear();
    const QString t = dateText.trimmed();
    // The date text needs at least 19 characters. Its fields are read at fixed places, as
    // FixedDateText lays them out: year at 0, month 5, day 8, hour 11, minute 14 and second 17.
    // The separators are not checked.
    if (t.size() <= 18)
        return;
    const int year = numberAt(t, 0, 4), month = numberAt(t, 5, 2), day = numberAt(t, 8, 2);
    const int hour = numberAt(t, 11, 2), minute = numberAt(t, 14, 2), second = numberAt(t, 17, 2);
    QString current;
    // A break closes the current line with its gap. Lines past kMaxLines are dropped, but their
    // text is still cleared so it does not run into the next line.
    auto endLine = [&](int gap) {
        if (int(lines.Lines.size()) < TDateDispText::kMaxLines)
            lines.Lines.push_back({current, 0, 0, gap});
        current.clear();
    };
    for (const TOneDFPatternInExport& e : m_pattern) {
        switch (e.kind) {
        case TOneDFPatternInExport::Literal: current += e.Text; break;
        case TOneDFPatternInExport::Year:
            current += e.Text == QLatin1String("2") ? twoDigits(year)
                                                    : QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
            break;
        case TOneDFPatternInExport::Month: current += twoDigits(month); break;
        case TOneDFPatternInExport::Day: current += twoDigits(day); break;
        case TOneDFPatternInExport::Hour: current += twoDigits(hour); break;
        case TOneDFPatternInExport::Minute: current += twoDigits(minute); break;
        case TOneDFPatternInExport::Second: current += twoDigits(second); break;
        case TOneDFPatternInExport::WeekName: {
            // A DayOfWeek result outside 1 to 7 adds no name.
            const int w = base::DayOfWeek(year, month, day);
            if (w >= 1 && w <= 7)
                current += WeekNames[size_t(w)];
            break;
        }
        case TOneDFPatternInExport::LineBreak:
            // Print gaps are tenths of a millimetre, converted at the export resolution; video
            // gaps are used as given.
            endLine(m_mode == ExportMode::Print ? TenthMmToPixels(e.Value, resolution) : e.Value);
            break;
        }
    }
    // Trailing text makes a last line with no gap; a format ending in a break adds no empty line.
    if (!current.isEmpty())
        endLine(0);
}

void CExportPicAndVideoBase::MemoLines(TDateDispText& lines, const QString& memo)
{
    lines.Lines.clear();
    // This always gives exactly one line, even for an empty memo.
    lines.Lines.push_back({memo, 0, 0, 0});
}

QString CExportPicAndVideoBase::WeekNameHint() const
{
    QString hint;
    for (int i = 1; i <= 7; ++i) {
        // The print defaults give "1-[星期一] 2-[星期二] 3-[星期三]", then a line break, then 4 to 6,
        // another line break, then 7.
        hint += QStringLiteral("%1-[").arg(i) + WeekNames[size_t(i)] + QLatin1Char(']');
        if (i < 7)
            hint += (i % 3 == 0) ? QStringLiteral(" \r\n") : QStringLiteral(" ");
    }
    return hint;
}

QString CExportPicAndVideoBase::FixedDateText(int year, int month, int day, int hour, int minute, int second)
{
    // With a four-digit year the result is 19 characters, so it fits the places FormatDateLines
    // reads. For example, hour 14, minute 7 and second 9 end it in "14:07:09".
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'));
}

void CExportPicAndVideoBase::CopyEffect(TTextEffectSet& target, const TTextEffectSet& source, bool keepPlacement)
{
    // target is copied first, so the kept placement is its own even when source and target are the
    // same object. Only direction, position and the two edge distances are kept; every other
    // member comes from source.
    const TTextEffectSet kept = target;
    target = source;
    if (keepPlacement) {
        target.DispDirect = kept.DispDirect;
        target.DispPos = kept.DispPos;
        target.EdgeDist1 = kept.EdgeDist1;
        target.EdgeDist2 = kept.EdgeDist2;
    }
}

} // namespace kx::exporter
