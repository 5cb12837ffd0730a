// The desktop services: which desktop runs, the wallpaper commands each desktop gets for each
// display type, mimeapps.list edits that leave every other byte alone, desktop entry quoting, the
// desktop folder, and the image editor found through installed desktop entries.
#include "platform/DesktopEntryFiles.h"
#include "platform/DesktopWallpaper.h"
#include "platform/ExecProgramControl.h"
#include "platform/ImageEditorLookup.h"
#include "platform/MimeAppsList.h"
#include "platform/FakeCommandRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using namespace kx::platform;
using kx::test::FakeCommandRunner;

// The name holds a space, a double quote, a semicolon and $(x), so any quoting in a shell command
// or a script would show. kUri is its file URL: the space becomes %20, the quote %22, and the rest
// stays as is.
const QString kFile = QStringLiteral("/home/u/Bilder/a b\"c;$(x).jpg");
const QString kUri = QStringLiteral("file:///home/u/Bilder/a%20b%22c;$(x).jpg");

// The style at index i pairs with entry i of each test's options, fill mode or style list.
constexpr WallpaperStyle kStyles[] = {WallpaperStyle::Center, WallpaperStyle::Tile, WallpaperStyle::Stretch};

// DetectDesktop takes a colon list and a session name. The first list entry it knows decides:
// "ubuntu:GNOME" skips ubuntu and gives Gnome, while "Budgie:GNOME" gives Budgie. Only when no
// entry is known does the session name decide.
TEST(DesktopDetection, FirstKnownEntryOfTheListWinsElseTheSession)
{
    struct Case {
        const char* current;
        const char* session;
        DesktopKind expected;
    } cases[] = {
        {"ubuntu:GNOME", "", DesktopKind::Gnome},
        {"Budgie:GNOME", "", DesktopKind::Budgie},
        {"X-Cinnamon", "", DesktopKind::Cinnamon},
        {"MATE", "", DesktopKind::Mate},
        {"KDE", "", DesktopKind::Kde},
        {"XFCE", "", DesktopKind::Xfce},
        {"Hyprland:wlroots", "", DesktopKind::Unknown},
        {"", "plasma", DesktopKind::Kde},
        {"", "xfce", DesktopKind::Xfce},
        {"Unknown", "gnome", DesktopKind::Gnome},
        {"", "", DesktopKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectDesktop(c.current, c.session), c.expected) << c.current << " / " << c.session;
}

// Each recorded call becomes program plus arguments, so a whole sequence compares in one
// EXPECT_EQ.
QList<QStringList> argumentsOf(const std::vector<kx::test::RecordedCommand>& calls)
{
    QList<QStringList> out;
    for (const auto& call : calls)
        out << (QStringList{call.program} + call.arguments);
    return out;
}

TEST(DesktopWallpaper, GsettingsDesktopsGetTheirSchemaKeyAndOption)
{
    const QStringList options{QStringLiteral("centered"), QStringLiteral("wallpaper"), QStringLiteral("stretched")};
    struct Case {
        DesktopKind kind;
        QString schema, key, value;
        bool dark;
    } cases[] = {
        {DesktopKind::Gnome, "org.gnome.desktop.background", "picture-uri", kUri, true},
        {DesktopKind::Budgie, "org.gnome.desktop.background", "picture-uri", kUri, true},
        {DesktopKind::Cinnamon, "org.cinnamon.desktop.background", "picture-uri", kUri, false},
        {DesktopKind::Mate, "org.mate.background", "picture-filename", kFile, false},
    };
    const QString gs = QStringLiteral("/usr/bin/gsettings");
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) {
            // The runner pretends only the listed tools are installed; the calls are expected
            // under /usr/bin.
            FakeCommandRunner runner({QStringLiteral("gsettings")});
            const auto result = SetDesktopWallpaper(runner, c.kind, kFile, kStyles[i]);
            ASSERT_TRUE(result.ok) << qPrintable(result.error);
            QList<QStringList> expected{{gs, "set", c.schema, c.key, c.value}};
            // Only GNOME and Budgie also set the dark-style key; Cinnamon sets the URI key alone,
            // and MATE stores the plain path instead of a URI.
            if (c.dark)
                expected << QStringList{gs, "set", c.schema, "picture-uri-dark", c.value};
            // The display type is set last, after the picture.
            expected << QStringList{gs, "set", c.schema, "picture-options", options[i]};
            EXPECT_EQ(argumentsOf(runner.writes()), expected) << qPrintable(DesktopName(c.kind)) << " style " << i;
            // Read back: the picture the desktop now holds.
            EXPECT_EQ(argumentsOf({runner.calls.back()}), (QList<QStringList>{{gs, "get", c.schema, c.key}}));
        }
    }
}

