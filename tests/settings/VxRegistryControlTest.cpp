/*
 * Tests TVxRegistryControl against a memory store and a file store: how section names join the
 * root path, how each value kind survives a round trip, what reads return for missing or
 * mismatched values, how sections are created and deleted, hive switching, migration driven by the
 * stored Version, save-failure reporting, and held writes. The parameterised Settings fixture
 * opens every control on one shared store, so a control made later by open() sees only what
 * reached the store, much like a restart. The save-failure and held-write tests build their own
 * controls on a file backend or on a counting backend.
 */
#include "settings/SettingsMigration.h"
#include "settings/VxRegistryControl.h"

#include "platform/FileRegistryBackend.h"
#include "platform/MemoryRegistryBackend.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

using kx::settings::TVxRegistryControl;
using kx::platform::FileRegistryBackend;
using kx::platform::MemoryRegistryBackend;
using kx::platform::RegHive;
using kx::platform::RegKind;
using kx::platform::RegValue;

// Root path of every fixture control; tests that read through Backend() build the raw key as kRoot
// + "\\" + section.
const QString kRoot = "\\Software\\Zoma\\Kaleidopix";

// The table shows the joining rules: separators around the root and the section are trimmed,
// doubled ones included, and one leading backslash is put in front. For example, root
// "Software\\Zoma\\Kaleidopix\\" with an empty section gives "\\Software\\Zoma\\Kaleidopix". An
// empty root with a section of only separators gives "".
TEST(KeyPathOf, ByTable)
{
    TVxRegistryControl reg(std::make_unique<MemoryRegistryBackend>());
    const struct {
        const char* root;
        const char* section;
        const char* path;
    } cases[] = {
        {"\\Software\\Zoma\\Kaleidopix", "PicDisp", "\\Software\\Zoma\\Kaleidopix\\PicDisp"},
        {"\\Software\\Zoma\\Kaleidopix", "ExportPic\\SizeDef", "\\Software\\Zoma\\Kaleidopix\\ExportPic\\SizeDef"},
        {"\\Software\\Zoma\\Kaleidopix", "\\ExportPic\\SizeDef\\", "\\Software\\Zoma\\Kaleidopix\\ExportPic\\SizeDef"},
        {"\\Software\\Zoma\\Kaleidopix", "\\\\ExportPic\\SizeDef\\\\", "\\Software\\Zoma\\Kaleidopix\\ExportPic\\SizeDef"},
        {"\\Software\\Zoma\\Kaleidopix\\", "PicDisp", "\\Software\\Zoma\\Kaleidopix\\PicDisp"},
        {"\\Software\\Zoma\\Kaleidopix", "", "\\Software\\Zoma\\Kaleidopix"},
        {"Software\\Zoma\\Kaleidopix\\", "", "\\Software\\Zoma\\Kaleidopix"},
        {"", ".JPG", "\\.JPG"},
        {"", "\\.JPG\\shell\\open", "\\.JPG\\shell\\open"},
        {"", "", ""},
        {"", "\\\\", ""},
    };
    // One control serves every case; the test relies on SetRootPath replacing the previous root
    // completely.
    for (const auto& c : cases) {
        reg.SetRootPath(c.root);
        EXPECT_EQ(reg.KeyPathOf(c.section), QString(c.path)) << c.root << " + " << c.section;
    }
}

// Selects the backend that each instantiation of the Settings suite runs on.
enum class Store { Memory, File };

