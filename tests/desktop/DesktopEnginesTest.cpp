// The desktop engines: file types in the classes root and the desktop's defaults with their exact
// restoration, the desktop launcher, external-program slots and their arguments, the sibling
// programs' list files, and the wallpaper's options and file.
#include "settings/VxRegistryControl.h"
#include "desktop/DesktopShortcut.h"
#include "desktop/ExecPrograms.h"
#include "desktop/FileAssociation.h"
#include "desktop/SiblingPrograms.h"
#include "desktop/VxWallPaper.h"
#include "imaging/ImageCodecs.h"
#include "platform/FakeCommandRunner.h"
#include "platform/MemoryRegistryBackend.h"
#include "platform/MimeAppsList.h"
#include "support/ModernPictures.h"
#include "support/TestImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kx::desktop;
using kx::settings::TVxRegistryControl;
using kx::platform::RegHive;
using kx::test::FakeCommandRunner;

// Each call gives a fresh store over its own memory backend, rooted at the application path, so
// tests share no values.
std::unique_ptr<TVxRegistryControl> memoryStore()
{
    auto reg = std::make_unique<TVxRegistryControl>(std::make_unique<kx::platform::MemoryRegistryBackend>());
    reg->SetRootPath(QStringLiteral("\\Software\\Zoma\\Kaleidopix"));
    return reg;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as <missing>, which lets a comparison tell absence from
    // an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A fatal assertion inside this void helper returns only from the helper, not from the calling
    // test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads a value of the classes root the way the store keeps it.
QString classes(TVxRegistryControl& reg, const QString& key, const QString& name = QString())
{
    // The location is saved and restored around the switch to the classes root with an empty path,
    // so the caller's own root and path stay where they were.
    reg.SaveLocation();
    reg.SetRootKey(RegHive::ClassesRoot);
    reg.SetRootPath(QString());
    const QString v = reg.ReadString(key, name, QStringLiteral("<none>"));
    reg.RestoreLocation();
    return v;
}

// Writes under the classes root the same way classes reads, and leaves the store's location as it
// found it.
void setClasses(TVxRegistryControl& reg, const QString& key, const QString& value, const QString& name = QString())
{
    reg.SaveLocation();
    reg.SetRootKey(RegHive::ClassesRoot);
    reg.SetRootPath(QString());
    reg.WriteString(key, name, value);
    reg.RestoreLocation();
}

class AssociationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list file and the applications folder both live in the temporary folder. Only config
        // is created, so the list is missing unless a test writes it.
        mimeApps = dir.filePath(QStringLiteral("config/mimeapps.list"));
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        applications = dir.filePath(QStringLiteral("applications"));
    }
    // Each call builds a new association object over the same store, runner, executable and paths.
    TFileAssociation make() { return TFileAssociation(*reg, exe, runner, mimeApps, applications); }

    QTemporaryDir dir;
    std::unique_ptr<TVxRegistryControl> reg = memoryStore();
    FakeCommandRunner runner;
    QString exe = QStringLiteral("/opt/kx/kaleidopix");
    QString mimeApps, applications;
};

