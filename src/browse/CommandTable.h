#pragma once
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace kx::browse {

// When a command may be given, or shows checked.
enum class CommandRule {
    Always,
    NoSlideShow,   // not while a slide show runs
    SlideShow,     // only while a slide show runs
    FullScreen,    // only in full screen
    Never,         // (checked rule) not checkable
};

// The state the rules are read against.
struct CommandState {
    bool slideShow = false;
    bool fullScreen = false;
};

// One menu item or tool-bar button: its object name, caption, key, what it runs, and when it is
// enabled and checked. A row without a command stays disabled until one is wired to it.
struct CommandRow {
    const char* name;
    QString caption;
    std::function<void()> run = {};
    CommandRule enabled = CommandRule::Always;
    CommandRule checked = CommandRule::Never;
    QKeySequence shortcut = {};
    QString hint = {};  // tool-bar buttons: the tool tip
};

// The main window's commands, built from rows into menus and the tool bar. Enabled and checked
// states follow the rows' rules whenever the state changes; commands of tools that come later
// are wired by object name.
class TCommandTable : public QObject {
    Q_OBJECT
public:
    explicit TCommandTable(QObject* parent = nullptr) : QObject(parent) {}

    QAction* AddAction(QMenu* menu, const CommandRow& row);
    void AddActions(QMenu* menu, std::initializer_list<CommandRow> rows);
    QToolButton* AddButton(QToolBar* bar, const CommandRow& row);
    // A submenu whose own item follows `enabled` and `checked`.
    QMenu* AddMenu(QMenu* parent, const char* name, const QString& caption, CommandRule enabled = CommandRule::Always,
                   CommandRule checked = CommandRule::Never);
    // A menu of the menu bar (its item follows `enabled`).
    void AddMenuRule(QAction* menuAction, CommandRule enabled);

    // Gives every control of this name its command and enables it (by the row's rule).
    void Wire(const QString& name, const std::function<void()>& run);
    bool HasCommand(const QString& name) const;
    // The controls of a name (the first when several share it).
    QAction* Action(const QString& name) const;
    QToolButton* Button(const QString& name) const;

    void Apply(const CommandState& state);
    const CommandState& State() const { return state_; }
    static bool Holds(CommandRule rule, const CommandState& state);

private:
    struct Entry {
        CommandRule enabled = CommandRule::Always;
        CommandRule checked = CommandRule::Never;
        bool hasCommand = false;
        QPointer<QAction> action;
        QPointer<QToolButton> button;
    };
    void applyTo(Entry& entry);
    void connectCommand(Entry& entry, const std::function<void()>& run);

    QList<Entry> entries_;
    QHash<QString, QList<int>> byName_;
    CommandState state_;
};

} // namespace kx::browse
