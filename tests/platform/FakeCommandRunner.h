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
        const QString name = program.section(QLatin1Char('/'), -1);
        r.output = outputs.value(name);
        if (r.exitCode == 0)
            keepSetting(name, arguments, r);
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

    // The settings the desktop's tools keep: gsettings "get"/"set" (printed quoted, as it prints a
    // string) and xfconf-query "-p" with or without "-s" ("-r" removes). A read of a key never
    // written fails for xfconf-query and prints '' for gsettings.
    QHash<QString, QString> settings;
    bool forgetsWrites = false;  // the tool answers 0 to a write and keeps nothing
    // Only the calls that change a setting, without the reads.
    std::vector<RecordedCommand> writes() const
    {
        std::vector<RecordedCommand> out;
        for (const auto& c : calls)
            if (c.arguments.value(0) != QLatin1String("get") &&
                !(c.arguments.contains(QLatin1String("-p")) && !c.arguments.contains(QLatin1String("-s")) &&
                  !c.arguments.contains(QLatin1String("-r"))))
                out.push_back(c);
        return out;
    }

    std::vector<RecordedCommand> calls;
    QHash<QString, QByteArray> outputs;  // by program name
    QSet<QString> failing;               // a Run whose argument at failOnArgument is one of these fails
    int failOnArgument = 0;
    bool startSucceeds = true;

private:
    void keepSetting(const QString& name, const QStringList& a, kx::platform::CommandResult& r)
    {
        if (name == QLatin1String("gsettings") && a.size() >= 3) {
            const QString key = a[1] + QLatin1Char(' ') + a[2];
            if (a[0] == QLatin1String("set") && a.size() >= 4 && !forgetsWrites)
                settings[key] = unquoted(a[3]);
            else if (a[0] == QLatin1String("get"))
                r.output = quoted(settings.value(key)).toUtf8();
        } else if (name == QLatin1String("xfconf-query") && a.contains(QLatin1String("-p"))) {
            const QString key = a.value(int(a.indexOf(QLatin1String("-p"))) + 1);
            if (const auto s = a.indexOf(QLatin1String("-s")); s >= 0) {
                if (!forgetsWrites)
                    settings[key] = a.value(int(s) + 1);
            } else if (a.contains(QLatin1String("-r"))) {
                settings.remove(key);
            } else if (settings.contains(key)) {
                r.output = settings[key].toUtf8() + '\n';
            } else {
                r.exitCode = 1;
            }
        }
    }
    // gsettings takes a value as GVariant text ('text') or, for a string, as it is.
    static QString unquoted(const QString& text)
    {
        if (text.size() < 2 || !text.startsWith(QLatin1Char('\'')) || !text.endsWith(QLatin1Char('\'')))
            return text;
        QString out;
        for (qsizetype i = 1; i + 1 < text.size(); ++i) {
            if (text[i] == QLatin1Char('\\') && i + 2 < text.size())
                ++i;
            out += text[i];
        }
        return out;
    }
    static QString quoted(QString text)
    {
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }

    QSet<QString> tools_;
};

} // namespace kx::test