TEST_F(AssociationTest, AssociateKeepsThePreviousTypeAndItsVerbsAndRestoreGivesItBack)
{
    // Seeds a previous handler, jpegfile, with a Print verb. Associate must copy that verb into
    // the new type, and Restore must leave the original intact.
    setClasses(*reg, ".JPG", "jpegfile");
    setClasses(*reg, "jpegfile", "JPEG Image");
    setClasses(*reg, "jpegfile\\Shell\\Print\\Command", "printer.exe /p \"%1\"");
    setClasses(*reg, "jpegfile\\Shell\\Print", "&Print");
    auto assoc = make();
    EXPECT_FALSE(assoc.Read(".JPG").ours);

    // Associate points .JPG at a new type named from the extension and records the old type under
    // kBeforeZoma. It also sets the icon and the open command from the quoted executable path.
    assoc.Associate(".JPG");
    const QString ours = QStringLiteral("Zoma Kaleidopix.JPG");
    EXPECT_EQ(classes(*reg, ".JPG"), ours);
    EXPECT_EQ(classes(*reg, ".JPG", kBeforeZoma), "jpegfile");
    EXPECT_EQ(classes(*reg, ours), "JPG file");
    EXPECT_EQ(classes(*reg, ours + "\\DefaultIcon"), "\"/opt/kx/kaleidopix\",0");
    EXPECT_EQ(classes(*reg, ours + "\\Shell\\Open\\Command"), "\"/opt/kx/kaleidopix\" \"%1\"");
    EXPECT_EQ(classes(*reg, ours + "\\Shell\\Print\\Command"), "printer.exe /p \"%1\"");
    EXPECT_EQ(classes(*reg, ours + "\\Shell\\Print"), "&Print");
    const auto info = assoc.Read(".JPG");
    EXPECT_TRUE(info.ours);
    EXPECT_EQ(info.iconIndex, 0);

    // Ticking it again keeps the first previous type, never our own.
    assoc.Associate(".JPG");
    EXPECT_EQ(classes(*reg, ".JPG", kBeforeZoma), "jpegfile");

    // Restore puts jpegfile back and deletes both the kBeforeZoma value and the created type,
    // while jpegfile's own verbs are left as they were.
    assoc.Restore(".JPG");
    EXPECT_EQ(classes(*reg, ".JPG"), "jpegfile");
    EXPECT_EQ(classes(*reg, ".JPG", kBeforeZoma), "<none>");
    EXPECT_EQ(classes(*reg, ours), "<none>");
    EXPECT_EQ(classes(*reg, "jpegfile\\Shell\\Print\\Command"), "printer.exe /p \"%1\"");
}

TEST_F(AssociationTest, ExtensionWithoutHandlerIsRemovedAgainAndIconsShowThemselves)
{
    auto assoc = make();
    // .ICO had no handler, so its default icon is %1, which Read reports as icon index -1.
    assoc.Associate(".ICO");
    EXPECT_EQ(classes(*reg, "Zoma Kaleidopix.ICO\\DefaultIcon"), "%1");
    EXPECT_EQ(assoc.Read(".ICO").iconIndex, -1);
    // With no previous type to return to, Restore removes both the extension key and the created
    // type instead of leaving them empty.
    assoc.Restore(".ICO");
    // The store is moved to the classes root directly because SectionExists reads from its current
    // location.
    reg->SetRootKey(RegHive::ClassesRoot);
    reg->SetRootPath(QString());
    EXPECT_FALSE(reg->SectionExists(".ICO"));
    EXPECT_FALSE(reg->SectionExists("Zoma Kaleidopix.ICO"));
}