TEST(DesktopWallpaper, PlasmaGetsOneScriptWithTheEncodedFileAndFillMode)
{
    const int fillModes[] = {6, 3, 0};
    for (int i = 0; i < 3; ++i) {
        // With both tools present, qdbus is used.
        FakeCommandRunner runner({QStringLiteral("qdbus"), QStringLiteral("gdbus")});
        ASSERT_TRUE(SetDesktopWallpaper(runner, DesktopKind::Kde, kFile, kStyles[i]).ok);
        ASSERT_EQ(runner.calls.size(), 1u);
        const QStringList& args = runner.calls[0].arguments;
        EXPECT_EQ(runner.calls[0].program, QStringLiteral("/usr/bin/qdbus"));
        ASSERT_EQ(args.size(), 4);
        EXPECT_EQ(args.mid(0, 3), (QStringList{"org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript"}));
        const QString script = args[3];
        EXPECT_TRUE(script.contains(QStringLiteral("d.writeConfig(\"Image\", \"%1\");").arg(kUri))) << qPrintable(script);
        EXPECT_TRUE(script.contains(QStringLiteral("d.writeConfig(\"FillMode\", %1);").arg(fillModes[i])));
        // Only the two quotes of each of our own strings: the name cannot close one.
        EXPECT_EQ(script.count(QLatin1Char('"')), 14);
    }
}

// gdbus reads its arguments as GVariant text, so the script goes as one single-quoted ninth
// argument after the eight fixed ones.
TEST(DesktopWallpaper, PlasmaWithoutQdbusGoesThroughGdbusWithAQuotedString)
{
    FakeCommandRunner runner({QStringLiteral("gdbus")});
    ASSERT_TRUE(SetDesktopWallpaper(runner, DesktopKind::Kde, kFile, WallpaperStyle::Tile).ok);
    ASSERT_EQ(runner.calls.size(), 1u);
    const QStringList& args = runner.calls[0].arguments;
    EXPECT_EQ(args.mid(0, 8), (QStringList{"call", "--session", "--dest", "org.kde.plasmashell", "--object-path",
                                           "/PlasmaShell", "--method", "org.kde.PlasmaShell.evaluateScript"}));
    ASSERT_EQ(args.size(), 9);
    EXPECT_TRUE(args[8].startsWith(QLatin1Char('\'')) && args[8].endsWith(QLatin1Char('\'')));
    EXPECT_TRUE(args[8].contains(QStringLiteral("\"FillMode\", 3")));
}

TEST(DesktopWallpaper, XfceSetsEveryMonitorsImageAndStyle)
{
    const char* styles[] = {"1", "2", "3"};
    const QString mon0 = QStringLiteral("/backdrop/screen0/monitor0/workspace0/");
    const QString hdmi = QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace1/");
    for (int i = 0; i < 3; ++i) {
        FakeCommandRunner runner({QStringLiteral("xfconf-query")});
        // The list call's output names the existing properties. The image-style property of each
        // monitor that has last-image is set, whether it was listed or not. The
        // single-workspace-mode line is not a monitor and is left alone.
        runner.outputs[QStringLiteral("xfconf-query")] =
            (mon0 + "last-image\n" + mon0 + "image-style\n" + hdmi + "last-image\n/backdrop/single-workspace-mode\n").toUtf8();
        ASSERT_TRUE(SetDesktopWallpaper(runner, DesktopKind::Xfce, kFile, kStyles[i]).ok);
        const QString x = QStringLiteral("/usr/bin/xfconf-query");
        const QString ch = QStringLiteral("xfce4-desktop");
        const QList<QStringList> expected{
            {x, "-c", ch, "-l"},
            {x, "-c", ch, "-p", mon0 + "last-image", "-s", kFile},
            {x, "-c", ch, "-p", mon0 + "image-style", "-s", styles[i]},
            {x, "-c", ch, "-p", hdmi + "last-image", "-s", kFile},
            {x, "-c", ch, "-p", hdmi + "image-style", "-s", styles[i]},
        };
        EXPECT_EQ(argumentsOf(runner.writes()), expected) << "style " << i;
    }
}

