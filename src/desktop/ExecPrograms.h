#pragma once
// The five external-program slots (settings section "ExecProg") and starting a slot's program
// on the shown picture or on the basket's files: the program, the slot's extra parameters split
// into words, then each picture path as one argument of its own, never through a shell.
#include "platform/ExecProgramControl.h"
#include "platform/ImageEditorLookup.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::desktop {

inline const QString kExecProgSection = QStringLiteral("ExecProg");
inline constexpr int kExecSlotCount = 5;

struct ExecProgramSlot {
    QString title;      // empty: the slot is unused
    QString program;    // as entered (the browse button puts it in double quotes)
    QString arguments;  // extra parameters before the picture path

    bool used() const { return !title.isEmpty(); }
    friend bool operator==(const ExecProgramSlot&, const ExecProgramSlot&) = default;
};

class TExecProgramSlots {
public:
    // Reads slots 1 to 5; when no slot names a program, an installed image editor found in
    // `applicationFolders` becomes slot 1 and is stored.
    void Load(kx::settings::TVxRegistryControl& registry, kx::platform::ICommandRunner& runner,
              const QStringList& applicationFolders = kx::platform::ApplicationFolders());
    // Writes slots 1 to 5 from the list (empty strings beyond its end).
    static void Save(kx::settings::TVxRegistryControl& registry, const QList<ExecProgramSlot>& list);

    const ExecProgramSlot& Slot(int number) const { return slots_.at(size_t(number - 1)); }
    QList<ExecProgramSlot> UsedSlots() const;
    bool AnyUsed() const;
    // "1.  " + title: the number, a point and two blanks.
    static QString MenuCaption(int number, const QString& title);

private:
    std::array<ExecProgramSlot, kExecSlotCount> slots_;
};

// The program a slot names, without the quotes the browse button puts around it.
QString ProgramOfSlot(const ExecProgramSlot& slot);
// The arguments a slot's program gets for these files.
QStringList SlotArguments(const ExecProgramSlot& slot, const QStringList& files);

// Starts a slot's program; false when the slot names none or it did not start.
bool RunSlot(kx::platform::ExecProgramControl& control, const ExecProgramSlot& slot, const QStringList& files,
             const QString& currentFolder);

} // namespace kx::desktop