TEST_F(AssociationTest, DesktopDefaultsComeBackByteForByteAndOtherEntriesStay)
{
    // The list mixes \n and \r\n line ends and has an extra section, so the byte-for-byte
    // comparison after restoring catches any reformatting.
    const QByteArray before =
        "[Added Associations]\nimage/png=gimp.desktop;\n\n[Default Applications]\r\n"
        "image/jpeg=org.gnome.eog.desktop;\ntext/plain=gedit.desktop;\n";
    writeAll(mimeApps, before);
    auto assoc = make();
    for (const char* ext : {".JPG", ".JPEG", ".BMP"})
        assoc.Associate(ext);
    // The error text is printed when the list or entry could not be written.
    ASSERT_TRUE(assoc.DesktopError().isEmpty()) << qPrintable(assoc.DesktopError());
    const kx::platform::MimeAppsList during(readAll(mimeApps));
    EXPECT_EQ(during.DefaultApplication("image/jpeg"), kDesktopId);
    EXPECT_EQ(during.DefaultApplication("image/bmp"), kDesktopId);
    EXPECT_EQ(during.DefaultApplication("text/plain"), "gedit.desktop");
    const QByteArray entry = readAll(assoc.DesktopEntryPath());
    EXPECT_TRUE(entry.contains("\nExec=/opt/kx/kaleidopix %f\n")) << entry.constData();
    // The MimeType line holds the full fixed list, not only the types of the three extensions
    // associated here.
    EXPECT_TRUE(entry.contains("\nMimeType=image/bmp;image/emf;image/vnd.microsoft.icon;image/jpeg;"
                               "image/vnd.zbrush.pcx;image/tiff;image/x-tga;image/wmf;\n"));

    // Another program adds an entry meanwhile: it stays.
    QByteArray changed = readAll(mimeApps);
    // A line added by another program between Associate and Restore must survive the restores.
    changed.replace("image/png=gimp.desktop;\n", "image/png=gimp.desktop;\nvideo/mp4=vlc.desktop;\n");
    writeAll(mimeApps, changed);

    // .JPG and .JPEG share image/jpeg, so the default stays ours until the last of them is
    // restored.
    assoc.Restore(".JPG");  // .JPEG still shows our program for image/jpeg
    EXPECT_EQ(kx::platform::MimeAppsList(readAll(mimeApps)).DefaultApplication("image/jpeg"), kDesktopId);
    assoc.Restore(".BMP");
    assoc.Restore(".JPEG");
    QByteArray expected = before;
    expected.replace("image/png=gimp.desktop;\n", "image/png=gimp.desktop;\nvideo/mp4=vlc.desktop;\n");
    // After all three restores the file equals the original bytes, line ends included, plus the
    // line added meanwhile.
    EXPECT_EQ(readAll(mimeApps), expected);
}

TEST_F(AssociationTest, ListThatDidNotExistIsGoneAfterRestoring)
{
    auto assoc = make();
    assoc.Associate(".TIF");
    assoc.Associate(".PCX");
    // With no list beforehand, Associate creates one holding only a Default Applications section,
    // and the PCX type comes before TIFF even though .TIF was associated first.
    EXPECT_EQ(readAll(mimeApps),
              QByteArray("[Default Applications]\nimage/vnd.zbrush.pcx=kaleidopix.desktop;\nimage/tiff=kaleidopix.desktop;\n"));
    assoc.Restore(".PCX");
    assoc.Restore(".TIF");
    // Restoring the last type removes the file that associating created, instead of leaving an
    // empty section.
    EXPECT_FALSE(QFile::exists(mimeApps));
}

TEST_F(AssociationTest, DefaultTheUserChoseAfterOursIsLeftAlone)
{
    writeAll(mimeApps, "[Default Applications]\nimage/bmp=a.desktop;\n");
    auto assoc = make();
    assoc.Associate(".BMP");
    // The default now names b.desktop, so Restore finds the entry is no longer ours and leaves it
    // rather than putting a.desktop back.
    writeAll(mimeApps, "[Default Applications]\nimage/bmp=b.desktop;\n");
    assoc.Restore(".BMP");
    EXPECT_EQ(readAll(mimeApps), QByteArray("[Default Applications]\nimage/bmp=b.desktop;\n"));
}