TEST(DesktopWallpaper, XfceWithoutAnyWallpaperYetCreatesTheFirstMonitorsProperties)
{
    FakeCommandRunner runner({QStringLiteral("xfconf-query")});
    ASSERT_TRUE(SetDesktopWallpaper(runner, DesktopKind::Xfce, kFile, WallpaperStyle::Center).ok);
    const auto writes = runner.writes();
    // With no properties listed, there are three writes: the list, then monitor0/workspace0's
    // image and style, both created with -n and a type.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[1].arguments,
              (QStringList{"-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitor0/workspace0/last-image", "-n", "-t",
                           "string", "-s", kFile}));
    EXPECT_EQ(writes[2].arguments,
              (QStringList{"-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitor0/workspace0/image-style", "-n", "-t",
                           "int", "-s", "1"}));
}

TEST(DesktopWallpaper, UnknownDesktopMissingToolOrFailedPictureChangeNothing)
{
    // A runner built with no tools has none installed.
    FakeCommandRunner none;
    auto r = SetDesktopWallpaper(none, DesktopKind::Unknown, kFile, WallpaperStyle::Stretch);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(none.calls.empty());

    r = SetDesktopWallpaper(none, DesktopKind::Gnome, kFile, WallpaperStyle::Stretch);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("gsettings")));
    EXPECT_TRUE(none.calls.empty());

    // The picture is set first: when that fails the display type is left as it was too.
    FakeCommandRunner failing({QStringLiteral("gsettings")});
    failing.failing = {QStringLiteral("picture-uri")};
    // failOnArgument picks which argument index is matched against failing: for {"set", schema,
    // key, value} index 2 is the key. So only the picture write fails, and nothing follows it.
    failing.failOnArgument = 2;
    r = SetDesktopWallpaper(failing, DesktopKind::Gnome, kFile, WallpaperStyle::Stretch);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(failing.writes().size(), 1u);
}

TEST(DesktopWallpaper, SupportIsKnownBeforeAnythingIsMade)
{
    struct Case {
        DesktopKind kind;
        QSet<QString> tools;
        bool supported;
        const char* named;  // in the message when not
    } cases[] = {
        {DesktopKind::Unknown, {"gsettings", "qdbus", "xfconf-query"}, false, "无法识别当前的桌面环境"},
        {DesktopKind::Gnome, {"gsettings"}, true, ""},
        {DesktopKind::Mate, {"xfconf-query"}, false, "gsettings"},
        {DesktopKind::Kde, {"gdbus"}, true, ""},
        {DesktopKind::Kde, {"gsettings"}, false, "qdbus / gdbus"},
        {DesktopKind::Xfce, {"xfconf-query"}, true, ""},
        {DesktopKind::Xfce, {}, false, "xfconf-query"},
    };
    for (const auto& c : cases) {
        // An empty expected name is in every message, so those cases check only the ok flag.
        SCOPED_TRACE(c.named);
        FakeCommandRunner runner(c.tools);
        const auto r = CheckDesktopWallpaper(runner, c.kind);
        EXPECT_EQ(r.ok, c.supported) << qPrintable(DesktopName(c.kind));
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.named))) << qPrintable(r.error);
        // The check goes by the installed tools alone and runs no command.
        EXPECT_TRUE(runner.calls.empty()) << "asking runs nothing";
    }
}

