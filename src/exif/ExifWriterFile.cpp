// The file rewrite: SOI, the new EXIF segment, then every other segment of the source in order
// and the compressed data untouched. The result always goes through a temporary file in the
// target's folder that is flushed and renamed over the target, so the target is either the old
// file or the complete new one, never something in between.
#include "exif/ExifInfo.h"
#include "common/base/Helpers.h"
#include "exif/ExifWriterSupport.h"
#include "exif/JpegSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::exif {

namespace {

WriteFaultHook gFaultHook = nullptr;

// Steps at which the test hook may make the rewrite fail.
enum Step { kStepCreate = 1, kStepHead, kStepSegments, kStepTail, kStepFlush, kStepRename };

bool injectedFault(int step)
{
    return gFaultHook && gFaultHook(step);
}

constexpr std::size_t kCopyBlock = 64 * 1024;

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string trimmed(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Copies the bytes [from, to) of the source to the output.
bool copyRange(JpegSource& src, std::uint64_t from, std::uint64_t to, int out, std::uint8_t* buf, std::size_t cap,
               bool& shortSource)
{
    while (from < to) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(cap, to - from));
        const std::size_t got = src.readAt(from, buf, want);
        if (got != want) {
            shortSource = true;
            return false;
        }
        if (!base::WriteAll(out, buf, got))
            return false;
        from += got;
    }
    return true;
}

// Copies the source from `from` to its end; the kernel does it when it can.
bool copyRest(int in, std::uint64_t from, int out, std::uint8_t* buf, std::size_t cap)
{
    bool kernel = true;
    off_t inPos = off_t(from);
    for (;;) {
        if (kernel) {
            const ssize_t n = ::copy_file_range(in, &inPos, out, nullptr, 1 << 30, 0);
            if (n > 0)
                continue;
            if (n == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF)
                return false;
            kernel = false;  // not supported between these files: plain copy from here on
        }
        const ssize_t r = ::pread(in, buf, cap, inPos);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            return true;
        if (!base::WriteAll(out, buf, std::size_t(r)))
            return false;
        inPos += r;
    }
}

enum class CopyResult { Done, ShortSource, WriteFailed };

// Copies everything after SOI but the EXIF APP1 segments, walking the segment heads by the same
// rule as the reader (fill bytes included), then the scan data unparsed. Where the walk cannot go
// on (end marker, a byte that is no marker) the rest is copied as it is, so nothing but the EXIF
// segments the reader would find is ever left out.
CopyResult copySegments(int inFd, int outFd, std::uint8_t* buf)
{
    FileJpegSource src = FileJpegSource::OverDescriptor(inFd);
    std::uint64_t pos = 2;
    for (int step = 0; step < 1 << 20; ++step) {
        const JpegSegmentHead head = ReadJpegSegmentHead(src, pos);
        if (head.kind != JpegSegmentHead::Segment && head.kind != JpegSegmentHead::Standalone)
            break;
        if (IsExifApp1At(src, head)) {
            // Replaced by the new segment, but only when it is whole: a file that ends inside it
            // is damaged, and the rewrite would silently cut off everything that was to follow.
            std::uint8_t last;
            if (src.readAt(head.next - 1, &last, 1) != 1)
                return CopyResult::ShortSource;
            pos = head.next;
            continue;
        }
        bool shortSource = false;
        if (!copyRange(src, pos, head.next, outFd, buf, kCopyBlock, shortSource))
            return shortSource ? CopyResult::ShortSource : CopyResult::WriteFailed;
        pos = head.next;
    }
    if (injectedFault(kStepTail))
        return CopyResult::WriteFailed;
    return copyRest(inFd, pos, outFd, buf, kCopyBlock) ? CopyResult::Done : CopyResult::WriteFailed;
}

// Once a disk ran full, the engines of this process make and replace one file at a time, so a
// file never waits for room that files of a group (or of another thread) hold.
std::atomic<bool> gLowSpace{false};
std::mutex gLowSpaceMutex;