TEST(DesktopShortcut, LauncherContentAndPlaceAndTheOfferIsMadeOnce)
{
    // The executable path is quoted on the Exec line because it holds a space, while Path is
    // written bare.
    EXPECT_EQ(ShortcutText("/opt/Kaleido pix/kaleidopix", "/opt/Kaleido pix/"),
              QByteArray("[Desktop Entry]\nType=Application\nVersion=1.0\nName=Zoma数码照片浏览器\n"
                         "Comment=Zoma数码照片浏览器 v5.8\nExec=\"/opt/Kaleido pix/kaleidopix\" %f\n"
                         "Path=/opt/Kaleido pix/\nIcon=kaleidopix\nTerminal=false\n"));

    QTemporaryDir dir;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME points at the temporary folder so the user-dirs.dirs written there names the
    // desktop folder. The old value is put back right after the call, before any assertion can end
    // the test.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    writeAll(dir.filePath("user-dirs.dirs"), "XDG_DESKTOP_DIR=\"" + QFile::encodeName(dir.path()) + "/桌面\"\n");
    FakeCommandRunner runner;
    const auto result = CreateDesktopShortcut("/usr/bin/kaleidopix", "/usr/bin/", runner);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    // The launcher lands in the folder XDG_DESKTOP_DIR names, here a non-ASCII one, and is made
    // executable.
    EXPECT_EQ(result.path, dir.filePath("桌面/") + kShortcutFileName);
    EXPECT_EQ(readAll(result.path), ShortcutText("/usr/bin/kaleidopix", "/usr/bin/"));
    EXPECT_TRUE(QFileInfo(result.path).isExecutable());

    auto reg = memoryStore();
    EXPECT_TRUE(ShortcutOfferDue(*reg));
    // Marking the offer stores 1 under MainWindow/Shortcut, after which the offer is no longer
    // due.
    MarkShortcutOffered(*reg);
    EXPECT_FALSE(ShortcutOfferDue(*reg));
    EXPECT_EQ(reg->ReadInteger("MainWindow", "Shortcut", 0), 1);
}

TEST(ExecPrograms, EachPathIsOneArgumentWhateverItHolds)
{
    // The path holds spaces, double and single quotes, a semicolon and a command substitution, and
    // every case expects it back unchanged as one argument.
    const QString nasty = QStringLiteral("/home/u/a b/\"q\";rm -rf ~;$(x) 'y'.jpg");
    struct Case {
        QString arguments;
        QStringList files;
        QStringList expected;
    } cases[] = {
        {"", {nasty}, {nasty}},
        {"-p", {nasty}, {"-p", nasty}},
        {"  --title \"My Pic\" -x  ", {nasty}, {"--title", "My Pic", "-x", nasty}},
        {"-n", {"/a/1.jpg", nasty, "/c d/3.jpg"}, {"-n", "/a/1.jpg", nasty, "/c d/3.jpg"}},
    };
    // The slot's argument text is split like a command line: quotes group My Pic and extra spaces
    // are dropped. File paths follow, one argument each and never split.
    for (const auto& c : cases)
        EXPECT_EQ(SlotArguments({"t", "/usr/bin/gimp", c.arguments}, c.files), c.expected) << qPrintable(c.arguments);

    FakeCommandRunner runner;
    kx::platform::ExecProgramControl control(runner);
    QTemporaryDir folder;
    // A quoted program path is unquoted before running, and the slot starts detached in the given
    // working folder.
    ASSERT_TRUE(RunSlot(control, {"Ed", "\"/opt/my editor/ed\"", "-p"}, {nasty}, folder.path()));
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_TRUE(runner.calls[0].detached);
    EXPECT_EQ(runner.calls[0].program, "/opt/my editor/ed");
    EXPECT_EQ(runner.calls[0].arguments, (QStringList{"-p", nasty}));
    EXPECT_EQ(runner.calls[0].folder, folder.path());
    // A slot with an empty program path is refused without calling the runner, so the call count
    // stays at one.
    EXPECT_FALSE(RunSlot(control, {"Ed", "", "-p"}, {nasty}, folder.path()));
    EXPECT_EQ(runner.calls.size(), 1u);
}