// A display type the desktop refuses, or a tool that answers 0 and keeps nothing: the user is told it
// failed, and the desktop keeps the picture and display type it had.
TEST(DesktopWallpaper, AFailedChangeLeavesThePictureAsItWas)
{
    // The old value holds an apostrophe and must come back unchanged.
    const QString oldUri = QStringLiteral("file:///usr/share/backgrounds/it's old.png");
    struct Case {
        const char* name;
        DesktopKind kind;
        QString schema, key, oldValue;
        bool forgets;
        const char* why;
    } cases[] = {
        {"GNOME style refused", DesktopKind::Gnome, "org.gnome.desktop.background", "picture-uri", oldUri, false, "gsettings"},
        {"MATE style refused", DesktopKind::Mate, "org.mate.background", "picture-filename", "/old.png", false, "gsettings"},
        {"GNOME without daemon", DesktopKind::Gnome, "org.gnome.desktop.background", "picture-uri", oldUri, true,
         "桌面没有保存新的设置"},
        {"Cinnamon without daemon", DesktopKind::Cinnamon, "org.cinnamon.desktop.background", "picture-uri", oldUri, true,
         "桌面没有保存新的设置"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCommandRunner runner({QStringLiteral("gsettings")});
        const QString pictureKey = c.schema + QLatin1Char(' ') + c.key;
        const QString optionsKey = c.schema + QStringLiteral(" picture-options");
        runner.settings[pictureKey] = c.oldValue;
        runner.settings[optionsKey] = QStringLiteral("zoom");
        // forgetsWrites makes every write succeed but keep nothing, which the change must detect
        // and report.
        if (c.forgets) {
            runner.forgetsWrites = true;
        } else {
            // Here the picture write succeeds and only the display-type write fails, so the
            // picture has to be put back.
            runner.failing = {QStringLiteral("picture-options")};
            runner.failOnArgument = 2;
            runner.settings.remove(optionsKey);  // its read fails too: nothing to put back
        }
        const auto r = SetDesktopWallpaper(runner, c.kind, kFile, WallpaperStyle::Tile);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("设置墙纸失败!"))) << qPrintable(r.error);
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.why))) << qPrintable(r.error);
        EXPECT_EQ(runner.settings.value(pictureKey), c.oldValue);
        // Only in this case does the display type keep a value to compare; in the other case its
        // read fails and nothing is put back.
        if (c.forgets)
            EXPECT_EQ(runner.settings.value(optionsKey), QStringLiteral("zoom"));
    }
}

TEST(DesktopWallpaper, XfceFailureOrForgottenWritePutsEveryMonitorBack)
{
    const QString mon0 = QStringLiteral("/backdrop/screen0/monitor0/workspace0/");
    const QString hdmi = QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace1/");
    const QString list = mon0 + "last-image\n" + mon0 + "image-style\n" + hdmi + "last-image\n";
    for (const bool forgets : {false, true}) {
        SCOPED_TRACE(forgets);
        FakeCommandRunner runner({QStringLiteral("xfconf-query")});
        runner.outputs[QStringLiteral("xfconf-query")] = list.toUtf8();
        runner.settings[mon0 + "last-image"] = QStringLiteral("/old0.png");
        runner.settings[mon0 + "image-style"] = QStringLiteral("5");
        runner.settings[hdmi + "last-image"] = QStringLiteral("/old1.png");
        if (forgets) {
            runner.forgetsWrites = true;
        } else {
            // The second monitor's display type is refused, after the first monitor changed.
            runner.failing = {hdmi + "image-style"};
            // Index 3 of {"-c", channel, "-p", property, ...} is the property path, so only the
            // HDMI monitor's image-style write fails.
            runner.failOnArgument = 3;
        }
        const auto r = SetDesktopWallpaper(runner, DesktopKind::Xfce, kFile, WallpaperStyle::Center);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QStringLiteral("xfconf-query"))) << qPrintable(r.error);
        EXPECT_EQ(runner.settings.value(mon0 + "last-image"), QStringLiteral("/old0.png"));
        EXPECT_EQ(runner.settings.value(mon0 + "image-style"), QStringLiteral("5"));
        EXPECT_EQ(runner.settings.value(hdmi + "last-image"), QStringLiteral("/old1.png"));
        // HDMI's image-style did not exist before the change, so putting things back removes it.
        EXPECT_FALSE(runner.settings.contains(hdmi + "image-style")) << "a property made by the change goes again";
    }
}

