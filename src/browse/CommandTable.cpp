/*
 * Keeps a list of entries, each tying a menu action or tool button to an enabled rule and a
 * checked rule, and indexes named entries by object name. Each Add method creates its control,
 * records the entry and applies the current state at once. Wire later attaches commands by name,
 * and Apply stores a new state and re-evaluates every entry. An entry without a command stays
 * disabled whatever its rule says.
 */
#include "browse/CommandTable.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace kx::browse {

bool TCommandTable::Holds(CommandRule rule, const CommandState& state)
{
    switch (rule) {
    case CommandRule::Always: return true;
    case CommandRule::NoSlideShow: return !state.slideShow;
    case CommandRule::SlideShow: return state.slideShow;
    case CommandRule::FullScreen: return state.fullScreen;
    case CommandRule::Never: return false;
    }
    // Reached only for a value outside the enumerators, and such a rule never holds.
    return false;
}

void TCommandTable::connectCommand(Entry& entry, const std::function<void()>& run)
{
    // An empty function leaves the entry without a command, so it stays disabled.
    if (!run)
        return;
    entry.hasCommand = true;
    // The controls are held as guarded pointers, so a deleted one is skipped. Each call adds
    // another connection, so wiring the same name twice makes both commands run.
    if (entry.action)
        connect(entry.action, &QAction::triggered, this, [run] { run(); });
    if (entry.button)
        connect(entry.button, &QToolButton::clicked, this, [run] { run(); });
}

QAction* TCommandTable::AddAction(QMenu* menu, const CommandRow& row)
{
    QAction* a = menu->addAction(row.caption);
    a->setObjectName(QString::fromLatin1(row.name));
    if (!row.shortcut.isEmpty())
        a->setShortcut(row.shortcut);
    if (row.checked != CommandRule::Never)
        a->setCheckable(true);
    Entry e;
    e.enabled = row.enabled;
    e.checked = row.checked;
    e.action = a;
    connectCommand(e, row.run);
    // The stored index is the position the entry is about to take in entries_. Entries are only
    // ever appended, never removed, so stored indices stay valid.
    byName_[a->objectName()] << int(entries_.size());
    entries_ << e;
    applyTo(entries_.last());
    return a;
}

void TCommandTable::AddActions(QMenu* menu, std::initializer_list<CommandRow> rows)
{
    for (const CommandRow& row : rows) {
        // A row with a null name stands for a separator.
        if (!row.name) {
            menu->addSeparator();
            continue;
        }
        AddAction(menu, row);
    }
}

QToolButton* TCommandTable::AddButton(QToolBar* bar, const CommandRow& row)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(row.name));
    b->setText(row.caption);
    b->setToolTip(row.hint);
    bar->addWidget(b);
    Entry e;
    e.enabled = row.enabled;
    e.checked = row.checked;
    e.button = b;
    connectCommand(e, row.run);
    byName_[b->objectName()] << int(entries_.size());
    entries_ << e;
    applyTo(entries_.last());
    return b;
}

QMenu* TCommandTable::AddMenu(QMenu* parent, const char* name, const QString& caption, CommandRule enabled,
                              CommandRule checked)
{
    QMenu* menu = parent->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    Entry e;
    e.enabled = enabled;
    e.checked = checked;
    e.hasCommand = true;  // opening the submenu is its command
    e.action = menu->menuAction();
    if (checked != CommandRule::Never)
        e.action->setCheckable(true);
    // Submenus are not entered in byName_, so Wire, Action and Button never find them.
    entries_ << e;
    applyTo(entries_.last());
    return menu;
}

void TCommandTable::AddMenuRule(QAction* menuAction, CommandRule enabled)
{
    Entry e;
    e.enabled = enabled;
    e.hasCommand = true;
    e.action = menuAction;
    entries_ << e;
    applyTo(entries_.last());
}

void TCommandTable::Wire(const QString& name, const std::function<void()>& run)
{
    // An unknown name yields an empty list, so wiring it does nothing.
    for (int i : byName_.value(name)) {
        connectCommand(entries_[i], run);
        applyTo(entries_[i]);
    }
}

bool TCommandTable::HasCommand(const QString& name) const
{
    for (int i : byName_.value(name))
        if (entries_[i].hasCommand)
            return true;
    return false;
}

QAction* TCommandTable::Action(const QString& name) const
{
    for (int i : byName_.value(name))
        if (entries_[i].action)
            return entries_[i].action;
    return nullptr;
}

QToolButton* TCommandTable::Button(const QString& name) const
{
    for (int i : byName_.value(name))
        if (entries_[i].button)
            return entries_[i].button;
    return nullptr;
}

void TCommandTable::applyTo(Entry& e)
{
    // For example, a NoSlideShow row is disabled while a slide show runs. The checked state is
    // written only for checkable entries.
    const bool enabled = e.hasCommand && Holds(e.enabled, state_);
    if (e.action) {
        e.action->setEnabled(enabled);
        if (e.checked != CommandRule::Never)
            e.action->setChecked(Holds(e.checked, state_));
    }
    if (e.button) {
        e.button->setEnabled(enabled);
        if (e.checked != CommandRule::Never)
            e.button->setChecked(Holds(e.checked, state_));
    }
}

void TCommandTable::Apply(const CommandState& state)
{
    state_ = state;
    for (Entry& e : entries_)
        applyTo(e);
}

} // namespace kx::browse