TEST(ExecPrograms, SlotsLoadAndSaveAndAnInstalledEditorFillsAnEmptyFirstSlot)
{
    QTemporaryDir dir;
    const QString tool = dir.filePath("gimp-2.10");
    writeAll(tool, "#!/bin/sh\n");
    // Owner read and execute permissions make the script runnable. The desktop file in apps points
    // its Exec at it and lists it as a graphics program.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);
    QDir().mkpath(dir.filePath("apps"));
    writeAll(dir.filePath("apps/gimp.desktop"), "[Desktop Entry]\nType=Application\nName=GIMP\nExec=" +
                                                    QFile::encodeName(tool) + " %U\n"
                                                    "Categories=Graphics;RasterGraphics;\nMimeType=image/jpeg;\n");
    FakeCommandRunner runner;
    auto reg = memoryStore();
    TExecProgramSlots programSlots;
    // With no slots stored, Load finds the editor through the apps folder, fills slot 1 with its
    // Name and executable, and writes both to the store.
    programSlots.Load(*reg, runner, {dir.filePath("apps")});
    ASSERT_TRUE(programSlots.AnyUsed());
    EXPECT_EQ(TExecProgramSlots::MenuCaption(1, programSlots.Slot(1).title), "1.  GIMP");
    EXPECT_EQ(reg->ReadString(kExecProgSection, "ProgTitle1"), "GIMP");
    EXPECT_EQ(reg->ReadString(kExecProgSection, "ProgName1"), tool);

    // The first program path keeps its quotes and the second has empty arguments; both must load
    // back unchanged as the only used slots.
    const QList<ExecProgramSlot> list{{"A", "\"/x/a\"", "-1"}, {"B", "/x/b", ""}};
    TExecProgramSlots::Save(*reg, list);
    TExecProgramSlots loaded;
    loaded.Load(*reg, runner, {dir.filePath("apps")});
    EXPECT_EQ(loaded.UsedSlots(), list);
    EXPECT_EQ(reg->ReadString(kExecProgSection, "ProgTitle5", "<none>"), "");

    // No slot and no editor: nothing is made up.
    auto empty = memoryStore();
    TExecProgramSlots none;
    none.Load(*empty, runner, {dir.filePath("nothing")});
    EXPECT_FALSE(none.AnyUsed());
    // Finding neither a slot nor an editor, Load writes nothing, so the section is never created.
    EXPECT_FALSE(empty->SectionExists(kExecProgSection));
}

TEST(SiblingPrograms, ListFileHoldsMarkerLengthsAndScrambledPaths)
{
    // Builds bytes from ints so the expected table can hold values above 127 without escapes.
    const auto bytes = [](std::initializer_list<int> v) {
        QByteArray out;
        for (int b : v)
            out.append(char(b));
        return out;
    };
    // Start key 0x5A, step 0x13; each later file starts from the byte sum of the one before.
    EXPECT_EQ(SiblingListContent(SiblingProgram::Framing, {"/a", "/b", "/zz", "/a"}),
              QByteArray("EWLF") + bytes({2, 0, 0x75, 0x0C, 2, 0, 0xBF, 0xC1, 3, 0, 0xBE, 0xDE, 0xCD, 2, 0, 0x0C, 0x57}));
    // An empty list gives only the four-letter marker, and each program has its own marker.
    EXPECT_EQ(SiblingListContent(SiblingProgram::Printing, {}), QByteArray("TPLF"));
}