// The real gsettings with a settings file of its own (the key-file backend keeps what one
// process sets for the next one to read).
TEST(DesktopWallpaper, RealGsettingsAcceptsTheKeysAndOptions)
{
    // This test runs the installed gsettings and skips when it is missing.
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        GTEST_SKIP() << "gsettings is not installed";
    QTemporaryDir home;
    // The processes started here inherit these; the test's own values come back at its end.
    struct Restore {
        QByteArray config = qgetenv("XDG_CONFIG_HOME");
        QByteArray backend = qgetenv("GSETTINGS_BACKEND");
        bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        bool hadBackend = qEnvironmentVariableIsSet("GSETTINGS_BACKEND");
        ~Restore()
        {
            hadConfig ? qputenv("XDG_CONFIG_HOME", config) : qunsetenv("XDG_CONFIG_HOME");
            hadBackend ? qputenv("GSETTINGS_BACKEND", backend) : qunsetenv("GSETTINGS_BACKEND");
        }
    } restore;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    // The key-file backend stores values under the temporary XDG_CONFIG_HOME, so a later gsettings
    // process reads what an earlier one set.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    auto get = [&](const QString& key) {
        QProcess p;
        p.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.background"), key});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    QProcess probe;
    probe.start(gsettings, {QStringLiteral("list-keys"), QStringLiteral("org.gnome.desktop.background")});
    probe.waitForFinished();
    // list-keys exits non-zero when the schema is not installed.
    if (probe.exitCode() != 0)
        GTEST_SKIP() << "the GNOME background schema is not installed";
    const QString file = home.filePath(QStringLiteral("wall paper.bmp"));
    // gsettings get prints GVariant text, so the expected options carry single quotes.
    const char* expected[] = {"'centered'", "'wallpaper'", "'stretched'"};
    for (int i = 0; i < 3; ++i) {
        const auto r = SetDesktopWallpaper(DefaultCommandRunner(), DesktopKind::Gnome, file, kStyles[i]);
        EXPECT_TRUE(r.ok) << qPrintable(r.error);
        EXPECT_EQ(get(QStringLiteral("picture-options")), QString::fromLatin1(expected[i]));
    }
    // The stored URI is the fully encoded file URL; the space in the file name comes back as %20.
    EXPECT_EQ(get(QStringLiteral("picture-uri")), QLatin1Char('\'') + QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QLatin1Char('\''));

    // Without a settings daemon gsettings falls back to memory: every write exits 0 and is gone
    // with the process. That is a failure, not a changed wallpaper.
    qputenv("GSETTINGS_BACKEND", "memory");
    const auto forgotten = SetDesktopWallpaper(DefaultCommandRunner(), DesktopKind::Gnome, file, WallpaperStyle::Center);
    // The memory backend accepts each write, but the read-back cannot find the value, so the
    // change is reported as failed.
    EXPECT_FALSE(forgotten.ok);
    EXPECT_TRUE(forgotten.error.contains(QStringLiteral("桌面没有保存新的设置"))) << qPrintable(forgotten.error);
}

TEST(MimeAppsList, SetAndRestoreGiveTheSameBytesBack)
{
    // A CRLF comment line, spaces around '=' and another program's entries all have to come back
    // byte for byte.
    const QByteArray withSection =
        "# mine\r\n[Added Associations]\nimage/png=gimp.desktop;\n\n[Default Applications]\n"
        "image/jpeg = eog.desktop;gimp.desktop;\ntext/plain=gedit.desktop;\n";
    const QByteArray cases[] = {
        withSection,
        "[Added Associations]\nimage/png=gimp.desktop;\n",  // no section, ends with a line end
        "[Added Associations]\nimage/png=gimp.desktop;",    // no section, no line end at the end
        "",                                                 // empty file
    };
    for (const QByteArray& before : cases) {
        MimeAppsList list(before);
        const auto jpeg = list.DefaultLine(QStringLiteral("image/jpeg"));
        const auto tiff = list.DefaultLine(QStringLiteral("image/tiff"));
        // SetDefault returns the bytes it added when it had to create the [Default Applications]
        // section; the second call finds the section and returns nothing.
        const QByteArray added = list.SetDefault(QStringLiteral("image/jpeg"), QStringLiteral("kaleidopix.desktop"));
        const QByteArray addedToo = list.SetDefault(QStringLiteral("image/tiff"), QStringLiteral("kaleidopix.desktop"));
        EXPECT_TRUE(addedToo.isEmpty());
        EXPECT_EQ(list.DefaultApplication(QStringLiteral("image/jpeg")), QStringLiteral("kaleidopix.desktop"));
        EXPECT_EQ(list.DefaultApplication(QStringLiteral("image/tiff")), QStringLiteral("kaleidopix.desktop"));
        // A fresh parse of Content shows the change is in the text, not only in the object.
        EXPECT_EQ(MimeAppsList(list.Content()).DefaultApplication(QStringLiteral("image/jpeg")),
                  QStringLiteral("kaleidopix.desktop"));
        // The steps are undone in the reverse order of the sets: lines first, then the added
        // section.
        list.RestoreLine(QStringLiteral("image/tiff"), tiff);
        list.RestoreLine(QStringLiteral("image/jpeg"), jpeg);
        list.RemoveAddedSection(added);
        EXPECT_EQ(list.Content(), before) << before.constData();
    }
}