// After a full disk, waits a little for the temporary files of other threads to be committed.
void waitForOtherTempFiles()
{
    for (int i = 0; i < 1000 && base::LiveTempFilesOfOtherThreads() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool sameFile(const base::FileIdentity& a, const base::FileIdentity& b)
{
    return a.valid && b.valid && a.device == b.device && a.inode == b.inode;
}

} // namespace

void SetWriteFaultHookForTesting(WriteFaultHook hook)
{
    gFaultHook = hook;
}

void CExifInfo::CommitIfPending(const base::FileIdentity& file)
{
    for (const PendingWrite& w : Group.pending) {
        if (sameFile(w.replaced, file)) {
            CommitPendingWrites();
            return;
        }
    }
}

int CExifInfo::WriteExifSegment(const std::string& sourceFile, const std::string& targetFile, std::uint32_t segmentSize,
                                std::span<const std::uint8_t> buffer)
{
    LastWriteReason.clear();
    std::unique_ptr<std::uint8_t[]> copyBuffer(new (std::nothrow) std::uint8_t[kCopyBlock]);
    if (!copyBuffer)
        return 3;
    const std::string source = trimmed(sourceFile);
    const std::string target = trimmed(targetFile);
    // A file still waiting in the group would be read or replaced out of order.
    if (!Group.pending.empty()) {
        CommitIfPending(base::IdentityOfPath(source));
        CommitIfPending(base::IdentityOfPath(target));
    }

    int openError = 0;
    Fd in;
    in.fd = base::OpenRegularFileForRead(source, &openError);
    if (in.fd < 0) {
        LastWriteReason = openError == ENODEV ? "不是普通文件" : std::strerror(openError);
        return 1;
    }
    const base::FileIdentity sourceIdentity = base::IdentityOfFd(in.fd);
    // The segment was made from the file as it was read; another program may have saved it since.
    if (source == LoadedPath && LoadedIdentity.valid && sourceIdentity != LoadedIdentity) {
        LastWriteReason = "文件在处理期间被其他程序改变";
        return 4;
    }
    std::uint8_t soi[2];
    if (::pread(in.fd, soi, 2, 0) != 2 || soi[0] != 0xFF || soi[1] != 0xD8)
        return 2;

    // A segment that does not describe itself correctly would make a broken file.
    if (segmentSize < 10 || segmentSize > buffer.size() || segmentSize > 65537 || buffer[0] != 0xFF
        || buffer[1] != 0xE1 || std::uint32_t((buffer[2] << 8) | buffer[3]) + 2 != segmentSize)
        return 4;

    // The same file is recognised by its identity, not by its spelling.
    base::AtomicReplace out(target);
    const base::FileIdentity targetIdentity = base::IdentityOfPath(out.Target());
    const bool inPlace = sameFile(targetIdentity, sourceIdentity);

    // On a full disk, files waiting in the group hold the room this one needs: they go first,
    // and from then on every file is replaced before the next is made.
    std::unique_lock<std::mutex> oneAtATime;
    if (gLowSpace.load()) {
        CommitPendingWrites();
        oneAtATime = std::unique_lock<std::mutex>(gLowSpaceMutex);
    }
    bool retried = false;
    for (;;) {
        errno = 0;
        const bool begun = !injectedFault(kStepCreate) && out.Begin({}, inPlace ? sourceIdentity : base::FileIdentity{});
        if (!begun && out.Error() == base::ReplaceError::None)
            out.SetWriteFailed(errno);
        CopyResult copied = CopyResult::WriteFailed;
        if (begun) {
            static constexpr std::uint8_t kSoi[2] = {0xFF, 0xD8};
            errno = 0;
            if (injectedFault(kStepHead) || !base::WriteAll(out.Fd(), kSoi, 2)
                || !base::WriteAll(out.Fd(), buffer.data(), segmentSize) || injectedFault(kStepSegments))
                copied = CopyResult::WriteFailed;
            else
                copied = copySegments(in.fd, out.Fd(), copyBuffer.get());
            if (copied == CopyResult::ShortSource) {
                out.Abandon();
                return 5;
            }
            if (copied == CopyResult::WriteFailed)
                out.SetWriteFailed(errno);
        }
        if (copied == CopyResult::Done)
            break;
        const bool full = out.SystemError() == ENOSPC || out.SystemError() == EDQUOT;
        if (!full || retried) {
            LastWriteReason = out.Reason();
            if (!Group.open)
                endLowSpace();
            return 4;
        }
        retried = true;
        gLowSpace.store(true);
        Group.raisedLowSpace = true;
        CommitPendingWrites();
        if (!oneAtATime.owns_lock())
            oneAtATime = std::unique_lock<std::mutex>(gLowSpaceMutex);
        waitForOtherTempFiles();
    }

    if (Group.open && !oneAtATime.owns_lock()) {
        // Start the write-back now; the flush that makes it durable comes with the commit.
        ::sync_file_range(out.Fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
        PendingWrite waiting{std::move(out), inPlace ? in.fd : -1, targetIdentity, targetFile};
        if (inPlace)
            in.fd = -1;
        Group.pending.push_back(std::move(waiting));
        if (Group.pending.size() >= kWriteGroupSize)
            CommitPendingWrites();
        LoadedPath.clear();
        return 0;
    }
    if (injectedFault(kStepFlush) || !out.Flush()) {
        if (out.Error() == base::ReplaceError::None)
            out.SetWriteFailed(EIO);
        LastWriteReason = out.Reason();
        return 4;
    }
    if (injectedFault(kStepRename) || !out.Rename()) {
        if (out.Error() == base::ReplaceError::None)
            out.SetWriteFailed(EIO);
        LastWriteReason = out.Reason();
        return 4;
    }
    // Our own rewrite changed the file; it is no longer the one that was read.
    LoadedPath.clear();
    if (!Group.open)
        endLowSpace();
    return 0;
}

void CExifInfo::endLowSpace()
{
    if (Group.raisedLowSpace) {
        Group.raisedLowSpace = false;
        gLowSpace.store(false);
    }
}

void CExifInfo::BeginWriteGroup()
{
    CommitPendingWrites();
    Group.open = true;
}

std::vector<std::string> CExifInfo::CommitWriteGroup()
{
    CommitPendingWrites();
    Group.open = false;
    endLowSpace();
    std::vector<std::string> failed;
    failed.swap(Group.failed);
    return failed;
}

void CExifInfo::CommitPendingWrites()
{
    // Every file is flushed before any is renamed, so the flushes share the journal's commits;
    // each replaced file is released right after its rename, and each folder flushed once.
    std::vector<std::string> folders;
    for (PendingWrite& w : Group.pending) {
        const bool ok = !injectedFault(kStepFlush) && w.file.Flush();
        if (!ok) {
            w.file.Abandon();
            Group.failed.push_back(w.given);
        }
    }
    for (PendingWrite& w : Group.pending) {
        if (!w.file.TempName().empty()) {
            if (injectedFault(kStepRename) || !w.file.Rename(false)) {
                w.file.Abandon();
                Group.failed.push_back(w.given);
            } else {
                const std::string folder = base::FolderOf(w.file.Target());
                if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                    folders.push_back(folder);
            }
        }
        if (w.replacedFd >= 0) {
            ::close(w.replacedFd);
            w.replacedFd = -1;
        }
    }
    Group.pending.clear();
    for (const std::string& folder : folders)
        base::SyncFolder(folder);
}

CExifInfo::WriteGroup::~WriteGroup()
{
    // An engine dropped with files still waiting finishes them rather than leaving its
    // "done" answers untrue.
    for (PendingWrite& w : pending) {
        w.file.Commit();
        if (w.replacedFd >= 0)
            ::close(w.replacedFd);
    }
}

} // namespace kx::exif