class Settings : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override { reg = open(); }
    // Each call makes a new control on the same store. For Memory this is a forwarding wrapper
    // around the one MemoryRegistryBackend; for File it is a new FileRegistryBackend on the same
    // folder inside dir.
    std::unique_ptr<TVxRegistryControl> open()
    {
        std::unique_ptr<kx::platform::RegistryBackend> backend;
        if (GetParam() == Store::Memory) {
            // The memory store is created on the first open() and deleted only in TearDown, so
            // destroying a control, which destroys only its wrapper, leaves the data in place for
            // the next open().
            if (!memory)
                memory = new MemoryRegistryBackend;
            // One memory store shared by every control of the test, like the one disk folder.
            struct Shared final : kx::platform::RegistryBackend {
                explicit Shared(MemoryRegistryBackend* m) : m(m) {}
                MemoryRegistryBackend* m;
                bool keyExists(RegHive h, const QString& k) override { return m->keyExists(h, k); }
                std::optional<RegValue> readValue(RegHive h, const QString& k, const QString& n) override
                {
                    return m->readValue(h, k, n);
                }
                bool writeValue(RegHive h, const QString& k, const QString& n, const RegValue& v) override
                {
                    return m->writeValue(h, k, n, v);
                }
                bool deleteKey(RegHive h, const QString& k) override { return m->deleteKey(h, k); }
                bool deleteValue(RegHive h, const QString& k, const QString& n) override
                {
                    return m->deleteValue(h, k, n);
                }
            };
            backend = std::make_unique<Shared>(memory);
        } else {
            // The folder lives inside the QTemporaryDir, so it is removed together with the
            // fixture.
            backend = std::make_unique<FileRegistryBackend>(dir.path() + "/kaleidopix/");
        }
        auto r = std::make_unique<TVxRegistryControl>(std::move(backend));
        r->SetRootPath(kRoot);
        return r;
    }
    // Writes a raw value as another program (or an older version) might have left it.
    void plant(const QString& section, const QString& name, const RegValue& v)
    {
        // Goes around the typed Write* methods and stores the RegValue directly under CurrentUser
        // at the control's key path, so tests can set up kinds or sizes that those methods never
        // produce.
        reg->Backend().writeValue(RegHive::CurrentUser, reg->KeyPathOf(section), name, v);
    }
    void TearDown() override
    {
        // reg must go before memory because its wrapper still points at memory. Controls that a
        // test body got from open() are locals and are already destroyed when TearDown runs.
        reg.reset();
        delete memory;
    }

    // Declared first, so the folder exists before any file backend is built and outlives every
    // member that uses it.
    QTemporaryDir dir;
    MemoryRegistryBackend* memory = nullptr;
    std::unique_ptr<TVxRegistryControl> reg;
};

