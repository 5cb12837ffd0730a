#pragma once
// The new-name pattern of the rename tool: literal text mixed with fields in angle brackets.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kx::filetools {

// Result of parsing a pattern; every value but Ok shows the one pattern message.
enum class PatternResult {
    Ok = 0,
    Empty = 1,            // nothing left after trimming
    InvalidField = 2,     // text between '<' and '>' that is no known field, or a counter out of its limits
    TooManyElements = 3,  // more than kMaxPatternElements
    ForbiddenChar = 4,    // one of \ / : * ? " < > | outside a field
};

inline constexpr int kMaxPatternElements = 98;
inline constexpr int kCounterBeginMax = 65535;
inline constexpr int kCounterStepMin = 1;
inline constexpr int kCounterStepMax = 65535;
inline constexpr int kCounterWidthMin = 1;
inline constexpr int kCounterWidthMax = 127;

inline const QString kPatternMessage = QStringLiteral("处理新文件名设置时失败, 请检查设置!");

enum class ElementKind {
    Literal,
    Counter,
    Year4,
    Year2,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    Maker,
    Model,
    OldName,
    OldNameUpper,
    OldNameLower,
};

struct PatternElement {
    ElementKind kind = ElementKind::Literal;
    QString text;           // the literal
    std::int64_t begin = 0; // counters
    std::int64_t step = 1;
    int width = 1;
    std::int64_t current = 0; // the counter's value for the next use
};

// Which date part resets the counters when "reset by date" is on.
enum class DateUnit { None, Year, Month, Day };

class TRenamePattern {
public:
    PatternResult Parse(const QString& pattern);

    std::vector<PatternElement>& Elements() { return m_elements; }
    const std::vector<PatternElement>& Elements() const { return m_elements; }

    bool NeedsTime() const;
    bool NeedsMaker() const { return uses(ElementKind::Maker); }
    bool NeedsModel() const { return uses(ElementKind::Model); }
    // Day when <D> is used, else month for <M>, else year for <Y:..>; None with only H, I, S.
    DateUnit ResetUnit() const;

    // Sets every counter to `value` (a reset), or back to its begin value.
    void ResetCounters(std::int64_t value);
    void RestartCounters();

    // The text a field of the menu inserts for a counter.
    static QString CounterField(std::int64_t begin, std::int64_t step, int width);
    // The characters a file name may not hold.
    static bool IsForbidden(QChar c);

private:
    bool uses(ElementKind kind) const;
    static bool parseField(const QString& inner, PatternElement& element);

    std::vector<PatternElement> m_elements;
};

} // namespace kx::filetools
