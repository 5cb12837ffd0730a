/*
 * Exercises a registry-style settings store. RegistryTree holds keys and typed values, compares
 * paths and names without regard to letter case or extra backslashes, and serializes to bytes
 * whose header states the payload length; it refuses any truncated, altered, extended or oversized
 * input. FileRegistryBackend keeps one such file per hive in a folder, and a second backend on the
 * same folder sees the first one's writes. A file it cannot read, parse or accept is moved aside
 * under a ".damaged-" name and the hive starts empty. Further tests cover links the user made to
 * the settings file, the size limit on writes, the reason given when a write fails, and the memory
 * backend's separate hives.
 */
#include "common/base/AtomicReplace.h"
#include "platform/FileRegistryBackend.h"
#include "platform/MemoryRegistryBackend.h"
#include "platform/RegistryTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kx::platform;

// Builds a tree that covers each value kind and its edge cases: binary data, a negative integer, a
// string with non-ASCII letters, an empty value name holding an empty string, empty binary data,
// binary data with zero and high bytes, and a key with no values.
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
    // A trailing backslash, a doubled leading backslash and the empty path (the root) all name
    // existing keys.
    EXPECT_TRUE(t.keyExists("software\\ZOMA\\"));
    EXPECT_TRUE(t.keyExists("\\\\Software"));
    EXPECT_TRUE(t.keyExists(""));
    ASSERT_TRUE(t.value("SOFTWARE\\zoma", "NAME").has_value());
    EXPECT_EQ(t.value("SOFTWARE\\zoma", "NAME")->integer(), 7);
    // A later write under another spelling replaces the value and keeps one entry.
    t.setValue("software\\zoma", "name", RegValue::fromString("x"));
    // The entry takes the name in the spelling of the later write ("name", not "Name"), and there
    // is still only one entry.
    EXPECT_EQ(t.valueNames("\\Software\\Zoma"), QStringList{"name"});
    EXPECT_EQ(t.value("\\Software\\Zoma", "Name")->kind, RegKind::String);
}

TEST(RegistryTree, DeleteKeyRemovesSubKeysButNotSiblingsWithTheSamePrefix)
{
    RegistryTree t;
    t.setValue("A\\B\\C", "v", RegValue::fromInteger(1));
    t.setValue("A\\BX", "v", RegValue::fromInteger(2));
    // Deleting "\a\b" matches A\B by whole path parts. It takes A\B\C with it but leaves A\BX,
    // even though "A\BX" starts with the text "A\B".
    EXPECT_TRUE(t.deleteKey("\\a\\b"));
    EXPECT_FALSE(t.keyExists("A\\B\\C"));
    EXPECT_FALSE(t.keyExists("A\\B"));
    EXPECT_TRUE(t.keyExists("A\\BX"));
    // Deleting a key that is already gone returns false, and so does deleting the root (the empty
    // path).
    EXPECT_FALSE(t.deleteKey("A\\B"));
    EXPECT_FALSE(t.deleteKey(""));
}

TEST(RegistryTree, SerializationRoundTripsEveryKindExactly)
{
    const RegistryTree t = sampleTree();
    const auto back = RegistryTree::deserialize(t.serialize());
    ASSERT_TRUE(back.has_value());
    // Equality compares the whole tree, so every key, name, kind and byte must survive the round
    // trip, including the key that has no values.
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
    // Cutting the file anywhere must be refused. The cuts tried are 8 and 23 bytes, half the file,
    // and all but the last byte.
    for (qsizetype cut : {qsizetype(8), qsizetype(23), good.size() / 2, good.size() - 1})
        EXPECT_FALSE(RegistryTree::deserialize(good.left(cut)).has_value()) << cut;
    // Every seventh byte, starting at the first, is toggled in bit 0x40, so a change in the header
    // and in the payload alike must be caught.
    for (qsizetype i = 0; i < good.size(); i += 7) {
        QByteArray bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x40);
        EXPECT_FALSE(RegistryTree::deserialize(bad).has_value()) << "flip at " << i;
    }
    // One extra byte after a valid file is also refused, so the stated length must match the file
    // exactly.
    EXPECT_FALSE(RegistryTree::deserialize(good + "x").has_value());
}

