#pragma once
// The one way this program replaces or creates a file: the new content goes to a temporary file
// in the target's folder, is flushed, gets the target's mode (and owner and group where the
// system lets us), and is renamed over the target; the folder is flushed after. The target is
// therefore always either the old file or the complete new one. A symbolic link is followed, so
// the file it names is replaced and the link stays (an edit of the picture a link shows), unless
// the caller asks for the name itself to be replaced (a copy onto that name). A read-only target is refused, as a
// read-only file refuses an edit on other systems. Plain C++, no Qt.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kx::base {

// What a file was when it was read; an edit that finds it different refuses to replace it, so the
// data of a program that saved it meanwhile is never mixed with ours.
struct FileIdentity {
    bool valid = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity& other) const;
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};
FileIdentity IdentityOfFd(int fd);
FileIdentity IdentityOfPath(const std::string& path);  // follows links; invalid when missing

enum class ReplaceError {
    None,
    ReadOnly,      // the target may not be written by us
    NotRegular,    // the target is a folder, a device, a FIFO ...
    Changed,       // the target changed since it was read, or while the new file was made
    Create,        // the temporary file could not be made
    Write,         // writing the new content failed
    Flush,         // flushing or closing it failed
    Rename,        // it could not replace the target
};

// A file name starting with this is one of our temporary files.
inline constexpr char kTempPrefix[] = ".kaleidopix-tmp-";

// What a symbolic link at the target name means.
enum class LinkAtTarget {
    Follow,       // the file it names is replaced; the link stays
    ReplaceName,  // the link itself is replaced; the file it names is never touched
};

class AtomicReplace {
public:
    // target: the file to replace or create. The link, if it is one, is resolved here unless
    // `links` says the name itself is replaced.
    explicit AtomicReplace(const std::string& target, LinkAtTarget links = LinkAtTarget::Follow);
    ~AtomicReplace();  // abandons an uncommitted temporary file
    AtomicReplace(AtomicReplace&& other) noexcept;
    AtomicReplace& operator=(AtomicReplace&& other) noexcept;
    AtomicReplace(const AtomicReplace&) = delete;
    AtomicReplace& operator=(const AtomicReplace&) = delete;

    // Checks the target and creates the temporary file; `suffix` ends its name (".jpg" for a
    // step that judges a file by its extension). `expected`, when valid, is what the target was
    // when it was read: a target that is no longer that file is refused with Changed.
    bool Begin(const std::string& suffix = {}, const FileIdentity& expected = {});
    int Fd() const { return fd_; }

    // Flushes and closes the temporary file, checks the target is still what Begin saw, renames
    // and flushes the folder (unless syncFolder is false: a group flushes each folder once).
    bool Commit(bool syncFolder = true);
    // The steps of Commit for a group: Flush first for every file, then Rename each.
    bool Flush();
    bool Rename(bool syncFolder = true);
    // Removes the temporary file; the target stays as it was.
    void Abandon();

    const std::string& Target() const { return target_; }  // the resolved path
    const std::string& TempName() const { return temp_; }
    bool TargetExisted() const { return existed_; }
    ReplaceError Error() const { return error_; }
    int SystemError() const { return errno_; }  // errno of the failing step, 0 when none
    // Why it failed, for a person: the system's text, or ours for the checks above.
    std::string Reason() const;
    // Marks a failure of the caller's own write step (so Reason() says why).
    void SetWriteFailed(int systemError);

private:
    bool fail(ReplaceError error, int systemError);
    FileIdentity currentIdentity() const;  // of the target as this replacement sees it

    std::string target_;
    std::string temp_;
    LinkAtTarget links_ = LinkAtTarget::Follow;
    int fd_ = -1;
    int slot_ = -1;
    bool existed_ = false;
    bool flushed_ = false;
    FileIdentity seen_;
    ReplaceError error_ = ReplaceError::None;
    int errno_ = 0;
};

// Writes a whole file through AtomicReplace; `write` gets the open descriptor and returns false
// (leaving errno set) on failure. On failure *reason says why.
bool WriteFileAtomically(const std::string& path, const std::function<bool(int fd)>& write,
                         std::string* reason = nullptr);

// The file a path names after following every symbolic link (also one that points nowhere yet);
// the path itself when it is no link.
std::string ResolveLinks(const std::string& path);

// Flushes a folder's entries (after renames into it).
void SyncFolder(const std::string& folder);
std::string FolderOf(const std::string& path);

// Number of temporary files of this process that exist right now, and of those the ones that
// other threads made (a thread that waits for room waits for those, not for its own).
int LiveTempFiles();
int LiveTempFilesOfOtherThreads();

// Interrupts (SIGINT, SIGTERM, SIGHUP) for the command line: the first one only raises a flag
// that batch loops test between files, so the file in hand is finished or abandoned cleanly and
// the results so far are printed; a second one removes every temporary file of this process and
// ends it at once. The same signal from the same sending process within a moment is one
// interrupt (`timeout` and others that signal the process group send it to the pid and the group).
// Outside an InterruptibleWork (a loop that does not test the flag) the first interrupt already
// ends the process, after removing the temporary files.
void InstallInterruptHandlers();
bool InterruptRequested();
class InterruptibleWork {
public:
    InterruptibleWork();
    ~InterruptibleWork();
    InterruptibleWork(const InterruptibleWork&) = delete;
    InterruptibleWork& operator=(const InterruptibleWork&) = delete;
};
void RequestInterruptForTesting(bool on);
// Exit status after an interrupt (128 + SIGINT, as shells report it).
inline constexpr int kInterruptedExitCode = 130;

} // namespace kx::base
