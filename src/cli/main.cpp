#include "common/base/AtomicReplace.h"
#include "cli/CliVerb.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <memory>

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

static QtMessageHandler gQtMessages = nullptr;

// Outside a desktop session Qt's GUI start says that it picked a runtime folder of its own; that
// is no news for a command-line user, and it would be the only line on standard error.
static void quietGuiStart(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (gQtMessages)
        gQtMessages(type, context, message);
}

// Verbs that draw text need fonts, and fonts need a GUI application; it never shows a window.
static std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    const Verb* verb = argc > 1 ? findVerb(QString::fromLocal8Bit(argv[1])) : nullptr;
    if (verb && verb->drawsText) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        gQtMessages = qInstallMessageHandler(quietGuiStart);
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Qt holds file names as text, and bytes that are no UTF-8 do not come back from it: such a file
// would be reported missing. It is named at once instead (its bad bytes shown as \xNN), before
// anything is done.
static bool refuseUndecodableNames(int argc, char** argv)
{
    bool refused = false;
    for (int i = 2; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (QFile::encodeName(QFile::decodeName(raw)) == raw)
            continue;
        QString shown;
        for (const char c : raw) {
            const auto byte = static_cast<unsigned char>(c);
            shown += byte >= 0x20 && byte < 0x7F ? QString(QLatin1Char(c)) : QStringLiteral("\\x%1").arg(uint(byte), 2, 16, QLatin1Char('0'));
        }
        err(QStringLiteral("kaleidopix-cli: %1: the name is not valid UTF-8, which this program cannot open; "
                           "rename the file first\n").arg(shown));
        refused = true;
    }
    return refused;
}

int main(int argc, char** argv)
{
    if (refuseUndecodableNames(argc, argv))
        return kExitWrongArguments;
    const std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
    QCoreApplication& app = *application;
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
    if (const Verb* v = findVerb(first))
        return v->run(args);
    err(QStringLiteral("kaleidopix-cli: unknown verb '%1' (see --help)\n").arg(first));
    return 2;
}
