// The freedesktop trash: where entries go, what the info file says, and that a failure leaves
// the entry in place and says why. Each test has its own HOME and working folder.
#include "platform/TrashService.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace kx::platform;

// A null value unsets the variable for the guard's lifetime; the destructor restores the earlier
// state either way.
class EnvSet {
public:
    EnvSet(const char* name, const QByteArray* value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvSet()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable or missing file reads as empty, so comparing with content fails instead of
    // crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The default content "picture" is what the trash tests later read back.
void writeFile(const QString& path, const QByteArray& bytes = "picture")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(bytes);
}

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        home = dir.path() + "/home";
        work = dir.path() + "/work";
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(work));
        // Saved so TearDown can restore it before the temporary folders are removed.
        oldCwd = QDir::currentPath();
        // The working folder is where a trash without a full path would end up.
        QDir::setCurrent(work);
    }
    void TearDown() override { QDir::setCurrent(oldCwd); }
    void expectNothingInWorkingFolder()
    {
        // A trash built from a relative path would create files/ and info/ here.
        EXPECT_FALSE(QFileInfo::exists(work + "/files"));
        EXPECT_FALSE(QFileInfo::exists(work + "/info"));
    }

    QTemporaryDir dir;
    QString home, work, oldCwd;
};

TEST_F(TrashTest, HomeTrashIsMadeWhenTheDataFolderIsMissing)
{
    const QByteArray homeBytes = QFile::encodeName(home);
    EnvSet h("HOME", &homeBytes);
    // With XDG_DATA_HOME unset, the trash goes under HOME/.local/share.
    EnvSet d("XDG_DATA_HOME", nullptr);
    // A name with non-ASCII characters and a space tests percent-encoding of the info file's Path.
    const QString picture = work + "/照片 1.jpg";
    writeFile(picture);

    const TrashResult r = MoveToTrash(picture);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    const QString trash = home + "/.local/share/Trash";
    EXPECT_EQ(HomeTrashFolder(), trash);
    EXPECT_EQ(r.trashedPath, trash + "/files/照片 1.jpg");
    EXPECT_EQ(readAll(r.trashedPath), "picture");
    EXPECT_FALSE(QFileInfo::exists(picture));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(trash).constData(), &st), 0);
    // The trash folder it creates gets mode 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QByteArray info = readAll(trash + "/info/照片 1.jpg.trashinfo");
    // Path holds the file's local 8-bit name bytes, percent-encoded except for '/'.
    const QByteArray path = "Path=" + QFile::encodeName(picture).toPercentEncoding("/") + "\n";
    EXPECT_TRUE(info.startsWith("[Trash Info]\n" + path)) << info.constData();
    // The CJK characters appear as their UTF-8 bytes percent-encoded, and the space as %20.
    EXPECT_TRUE(path.contains("/%E7%85%A7%E7%89%87%201.jpg\n")) << path.constData();
    // DeletionDate is the last line, in YYYY-MM-DDThh:mm:ss form with no zone.
    EXPECT_TRUE(QRegularExpression("\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$")
                    .match(QString::fromLatin1(info))
                    .hasMatch())
        << info.constData();
    expectNothingInWorkingFolder();
}

TEST_F(TrashTest, DataHomeIsHonouredAndEqualNamesGetNumbers)
{
    const QByteArray homeBytes = QFile::encodeName(home);
    const QByteArray data = QFile::encodeName(dir.path() + "/data");
    EnvSet h("HOME", &homeBytes);
    EnvSet d("XDG_DATA_HOME", &data);
    ASSERT_TRUE(QDir().mkpath(work + "/a"));
    ASSERT_TRUE(QDir().mkpath(work + "/b/sub"));
    writeFile(work + "/a/x.jpg", "first");
    writeFile(work + "/b/x.jpg", "second");
    writeFile(work + "/b/sub/inner.jpg");

    const TrashResult first = MoveToTrash(work + "/a/x.jpg");
    // A relative path is resolved against the working folder; its info file records the absolute
    // path.
    const TrashResult second = MoveToTrash("b/x.jpg");  // relative to the working folder
    const TrashResult folder = MoveToTrash(work + "/b/sub");
    ASSERT_TRUE(first.ok && second.ok && folder.ok) << qPrintable(first.error + second.error + folder.error);
    const QString trash = dir.path() + "/data/Trash";
    EXPECT_EQ(first.trashedPath, trash + "/files/x.jpg");
    // The second x.jpg is stored as x.jpg.2, with a matching x.jpg.2.trashinfo.
    EXPECT_EQ(second.trashedPath, trash + "/files/x.jpg.2");
    EXPECT_EQ(readAll(second.trashedPath), "second");
    EXPECT_TRUE(readAll(trash + "/info/x.jpg.2.trashinfo").contains("Path=" + QFile::encodeName(work) + "/b/x.jpg\n"));
    // A folder moves as a whole, contents included.
    EXPECT_TRUE(QFileInfo(trash + "/files/sub/inner.jpg").isFile());
    // When XDG_DATA_HOME is set, nothing is created under HOME.
    EXPECT_FALSE(QFileInfo::exists(home + "/.local"));
    expectNothingInWorkingFolder();
}

TEST_F(TrashTest, FailureLeavesTheEntryAndSaysWhy)
{
    // A file where the data folder should be: no trash can be made.
    writeFile(dir.path() + "/blocker");
    // The data folder lies under a regular file, so its Trash folder cannot be created.
    const QByteArray data = QFile::encodeName(dir.path() + "/blocker/share");
    const QByteArray homeBytes = QFile::encodeName(home);
    EnvSet h("HOME", &homeBytes);
    EnvSet d("XDG_DATA_HOME", &data);
    const QString picture = work + "/keep.jpg";
    writeFile(picture);

    const struct {
        QString path;
        const char* what;
    } cases[] = {{picture, "trash cannot be made"}, {work + "/missing.jpg", "no such file"}, {QString(), "no name"}};
    for (const auto& c : cases) {
        const TrashResult r = MoveToTrash(c.path);
        EXPECT_FALSE(r.ok) << c.what;
        // Each failure's error text starts with the same fixed prefix.
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("无法移到回收站: "))) << c.what << ": " << qPrintable(r.error);
        EXPECT_TRUE(r.trashedPath.isEmpty()) << c.what;
    }
    // The picture is still in place with its bytes unchanged.
    EXPECT_EQ(readAll(picture), "picture");
    expectNothingInWorkingFolder();
}

TEST_F(TrashTest, ANameTakenInFilesButNotInInfoIsSkipped)
{
    const QByteArray homeBytes = QFile::encodeName(home);
    EnvSet h("HOME", &homeBytes);
    EnvSet d("XDG_DATA_HOME", nullptr);
    const QString trash = home + "/.local/share/Trash";
    ASSERT_TRUE(QDir().mkpath(trash + "/files"));
    ASSERT_TRUE(QDir().mkpath(trash + "/info"));
    // files/y.jpg exists without a matching info file.
    writeFile(trash + "/files/y.jpg", "orphan");
    writeFile(work + "/y.jpg", "new");

    const TrashResult r = MoveToTrash(work + "/y.jpg");
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    // A name already taken in files/ is skipped even though info/ is free, so the new entry
    // becomes y.jpg.2.
    EXPECT_EQ(r.trashedPath, trash + "/files/y.jpg.2");
    // The orphan is left as it was, and no info file is made for the skipped name.
    EXPECT_EQ(readAll(trash + "/files/y.jpg"), "orphan");
    EXPECT_FALSE(QFileInfo::exists(trash + "/info/y.jpg.trashinfo"));
}

} // namespace
