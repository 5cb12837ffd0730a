#pragma once
// The program starter every window uses to run another program on pictures: a program, its
// arguments one by one (each picture path one argument) and a start folder. The program runs on
// its own; nothing waits for it.
#include "platform/CommandRunner.h"

namespace kx::platform {

class ExecProgramControl {
public:
    explicit ExecProgramControl(ICommandRunner& runner = DefaultCommandRunner()) : runner_(runner) {}

    // False when the program is empty or could not be started.
    bool Execute(const QString& program, const QStringList& arguments, const QString& startFolder);
    ICommandRunner& Runner() { return runner_; }

private:
    ICommandRunner& runner_;
};

} // namespace kx::platform