// Each control reads through a separate open() store, so the test checks what is actually
// persisted rather than state cached in a control.
TEST_P(Settings, EveryKindRoundTripsThroughAFreshStore)
{
    // Floats are compared bit for bit with memcmp. This keeps -0.0 apart from 0.0 and checks that
    // denorm_min and infinity come back exactly; EXPECT_EQ would treat -0.0 and 0.0 as equal.
    const double floats[] = {0.0, -0.0, 4.1, -1e-300, 1e300, std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity()};
    const std::int64_t currencies[] = {0, 1, -1, 123456789, std::numeric_limits<std::int64_t>::min(),
                                       std::numeric_limits<std::int64_t>::max()};
    const std::int32_t ints[] = {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
    // The loop counts 7, 6 and 5 match the sizes of the floats, currencies and ints arrays.
    for (int i = 0; i < 7; ++i)
        reg->WriteFloat("Kinds", QString("F%1").arg(i), floats[i]);
    for (int i = 0; i < 6; ++i)
        reg->WriteCurrency("Kinds", QString("C%1").arg(i), currencies[i]);
    for (int i = 0; i < 5; ++i)
        reg->WriteInteger("Kinds", QString("I%1").arg(i), ints[i]);
    reg->WriteBool("Kinds", "BT", true);
    reg->WriteBool("Kinds", "BF", false);
    // Mixes CJK text, an ideographic space, a backslash, quotes and a newline, so any escaping the
    // file store does is exercised.
    reg->WriteString("Kinds", "S", QString::fromUtf8("图像收集篮　- \\ \"x\"\n"));
    reg->WriteString("Kinds", "SE", "");
    // Zero bytes at both ends and high bytes check that binary data is neither cut short nor
    // sign-mangled. The next write checks a zero-length value given a null pointer.
    const unsigned char bytes[] = {0, 1, 0x80, 0xff, 0};
    reg->WriteBinary("Kinds", "B", sizeof bytes, bytes);
    reg->WriteBinary("Kinds", "BE", 0, nullptr);
    // An empty name stands for the section's default value.
    reg->WriteString("Kinds", "", "default value");

    auto fresh = open();
    for (int i = 0; i < 7; ++i) {
        const double d = fresh->ReadFloat("Kinds", QString("F%1").arg(i), 99.0);
        EXPECT_EQ(std::memcmp(&d, &floats[i], sizeof d), 0) << i;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    fresh->WriteFloat("Kinds", "NaN", nan);
    // NaN is checked with isnan because NaN never compares equal. It is read through yet another
    // control, so the value written by fresh has to be in the store.
    EXPECT_TRUE(std::isnan(open()->ReadFloat("Kinds", "NaN", 0)));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fresh->ReadCurrency("Kinds", QString("C%1").arg(i), 7), currencies[i]) << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fresh->ReadInteger("Kinds", QString("I%1").arg(i), 7), ints[i]) << i;
    EXPECT_TRUE(fresh->ReadBool("Kinds", "BT", false));
    EXPECT_FALSE(fresh->ReadBool("Kinds", "BF", true));
    EXPECT_EQ(fresh->ReadString("Kinds", "S", "d"), QString::fromUtf8("图像收集篮　- \\ \"x\"\n"));
    EXPECT_EQ(fresh->ReadString("Kinds", "SE", "d"), "");
    // out is prefilled with 9 so that out[5] == 9 shows ReadBinary copied only the 5 stored bytes
    // and returned that count.
    unsigned char out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(fresh->ReadBinary("Kinds", "B", sizeof out, out), 5);
    EXPECT_EQ(std::memcmp(out, bytes, 5), 0);
    EXPECT_EQ(out[5], 9);
    EXPECT_EQ(fresh->ReadBinary("Kinds", "BE", sizeof out, out), 0);
    EXPECT_EQ(fresh->ReadString("Kinds", "", "d"), "default value");

    // The kinds on disk are the registry's: Booleans are integers, floats and currency 8 bytes.
    auto kind = [&](const char* name) { return fresh->Backend().readValue(RegHive::CurrentUser, kRoot + "\\Kinds", name)->kind; };
    EXPECT_EQ(kind("BT"), RegKind::Integer);
    EXPECT_EQ(kind("I1"), RegKind::Integer);
    EXPECT_EQ(kind("F2"), RegKind::Binary);
    EXPECT_EQ(kind("C3"), RegKind::Binary);
    EXPECT_EQ(kind("S"), RegKind::String);
    const auto f = fresh->Backend().readValue(RegHive::CurrentUser, kRoot + "\\Kinds", "F2");
    EXPECT_EQ(f->data, QByteArray("\x66\x66\x66\x66\x66\x66\x10\x40", 8)) << "4.1 as little-endian IEEE double";
}

// Reads of anything missing return the caller's default. ReadBinary returns 0 and leaves the
// buffer untouched, and the SectionExists checks show that reads create no keys, not even the
// root.
TEST_P(Settings, MissingSectionOrValueReadsTheDefaultAndCreatesNothing)
{
    EXPECT_EQ(reg->ReadInteger("Never", "X", 42), 42);
    EXPECT_EQ(reg->ReadString("Never", "X", "dflt"), "dflt");
    EXPECT_TRUE(reg->ReadBool("Never", "X", true));
    EXPECT_EQ(reg->ReadFloat("Never", "X", 2.5), 2.5);
    EXPECT_EQ(reg->ReadCurrency("Never", "X", -5), -5);
    unsigned char buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(reg->ReadBinary("Never", "X", 4, buf), 0);
    EXPECT_EQ(buf[0], 1);
    EXPECT_FALSE(reg->SectionExists("Never"));
    EXPECT_FALSE(reg->SectionExists(""));
    // Writing one name in a section must not make a different name in that section readable.
    reg->WriteInteger("There", "Y", 1);
    EXPECT_EQ(reg->ReadInteger("There", "X", 42), 42);
}

