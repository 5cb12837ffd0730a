// The one atomic replace every writer uses: the target is always the old or the complete new file,
// keeps its mode, owner and links, refuses read-only and non-regular targets and files changed
// meanwhile, and no temporary file outlives a failure.
#include "common/base/AtomicReplace.h"
#include "common/base/Helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

using namespace kx::base;

namespace {

// Gives each test a directory of its own, so names() lists only what that test and the code under
// test leave behind. mkdtemp fills in the X's of templ in place and returns null on failure; only
// then is path_ left empty.
class TempFolder {
public:
    TempFolder()
    {
        std::string templ = "/tmp/kx-atomic-XXXXXX";
        path_ = ::mkdtemp(templ.data()) ? templ : std::string();
    }
    ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    // Joins a name under the folder: dir / "a.jpg" gives "<path>/a.jpg", and so does a nested name
    // such as "real/pic.jpg".
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }
    // Returns the sorted entries without "." and "..", so a test can compare the whole listing and
    // catch any temporary file that was left behind. Sorting makes the result the same whatever
    // order readdir returns.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        if (DIR* d = ::opendir(path_.c_str())) {
            while (const dirent* e = ::readdir(d)) {
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    out.emplace_back(e->d_name);
            }
            ::closedir(d);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string path_;
};

// Writes in place with a truncating open, not through the code under test, so it can stand for
// another program changing the file. An ASSERT that fails here ends only this helper, not the
// calling test.
void put(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(WriteAll(fd, text.data(), text.size()));
    ::close(fd);
}

// A file that cannot be opened reads as "<missing>", which differs from any real content,
// including an empty file.
std::string get(const std::string& path)
{
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, std::size_t(n));
    ::close(fd);
    return out;
}

// Runs the atomic write with a callback that writes the whole text to the temporary descriptor.
// The failure text is handed to reason when the caller asks for it.
bool writeText(const std::string& path, const std::string& text, std::string* reason = nullptr)
{
    return WriteFileAtomically(path, [&](int fd) { return WriteAll(fd, text.data(), text.size()); }, reason);
}

// The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so the result compares directly with values such as 0640.
mode_t modeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

} // namespace

// An existing file keeps its own mode of 0640 after being replaced. A new file's mode is checked
// under a fixed umask: 0666 & ~022 = 0644.
TEST(AtomicReplace, ReplacesCreatesAndKeepsTheMode)
{
    TempFolder dir;
    put(dir / "a.jpg", "old");
    ::chmod((dir / "a.jpg").c_str(), 0640);
    ASSERT_TRUE(writeText(dir / "a.jpg", "new content"));
    EXPECT_EQ(get(dir / "a.jpg"), "new content");
    EXPECT_EQ(modeOf(dir / "a.jpg"), 0640u);

    // The umask is set only around the call and then restored, so other tests see the process's
    // usual mask.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(writeText(dir / "fresh.dei", "x"));
    ::umask(mask);
    EXPECT_EQ(modeOf(dir / "fresh.dei"), 0644u) << "a new file gets 0666 less the umask, not mkstemp's 0600";
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"a.jpg", "fresh.dei"}));
}

// The callback writes part of the data and then fails with errno set to ENOSPC. The old content
// must survive, reason must be that errno's text, and no temporary file may remain.
TEST(AtomicReplace, AFailedWriteLeavesTheTargetAndNoTemporaryFile)
{
    TempFolder dir;
    put(dir / "a.jpg", "old");
    std::string reason;
    EXPECT_FALSE(WriteFileAtomically(dir / "a.jpg", [](int fd) {
        WriteAll(fd, "partial", 7);
        errno = ENOSPC;
        return false;
    }, &reason));
    EXPECT_EQ(get(dir / "a.jpg"), "old");
    EXPECT_EQ(reason, std::strerror(ENOSPC)) << "the system's reason reaches the caller";
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.jpg"});

    // The folder does not exist, so no temporary file can be made, and the reason is the text for
    // ENOENT.
    EXPECT_FALSE(writeText(dir / "no/such/folder/x.jpg", "x", &reason));
    EXPECT_EQ(reason, std::strerror(ENOENT));
}