TEST(RegistryTree, HeaderStatesTheFileSizeUpToTheLimit)
{
    const QByteArray good = sampleTree().serialize();
    // For a valid file, the size read from the header equals the whole serialized length.
    EXPECT_EQ(RegistryTree::fileSizeFromHeader(good), good.size());
    // The payload length sits after the magic and the version, little-endian.
    auto withLength = [&](quint64 length) {
        // Only the header is kept; bytes 12 to 19 are overwritten with the length, lowest byte
        // first. For example, a length of 0x0102 puts 0x02 at byte 12 and 0x01 at byte 13.
        QByteArray h = good.left(RegistryTree::kHeaderSize);
        for (int i = 0; i < 8; ++i)
            h[12 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        return h;
    };
    const quint64 largest = quint64(RegistryTree::kMaxFileSize - RegistryTree::kHeaderSize);
    const struct {
        quint64 length;
        bool accepted;
    } cases[] = {{0, true}, {largest, true}, {largest + 1, false}, {quint64(1) << 40, false}, {~quint64(0), false}};
    for (const auto& c : cases) {
        QString why;
        const auto size = RegistryTree::fileSizeFromHeader(withLength(c.length), &why);
        EXPECT_EQ(size.has_value(), c.accepted) << c.length;
        if (size) {
            // An accepted size is the payload length plus kHeaderSize, and a refused one must come
            // with a reason in why.
            EXPECT_EQ(quint64(*size), c.length + RegistryTree::kHeaderSize);
        } else {
            EXPECT_FALSE(why.isEmpty());
        }
    }
    // A header shorter than kHeaderSize gives no size at all.
    EXPECT_FALSE(RegistryTree::fileSizeFromHeader(good.left(RegistryTree::kHeaderSize - 1)).has_value());
}

class FileBackend : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The store folder is not created here, so a backend must make it on its first write.
    QString folder() const { return dir.path() + "/store/"; }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList entries(const QString& folder, const QString& pattern)
    {
        return QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Inside the function b is an lvalue, so this overload calls the one below; it lets a test
    // pass a backend built in place, as in integerAt(FileRegistryBackend(folder()), ...).
    static std::optional<qint32> integerAt(FileRegistryBackend&& b, const char* key, const char* name)
    {
        return integerAt(b, key, name);
    }
    static std::optional<qint32> integerAt(FileRegistryBackend& b, const char* key, const char* name)
    {
        const auto v = b.readValue(RegHive::CurrentUser, key, name);
        return v ? std::optional<qint32>(v->integer()) : std::nullopt;
    }
    static QString linkText(const QString& path)
    {
        char buf[4096];
        const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
        // readlink does not end the text with a zero byte, so only the n bytes it returns are
        // used. Any failure gives an empty string.
        return n > 0 ? QFile::decodeName(QByteArray(buf, n)) : QString();
    }
};

TEST_F(FileBackend, WritesReachTheFileAndASecondBackendSeesThem)
{
    FileRegistryBackend a(folder());
    FileRegistryBackend b(folder());
    // Reading before anything exists returns no value rather than failing.
    EXPECT_FALSE(b.readValue(RegHive::CurrentUser, "\\K", "v").has_value());
    ASSERT_TRUE(a.writeValue(RegHive::CurrentUser, "\\K\\L", "v", RegValue::fromInteger(5)));
    EXPECT_TRUE(QFile::exists(a.filePath(RegHive::CurrentUser)));
    // The second backend finds the value even though the key and the name are spelled in a
    // different case.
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
    // The settings file must have no permission bits for the group or for others.
    EXPECT_EQ(st.st_mode & 077, 0u) << "settings file readable by others";
}

TEST_F(FileBackend, LocalMachineIsReadOnly)
{
    FileRegistryBackend a(folder());
    EXPECT_FALSE(a.writeValue(RegHive::LocalMachine, "\\SOFTWARE\\X", "v", RegValue::fromInteger(1)));
    // A refused write to LocalMachine must not even create its file.
    EXPECT_FALSE(QFile::exists(a.filePath(RegHive::LocalMachine)));
    EXPECT_FALSE(a.keyExists(RegHive::LocalMachine, "\\SOFTWARE\\X"));
}

TEST_F(FileBackend, DamagedFileIsKeptAsideAndTheHiveStartsEmpty)
{
    QDir().mkpath(folder());
    FileRegistryBackend a(folder());
    const QString path = a.filePath(RegHive::CurrentUser);
    QByteArray good = sampleTree().serialize();
    // Overwriting the third byte from the end damages the payload, so the file no longer
    // deserializes.
    good[good.size() - 3] = 'Z';
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good);
    }
    // The first read finds the damaged file; it reports the key as missing and moves the file
    // aside.
    EXPECT_FALSE(a.keyExists(RegHive::CurrentUser, "\\Software\\Zoma\\Kaleidopix\\PicDisp"));
    const QStringList aside = QDir(folder()).entryList({"current_user.kxreg.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder() + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy set aside must hold exactly the bytes that were written.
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
    // Only the owner's write bit is left, so the file exists but cannot be read. That is treated
    // like damage.
    ASSERT_TRUE(QFile::setPermissions(a.filePath(RegHive::CurrentUser), QFileDevice::WriteOwner));
    FileRegistryBackend b(folder());
    EXPECT_FALSE(b.readValue(RegHive::CurrentUser, "\\K", "v").has_value());
    EXPECT_EQ(QDir(folder()).entryList({"current_user.kxreg.damaged-*"}, QDir::Files).size(), 1);
}

// Settings kept in a dotfiles folder, with a link to them where the program looks.
TEST_F(FileBackend, FollowsTheUsersLinkAndReplacesTheFileItLeadsTo)
{
    const struct {
        const char* name;
        bool relative;
        bool targetExists;
    } cases[] = {{"absolute", false, true}, {"relative", true, true}, {"to a file not made yet", false, false}};
    // The same steps run for an absolute link, a relative one, and one that points to a file not
    // yet written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString store = home.path() + "/config/kaleidopix/";
        const QString dotfiles = home.path() + "/dotfiles/kaleidopix/";
        ASSERT_TRUE(QDir().mkpath(store));
        ASSERT_TRUE(QDir().mkpath(dotfiles));
        FileRegistryBackend kept(dotfiles);
        const QString target = kept.filePath(RegHive::CurrentUser);
        if (c.targetExists) {
            ASSERT_TRUE(kept.writeValue(RegHive::CurrentUser, "\\K", "old", RegValue::fromInteger(1)));
        }
        FileRegistryBackend a(store);
        const QString link = a.filePath(RegHive::CurrentUser);
        // The relative text resolves from the link's own folder: home/config/kaleidopix/ up two
        // levels is home/, then dotfiles/kaleidopix/current_user.kxreg, which is the target.
        const QString text = c.relative ? "../../dotfiles/kaleidopix/current_user.kxreg" : target;
        ASSERT_TRUE(QFile::link(text, link));

        if (c.targetExists) {
            EXPECT_EQ(integerAt(a, "\\K", "old"), 1);
        }
        ASSERT_TRUE(a.writeValue(RegHive::CurrentUser, "\\K", "new", RegValue::fromInteger(2)));
        ASSERT_TRUE(a.writeValue(RegHive::CurrentUser, "\\K", "newer", RegValue::fromInteger(3)));

        // Two writes in a row check that the link survives the first replacement and is still
        // followed by the second.
        EXPECT_EQ(linkText(link), text) << "the link must stay as the user made it";
        // The target itself must end up as a regular file, not as a new link.
        EXPECT_TRUE(QFileInfo(target).isFile() && !QFileInfo(target).isSymLink());
        FileRegistryBackend b(dotfiles);
        EXPECT_EQ(integerAt(b, "\\K", "new"), 2);
        EXPECT_EQ(integerAt(b, "\\K", "newer"), 3);
        // The old value survives only when the target existed before, which shows the writes went
        // into the file the link leads to.
        EXPECT_EQ(b.readValue(RegHive::CurrentUser, "\\K", "old").has_value(), c.targetExists);
        for (const QString& f : {store, dotfiles}) {
            EXPECT_TRUE(entries(f, "*.damaged-*").isEmpty()) << f.toStdString();
            // Neither folder may keep a damaged copy or a leftover temporary file with the
            // kTempPrefix name.
            EXPECT_TRUE(entries(f, QStringLiteral("%1*").arg(QString::fromLatin1(kx::base::kTempPrefix))).isEmpty()) << f.toStdString();
        }
    }
}