// A single write into a three-level section creates all three keys. The third check shows that
// SectionExists ignores case and surrounding backslashes.
TEST_P(Settings, WriteCreatesEveryMissingLevel)
{
    reg->WriteInteger("Glowbench\\SMTX\\FC_LSFJ", "Amount", 30);
    EXPECT_TRUE(reg->SectionExists("Glowbench"));
    EXPECT_TRUE(reg->SectionExists("Glowbench\\SMTX"));
    EXPECT_TRUE(reg->SectionExists("\\glowbench\\smtx\\fc_lsfj\\"));
    EXPECT_EQ(open()->ReadInteger("Glowbench\\SMTX\\FC_LSFJ", "Amount", 0), 30);
}

TEST_P(Settings, WriteReplacesAValueOfAnotherKind)
{
    reg->WriteString("MainWindow", "MainWidth", "wide");
    reg->WriteInteger("MainWindow", "MainWidth", 800);
    EXPECT_EQ(open()->ReadInteger("MainWindow", "MainWidth", 0), 800);
}

// ReadBool treats an Integer value as true whenever it is nonzero, negative values included.
TEST_P(Settings, AnyNonZeroIntegerReadsAsTrue)
{
    reg->WriteInteger("PicDisp", "AutoRotate", 5);
    reg->WriteInteger("PicDisp", "MWZoom", -1);
    reg->WriteInteger("PicDisp", "DisSBInImage", 0);
    EXPECT_TRUE(reg->ReadBool("PicDisp", "AutoRotate", false));
    EXPECT_TRUE(reg->ReadBool("PicDisp", "MWZoom", false));
    EXPECT_FALSE(reg->ReadBool("PicDisp", "DisSBInImage", true));
}

// Global count of QtWarningMsg messages caught by countWarnings; each test that uses it resets it
// first.
int gWarnings = 0;
void countWarnings(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type == QtWarningMsg)
        ++gWarnings;
}

// Twelve mismatched reads give twelve warnings, one each. The mismatches are of two sorts: the
// wrong kind, such as a String or Binary value read as an integer, and the wrong size, such as an
// Integer value of 3 bytes or a Binary value of 4 bytes read as a float. In each case the default
// comes back and the buffer is left alone. The handler that was installed before is restored at
// the end.
TEST_P(Settings, ValueOfAnotherKindOrSizeReadsTheDefaultWithAWarning)
{
    gWarnings = 0;
    const QtMessageHandler previousHandler = qInstallMessageHandler(countWarnings);
    plant("W", "Str", RegValue::fromString("12"));
    plant("W", "Int", RegValue::fromInteger(12));
    plant("W", "Bin4", RegValue::fromBinary(QByteArray(4, '\1')));
    plant("W", "Bin8", RegValue::fromBinary(QByteArray(8, '\0')));
    plant("W", "Int3", RegValue{RegKind::Integer, QByteArray(3, '\1')});
    EXPECT_EQ(reg->ReadInteger("W", "Str", -7), -7);
    EXPECT_EQ(reg->ReadInteger("W", "Bin4", -7), -7);
    EXPECT_EQ(reg->ReadInteger("W", "Int3", -7), -7);
    EXPECT_TRUE(reg->ReadBool("W", "Str", true));
    EXPECT_EQ(reg->ReadFloat("W", "Int", 1.5), 1.5);
    EXPECT_EQ(reg->ReadFloat("W", "Bin4", 1.5), 1.5);
    EXPECT_EQ(reg->ReadFloat("W", "Str", 1.5), 1.5);
    EXPECT_EQ(reg->ReadCurrency("W", "Int", 3), 3);
    EXPECT_EQ(reg->ReadString("W", "Int", "d"), "d");
    EXPECT_EQ(reg->ReadString("W", "Bin8", "d"), "d");
    unsigned char buf[16] = {7};
    EXPECT_EQ(reg->ReadBinary("W", "Str", sizeof buf, buf), 0);
    EXPECT_EQ(reg->ReadBinary("W", "Int", sizeof buf, buf), 0);
    EXPECT_EQ(buf[0], 7);
    EXPECT_EQ(gWarnings, 12);
    // The right kind still reads normally next to them, without a warning.
    EXPECT_EQ(reg->ReadFloat("W", "Bin8", 1.5), 0.0);
    EXPECT_EQ(gWarnings, 12);
    qInstallMessageHandler(previousHandler);
}