TEST(SiblingPrograms, StartedOnlyWhenPresentAndForPrintingOnlyWithAPrinter)
{
    QTemporaryDir exeDir, tempDir, current;
    FakeCommandRunner runner({QStringLiteral("lpstat")});
    kx::platform::ExecProgramControl control(runner);
    const QStringList files{"/p/a b.jpg", "/p/c;d.jpg"};
    // Before the framing executable exists, StartSibling reports Missing and runs nothing, which
    // the later call count of one confirms.
    EXPECT_EQ(StartSibling(SiblingProgram::Framing, files, exeDir.path(), tempDir.path(), current.path(), control),
              SiblingStart::Missing);
    const QString framing = SiblingExecutable(SiblingProgram::Framing, exeDir.path());
    QDir().mkpath(QFileInfo(framing).path());
    writeAll(framing, "#!/bin/sh\n");
    // The executable is placed where SiblingExecutable says and made owner-executable, after which
    // StartSibling writes the list and starts it.
    QFile::setPermissions(framing, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(StartSibling(SiblingProgram::Framing, files, exeDir.path(), tempDir.path(), current.path(), control),
              SiblingStart::Started);
    // The list goes to a fixed file name in the temporary folder and matches SiblingListContent
    // for the same files. The program gets /0 and runs in the current folder.
    EXPECT_EQ(readAll(tempDir.filePath("y3ra5s6h.tmp")), SiblingListContent(SiblingProgram::Framing, files));
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls.back().program, framing);
    EXPECT_EQ(runner.calls.back().arguments, QStringList{"/0"});
    EXPECT_EQ(runner.calls.back().folder, current.path());

    // lpstat lists no printer: the printing program is not started, and no list is written.
    const QString printing = SiblingExecutable(SiblingProgram::Printing, exeDir.path());
    QDir().mkpath(QFileInfo(printing).path());
    writeAll(printing, "#!/bin/sh\n");
    QFile::setPermissions(printing, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(StartSibling(SiblingProgram::Printing, files, exeDir.path(), tempDir.path(), current.path(), control),
              SiblingStart::NoPrinter);
    EXPECT_FALSE(QFile::exists(tempDir.filePath("~mdflmp.tmp")));
    // Once lpstat prints a printer name, the printing program starts with /M and gets its own list
    // file.
    runner.outputs["lpstat"] = "office-laser\n";
    EXPECT_EQ(StartSibling(SiblingProgram::Printing, files, exeDir.path(), tempDir.path(), current.path(), control),
              SiblingStart::Started);
    EXPECT_EQ(runner.calls.back().arguments, QStringList{"/M"});
    EXPECT_EQ(readAll(tempDir.filePath("~mdflmp.tmp")), SiblingListContent(SiblingProgram::Printing, files));
}

TEST(WallPaper, SettingsDefaultsAndRoundTrip)
{
    auto reg = memoryStore();
    TVxWallPaper defaults(*reg);
    // These are the values before anything is saved; the folder default is checked only for its
    // ending.
    EXPECT_TRUE(defaults.CopyFileToOtherPath);
    EXPECT_EQ(defaults.FileCopyToPath, TVxWallPaper::DefaultFolder());
    EXPECT_TRUE(defaults.FileCopyToPath.endsWith("/kaleidopix/wallpaper/"));
    EXPECT_EQ(defaults.ResizeImageType, 2);
    EXPECT_EQ(defaults.ResizeSaveExt, 3);
    EXPECT_EQ(defaults.JPEGQuality, 90);
    EXPECT_EQ(defaults.WallpaperDispType, 2);

    defaults.FileCopyToPath = "/pics/walls/";
    defaults.ResizeImage = false;
    defaults.ResizeSaveExt = 0;
    defaults.WallpaperDispType = 1;
    defaults.SaveSettings();
    // A value written directly, with spaces and no trailing slash, loads trimmed and with a slash
    // added.
    reg->WriteString(kWallPaperSection, "FileCopyToPath", " /pics/other ");
    TVxWallPaper again(*reg);
    EXPECT_EQ(again.FileCopyToPath, "/pics/other/");
    EXPECT_FALSE(again.ResizeImage);
    EXPECT_EQ(again.ResizeSaveExt, 0);
    EXPECT_EQ(again.WallpaperDispType, 1);
}

TEST(WallPaper, CropAreas)
{
    // Cutting 3000x2000 to 4:3 keeps the full height: width 2000*1024/768 = 2666, centred at
    // (3000-2666)/2 = 167. Without the aspect flag the whole picture is kept.
    EXPECT_EQ(LargestCropArea({3000, 2000}, {1024, 768}, true), QRect(167, 0, 2666, 2000));
    EXPECT_EQ(LargestCropArea({3000, 2000}, {1024, 768}, false), QRect(0, 0, 3000, 2000));
    // The best area is the screen size itself, centred at (3000-1024)/2 = 988 and (2000-768)/2 =
    // 616. A picture only 800 wide falls back to the largest area.
    EXPECT_EQ(BestCropArea({3000, 2000}, {1024, 768}, true), QRect(988, 616, 1024, 768));
    EXPECT_EQ(BestCropArea({800, 2000}, {1024, 768}, true), LargestCropArea({800, 2000}, {1024, 768}, true));
    // The rectangle is scaled by 4 to (40,80) 400x200, then clipped to the 300x200 picture, giving
    // 260x120.
    EXPECT_EQ(CropAreaInPicture(QRect(10, 20, 100, 50), 4, {300, 200}), QRect(40, 80, 260, 120));
}

class WallPaperFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The picture name holds a space, so every output name built from it must keep it.
        picture = dir.filePath("pic one.jpg");
        ASSERT_EQ(kx::imaging::encodeFile(picture, kx::imaging::test::smoothBitmap(600, 400)), kx::imaging::ImageError::None);
        out = dir.filePath("out/");
        QDir().mkpath(out);
    }
    QTemporaryDir dir;
    QString picture, out;
    std::unique_ptr<TVxRegistryControl> reg = memoryStore();
};

