/*
 * Turns a rename pattern into a list of elements, either literal runs or angle-bracket fields, and
 * answers questions about that list for the rename run. Parse fills m_elements, and parseField
 * maps each field's text to a kind. For counters, parseField reads begin, step and width through
 * parseBounded. NeedsTime, NeedsMaker, NeedsModel and ResetUnit only scan the stored list, so they
 * reflect the last Parse call. Counter elements carry a current value that ResetCounters and
 * RestartCounters rewrite in place.
 */
#include "filetools/RenamePattern.h"

namespace kx::filetools {

namespace {

// A decimal number of digits only, within [lo, hi].
bool parseBounded(const QString& text, std::int64_t lo, std::int64_t hi, std::int64_t& out)
{
    // Text longer than ten digits is refused before the loop, so the value stays below
    // 10,000,000,000 and the 64-bit sum cannot overflow.
    if (text.isEmpty() || text.size() > 10)
        return false;
    std::int64_t v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    if (v < lo || v > hi)
        return false;
    out = v;
    return true;
}

} // namespace

bool TRenamePattern::IsForbidden(QChar c)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    return forbidden.contains(c);
}

bool TRenamePattern::parseField(const QString& inner, PatternElement& e)
{
    // Fields match in any letter case and with surrounding spaces, so "< y:4 >" reads as Year4.
    const QString f = inner.trimmed().toUpper();
    struct Simple {
        const char* text;
        ElementKind kind;
    };
    static const Simple simple[] = {
        {"Y:4", ElementKind::Year4}, {"Y:2", ElementKind::Year2}, {"M", ElementKind::Month},
        {"D", ElementKind::Day},     {"H", ElementKind::Hour},    {"I", ElementKind::Minute},
        {"S", ElementKind::Second},  {"F", ElementKind::Maker},   {"E", ElementKind::Model},
        {"N", ElementKind::OldName}, {"UN", ElementKind::OldNameUpper}, {"LN", ElementKind::OldNameLower},
    };
    for (const Simple& s : simple) {
        if (f == QLatin1String(s.text)) {
            e.kind = s.kind;
            return true;
        }
    }
    // Anything else must be a counter of the form C<begin>+<step>:<width>; for example "C10+5:3"
    // gives begin 10, step 5 and width 3.
    if (!f.startsWith(QLatin1Char('C')))
        return false;
    const qsizetype plus = f.indexOf(QLatin1Char('+'));
    const qsizetype colon = f.indexOf(QLatin1Char(':'));
    // This also fails when there is no colon (indexOf gives -1) or when the colon comes before the
    // plus, as in "C1:2+3".
    if (plus < 0 || colon < plus)
        return false;
    std::int64_t begin = 0, step = 0, width = 0;
    if (!parseBounded(f.mid(1, plus - 1), 0, kCounterBeginMax, begin)
        || !parseBounded(f.mid(plus + 1, colon - plus - 1), kCounterStepMin, kCounterStepMax, step)
        || !parseBounded(f.mid(colon + 1), kCounterWidthMin, kCounterWidthMax, width))
        return false;
    e.kind = ElementKind::Counter;
    e.begin = begin;
    e.step = step;
    e.width = int(width);
    // A freshly parsed counter starts at its begin value.
    e.current = begin;
    return true;
}

PatternResult TRenamePattern::Parse(const QString& pattern)
{
    // A failed parse keeps the elements stored up to the failure, not the previous pattern.
    m_elements.clear();
    const QString p = pattern.trimmed();
    if (p.isEmpty())
        return PatternResult::Empty;
    QString literal;
    const auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            PatternElement e;
            e.text = literal;
            m_elements.push_back(std::move(e));
            literal.clear();
        }
    };
    for (qsizetype i = 0; i < p.size();) {
        // The limit counts elements, not characters: a literal run counts once, and only after it
        // is flushed.
        if (int(m_elements.size()) >= kMaxPatternElements)
            return PatternResult::TooManyElements;
        const QChar c = p[i];
        if (c == QLatin1Char('<')) {
            const qsizetype close = p.indexOf(QLatin1Char('>'), i + 1);
            // "<>" and a '<' with no later '>' fall through to the literal path, where IsForbidden
            // rejects the '<' itself with ForbiddenChar.
            if (close > i + 1) {
                PatternElement field;
                if (!parseField(p.mid(i + 1, close - i - 1), field))
                    return PatternResult::InvalidField;
                flushLiteral();
                // Flushing may have added one element, so the limit is checked again before the
                // field goes in.
                if (int(m_elements.size()) >= kMaxPatternElements)
                    return PatternResult::TooManyElements;
                m_elements.push_back(field);
                i = close + 1;
                continue;
            }
        }
        // A stray '>' with no opening '<' is rejected here too.
        if (IsForbidden(c))
            return PatternResult::ForbiddenChar;
        literal += c;
        ++i;
    }
    flushLiteral();
    return PatternResult::Ok;
}

bool TRenamePattern::uses(ElementKind kind) const
{
    for (const PatternElement& e : m_elements)
        if (e.kind == kind)
            return true;
    return false;
}

bool TRenamePattern::NeedsTime() const
{
    for (const PatternElement& e : m_elements)
        switch (e.kind) {
        case ElementKind::Year4: case ElementKind::Year2: case ElementKind::Month: case ElementKind::Day:
        case ElementKind::Hour: case ElementKind::Minute: case ElementKind::Second:
            return true;
        default:
            break;
        }
    return false;
}

DateUnit TRenamePattern::ResetUnit() const
{
    if (uses(ElementKind::Day))
        return DateUnit::Day;
    if (uses(ElementKind::Month))
        return DateUnit::Month;
    if (uses(ElementKind::Year4) || uses(ElementKind::Year2))
        return DateUnit::Year;
    return DateUnit::None;
}

void TRenamePattern::ResetCounters(std::int64_t value)
{
    for (PatternElement& e : m_elements)
        if (e.kind == ElementKind::Counter)
            e.current = value;
}

void TRenamePattern::RestartCounters()
{
    for (PatternElement& e : m_elements)
        if (e.kind == ElementKind::Counter)
            e.current = e.begin;
}

// For example CounterField(1, 1, 3) gives "<C1+1:3>", which parseField reads back as the same
// counter.
QString TRenamePattern::CounterField(std::int64_t begin, std::int64_t step, int width)
{
    return QStringLiteral("<C%1+%2:%3>").arg(begin).arg(step).arg(width);
}

} // namespace kx::filetools
