/*
 * Loads and saves a combo box's recent texts as numbered values in a settings section through
 * TVxRegistryControl, with the combo's item order as the history order.
 */
#include "common/ui/History.h"

#include "settings/VxRegistryControl.h"

#include <QComboBox>

namespace kx::common {

QString HistoryValueName(const QString& prefix, int n)
{
    // n is padded to at least two digits: 3 gives prefix03, while 123 gives prefix123.
    return prefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

namespace {
void showText(QComboBox* combo, const QString& text)
{
    // An editable combo shows the text in its line edit; otherwise the exactly matching item is
    // selected, or none (index -1) when no item matches.
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
} // namespace

void LoadHistory(QComboBox* combo, int count, const QString& prefix, const QString& section,
                 kx::settings::TVxRegistryControl& store)
{
    if (!combo)
        return;
    QString first;
    for (int i = 1; i <= count; ++i) {
        const QString value = store.ReadString(section, HistoryValueName(prefix, i));
        // Gaps in the stored numbers are skipped, so the items come out compacted.
        if (value.isEmpty())
            continue;
        if (first.isEmpty())
            first = value;
        combo->addItem(value);
    }
    if (!first.isEmpty())
        showText(combo, first);
}

void RememberHistory(QComboBox* combo, const QString& text, bool exact, const QString& prefix,
                     const QString& section, int count, kx::settings::TVxRegistryControl& store)
{
    if (!combo || text.isEmpty())
        return;
    const Qt::CaseSensitivity cs = exact ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (combo->count() > 0 && QString::compare(combo->itemText(0), text, cs) == 0)
        return;

    // Runs from the end so removing an item does not shift the items still to be checked.
    for (int i = combo->count() - 1; i >= 0; --i)
        if (QString::compare(combo->itemText(i), text, cs) == 0)
            combo->removeItem(i);
    // Trims to count-1 items so the insertion below leaves at most count; with count 3, [b, a, c]
    // and text a become [b, c] and then [a, b, c].
    while (combo->count() > 0 && combo->count() >= count)
        combo->removeItem(combo->count() - 1);
    combo->insertItem(0, text);
    showText(combo, text);

    int n = 0;
    for (int i = 0; i < combo->count() && n < count; ++i) {
        const QString item = combo->itemText(i);
        if (!item.isEmpty())
            store.WriteString(section, HistoryValueName(prefix, ++n), item);
    }
    // Blanks the remaining slots so entries from a longer earlier list do not come back on the
    // next load.
    while (n < count)
        store.WriteString(section, HistoryValueName(prefix, ++n), QString());
}

} // namespace kx::common