TEST_F(WallPaperFileTest, CroppedAndShrunkToTheScreenAsBmpWithPrefix)
{
    TVxWallPaper options(*reg);
    const QSize screen(160, 120);
    // The crop takes the target shape for a 160x120 screen. With the default options the file must
    // come out screen-sized, as BMP, with the WallPaper_ prefix.
    const QRect crop = LargestCropArea({600, 400}, options.TargetSize(screen), true);
    const auto r = MakeWallpaperFile(options, picture, out, crop, screen);
    ASSERT_TRUE(r.error.isEmpty()) << qPrintable(r.error);
    EXPECT_EQ(r.file, out + "WallPaper_pic one.bmp");
    const auto decoded = kx::imaging::decodeFile(r.file);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.format, kx::imaging::ImageFormat::Bmp);
    EXPECT_EQ(decoded.bitmap.size(), screen);
}

TEST_F(WallPaperFileTest, SmallPictureKeepsItsSizeAndJpegTypeIsHonoured)
{
    TVxWallPaper options(*reg);
    // UpperJpg gives a .JPG extension, and a 600x400 picture smaller than 1024x768 is not
    // enlarged.
    options.ResizeSaveExt = int(WallpaperSaveType::UpperJpg);
    const auto r = MakeWallpaperFile(options, picture, out, {}, {1024, 768});
    ASSERT_TRUE(r.error.isEmpty());
    EXPECT_EQ(r.file, out + "WallPaper_pic one.JPG");
    const auto decoded = kx::imaging::decodeFile(r.file);
    EXPECT_EQ(decoded.format, kx::imaging::ImageFormat::Jpeg);
    EXPECT_EQ(decoded.bitmap.size(), QSize(600, 400));
}

TEST_F(WallPaperFileTest, ConvertWithoutPrefixCopyTwiceAndUnreadablePicture)
{
    TVxWallPaper options(*reg);
    options.ResizeImage = false;
    options.AddPreName = false;
    // Without resizing or prefix, the default conversion still writes a BMP named after the
    // picture.
    auto r = MakeWallpaperFile(options, picture, out, {}, {1024, 768});
    EXPECT_EQ(r.file, out + "pic one.bmp");

    options.ConvertToBMPType = false;
    r = MakeWallpaperFile(options, picture, out, {}, {1024, 768});
    EXPECT_EQ(r.file, out + "pic one.jpg");
    EXPECT_EQ(readAll(r.file), readAll(picture));
    // A second copy to the same name fails with the copy error and returns no file rather than
    // overwriting.
    r = MakeWallpaperFile(options, picture, out, {}, {1024, 768});
    EXPECT_TRUE(r.file.isEmpty());
    EXPECT_EQ(r.error, "复制文件失败!");

    options.CopyFileToOtherPath = false;
    // Without copying, the original picture path is handed back as it is.
    EXPECT_EQ(MakeWallpaperFile(options, picture, out, {}, {1024, 768}).file, picture);

    options.ConvertToBMPType = true;
    writeAll(dir.filePath("broken.jpg"), "not a picture");
    // An unreadable picture yields the load error and leaves no BMP behind.
    r = MakeWallpaperFile(options, dir.filePath("broken.jpg"), out, {}, {1024, 768});
    EXPECT_EQ(r.error, "载入图片失败!");
    EXPECT_FALSE(QFile::exists(out + "broken.bmp"));
}