// Two links are chained: link2.jpg points to link.jpg, which points to real/pic.jpg. The write
// must reach the final file, and both links must still be links afterwards.
TEST(AtomicReplace, ASymbolicLinkIsFollowedAndStaysALink)
{
    TempFolder dir;
    ::mkdir((dir / "real").c_str(), 0755);
    put(dir / "real/pic.jpg", "old");
    ASSERT_EQ(::symlink("real/pic.jpg", (dir / "link.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("link.jpg", (dir / "link2.jpg").c_str()), 0);  // a chain of two
    ASSERT_TRUE(writeText(dir / "link2.jpg", "new"));
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "link2.jpg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat((dir / "link.jpg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(get(dir / "real/pic.jpg"), "new");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.jpg", "link2.jpg", "real"}));

    // A link to a file that does not exist yet creates that file, not a file in the link's place.
    ASSERT_EQ(::symlink("real/later.jpg", (dir / "dangling.jpg").c_str()), 0);
    // dangling.jpg points to real/later.jpg, which does not exist yet. The write creates
    // real/later.jpg and leaves dangling.jpg as a link.
    ASSERT_TRUE(writeText(dir / "dangling.jpg", "made"));
    EXPECT_EQ(get(dir / "real/later.jpg"), "made");
    ASSERT_EQ(::lstat((dir / "dangling.jpg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Begin must refuse a 0444 file as ReadOnly, and a pipe and a directory as NotRegular, each with a
// non-empty reason. The read-only file keeps its content and mode, and the listing shows no new
// entries.
TEST(AtomicReplace, ReadOnlyAndNonRegularTargetsAreRefused)
{
    TempFolder dir;
    put(dir / "ro.jpg", "keep");
    ::chmod((dir / "ro.jpg").c_str(), 0444);
    ::mkfifo((dir / "pipe.jpg").c_str(), 0644);
    ::mkdir((dir / "folder.jpg").c_str(), 0755);
    struct Case {
        std::string name;
        ReplaceError error;
    } cases[] = {{"ro.jpg", ReplaceError::ReadOnly}, {"pipe.jpg", ReplaceError::NotRegular},
                 {"folder.jpg", ReplaceError::NotRegular}};
    for (const Case& c : cases) {
        AtomicReplace file(dir / c.name);
        EXPECT_FALSE(file.Begin()) << c.name;
        EXPECT_EQ(file.Error(), c.error) << c.name;
        EXPECT_FALSE(file.Reason().empty()) << c.name;
    }
    EXPECT_EQ(get(dir / "ro.jpg"), "keep");
    EXPECT_EQ(modeOf(dir / "ro.jpg"), 0444u);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"folder.jpg", "pipe.jpg", "ro.jpg"}));
}

// Captures the file's identity when it is read, before any change is made.
TEST(AtomicReplace, AFileChangedSinceItWasReadOrWhileTheNewOneWasMadeIsNotReplaced)
{
    TempFolder dir;
    put(dir / "a.jpg", "first");
    const FileIdentity read = IdentityOfPath(dir / "a.jpg");
    ASSERT_TRUE(read.valid);

    // Saved by another program (a new file renamed over it) after our read.
    put(dir / "other", "second picture");
    // Renaming another file over the path puts a different file there. Begin compares it with the
    // identity passed in and refuses with Changed, and the other program's content stays.
    ASSERT_EQ(::rename((dir / "other").c_str(), (dir / "a.jpg").c_str()), 0);
    {
        AtomicReplace file(dir / "a.jpg");
        EXPECT_FALSE(file.Begin({}, read));
        EXPECT_EQ(file.Error(), ReplaceError::Changed);
    }
    EXPECT_EQ(get(dir / "a.jpg"), "second picture");

    // Changed in place between Begin and the rename.
    AtomicReplace file(dir / "a.jpg");
    // The second case takes the identity at Begin. The in-place rewrite by put comes after that
    // and before Commit, so Commit must refuse with Changed. It must also remove its temporary
    // file, as the final listing shows.
    ASSERT_TRUE(file.Begin({}, IdentityOfPath(dir / "a.jpg")));
    ASSERT_TRUE(WriteAll(file.Fd(), "ours", 4));
    put(dir / "a.jpg", "third, longer picture");
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(), ReplaceError::Changed);
    EXPECT_EQ(get(dir / "a.jpg"), "third, longer picture");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.jpg"});
}

// The temporary name is kTempPrefix followed by a generated part and the suffix given to Begin.
// Begin sweeps away old files that carry the prefix and keeps a recent one, which may belong to a
// run still at work. It also keeps an old file without the prefix.
TEST(AtomicReplace, TemporaryFilesSayWhoseTheyAreAndOldOnesAreSweptAway)
{
    TempFolder dir;
    const std::string stale = dir / (std::string(kTempPrefix) + "abc123");
    const std::string fresh = dir / (std::string(kTempPrefix) + "def456");
    const std::string notOurs = dir / ".someone-else-tmp";
    put(stale, "left by a killed run");
    put(fresh, "another run at work");
    put(notOurs, "x");
    // 2 * 86400 seconds is two days. utimes takes the access and the modification time, so both
    // are set back.
    const timeval twoDaysAgo[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
    ::utimes(stale.c_str(), twoDaysAgo);
    ::utimes(notOurs.c_str(), twoDaysAgo);

    AtomicReplace file(dir / "a.jpg");
    ASSERT_TRUE(file.Begin(".jpg"));
    // rfind with position 0 checks that the name starts with the folder path plus the prefix.
    EXPECT_EQ(file.TempName().rfind(dir / kTempPrefix, 0), 0u) << file.TempName();
    EXPECT_EQ(file.TempName().substr(file.TempName().size() - 4), ".jpg");
    // LiveTempFiles counts this process's temporary files that are still open. It is 1 after Begin
    // and 0 after Abandon.
    EXPECT_EQ(LiveTempFiles(), 1);
    file.Abandon();
    EXPECT_EQ(LiveTempFiles(), 0);
    // After Abandon, the stale file is gone and a.jpg was never created. Only the recent prefixed
    // file and the file without the prefix remain.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{std::string(kTempPrefix) + "def456", ".someone-else-tmp"}));
}

// A move hands the descriptor over and leaves the source with -1. Dropping the new owner without
// Commit removes the temporary file, so the folder ends empty.
TEST(AtomicReplace, MovedAndDroppedObjectsLeaveNothingBehind)
{
    TempFolder dir;
    {
        AtomicReplace first(dir / "a.jpg");
        ASSERT_TRUE(first.Begin());
        AtomicReplace second = std::move(first);
        EXPECT_EQ(first.Fd(), -1);
        ASSERT_TRUE(WriteAll(second.Fd(), "x", 1));
    }
    EXPECT_TRUE(dir.names().empty());
    EXPECT_EQ(LiveTempFiles(), 0);
}

// Gives the file to ids other than root's. The replacement, written by root, must carry over the
// owner and group and keep the 0640 mode.
TEST(AtomicReplace, RootKeepsTheOwnerAndGroupOfAnotherUsersFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    TempFolder dir;
    put(dir / "theirs.jpg", "old");
    ASSERT_EQ(::chown((dir / "theirs.jpg").c_str(), 4321, 4322), 0);
    ::chmod((dir / "theirs.jpg").c_str(), 0640);
    ASSERT_TRUE(writeText(dir / "theirs.jpg", "new"));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "theirs.jpg").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}
