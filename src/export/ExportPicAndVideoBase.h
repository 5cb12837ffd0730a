#pragma once
// The stamping settings shared by the print and video exports: the four effect slots, the week
// names, and the date format language that turns a shooting date into text lines.
#include "export/ExportUnits.h"
#include "export/TextEffectSet.h"

#include <QString>

#include <array>
#include <vector>

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::exporter {

enum EffectSlot : int { kSlotHM = 0, kSlotSM = 1, kSlotHD = 2, kSlotSD = 3, kSlotCount = 4 };

// One element of a parsed date format.
struct TOneDFPatternInExport {
    enum Kind : unsigned char { Literal, Year, Month, Day, Hour, Minute, Second, WeekName, LineBreak };
    Kind kind = Literal;
    QString Text;   // the literal text; "2" or "4" for a year
    int Value = 0;  // for a line break: the gap after the line, in the length unit
};

// Results of ParseDateFormat.
enum DateFormatError : int {
    kDateFormatOk = 0,
    kDateFormatEmpty = 1,
    kDateFormatBadField = 2,
    kDateFormatTooLong = 3,
    kDateFormatBrackets = 4,
    kDateFormatTooManyLines = 5,
};

class CExportPicAndVideoBase {
public:
    static constexpr int kMaxPatternElements = 20;
    static constexpr int kMaxLineBreaks = 8;
    // The largest gap a line break may ask for (the line-gap box's top), in tenths of a
    // millimetre for prints and pixels for videos; a larger number is a bad field.
    static constexpr int kMaxLineGap = 100000;
    static inline const QString kDefaultPrintDateFormat = QStringLiteral("<Y:4>/<M>/<D><R:0><H>:<I>:<S><R:0><W>");
    static inline const QString kDefaultVideoDateFormat = QStringLiteral("<Y:4>/<M>/<D><R:0><H>:<I>[<W>]");

    // The store is only read and written by the Load/Save operations.
    CExportPicAndVideoBase(settings::TVxRegistryControl& store, ExportMode mode);

    void SetMode(ExportMode mode);
    ExportMode Mode() const { return m_mode; }
    // "ExportPic" or "ExportVideo".
    const QString& Section() const { return m_section; }

    std::array<TTextEffectSet, kSlotCount> Slots;
    // Index 1 Monday .. 7 Sunday; index 0 unused.
    std::array<QString, 8> WeekNames;

    void ResetSlot(int slot, bool load);
    void SaveSlot(int slot);
    void LoadWeekNames();
    void SaveWeekNames();

    // The built-in ("缺省效果") values of a slot in a mode.
    static TTextEffectSet BuiltInSlot(ExportMode mode, int slot);
    static QString SlotName(int slot);  // "HM", "SM", "HD", "SD"

    static bool CheckDateField(const QString& field);
    // 0 when valid, else a DateFormatError; keeps the parsed pattern.
    int ParseDateFormat(const QString& format);
    const std::vector<TOneDFPatternInExport>& Pattern() const { return m_pattern; }
    // The date lines of a "YYYY?MM?DD?HH?MM?SS" text with the kept pattern; gaps in output pixels.
    void FormatDateLines(TDateDispText& lines, const QString& dateText, int resolution) const;
    // The memo block: one line, gap 0.
    static void MemoLines(TDateDispText& lines, const QString& memo);

    static void CopyEffect(TTextEffectSet& target, const TTextEffectSet& source, bool keepPlacement);

    // Tooltip of the week-name button: "1-[星期一] 2-[星期二] 3-[星期三]" and so on, three a line.
    QString WeekNameHint() const;
    // The fixed date as a date text: YYYY/MM/DD HH:MM:SS.
    static QString FixedDateText(int year, int month, int day, int hour, int minute, int second);

private:
    QString slotSection(int slot) const;

    settings::TVxRegistryControl& m_store;
    ExportMode m_mode = ExportMode::Print;
    QString m_section;
    std::vector<TOneDFPatternInExport> m_pattern;
};

} // namespace kx::exporter
