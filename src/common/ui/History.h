#pragma once
// Recent texts of a combo box (folders, memo texts, copyright lines), kept in a tool's settings
// section as prefix01, prefix02, ... up to a count.
#include <QString>

class QComboBox;

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::common {

// Appends the non-empty values prefix01..prefix<count> to the combo's items; when there is at
// least one, the combo shows the first.
void LoadHistory(QComboBox* combo, int count, const QString& prefix, const QString& section,
                 kx::settings::TVxRegistryControl& store);

// Puts text at the top of the history and stores the list. Nothing happens for an empty text or
// when the first item already equals it (exactly, or ignoring letter case when exact is false).
// Otherwise equal items are removed, the list is cut below count, text is inserted at the top
// and shown, and the values are rewritten (empty strings fill the rest up to count).
void RememberHistory(QComboBox* combo, const QString& text, bool exact, const QString& prefix,
                     const QString& section, int count, kx::settings::TVxRegistryControl& store);

// The value name of the n-th entry (from 1): prefix + two digits.
QString HistoryValueName(const QString& prefix, int n);

} // namespace kx::common
