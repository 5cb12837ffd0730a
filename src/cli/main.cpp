#include "common/base/AtomicReplace.h"
#include "cli/CliVerb.h"

#include <QCoreApplication>
#include <algorithm>

using namespace kx::cli;

static void printHelp()
{
    out(QStringLiteral("Usage: kaleidopix-cli VERB [options] FILE...\n"
                       "       kaleidopix-cli --version | --help\n"
                       "       kaleidopix-cli VERB --help   (options of one verb)\n\nVerbs:\n"));
    std::vector<Verb> sorted = verbs();
    std::sort(sorted.begin(), sorted.end(), [](const Verb& a, const Verb& b) { return a.name < b.name; });
    for (const Verb& v : sorted)
        out(QStringLiteral("  %1 %2\n").arg(QString::fromStdString(v.name), -16).arg(QString::fromStdString(v.summary)));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kx::base::InstallInterruptHandlers();
    QCoreApplication::setApplicationName(QStringLiteral("kaleidopix-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KX_VERSION));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        printHelp();
        return 2;
    }
    const QString first = args.takeFirst();
    if (first == QLatin1String("--version") || first == QLatin1String("-V")) {
        out(QStringLiteral("kaleidopix-cli %1\n").arg(QStringLiteral(KX_VERSION)));
        return 0;
    }
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        printHelp();
        return 0;
    }
    for (const Verb& v : verbs()) {
        if (QString::fromStdString(v.name) == first)
            return v.run(args);
    }
    err(QStringLiteral("kaleidopix-cli: unknown verb '%1' (see --help)\n").arg(first));
    return 2;
}
