#include "platform/FileRegistryBackend.h"
#include "platform/MemoryRegistryBackend.h"
#include "platform/RegistryTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace kx::platform;

RegistryTree sampleTree()
{
    RegistryTree t;
    t.setValue("\\Software\\Zoma\\Kaleidopix", "Version", RegValue::fromBinary(QByteArray("\x9a\x99\x99\x99\x99\x99\x10\x40", 8)));
    t.setValue("\\Software\\Zoma\\Kaleidopix\\PicDisp", "DCFunc", RegValue::fromInteger(-2));
    t.setValue("\\Software\\Zoma\\Kaleidopix\\DirArea", "RecentViewDirectory01", RegValue::fromString("/home/照片/"));
    t.setValue("\\Software\\Zoma\\Kaleidopix\\DirArea", "", RegValue::fromString(""));
    t.setValue("\\Software\\Zoma\\Kaleidopix\\Bin", "Zero", RegValue::fromBinary(QByteArray()));
    t.setValue("\\Software\\Zoma\\Kaleidopix\\Bin", "All", RegValue::fromBinary(QByteArray("\0\1\2\xff", 4)));
    t.createKey("\\Software\\Zoma\\Kaleidopix\\Empty\\Key");
    return t;
}

TEST(RegistryTree, PathsAndNamesIgnoreLetterCaseAndExtraBackslashes)
{
    RegistryTree t;
    t.setValue("\\Software\\Zoma", "Name", RegValue::fromInteger(7));
    EXPECT_TRUE(t.keyExists("software\\ZOMA\\"));
    EXPECT_TRUE(t.keyExists("\\\\Software"));
    EXPECT_TRUE(t.keyExists(""));
    ASSERT_TRUE(t.value("SOFTWARE\\zoma", "NAME").has_value());
    EXPECT_EQ(t.value("SOFTWARE\\zoma", "NAME")->integer(), 7);
    // A later write under another spelling replaces the value and keeps one entry.
    t.setValue("software\\zoma", "name", RegValue::fromString("x"));
    EXPECT_EQ(t.valueNames("\\Software\\Zoma"), QStringList{"name"});
    EXPECT_EQ(t.value("\\Software\\Zoma", "Name")->kind, RegKind::String);
}

TEST(RegistryTree, DeleteKeyRemovesSubKeysButNotSiblingsWithTheSamePrefix)
{
    RegistryTree t;
    t.setValue("A\\B\\C", "v", RegValue::fromInteger(1));
    t.setValue("A\\BX", "v", RegValue::fromInteger(2));
    EXPECT_TRUE(t.deleteKey("\\a\\b"));
    EXPECT_FALSE(t.keyExists("A\\B\\C"));
    EXPECT_FALSE(t.keyExists("A\\B"));
    EXPECT_TRUE(t.keyExists("A\\BX"));
    EXPECT_FALSE(t.deleteKey("A\\B"));
    EXPECT_FALSE(t.deleteKey(""));
}

TEST(RegistryTree, SerializationRoundTripsEveryKindExactly)
{
    const RegistryTree t = sampleTree();
    const auto back = RegistryTree::deserialize(t.serialize());
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == t);
    EXPECT_TRUE(back->keyExists("\\Software\\Zoma\\Kaleidopix\\Empty\\Key"));
    EXPECT_EQ(back->value("\\Software\\Zoma\\Kaleidopix\\DirArea", "RecentViewDirectory01")->string(),
              QString::fromUtf8("/home/照片/"));
    EXPECT_EQ(back->value("\\Software\\Zoma\\Kaleidopix\\Bin", "All")->data, QByteArray("\0\1\2\xff", 4));
}

TEST(RegistryTree, DamagedFilesAreRefused)
{
    const QByteArray good = sampleTree().serialize();
    EXPECT_FALSE(RegistryTree::deserialize(QByteArray()).has_value());
    EXPECT_FALSE(RegistryTree::deserialize("garbage garbage garbage garbage").has_value());
    for (qsizetype cut : {qsizetype(8), qsizetype(23), good.size() / 2, good.size() - 1})
        EXPECT_FALSE(RegistryTree::deserialize(good.left(cut)).has_value()) << cut;
    for (qsizetype i = 0; i < good.size(); i += 7) {
        QByteArray bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x40);
        EXPECT_FALSE(RegistryTree::deserialize(bad).has_value()) << "flip at " << i;
    }
    EXPECT_FALSE(RegistryTree::deserialize(good + "x").has_value());
}

class FileBackend : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path() + "/store/"; }
};

