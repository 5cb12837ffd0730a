// The manual page and the shell completion of kaleidopix-cli against the program's own --help:
// every verb and every option the program knows is in the page and offered by the completion,
// and the page names nothing the program no longer has.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

const QString kCli = QStringLiteral(KX_BINARY_DIR "/src/cli/kaleidopix-cli");
const QString kCliPage = QStringLiteral(KX_BINARY_DIR "/data/man/kaleidopix-cli.1");
const QString kGuiPage = QStringLiteral(KX_BINARY_DIR "/data/man/kaleidopix.1");
const QString kCompletion = QStringLiteral(KX_SOURCE_DIR "/data/completion/kaleidopix-cli.bash");

QString run(const QString& program, const QStringList& args, QString* errors = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The verbs of the overview: the lines under "Verbs:".
QStringList helpVerbs()
{
    const QString help = run(kCli, {"--help"});
    QStringList verbs;
    static const QRegularExpression line(QStringLiteral("^  ([a-z][a-z0-9-]*) "), QRegularExpression::MultilineOption);
    const int from = help.indexOf(QStringLiteral("\nVerbs:\n"));
    for (auto it = line.globalMatch(help.mid(from)); from >= 0 && it.hasNext();)
        verbs << it.next().captured(1);
    return verbs;
}

// The long options a text names, sorted and joined by blanks (readable in a failure).
std::string optionsIn(const QString& text)
{
    QSet<QString> options;
    static const QRegularExpression option(QStringLiteral("--[a-z][a-z0-9-]*"));
    for (auto it = option.globalMatch(text); it.hasNext();)
        options << it.next().captured(0);
    QStringList sorted(options.begin(), options.end());
    sorted.sort();
    return sorted.join(QLatin1Char(' ')).toStdString();
}

// The page's text as a reader sees it, split into its verb subsections (.SS).
QMap<QString, QString> pageSections(const QString& page)
{
    QString text = page;
    text.replace(QStringLiteral("\\-"), QStringLiteral("-")).replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    QMap<QString, QString> sections;
    QString current;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral(".SS "))) {
            current = line.mid(4).trimmed();
            sections[current];
        } else if (line.startsWith(QStringLiteral(".SH "))) {
            current.clear();
        } else if (!current.isEmpty()) {
            sections[current] += line + QLatin1Char('\n');
        }
    }
    return sections;
}

class CliManual : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(kCli))
            GTEST_SKIP() << "kaleidopix-cli not built";
        verbs = helpVerbs();
        ASSERT_GT(verbs.size(), 10) << "the overview lists too few verbs";
    }
    QStringList verbs;
};

TEST_F(CliManual, PageDescribesEveryVerbAndOnlyThose)
{
    const QString page = readText(kCliPage);
    ASSERT_FALSE(page.isEmpty()) << qPrintable(kCliPage);
    const QMap<QString, QString> sections = pageSections(page);
    EXPECT_EQ(QStringList(sections.keys()).join(QLatin1Char(' ')).toStdString(), verbs.join(QLatin1Char(' ')).toStdString());
    // Every section says what its verb does, as the overview does.
    for (const QString& verb : verbs)
        EXPECT_TRUE(sections.value(verb).contains(QStringLiteral("Usage: kaleidopix-cli ") + verb)) << qPrintable(verb);
}

TEST_F(CliManual, PageCarriesEveryOptionOfEachVerb)
{
    const QMap<QString, QString> sections = pageSections(readText(kCliPage));
    for (const QString& verb : verbs) {
        const std::string program = optionsIn(run(kCli, {verb, "--help"}));
        EXPECT_FALSE(program.empty()) << qPrintable(verb);
        EXPECT_EQ(optionsIn(sections.value(verb)), program) << qPrintable(verb);
    }
}

TEST_F(CliManual, PageStatesTheExitCodesAndGuarantees)
{
    const QString page = readText(kCliPage);
    for (const char* part : {".SH EXIT STATUS", ".B 130", ".B 127", ".SH SIGNALS", ".SH FILE SAFETY"})
        EXPECT_TRUE(page.contains(QLatin1String(part))) << part;
}

// groff's own warnings (-ww) over both pages: a formatting fault shows as a warning.
TEST(ManualPages, FormatWithoutWarnings)
{
    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    if (groff.isEmpty())
        GTEST_SKIP() << "groff is not installed";
    for (const QString& page : {kCliPage, kGuiPage}) {
        ASSERT_TRUE(QFile::exists(page)) << qPrintable(page);
        QString warnings;
        const QString text = run(groff, {"-k", "-man", "-Tutf8", "-P-cbou", "-ww", page}, &warnings);
        EXPECT_EQ(warnings, QString()) << qPrintable(page);
        EXPECT_TRUE(text.contains(QStringLiteral("SEE ALSO"))) << qPrintable(page);
    }
}

// What the completion offers for a command line typed up to its end.
QStringList complete(const QString& line)
{
    const QString script = QStringLiteral(
        "source \"$1\"; COMP_LINE=\"$2\"; COMP_POINT=${#COMP_LINE}; _kaleidopix_cli; printf '%s\\n' \"${COMPREPLY[@]}\"");
    QStringList out = run(QStringLiteral("bash"), {"-c", script, "bash", kCompletion, line})
                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    out.sort();
    return out;
}

TEST_F(CliManual, CompletionOffersTheVerbsOptionsAndValuesOfHelp)
{
    if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
        GTEST_SKIP() << "bash is not installed";
    QStringList all = verbs;
    all << "--help" << "--version";
    all.sort();
    EXPECT_EQ(complete(kCli + " ").join(QLatin1Char(' ')).toStdString(), all.join(QLatin1Char(' ')).toStdString());

    const struct {
        QString typed;
        QStringList offered;
    } cases[] = {
        {"re", {"rebuild-thumb", "rename", "resize", "restore-date"}},
        {"rename --e", {"--ext="}},
        {"rename --ext=", {"keep", "lower", "upper"}},
        {"rename --ext=u", {"upper"}},
        {"rename --dry", {"--dry-run"}},
        {"batch-rotate --turn=", {"180", "270", "90"}},
        {"copy --overwrite=s", {"skip"}},
        {"exif --", {"--help", "--json", "--quick"}},
        {"adjust auto", {"auto-exposure", "auto-white-balance"}},
        {"adjust levels --ch", {"--channel"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(complete(kCli + " " + c.typed).join(QLatin1Char(' ')).toStdString(),
                  c.offered.join(QLatin1Char(' ')).toStdString())
            << qPrintable(c.typed);

    // Every option of every verb is offered after "--".
    for (const QString& verb : verbs)
        EXPECT_EQ(optionsIn(complete(kCli + " " + verb + " --").join(QLatin1Char(' '))),
                  optionsIn(run(kCli, {verb, "--help"})))
            << qPrintable(verb);
}

} // namespace