TEST_F(FileBackend, DamagedFileBehindALinkIsKeptAsideBesideIt)
{
    const QString dotfiles = dir.path() + "/dotfiles/";
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString target = dotfiles + "current_user.kxreg";
    QByteArray bad = sampleTree().serialize();
    // Flipping the lowest bit of the last byte is enough for the file to be refused.
    bad[bad.size() - 1] = static_cast<char>(bad[bad.size() - 1] ^ 1);
    writeFile(target, bad);
    FileRegistryBackend a(folder());
    const QString link = a.filePath(RegHive::CurrentUser);
    ASSERT_TRUE(QFile::link(target, link));

    EXPECT_FALSE(a.keyExists(RegHive::CurrentUser, "\\Software\\Zoma\\Kaleidopix\\PicDisp"));
    // The damaged file is moved aside in the folder of the target, not in the folder of the link.
    const QStringList aside = entries(dotfiles, "current_user.kxreg.damaged-*");
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(dotfiles + aside.first()), bad);
    // The link keeps its text after the move and after the next write, which recreates the target.
    EXPECT_EQ(linkText(link), target);
    ASSERT_TRUE(a.writeValue(RegHive::CurrentUser, "\\K", "v", RegValue::fromInteger(3)));
    EXPECT_EQ(linkText(link), target);
    EXPECT_EQ(integerAt(FileRegistryBackend(dotfiles), "\\K", "v"), 3);
}

