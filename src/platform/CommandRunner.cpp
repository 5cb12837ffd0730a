/*
 * Runs programs through QProcess, with no shell in between. Run waits up to kDeadlineMs for the
 * start and again for the end. StartDetached and FindExecutable pass straight to Qt.
 * DefaultCommandRunner hands out one shared instance.
 */
#include "platform/CommandRunner.h"

#include <QProcess>
#include <QStandardPaths>

namespace kx::platform {

CommandResult SystemCommandRunner::Run(const QString& program, const QStringList& arguments)
{
    CommandResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    // A program that never starts leaves started false and exitCode -1.
    if (!process.waitForStarted(kDeadlineMs))
        return result;
    result.started = true;
    // On timeout the process is killed and given one more second to go. The result says started
    // but keeps exitCode -1 and no output, so ok() is false.
    if (!process.waitForFinished(kDeadlineMs)) {
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    // A crash reports -1 rather than whatever exitCode() holds after an abnormal exit.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

bool SystemCommandRunner::StartDetached(const QString& program, const QStringList& arguments, const QString& folder)
{
    return QProcess::startDetached(program, arguments, folder);
}

QString SystemCommandRunner::FindExecutable(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

ICommandRunner& DefaultCommandRunner()
{
    // A function-local static is built on the first call, and C++ makes that first construction
    // thread-safe.
    static SystemCommandRunner runner;
    return runner;
}

} // namespace kx::platform
