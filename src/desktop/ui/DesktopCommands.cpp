/*
 * Offers and creates the desktop launcher and starts the sibling programs, telling the user
 * through TDesktopMessages so that tests can answer in place of message boxes. The first-run offer
 * and the Tools command share askAndCreate. The first run records the offer before asking and
 * reports nothing; the command reports success or failure.
 */
#include "desktop/ui/DesktopCommands.h"

#include "settings/VxRegistryControl.h"

#include "desktop/DesktopShortcut.h"

#include <QApplication>
#include <QCursor>

namespace kx::desktop {

namespace {

// The question ends in two wide blanks, as it always did.
const QString kShortcutQuestion = QStringLiteral("是否在桌面上创建Zoma数码照片浏览器的快捷方式？\u3000\u3000");

// Returns whether the user said yes. Only then is the launcher made and result filled, so a no
// leaves result as the caller built it.
bool askAndCreate(QWidget* parent, const QString& executable, const QString& exeFolder, TDesktopMessages& messages,
                  kx::platform::ICommandRunner& runner, ShortcutResult& result)
{
    if (!messages.AskYesNo(parent, kShortcutQuestion, QStringLiteral("提示"), QMessageBox::Information))
        return false;
    result = CreateDesktopShortcut(executable, exeFolder, runner);
    // A failure is only logged here; telling the user is up to the caller.
    if (!result.ok)
        qWarning("kaleidopix: desktop launcher not written: %s", qPrintable(result.error));
    return true;
}

} // namespace

bool OfferDesktopShortcutAtFirstRun(QWidget* parent, kx::settings::TVxRegistryControl& registry, const QString& executable,
                                    const QString& exeFolder, TDesktopMessages* messages,
                                    kx::platform::ICommandRunner& runner)
{
    // Once the offer is marked, later starts return false at once without asking.
    if (!ShortcutOfferDue(registry))
        return false;
    MarkShortcutOffered(registry);
    // On disk before the question, even while the start holds its writes: a program ended while
    // the question is open does not ask again.
    registry.WriteHeld();
    ShortcutResult result;
    askAndCreate(parent, executable, exeFolder, messages ? *messages : TDesktopMessages::Boxes(), runner, result);
    return result.ok;
}

bool RunDesktopShortcutCommand(QWidget* parent, const QString& executable, const QString& exeFolder,
                               TDesktopMessages* messages, kx::platform::ICommandRunner& runner)
{
    TDesktopMessages& m = messages ? *messages : TDesktopMessages::Boxes();
    ShortcutResult result;
    // A declined question ends here with no message.
    if (!askAndCreate(parent, executable, exeFolder, m, runner, result))
        return false;
    if (result.ok)
        m.Show(parent, QStringLiteral("已成功在桌面上创建Zoma数码照片浏览器的快捷方式！"), QStringLiteral("提示"),
               QMessageBox::Information);
    else
        m.Show(parent, QStringLiteral("创建Zoma数码照片浏览器的快捷方式失败！"), QStringLiteral("错 误"),
               QMessageBox::Warning);
    return result.ok;
}

SiblingStart RunSiblingProgram(QWidget* parent, SiblingProgram program, const QStringList& files,
                               const QString& exeFolder, const QString& tempFolder, const QString& currentFolder,
                               kx::platform::ExecProgramControl& control, TDesktopMessages* messages)
{
    // The wait cursor covers the printer query, the list write and the start. It is restored
    // before any message, so the box shows the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SiblingStart result = StartSibling(program, files, exeFolder, tempFolder, currentFolder, control);
    QApplication::restoreOverrideCursor();
    // Only the missing printer is reported here; the other outcomes go back to the caller
    // unreported.
    if (result == SiblingStart::NoPrinter)
        (messages ? *messages : TDesktopMessages::Boxes())
            .Show(parent, QStringLiteral("系统中未安装打印机!  "), QStringLiteral("错 误"), QMessageBox::Critical);
    // The parent is activated again only after a successful start.
    if (parent && result == SiblingStart::Started)
        parent->activateWindow();
    return result;
}

} // namespace kx::desktop