// When the caller's buffer is smaller than the stored value, ReadBinary returns 0 and copies
// nothing; a buffer of exactly the stored size gets all of it.
TEST_P(Settings, ReadBinaryIntoATooSmallBufferCopiesNothing)
{
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
    reg->WriteBinary("B", "Six", sizeof bytes, bytes);
    unsigned char small[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(reg->ReadBinary("B", "Six", sizeof small, small), 0);
    EXPECT_EQ(small[0], 9);
    EXPECT_EQ(small[4], 9);
    unsigned char exact[6] = {};
    EXPECT_EQ(reg->ReadBinary("B", "Six", sizeof exact, exact), 6);
    EXPECT_EQ(exact[5], 6);
}

// DeleteValue returns false when either the section or the name is missing, and matches the name
// regardless of case ("y" removes "Y"). Removing the last value in a section leaves the section
// itself. DeleteSection also removes subsections.
TEST_P(Settings, DeleteSectionAndDeleteValue)
{
    reg->WriteInteger("", "Other", 1);
    reg->WriteInteger("A\\B", "X", 1);
    reg->WriteInteger("A", "Y", 2);
    EXPECT_FALSE(reg->DeleteValue("Nowhere", "X"));
    EXPECT_FALSE(reg->DeleteValue("A", "Missing"));
    EXPECT_TRUE(reg->DeleteValue("A", "y"));
    EXPECT_EQ(reg->ReadInteger("A", "Y", -1), -1);
    EXPECT_TRUE(reg->SectionExists("A"));
    EXPECT_FALSE(reg->DeleteSection("Nowhere"));
    EXPECT_TRUE(reg->DeleteSection("A"));
    EXPECT_FALSE(reg->SectionExists("A\\B"));
    // The empty section is the whole settings tree, root values included.
    reg->WriteInteger("C", "Z", 1);
    EXPECT_TRUE(reg->DeleteSection(""));
    auto fresh = open();
    EXPECT_FALSE(fresh->SectionExists(""));
    EXPECT_EQ(fresh->ReadInteger("", "Other", -1), -1);
    EXPECT_EQ(fresh->ReadInteger("C", "Z", -1), -1);
}

// SaveLocation records the hive and root path, and RestoreLocation brings both back. While the
// hive is ClassesRoot with an empty root, ".JPG" and "\\.JPG" name the same key, and CurrentUser
// values are not visible. After the restore, keys written under ClassesRoot do not appear in
// CurrentUser, and a ".." segment does not reach them.
TEST_P(Settings, SwitchedHiveIsRestoredBySaveAndRestoreLocation)
{
    reg->WriteInteger("MainWindow", "MainWidth", 1024);
    reg->SaveLocation();
    reg->SetRootKey(RegHive::ClassesRoot);
    reg->SetRootPath("");
    reg->WriteString(".JPG", "", "jpegfile");
    reg->WriteString("\\.JPG", "BeforeZoma", "old");
    EXPECT_EQ(reg->ReadInteger("MainWindow", "MainWidth", -1), -1);
    EXPECT_EQ(reg->ReadString(".jpg", "", ""), "jpegfile");
    reg->RestoreLocation();
    EXPECT_EQ(reg->RootKey(), RegHive::CurrentUser);
    EXPECT_EQ(reg->RootPath(), kRoot);
    EXPECT_EQ(reg->ReadInteger("MainWindow", "MainWidth", -1), 1024);
    EXPECT_FALSE(reg->SectionExists("\\.JPG"));
    EXPECT_EQ(reg->ReadString("..\\.JPG", "", "none"), "none");
}

// With the LocalMachine hive, writes are dropped: the read afterwards returns the default and the
// section does not exist.
TEST_P(Settings, LocalMachineRefusesWrites)
{
    reg->SaveLocation();
    reg->SetRootKey(RegHive::LocalMachine);
    reg->SetRootPath("");
    const QString key = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Photoshop.exe";
    reg->WriteString(key, "", "/usr/bin/gimp");
    EXPECT_EQ(reg->ReadString(key, "", "none"), "none");
    EXPECT_FALSE(reg->SectionExists(key));
    reg->RestoreLocation();
}

// Missing, 0 and 3.9 wipe the settings and store 4.1. From 4.0 to 4.1 the settings are kept and
// Version becomes 4.1. 5.0 keeps both the settings and its own version. In every case Version is
// stored with the Binary kind, the kind floats use. Each case first deletes the whole tree, so the
// cases cannot leak into each other.
TEST_P(Settings, MigrationByVersionTable)
{
    const struct {
        const char* name;
        bool present;
        double version;
        bool keeps;
        double after;
    } cases[] = {
        {"missing", false, 0, false, 4.1},  {"3.9", true, 3.9, false, 4.1}, {"0", true, 0.0, false, 4.1},
        {"4.0", true, 4.0, true, 4.1},      {"4.05", true, 4.05, true, 4.1}, {"4.1", true, 4.1, true, 4.1},
        {"5.0", true, 5.0, true, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reg->DeleteSection("");
        reg->WriteInteger("MainWindow", "MainWidth", 900);
        reg->WriteString("DirArea", "RecentViewDirectory01", "/p/");
        if (c.present)
            reg->WriteFloat("", "Version", c.version);
        kx::settings::MigrateSettings(*reg);
        auto fresh = open();
        EXPECT_EQ(fresh->ReadInteger("MainWindow", "MainWidth", -1), c.keeps ? 900 : -1);
        EXPECT_EQ(fresh->ReadString("DirArea", "RecentViewDirectory01", ""), c.keeps ? "/p/" : "");
        EXPECT_EQ(fresh->ReadFloat("", "Version", -1), c.after);
        EXPECT_EQ(fresh->Backend().readValue(RegHive::CurrentUser, kRoot, "Version")->kind, RegKind::Binary);
    }
}

// An Integer Version fails to read as a float, so migration wipes the settings as for a missing
// version, and MigrateSettings returns true here.
TEST_P(Settings, MigrationOfAVersionStoredAsAnotherKindWipes)
{
    // An integer "Version" cannot be read as a float: it counts as missing.
    reg->WriteInteger("", "Version", 5);
    reg->WriteInteger("MainWindow", "MainWidth", 900);
    EXPECT_TRUE(kx::settings::MigrateSettings(*reg));
    EXPECT_EQ(reg->ReadInteger("MainWindow", "MainWidth", -1), -1);
    EXPECT_EQ(reg->ReadFloat("", "Version", -1), 4.1);
}

// Settings that cannot be saved are announced once per run, with the reason, however many
// changes fail after the first.
TEST(SaveFailure, IsAnnouncedOnceWithTheReason)
{
    // Saving is made to fail in two ways: a plain file sits where the store folder should be, or a
    // directory sits at the lock-file path. Four failing changes, the deletion included, emit
    // SaveFailed exactly once. The reason names the store folder and is also returned by
    // SaveFailure, and the value that failed to save does not read back either.
    const struct {
        const char* name;
        bool folderIsAFile;
    } cases[] = {{"settings folder taken by a file", true}, {"lock file is a folder", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString store = home.path() + "/kaleidopix";
        if (c.folderIsAFile) {
            QFile f(store);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QDir().mkpath(store + "/current_user.kxreg.lock"));
        }
        TVxRegistryControl reg(std::make_unique<FileRegistryBackend>(store + "/"));
        reg.SetRootPath(kRoot);
        QSignalSpy spy(&reg, &TVxRegistryControl::SaveFailed);
        EXPECT_TRUE(reg.SaveFailure().isEmpty());
        EXPECT_EQ(reg.ReadInteger("MainWindow", "MainWidth", 7), 7);
        EXPECT_EQ(spy.count(), 0) << "reading alone is no failure";
        reg.WriteInteger("MainWindow", "MainWidth", 900);
        reg.WriteString("DirArea", "RecentViewDirectory01", "/p/");
        reg.DeleteSection("MainWindow");
        reg.WriteBool("PicDisp", "AutoRotate", true);
        ASSERT_EQ(spy.count(), 1);
        const QString reason = spy.at(0).at(0).toString();
        EXPECT_TRUE(reason.contains(store)) << reason.toStdString();
        EXPECT_EQ(reg.SaveFailure(), reason);
        EXPECT_EQ(reg.ReadInteger("MainWindow", "MainWidth", 7), 7);
    }
}

// None of these emit SaveFailed: a delete that finds nothing, rewriting an unchanged value, or
// deleting a section that exists.
TEST(SaveFailure, NothingToDeleteAndStoredChangesAreNoFailure)
{
    QTemporaryDir home;
    TVxRegistryControl reg(std::make_unique<FileRegistryBackend>(home.path() + "/kaleidopix/"));
    reg.SetRootPath(kRoot);
    QSignalSpy spy(&reg, &TVxRegistryControl::SaveFailed);
    EXPECT_FALSE(reg.DeleteSection("NeverWritten"));
    reg.WriteInteger("MainWindow", "MainWidth", 900);
    reg.WriteInteger("MainWindow", "MainWidth", 900);  // unchanged: nothing is written
    EXPECT_FALSE(reg.DeleteValue("MainWindow", "NoSuchValue"));
    EXPECT_TRUE(reg.DeleteSection("MainWindow"));
    EXPECT_FALSE(reg.DeleteSection("MainWindow"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(reg.SaveFailure().isEmpty());
}

// The lambda supplies the "Memory" and "File" suffixes of the test names.
INSTANTIATE_TEST_SUITE_P(Stores, Settings, ::testing::Values(Store::Memory, Store::File),
                         [](const auto& info) { return info.param == Store::Memory ? "Memory" : "File"; });

} // namespace

namespace {

// Held changes stay off the disk (and are read back as changed) until they are released, when the
// last change of each value is written; deleting works on the stored file, with what was held in it.
TEST(HeldWrites, StayOffTheDiskUntilReleasedAndThenOnlyTheLastOfEachValueIsWritten)
{
    QTemporaryDir dir;
    // A throwaway backend is used only to find the CurrentUser file path, so the test can check
    // whether the file exists yet.
    const QString file = kx::platform::FileRegistryBackend(dir.path() + "/").filePath(kx::platform::RegHive::CurrentUser);
    {
        TVxRegistryControl reg(std::make_unique<kx::platform::FileRegistryBackend>(dir.path() + "/"));
        reg.SetRootPath("Software\\Test");
        reg.HoldWrites();
        reg.WriteInteger("Win", "Width", 800);
        reg.WriteInteger("Win", "Width", 900);
        reg.WriteString("Dir", "Recent01", "/a/");
        EXPECT_EQ(reg.ReadInteger("Win", "Width", 0), 900);
        EXPECT_EQ(reg.ReadString("Dir", "Recent01"), "/a/");
        EXPECT_FALSE(QFile::exists(file)) << "nothing written while held";
        reg.ReleaseWrites();
        ASSERT_TRUE(QFile::exists(file));
        TVxRegistryControl other(std::make_unique<kx::platform::FileRegistryBackend>(dir.path() + "/"));
        other.SetRootPath("Software\\Test");
        EXPECT_EQ(other.ReadInteger("Win", "Width", 0), 900);
        EXPECT_EQ(other.ReadString("Dir", "Recent01"), "/a/");

        // Held again: a deletion sees the held value stored first; the end of the store writes the rest.
        reg.HoldWrites();
        reg.WriteString("Dir", "Recent02", "/b/");
        // Returns true for a value that is only held; per the test's comment, the held value is
        // stored first and then deleted.
        EXPECT_TRUE(reg.DeleteValue("Dir", "Recent02"));
        EXPECT_EQ(reg.ReadString("Dir", "Recent02", "none"), "none");
        reg.WriteInteger("Win", "Height", 600);
    }
    TVxRegistryControl again(std::make_unique<kx::platform::FileRegistryBackend>(dir.path() + "/"));
    again.SetRootPath("Software\\Test");
    EXPECT_EQ(again.ReadInteger("Win", "Height", 0), 600);
    EXPECT_EQ(again.ReadString("Dir", "Recent02", "none"), "none");
}

// What the start held goes to the store as one change per hive, with the last of each value, so a
// store on disk is replaced once and not once per value.
class CountingBackend final : public kx::platform::RegistryBackend {
public:
    // changes counts every writeValue and writeValues call, and batches keeps each writeValues
    // list in order. Deletes are forwarded without being counted.
    bool keyExists(kx::platform::RegHive hive, const QString& keyPath) override { return memory.keyExists(hive, keyPath); }
    std::optional<kx::platform::RegValue> readValue(kx::platform::RegHive hive, const QString& keyPath, const QString& name) override
    {
        return memory.readValue(hive, keyPath, name);
    }
    bool writeValue(kx::platform::RegHive hive, const QString& keyPath, const QString& name, const kx::platform::RegValue& value) override
    {
        ++changes;
        return memory.writeValue(hive, keyPath, name, value);
    }
    bool writeValues(kx::platform::RegHive hive, const std::vector<ValueWrite>& values) override
    {
        ++changes;
        batches.push_back(values);
        for (const ValueWrite& w : values)
            memory.writeValue(hive, w.KeyPath, w.Name, w.Value);
        return true;
    }
    bool deleteKey(kx::platform::RegHive hive, const QString& keyPath) override { return memory.deleteKey(hive, keyPath); }
    bool deleteValue(kx::platform::RegHive hive, const QString& keyPath, const QString& name) override
    {
        return memory.deleteValue(hive, keyPath, name);
    }

    kx::platform::MemoryRegistryBackend memory;
    int changes = 0;
    std::vector<std::vector<ValueWrite>> batches;
};

// The batch holds the last write of each value, ordered by when that last write happened. Width
// 900 was written after Recent01, so the order is Recent01, Width, Maximised, and the earlier
// Width 800 is dropped.
TEST(HeldWrites, GoToTheStoreAsOneChangeWithTheLastOfEachValue)
{
    auto owned = std::make_unique<CountingBackend>();
    CountingBackend& backend = *owned;
    TVxRegistryControl reg(std::move(owned));
    reg.SetRootPath("Software\\Test");
    reg.HoldWrites();
    reg.WriteInteger("Win", "Width", 800);
    reg.WriteString("Dir", "Recent01", "/a/");
    reg.WriteInteger("Win", "Width", 900);
    reg.WriteBool("Win", "Maximised", true);
    EXPECT_EQ(backend.changes, 0);
    // WriteHeld sends the held values but keeps holding: Height stays pending until ReleaseWrites
    // sends it as a second change, and later writes go straight to the store.
    reg.WriteHeld();
    EXPECT_EQ(backend.changes, 1);
    ASSERT_EQ(backend.batches.size(), 1u);
    ASSERT_EQ(backend.batches[0].size(), 3u) << "the first width is not written";
    EXPECT_EQ(backend.batches[0][0].Name, "Recent01");
    EXPECT_EQ(backend.batches[0][1].Name, "Width");
    EXPECT_EQ(backend.batches[0][1].Value, kx::platform::RegValue::fromInteger(900));
    EXPECT_EQ(backend.batches[0][2].Name, "Maximised");
    // Still held after WriteHeld: the next change waits for the release.
    reg.WriteInteger("Win", "Height", 600);
    EXPECT_EQ(backend.changes, 1);
    reg.ReleaseWrites();
    EXPECT_EQ(backend.changes, 2);
    EXPECT_EQ(reg.ReadInteger("Win", "Height", 0), 600);
    reg.WriteInteger("Win", "Height", 700);
    EXPECT_EQ(backend.changes, 3) << "written at once after the release";
}

} // namespace