TEST_F(FileBackend, WritesReachTheFileAndASecondBackendSeesThem)
{
    FileRegistryBackend a(folder());
    FileRegistryBackend b(folder());
    EXPECT_FALSE(b.readValue(RegHive::CurrentUser, "\\K", "v").has_value());
    ASSERT_TRUE(a.writeValue(RegHive::CurrentUser, "\\K\\L", "v", RegValue::fromInteger(5)));
    EXPECT_TRUE(QFile::exists(a.filePath(RegHive::CurrentUser)));
    ASSERT_TRUE(b.readValue(RegHive::CurrentUser, "\\k\\l", "V").has_value());
    EXPECT_EQ(b.readValue(RegHive::CurrentUser, "\\k\\l", "V")->integer(), 5);
    // Each side sees the other's later changes too.
    ASSERT_TRUE(b.writeValue(RegHive::CurrentUser, "\\K", "w", RegValue::fromString("s")));
    EXPECT_EQ(a.readValue(RegHive::CurrentUser, "\\K", "w")->string(), "s");
    EXPECT_EQ(a.readValue(RegHive::CurrentUser, "\\K\\L", "v")->integer(), 5);
    // Hives are separate files.
    EXPECT_FALSE(a.keyExists(RegHive::ClassesRoot, "\\K"));
    ASSERT_TRUE(a.writeValue(RegHive::ClassesRoot, "\\.JPG", "", RegValue::fromString("jpegfile")));
    EXPECT_TRUE(QFile::exists(a.filePath(RegHive::ClassesRoot)));
    EXPECT_FALSE(a.keyExists(RegHive::CurrentUser, "\\.JPG"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(a.filePath(RegHive::CurrentUser)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "settings file readable by others";
}

TEST_F(FileBackend, LocalMachineIsReadOnly)
{
    FileRegistryBackend a(folder());
    EXPECT_FALSE(a.writeValue(RegHive::LocalMachine, "\\SOFTWARE\\X", "v", RegValue::fromInteger(1)));
    EXPECT_FALSE(QFile::exists(a.filePath(RegHive::LocalMachine)));
    EXPECT_FALSE(a.keyExists(RegHive::LocalMachine, "\\SOFTWARE\\X"));
}

TEST_F(FileBackend, DamagedFileIsKeptAsideAndTheHiveStartsEmpty)
{
    QDir().mkpath(folder());
    FileRegistryBackend a(folder());
    const QString path = a.filePath(RegHive::CurrentUser);
    QByteArray good = sampleTree().serialize();
    good[good.size() - 3] = 'Z';
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good);
    }
    EXPECT_FALSE(a.keyExists(RegHive::CurrentUser, "\\Software\\Zoma\\Kaleidopix\\PicDisp"));
    const QStringList aside = QDir(folder()).entryList({"current_user.kxreg.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder() + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), good) << "the damaged file must be kept byte for byte";
    // The hive works again from defaults.
    ASSERT_TRUE(a.writeValue(RegHive::CurrentUser, "\\K", "v", RegValue::fromInteger(3)));
    FileRegistryBackend b(folder());
    EXPECT_EQ(b.readValue(RegHive::CurrentUser, "\\K", "v")->integer(), 3);
}

TEST_F(FileBackend, UnreadableFileIsKeptAside)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    FileRegistryBackend a(folder());
    ASSERT_TRUE(a.writeValue(RegHive::CurrentUser, "\\K", "v", RegValue::fromInteger(3)));
    ASSERT_TRUE(QFile::setPermissions(a.filePath(RegHive::CurrentUser), QFileDevice::WriteOwner));
    FileRegistryBackend b(folder());
    EXPECT_FALSE(b.readValue(RegHive::CurrentUser, "\\K", "v").has_value());
    EXPECT_EQ(QDir(folder()).entryList({"current_user.kxreg.damaged-*"}, QDir::Files).size(), 1);
}

TEST(MemoryBackend, KeepsHivesApart)
{
    MemoryRegistryBackend m;
    ASSERT_TRUE(m.writeValue(RegHive::ClassesRoot, "\\.JPG", "", RegValue::fromString("jpegfile")));
    EXPECT_FALSE(m.keyExists(RegHive::CurrentUser, "\\.JPG"));
    EXPECT_TRUE(m.keyExists(RegHive::ClassesRoot, "\\.jpg"));
    EXPECT_TRUE(m.deleteValue(RegHive::ClassesRoot, "\\.JPG", ""));
    EXPECT_FALSE(m.deleteValue(RegHive::ClassesRoot, "\\.JPG", ""));
}

} // namespace