// Desktops may lack HEIF, AVIF and WebP loaders: such a picture is never handed over as it is,
// whatever the options say, but made into a BMP the desktop reads.
TEST_F(WallPaperFileTest, PhoneAndWebPicturesAreConvertedEvenWhenTheOptionsSayCopyOrAsItIs)
{
    const auto coded = kx::imaging::test::smoothBitmap(64, 48);
    kx::test::HeifRecipe heif;
    heif.coded = coded;
    const struct {
        const char* name;
        QByteArray bytes;
    } pictures[] = {{"phone.HEIC", kx::test::MakeHeif(heif)}, {"web.webp", kx::test::MakeWebp(coded, false)}};
    // Each picture is tried copied to out and in place in its own folder. Both must give a 64x48
    // BMP named from the base name, with the source bytes unchanged.
    for (const auto& p : pictures) {
        const QString source = dir.filePath(p.name);
        writeAll(source, p.bytes);
        const QString base = QFileInfo(source).completeBaseName();
        for (const bool copy : {true, false}) {
            SCOPED_TRACE(std::string(p.name) + (copy ? " copied" : " in place"));
            TVxWallPaper options(*reg);
            options.ResizeImage = false;
            options.ConvertToBMPType = false;
            options.AddPreName = false;
            options.CopyFileToOtherPath = copy;
            const QString folder = copy ? out : dir.path() + "/";
            const auto r = MakeWallpaperFile(options, source, folder, {}, {1024, 768});
            ASSERT_TRUE(r.error.isEmpty()) << qPrintable(r.error);
            EXPECT_EQ(r.file, folder + base + ".bmp");
            const auto decoded = kx::imaging::decodeFile(r.file);
            ASSERT_TRUE(decoded.ok());
            EXPECT_EQ(decoded.format, kx::imaging::ImageFormat::Bmp);
            EXPECT_EQ(decoded.bitmap.size(), QSize(64, 48));
            EXPECT_EQ(readAll(source), p.bytes);
            // The BMP is removed because a copy onto an existing name fails, as the previous test
            // shows, and the next pass writes the same name.
            QFile::remove(r.file);
        }
    }
}

TEST_F(WallPaperFileTest, SetWallpaperUsesTheDesktopWithTheAbsoluteFile)
{
    TVxWallPaper options(*reg);
    // With the desktop set, SetWallpaper makes two write calls: one giving the absolute file and
    // one giving the display mode, where 0 gives centered.
    FakeCommandRunner runner({QStringLiteral("gsettings")});
    options.SetDesktop(runner, kx::platform::DesktopKind::Mate);
    ASSERT_TRUE(options.SetWallpaper(picture, 0).ok);
    const auto writes = runner.writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].arguments, (QStringList{"set", "org.mate.background", "picture-filename", picture}));
    EXPECT_EQ(writes[1].arguments.last(), "centered");

    FakeCommandRunner nothing;
    // For an unknown desktop, SetWallpaper fails and runs no command at all.
    options.SetDesktop(nothing, kx::platform::DesktopKind::Unknown);
    EXPECT_FALSE(options.SetWallpaper(picture, 2).ok);
    EXPECT_TRUE(nothing.calls.empty());
}

} // namespace
