/*
 * Load reads each slot's title, program and parameters from numbered keys. Only when no slot names
 * a program does it look up an installed image editor, put it into slot 1 and store it. Save
 * rewrites all five slots. RunSlot strips the quotes from the program, splits the slot's
 * parameters, appends the file paths and hands everything to the execute control.
 */
#include "desktop/ExecPrograms.h"

#include "settings/VxRegistryControl.h"

#include <QProcess>

namespace kx::desktop {

namespace {
// For slot 3 the keys are "ProgTitle3", "ProgName3" and "ProgArguments3".
QString titleName(int n) { return QStringLiteral("ProgTitle") + QString::number(n); }
QString programName(int n) { return QStringLiteral("ProgName") + QString::number(n); }
QString argumentsName(int n) { return QStringLiteral("ProgArguments") + QString::number(n); }

// Words written so that QProcess::splitCommand gives them back (a literal quote is three).
QString joinWords(const QStringList& words)
{
    QStringList out;
    for (QString w : words) {
        // Empty words and words with blanks, tabs or quotes are quoted, so they survive splitting.
        // For example, x"y becomes "x"""y" and an empty word becomes "".
        if (w.isEmpty() || w.contains(QLatin1Char(' ')) || w.contains(QLatin1Char('\t')) || w.contains(QLatin1Char('"')))
            w = QLatin1Char('"') + w.replace(QStringLiteral("\""), QStringLiteral("\"\"\"")) + QLatin1Char('"');
        out << w;
    }
    return out.join(QLatin1Char(' '));
}
} // namespace

void TExecProgramSlots::Load(kx::settings::TVxRegistryControl& registry, kx::platform::ICommandRunner& runner,
                             const QStringList& applicationFolders)
{
    bool anyProgram = false;
    for (int n = 1; n <= kExecSlotCount; ++n) {
        auto& slot = slots_[size_t(n - 1)];
        slot.title = registry.ReadString(kExecProgSection, titleName(n));
        slot.program = registry.ReadString(kExecProgSection, programName(n));
        slot.arguments = registry.ReadString(kExecProgSection, argumentsName(n));
        // The fallback depends on the program fields only: a titled slot without a program does
        // not block it.
        anyProgram = anyProgram || !slot.program.isEmpty();
    }
    if (anyProgram)
        return;
    const auto editor = kx::platform::FindImageEditor(runner, applicationFolders);
    if (!editor)
        return;
    auto& first = slots_[0];
    // Without a title from the lookup, the last part of the path names the slot, so /usr/bin/gimp
    // gives "gimp".
    first.title = editor->title.isEmpty() ? editor->program.section(QLatin1Char('/'), -1) : editor->title;
    first.program = editor->program;
    first.arguments = joinWords(editor->arguments);  // a flatpak's "run" and its id, say
    registry.WriteString(kExecProgSection, titleName(1), first.title);
    registry.WriteString(kExecProgSection, programName(1), first.program);
    // Title and program are always stored, but the parameters only when there are any.
    if (!first.arguments.isEmpty())
        registry.WriteString(kExecProgSection, argumentsName(1), first.arguments);
}

void TExecProgramSlots::Save(kx::settings::TVxRegistryControl& registry, const QList<ExecProgramSlot>& list)
{
    for (int n = 1; n <= kExecSlotCount; ++n) {
        // A list of two writes slots 1 and 2 and clears slots 3 to 5 with empty strings.
        const ExecProgramSlot slot = n <= list.size() ? list[n - 1] : ExecProgramSlot{};
        registry.WriteString(kExecProgSection, titleName(n), slot.title);
        registry.WriteString(kExecProgSection, programName(n), slot.program);
        registry.WriteString(kExecProgSection, argumentsName(n), slot.arguments);
    }
}

QList<ExecProgramSlot> TExecProgramSlots::UsedSlots() const
{
    QList<ExecProgramSlot> list;
    // Unused slots are skipped, so a list position need not match its slot number. A slot counts
    // as used by its title, even without a program.
    for (const auto& slot : slots_)
        if (slot.used())
            list << slot;
    return list;
}

bool TExecProgramSlots::AnyUsed() const
{
    for (const auto& slot : slots_)
        if (slot.used())
            return true;
    return false;
}

QString TExecProgramSlots::MenuCaption(int number, const QString& title)
{
    return QString::number(number) + QStringLiteral(".  ") + title;
}

QString ProgramOfSlot(const ExecProgramSlot& slot)
{
    QString program = slot.program.trimmed();
    // A value such as "/opt/x/bin/y" in quotes loses them. A lone quote character stays, since at
    // least two characters are needed.
    if (program.size() >= 2 && program.startsWith(QLatin1Char('"')) && program.endsWith(QLatin1Char('"')))
        program = program.mid(1, program.size() - 2);
    return program;
}

QStringList SlotArguments(const ExecProgramSlot& slot, const QStringList& files)
{
    // The user's own parameters are words as a command line writes them; the files are never
    // split, whatever blanks, quotes or semicolons their names hold.
    QStringList arguments = QProcess::splitCommand(slot.arguments.trimmed());
    arguments << files;
    return arguments;
}

bool RunSlot(kx::platform::ExecProgramControl& control, const ExecProgramSlot& slot, const QStringList& files,
             const QString& currentFolder)
{
    const QString program = ProgramOfSlot(slot);
    // Nothing starts without a program or without files. Otherwise the result is whatever Execute
    // reports.
    if (program.isEmpty() || files.isEmpty())
        return false;
    return control.Execute(program, SlotArguments(slot, files), currentFolder);
}

} // namespace kx::desktop