// A link that does not lead to a regular file of the user's is moved aside like a damaged file;
// what it leads to is never read, changed or moved.
TEST_F(FileBackend, OtherLinksAreKeptAsideAndWhatTheyLeadToIsUntouched)
{
    const QString elsewhere = dir.path() + "/elsewhere/";
    ASSERT_TRUE(QDir().mkpath(elsewhere + "folder"));
    const QByteArray theirs = sampleTree().serialize();
    writeFile(elsewhere + "theirs.kxreg", theirs);
    const bool root = ::geteuid() == 0;
    if (root) {
        // Only root can give the file to another owner, so the case of another user's file exists
        // only when running as root.
        ASSERT_EQ(::chown(QFile::encodeName(elsewhere + "theirs.kxreg").constData(), 65534, 65534), 0);
    }
    struct Case {
        const char* name;
        QString target;
    };
    std::vector<Case> cases = {{"a folder", elsewhere + "folder"}};
    if (root)
        cases.push_back({"another user's file", elsewhere + "theirs.kxreg"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty store folder, so the single damaged entry counted below
        // belongs to this case.
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        FileRegistryBackend a(folder());
        const QString link = a.filePath(RegHive::CurrentUser);
        ASSERT_TRUE(QFile::link(c.target, link));
        EXPECT_FALSE(a.keyExists(RegHive::CurrentUser, "\\Software\\Zoma\\Kaleidopix\\PicDisp"));
        const QStringList aside = entries(folder(), "current_user.kxreg.damaged-*");
        ASSERT_EQ(aside.size(), 1);
        // The entry set aside is the link itself, with the same text, not a copy of whatever it
        // pointed to.
        EXPECT_EQ(linkText(folder() + aside.first()), c.target) << "the link itself is what is moved aside";
        ASSERT_TRUE(a.writeValue(RegHive::CurrentUser, "\\K", "v", RegValue::fromInteger(3)));
        // After a write the settings path holds a regular file in place of the link.
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(fileBytes(elsewhere + "theirs.kxreg"), theirs);
        EXPECT_TRUE(QFileInfo(elsewhere + "folder").isDir());
        // The folder the link pointed to stays empty and the other user's file keeps its bytes.
        EXPECT_TRUE(QDir(elsewhere + "folder").isEmpty());
    }
}

TEST_F(FileBackend, StoreFileLargerThanTheLimitIsKeptAside)
{
    RegistryTree big;
    // The binary value alone is kMaxFileSize bytes, so the header and key bring the serialized
    // file over the limit; serialize still produces it.
    big.setValue("\\K", "blob", RegValue::fromBinary(QByteArray(RegistryTree::kMaxFileSize, 'x')));
    const QByteArray bytes = big.serialize();
    ASSERT_TRUE(QDir().mkpath(folder()));
    FileRegistryBackend a(folder());
    writeFile(a.filePath(RegHive::CurrentUser), bytes);
    // The oversized file is refused on read and moved aside like a damaged one.
    EXPECT_FALSE(a.keyExists(RegHive::CurrentUser, "\\K"));
    EXPECT_EQ(entries(folder(), "current_user.kxreg.damaged-*").size(), 1);
}

TEST_F(FileBackend, ChangeThatWouldPassTheLimitIsRefusedAndTheFileKept)
{
    FileRegistryBackend a(folder());
    ASSERT_TRUE(a.writeValue(RegHive::CurrentUser, "\\K", "small", RegValue::fromInteger(1)));
    const QByteArray before = fileBytes(a.filePath(RegHive::CurrentUser));
    // The write is refused before the file is touched: the bytes stay as they were, the value is
    // not kept in memory, and the error names the file.
    EXPECT_FALSE(a.writeValue(RegHive::CurrentUser, "\\K", "blob",
                              RegValue::fromBinary(QByteArray(RegistryTree::kMaxFileSize, 'x'))));
    EXPECT_TRUE(a.lastWriteError().contains(a.filePath(RegHive::CurrentUser))) << a.lastWriteError().toStdString();
    EXPECT_EQ(fileBytes(a.filePath(RegHive::CurrentUser)), before);
    EXPECT_FALSE(a.readValue(RegHive::CurrentUser, "\\K", "blob").has_value());
    // A change within the limit goes through again and clears the reason.
    ASSERT_TRUE(a.writeValue(RegHive::CurrentUser, "\\K", "small", RegValue::fromInteger(2)));
    // A successful write leaves lastWriteError empty again, and a new backend reads the new value
    // from disk.
    EXPECT_TRUE(a.lastWriteError().isEmpty());
    EXPECT_EQ(integerAt(FileRegistryBackend(folder()), "\\K", "small"), 2);
}

TEST_F(FileBackend, ChangeThatCannotBeStoredSaysWhy)
{
    const struct {
        const char* name;
        bool folderIsAFile;
        const char* named;
    } cases[] = {{"settings folder taken by a file", true, "/store"}, {"lock file is a folder", false, ".lock"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString store = home.path() + "/store/";
        FileRegistryBackend a(store);
        if (c.folderIsAFile) {
            // A regular file takes the store path without its trailing slash, so the folder cannot
            // be created.
            writeFile(home.path() + "/store", "not a folder");
        } else {
            ASSERT_TRUE(QDir().mkpath(a.filePath(RegHive::CurrentUser) + ".lock"));
        }
        EXPECT_FALSE(a.writeValue(RegHive::CurrentUser, "\\K", "v", RegValue::fromInteger(1)));
        EXPECT_TRUE(a.lastWriteError().contains(c.named)) << a.lastWriteError().toStdString();
        // A failing deleteKey also returns false, but sets a reason, unlike the missing-key case
        // at the end.
        EXPECT_FALSE(a.deleteKey(RegHive::CurrentUser, "\\K"));
        EXPECT_FALSE(a.lastWriteError().isEmpty());
        EXPECT_FALSE(a.readValue(RegHive::CurrentUser, "\\K", "v").has_value());
    }
    // Deleting what is not there is no failure.
    FileRegistryBackend ok(folder());
    // Deleting a key that does not exist returns false while lastWriteError stays empty, so a
    // caller can tell "nothing to delete" from a failed write.
    EXPECT_FALSE(ok.deleteKey(RegHive::CurrentUser, "\\Missing"));
    EXPECT_TRUE(ok.lastWriteError().isEmpty());
}

TEST(MemoryBackend, KeepsHivesApart)
{
    MemoryRegistryBackend m;
    ASSERT_TRUE(m.writeValue(RegHive::ClassesRoot, "\\.JPG", "", RegValue::fromString("jpegfile")));
    EXPECT_FALSE(m.keyExists(RegHive::CurrentUser, "\\.JPG"));
    EXPECT_TRUE(m.keyExists(RegHive::ClassesRoot, "\\.jpg"));
    EXPECT_TRUE(m.deleteValue(RegHive::ClassesRoot, "\\.JPG", ""));
    // A second deletion of the same value finds nothing and returns false.
    EXPECT_FALSE(m.deleteValue(RegHive::ClassesRoot, "\\.JPG", ""));
}

} // namespace