TEST(MimeAppsList, OtherEntriesAddedMeanwhileStay)
{
    MimeAppsList list("[Default Applications]\n");
    const QByteArray added = list.SetDefault(QStringLiteral("image/bmp"), QStringLiteral("kaleidopix.desktop"));
    EXPECT_TRUE(added.isEmpty());
    // Another program adds an entry after ours was set.
    QByteArray content = list.Content() + "video/mp4=vlc.desktop;\n";
    MimeAppsList later(content);
    // nullopt means no earlier line existed, so only our line goes; the later vlc entry and the
    // section stay.
    later.RestoreLine(QStringLiteral("image/bmp"), std::nullopt);
    EXPECT_EQ(later.Content(), QByteArray("[Default Applications]\nvideo/mp4=vlc.desktop;\n"));
}

TEST(DesktopEntryFiles, ExecArgumentsAreQuotedAndEscapedAsEntriesWant)
{
    struct Case {
        const char* argument;
        const char* expected;
    } cases[] = {
        {"/usr/bin/kaleidopix", "/usr/bin/kaleidopix"},
        {"/opt/my apps/kaleidopix", "\"/opt/my apps/kaleidopix\""},
        {"/opt/a\"b/k", "\"/opt/a\\\\\"b/k\""},
        {"/opt/$HOME/k;x", "\"/opt/\\\\$HOME/k;x\""},
        {"/opt/100%/k", "/opt/100%%/k"},
        {"/opt/a\\b", "\"/opt/a\\\\\\\\b\""},
        {"/opt/a\nb", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(c.argument)), QString::fromUtf8(c.expected)) << c.argument;
}

TEST(DesktopEntryFiles, DesktopFolderFromUserDirs)
{
    // Comment lines are skipped, a leading $HOME is replaced with the given home, an absolute path
    // is kept, and a relative path or no entry gives an empty string.
    EXPECT_EQ(DesktopFolderFromUserDirs("# x\nXDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n", "/home/u"),
              QStringLiteral("/home/u/桌面"));
    EXPECT_EQ(DesktopFolderFromUserDirs("XDG_DESKTOP_DIR=\"/data/desk\"\n", "/home/u"), QStringLiteral("/data/desk"));
    EXPECT_EQ(DesktopFolderFromUserDirs("XDG_DESKTOP_DIR=\"relative\"\n", "/home/u"), QString());
    EXPECT_EQ(DesktopFolderFromUserDirs("", "/home/u"), QString());
}

// Declared here so the test below can use it; it returns void because its fatal assertion needs
// that.
void writeEntry(const QString& path, const QByteArray& text);

// The real xdg-user-dir answers when our reading of user-dirs.dirs finds no desktop (here an
// unquoted value, which the tool's shell takes and we do not).
TEST(DesktopEntryFiles, RealXdgUserDirGivesTheDesktopFolder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-user-dir")).isEmpty())
        GTEST_SKIP() << "xdg-user-dir is not installed";
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QDir().mkpath(home.filePath(QStringLiteral("config")));
    // The unquoted value is not read by DesktopFolderFromUserDirs, so XdgDesktopFolder has to ask
    // the xdg-user-dir tool.
    writeEntry(home.filePath(QStringLiteral("config/user-dirs.dirs")), "XDG_DESKTOP_DIR=$HOME/Schreibtisch\n");
    const QString folder = XdgDesktopFolder(DefaultCommandRunner());
    // The environment is put back right after the call, before any check.
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_EQ(folder, home.filePath(QStringLiteral("Schreibtisch")));
}

