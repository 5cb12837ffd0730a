#pragma once
// A command runner that records what would have run: the tools it "has" answer from a table, and
// every call is kept with its arguments for the test to compare.
#include "platform/CommandRunner.h"

#include <QHash>
#include <QSet>
#include <ostream>
#include <vector>

// Readable failures for lists of texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace kx::test {

struct RecordedCommand {
    QString program;
    QStringList arguments;
    QString folder;  // detached starts only
    bool detached = false;
};

class FakeCommandRunner final : public kx::platform::ICommandRunner {
public:
    explicit FakeCommandRunner(QSet<QString> tools = {}) : tools_(std::move(tools)) {}

    kx::platform::CommandResult Run(const QString& program, const QStringList& arguments) override
    {
        calls.push_back({program, arguments, {}, false});
        kx::platform::CommandResult r;
        r.started = true;
        r.exitCode = failing.contains(arguments.value(failOnArgument)) ? 1 : 0;
        r.output = outputs.value(program.section(QLatin1Char('/'), -1));
        return r;
    }
    bool StartDetached(const QString& program, const QStringList& arguments, const QString& folder) override
    {
        calls.push_back({program, arguments, folder, true});
        return startSucceeds;
    }
    QString FindExecutable(const QString& name) override
    {
        return tools_.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
    }

    std::vector<RecordedCommand> calls;
    QHash<QString, QByteArray> outputs;  // by program name
    QSet<QString> failing;               // a Run whose argument at failOnArgument is one of these fails
    int failOnArgument = 0;
    bool startSucceeds = true;

private:
    QSet<QString> tools_;
};

} // namespace kx::test
