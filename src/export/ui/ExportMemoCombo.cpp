/*
 * Keeps up to ten recent memo texts in store under the given section, using the shared history
 * helpers with the prefix MemoText. Load and Remember rebuild the list through those helpers and
 * then copy each entry's text into its tooltip, so elided entries can be read whole. ClearRecent
 * empties the list and writes an empty string to each of the ten numbered values. showMenu adds
 * that command to the text box's standard context menu.
 */
#include "export/ui/ExportMemoCombo.h"

#include "common/ui/History.h"
#include "settings/VxRegistryControl.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenu>

namespace kx::exporter::ui {

namespace {
constexpr int kRecentMemoCount = 10;
const QString kMemoPrefix = QStringLiteral("MemoText");
// The list is as wide as this many characters, whatever its entries.
constexpr int kShownCharacters = 16;
} // namespace

TExportMemoCombo::TExportMemoCombo(kx::settings::TVxRegistryControl& store, QString section, QWidget* parent)
    : QComboBox(parent), m_store(store), m_section(std::move(section))
{
    setObjectName(QStringLiteral("ComboBox_MemoText"));
    setEditable(true);
    // With NoInsert, pressing Enter does not add the typed text; only Remember adds entries.
    setInsertPolicy(QComboBox::NoInsert);
    // The width comes from kShownCharacters, not from the entries.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(kShownCharacters);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    view()->setTextElideMode(Qt::ElideMiddle);
    lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lineEdit(), &QWidget::customContextMenuRequested, this, &TExportMemoCombo::showMenu);
}

void TExportMemoCombo::Load()
{
    clear();
    // Emptying the list keeps what was typed; with no recent texts that would still show.
    clearEditText();
    kx::common::LoadHistory(this, kRecentMemoCount, kMemoPrefix, m_section, m_store);
    hintItems();
}

void TExportMemoCombo::Remember(const QString& text)
{
    kx::common::RememberHistory(this, text, true, kMemoPrefix, m_section, kRecentMemoCount, m_store);
    hintItems();
}

void TExportMemoCombo::ClearRecent()
{
    const QString typed = currentText();
    clear();
    setEditText(typed);
    // Each numbered value from 1 to 10 is overwritten with an empty string rather than removed.
    for (int n = 1; n <= kRecentMemoCount; ++n)
        m_store.WriteString(m_section, kx::common::HistoryValueName(kMemoPrefix, n), QString());
}

void TExportMemoCombo::hintItems()
{
    for (int i = 0; i < count(); ++i)
        setItemData(i, itemText(i), Qt::ToolTipRole);
}

void TExportMemoCombo::showMenu(const QPoint& pos)
{
    QMenu* menu = lineEdit()->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("PopupMenu_MemoText"));
    menu->addSeparator();
    QAction* clearRecent = menu->addAction(QStringLiteral("清除最近使用的注释文本"), this, &TExportMemoCombo::ClearRecent);
    clearRecent->setObjectName(QStringLiteral("Action_ClearMemoTexts"));
    // The clear command is disabled when the list is already empty.
    clearRecent->setEnabled(count() > 0);
    menu->exec(lineEdit()->mapToGlobal(pos));
    // exec blocks until the menu closes, so the menu, which is made anew for each request, can be
    // deleted right after.
    delete menu;
}

} // namespace kx::exporter::ui