TEST(DesktopEntryFiles, LauncherIsExecutableAndMarkedTrusted)
{
    QTemporaryDir dir;
    FakeCommandRunner runner({QStringLiteral("gio")});
    // The Desk folder does not exist yet, so a true result means the write created it.
    const QString path = dir.filePath(QStringLiteral("Desk/x.desktop"));
    const QByteArray text = "[Desktop Entry]\nType=Application\nName=x\nExec=x\n";
    ASSERT_TRUE(WriteDesktopEntry(path, text, true, runner));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
    EXPECT_TRUE(file.permissions() & QFile::ExeOwner);
    ASSERT_EQ(runner.calls.size(), 1u);
    // Marking the launcher trusted is the only command run: gio set on the written path.
    EXPECT_EQ(runner.calls[0].arguments,
              (QStringList{"set", "-t", "string", path, "metadata::trusted", "true"}));
}

void writeEntry(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(ImageEditorLookup, PrefersGimpAndSkipsViewersHiddenAndMissingPrograms)
{
    QTemporaryDir dir;
    const QString apps = dir.filePath(QStringLiteral("applications"));
    QDir().mkpath(apps);
    const QString tool = dir.filePath(QStringLiteral("editor"));
    writeEntry(tool, "#!/bin/sh\n");
    // The target must exist and be executable for an entry to count; the gimp-gone entry points
    // nowhere and is skipped.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray exec = QFile::encodeName(tool);
    writeEntry(apps + "/aaa-viewer.desktop", "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + exec +
                                                 " %f\nCategories=Graphics;Viewer;\nMimeType=image/jpeg;\n");
    writeEntry(apps + "/bbb-paint.desktop", "[Desktop Entry]\nType=Application\nName=Paint\nExec=" + exec +
                                                " %U\nCategories=Graphics;RasterGraphics;\nMimeType=image/png;\n");
    writeEntry(apps + "/gimp-gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=/nonexistent/gimp %U\n"
                                            "Categories=Graphics;RasterGraphics;\nMimeType=image/png;\n");
    FakeCommandRunner runner;
    auto editor = FindImageEditor(runner, {apps});
    ASSERT_TRUE(editor);
    // The viewer is skipped because of its Viewer category; Paint is chosen, and its %U field code
    // does not reach the arguments.
    EXPECT_EQ(editor->title, QStringLiteral("Paint"));
    EXPECT_EQ(editor->program, tool);
    EXPECT_TRUE(editor->arguments.isEmpty());

    writeEntry(apps + "/org.gimp.GIMP.desktop", "[Desktop Entry]\nType=Application\nName=GNU Image Manipulation Program\n"
                                                "Exec=\"" + exec + "\" run org.gimp.GIMP %U\n"
                                                "Categories=Graphics;2DGraphics;RasterGraphics;\nMimeType=image/bmp;image/x-xcf;\n");
    editor = FindImageEditor(runner, {apps});
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title, QStringLiteral("GNU Image Manipulation Program"));
    // Once a GIMP entry exists it is chosen over Paint. The quotes around its program are removed,
    // and only the words between the program and %U stay as arguments.
    EXPECT_EQ(editor->arguments, (QStringList{"run", "org.gimp.GIMP"}));

    // A missing applications folder gives no editor.
    EXPECT_FALSE(FindImageEditor(runner, {dir.filePath(QStringLiteral("none"))}));
}

TEST(ExecProgramControl, StartsWithTheArgumentsAsGivenAndRefusesNoProgram)
{
    FakeCommandRunner runner;
    ExecProgramControl control(runner);
    QTemporaryDir dir;
    // A program that is only blank is refused before anything runs.
    EXPECT_FALSE(control.Execute(QStringLiteral("  "), {}, dir.path()));
    EXPECT_TRUE(runner.calls.empty());
    ASSERT_TRUE(control.Execute(QStringLiteral("/usr/bin/gimp"), {QStringLiteral("a b;c")}, dir.path()));
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_TRUE(runner.calls[0].detached);
    // The argument is passed as one item, not split at the space or the semicolon, and the process
    // starts detached in the given folder.
    EXPECT_EQ(runner.calls[0].arguments, QStringList{QStringLiteral("a b;c")});
    EXPECT_EQ(runner.calls[0].folder, dir.path());
}

} // namespace
