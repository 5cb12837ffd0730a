#pragma once
// Running the desktop's own tools. Every command is a program and a list of arguments handed to
// the system as they are, never through a shell, so no path or name can become a command of its
// own. Services take the runner as an interface so that tests can record the commands instead.
#include <QString>
#include <QStringList>

namespace kx::platform {

struct CommandResult {
    bool started = false;  // the program was found and ran
    int exitCode = -1;
    QByteArray output;     // standard output
    QByteArray errors;     // standard error

    bool ok() const { return started && exitCode == 0; }
};

class ICommandRunner {
public:
    virtual ~ICommandRunner() = default;
    // Runs the program to its end (bounded by a deadline) and collects what it wrote.
    virtual CommandResult Run(const QString& program, const QStringList& arguments) = 0;
    // Starts the program on its own; the caller never waits for it.
    virtual bool StartDetached(const QString& program, const QStringList& arguments, const QString& folder) = 0;
    // The full path of a program found in PATH, or empty.
    virtual QString FindExecutable(const QString& name) = 0;
};

// The runner over QProcess.
class SystemCommandRunner final : public ICommandRunner {
public:
    static constexpr int kDeadlineMs = 15000;

    CommandResult Run(const QString& program, const QStringList& arguments) override;
    bool StartDetached(const QString& program, const QStringList& arguments, const QString& folder) override;
    QString FindExecutable(const QString& name) override;
};

// The runner the program uses when nobody hands it another one.
ICommandRunner& DefaultCommandRunner();

} // namespace kx::platform
