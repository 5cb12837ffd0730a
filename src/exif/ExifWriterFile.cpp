// The file rewrite: SOI, the new EXIF segment, then every other segment of the source in order
// and the compressed data untouched. The result always goes through a temporary file in the
// target's folder that is flushed and renamed over the target, so the target is either the old
// file or the complete new one, never something in between.
#include "exif/ExifInfo.h"
#include "common/base/Helpers.h"
#include "exif/ExifWriterSupport.h"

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

// Sequential reads of the source through one large buffer.
class SourceReader {
public:
    SourceReader(int fd, std::uint8_t* buf, std::size_t cap) : fd_(fd), buf_(buf), cap_(cap) {}

    // Copies up to n bytes; returns how many arrived (fewer only at end of file), -1 on error.
    long long read(std::uint8_t* dst, std::size_t n)
    {
        std::size_t done = 0;
        while (done < n) {
            if (pos_ == len_ && !fill())
                return failed_ ? -1 : (long long)done;
            const std::size_t k = std::min(n - done, len_ - pos_);
            std::memcpy(dst + done, buf_ + pos_, k);
            pos_ += k;
            done += k;
        }
        return (long long)done;
    }

    // Bytes already read ahead and not yet handed out.
    std::size_t pending() const { return len_ - pos_; }
    const std::uint8_t* pendingData() const { return buf_ + pos_; }
    void dropPending() { pos_ = len_; }

private:
    bool fill()
    {
        for (;;) {
            const ssize_t r = ::read(fd_, buf_, cap_);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                failed_ = r < 0;
                return false;
            }
            pos_ = 0;
            len_ = std::size_t(r);
            return true;
        }
    }

    int fd_;
    std::uint8_t* buf_;
    std::size_t cap_;
    std::size_t pos_ = 0, len_ = 0;
    bool failed_ = false;
};

// Output through one buffer, flushed in large writes.
class TargetWriter {
public:
    TargetWriter(int fd, std::uint8_t* buf, std::size_t cap) : fd_(fd), buf_(buf), cap_(cap) {}

    bool write(const std::uint8_t* p, std::size_t n)
    {
        if (len_ + n > cap_) {
            if (!flush())
                return false;
            if (n >= cap_)
                return base::WriteAll(fd_, p, n);
        }
        std::memcpy(buf_ + len_, p, n);
        len_ += n;
        return true;
    }
    bool flush()
    {
        const bool ok = base::WriteAll(fd_, buf_, len_);
        len_ = 0;
        return ok;
    }

private:
    int fd_;
    std::uint8_t* buf_;
    std::size_t cap_;
    std::size_t len_ = 0;
};

// Copies the source from its current offset to its end; the kernel does it when it can.
bool copyRest(int in, int out, std::uint8_t* buf, std::size_t cap)
{
    bool kernel = true;
    for (;;) {
        if (kernel) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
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
        const ssize_t r = ::read(in, buf, cap);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            return true;
        if (!base::WriteAll(out, buf, std::size_t(r)))
            return false;
    }
}

enum class CopyResult { Done, ShortSource, WriteFailed };

// Copies the segments after SOI, leaving out every EXIF APP1 segment, then the scan data.
CopyResult copySegments(int inFd, int outFd, std::uint8_t* inBuf, std::uint8_t* outBuf)
{
    SourceReader in(inFd, inBuf, kCopyBlock);
    TargetWriter out(outFd, outBuf, kCopyBlock);
    std::uint8_t seg[4 + 65535];
    for (;;) {
        long long got = in.read(seg, 2);
        if (got < 0)
            return CopyResult::ShortSource;
        if (got < 2) {
            // End of file where a marker would start: the copy ends (a stray byte is kept).
            if (got == 1 && !out.write(seg, 1))
                return CopyResult::WriteFailed;
            break;
        }
        // Fill bytes before a marker are copied one by one.
        bool ended = false;
        while (seg[0] == 0xFF && seg[1] == 0xFF) {
            if (!out.write(seg, 1))
                return CopyResult::WriteFailed;
            got = in.read(seg + 1, 1);
            if (got < 0)
                return CopyResult::ShortSource;
            if (got == 0) {
                if (!out.write(seg, 1))
                    return CopyResult::WriteFailed;
                ended = true;
                break;
            }
        }
        if (ended)
            break;
        const std::uint8_t code = seg[1];
        if (seg[0] == 0xFF && (code == 0x01 || (code >= 0xD0 && code <= 0xD9))) {
            // Restart and end markers carry no length.
            if (!out.write(seg, 2))
                return CopyResult::WriteFailed;
            if (code == 0xD9)
                break;  // end of image before any scan: whatever follows is copied as it is
            continue;
        }
        got = in.read(seg + 2, 2);
        if (got != 2)
            return CopyResult::ShortSource;
        const std::size_t length = std::size_t((seg[2] << 8) | seg[3]);
        if (seg[0] == 0xFF && seg[1] == 0xDA) {
            if (!out.write(seg, 4))
                return CopyResult::WriteFailed;
            break;
        }
        const std::size_t body = length >= 2 ? length - 2 : 0;
        got = in.read(seg + 4, body);
        if (got < 0 || std::size_t(got) != body)
            return CopyResult::ShortSource;
        const std::span<const std::uint8_t> whole(seg, 4 + body);
        if (IsExifApp1Payload(whole))
            continue;  // replaced by the new segment
        if (!out.write(seg, 4 + body))
            return CopyResult::WriteFailed;
    }
    // Everything after the scan header (or after the end marker) goes over unparsed.
    if (in.pending() > 0) {
        if (!out.write(in.pendingData(), in.pending()))
            return CopyResult::WriteFailed;
        in.dropPending();
    }
    if (!out.flush())
        return CopyResult::WriteFailed;
    if (injectedFault(kStepTail))
        return CopyResult::WriteFailed;
    return copyRest(inFd, outFd, inBuf, kCopyBlock) ? CopyResult::Done : CopyResult::WriteFailed;
}

// The last steps of a rewrite: flush the complete temporary file, close it and rename it over
// the target. Takes ownership of fd; on failure the temporary file is removed. replacedFd, when
// given, holds the file being replaced: closed only after the rename, it makes the kernel drop
// that file's blocks outside the rename, which otherwise holds the folder locked meanwhile and
// makes the renames of other threads wait.
int finishRewrite(int fd, const std::string& tempName, const std::string& target, int replacedFd = -1)
{
    int result = 0;
    if (injectedFault(kStepFlush) || ::fsync(fd) != 0) {
        ::close(fd);
        result = 4;
    } else if (::close(fd) != 0) {
        result = 4;
    } else if (injectedFault(kStepRename) || ::rename(tempName.c_str(), target.c_str()) != 0) {
        result = 4;
    }
    if (result != 0)
        ::unlink(tempName.c_str());
    if (replacedFd >= 0)
        ::close(replacedFd);
    return result;
}

std::string resolvedPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string out(real);
    std::free(real);
    return out;
}

} // namespace

void SetWriteFaultHookForTesting(WriteFaultHook hook)
{
    gFaultHook = hook;
}

int CExifInfo::WriteExifSegment(const std::string& sourceFile, const std::string& targetFile, std::uint32_t segmentSize,
                                std::span<const std::uint8_t> buffer)
{
    std::unique_ptr<std::uint8_t[]> copyBuffer(new (std::nothrow) std::uint8_t[2 * kCopyBlock]);
    if (!copyBuffer)
        return 3;
    const std::string source = trimmed(sourceFile);
    std::string target = trimmed(targetFile);
    if (!Group.pending.empty()) {
        // A file still waiting in the group would be read or replaced out of order.
        const std::string s = resolvedPath(source), t = resolvedPath(target);
        for (const PendingWrite& w : Group.pending) {
            if (w.target == s || w.target == t) {
                CommitPendingWrites();
                break;
            }
        }
    }

    Fd in;
    in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        return 1;
    struct stat srcStat {};
    if (::fstat(in.fd, &srcStat) != 0 || !S_ISREG(srcStat.st_mode))
        return 1;
    std::uint8_t soi[2];
    if (::read(in.fd, soi, 2) != 2 || soi[0] != 0xFF || soi[1] != 0xD8)
        return 2;

    // A segment that does not describe itself correctly would make a broken file.
    if (segmentSize < 10 || segmentSize > buffer.size() || segmentSize > 65537 || buffer[0] != 0xFF
        || buffer[1] != 0xE1 || std::uint32_t((buffer[2] << 8) | buffer[3]) + 2 != segmentSize)
        return 4;

    // The same file is recognised by its identity, not by its spelling; a link is followed so
    // that the file it names is replaced, not the link.
    struct stat tgtStat {};
    const bool targetExists = ::stat(target.c_str(), &tgtStat) == 0;
    if (targetExists) {
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const bool sameFile = targetExists && tgtStat.st_dev == srcStat.st_dev && tgtStat.st_ino == srcStat.st_ino;

    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    std::string tempName = folder + (slash == std::string::npos ? "/" : "") + ".kx-exif-XXXXXX";
    Fd out;
    out.fd = injectedFault(kStepCreate) ? -1 : ::mkostemp(tempName.data(), O_CLOEXEC);
    if (out.fd < 0)
        return 4;
    auto fail = [&](int code) {
        ::close(out.fd);
        out.fd = -1;
        ::unlink(tempName.c_str());
        return code;
    };

    // The new file keeps the permissions of the one it replaces.
    mode_t mode;
    if (sameFile) {
        mode = srcStat.st_mode & 07777;
    } else if (targetExists) {
        mode = tgtStat.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(out.fd, mode);

    static constexpr std::uint8_t kSoi[2] = {0xFF, 0xD8};
    if (injectedFault(kStepHead) || !base::WriteAll(out.fd, kSoi, 2) || !base::WriteAll(out.fd, buffer.data(), segmentSize))
        return fail(4);
    if (injectedFault(kStepSegments))
        return fail(4);
    switch (copySegments(in.fd, out.fd, copyBuffer.get(), copyBuffer.get() + kCopyBlock)) {
    case CopyResult::Done:
        break;
    case CopyResult::ShortSource:
        return fail(5);
    case CopyResult::WriteFailed:
        return fail(4);
    }
    if (Group.open) {
        // Start the write-back now; the flush that makes it durable comes with the commit.
        ::sync_file_range(out.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        Group.pending.push_back(PendingWrite{out.fd, sameFile ? in.fd : -1, tempName, target, targetFile});
        out.fd = -1;
        if (sameFile)
            in.fd = -1;
        if (Group.pending.size() >= kWriteGroupSize)
            CommitPendingWrites();
        return 0;
    }
    const int fd = out.fd;
    out.fd = -1;
    return finishRewrite(fd, tempName, target);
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
    std::vector<std::string> failed;
    failed.swap(Group.failed);
    return failed;
}

void CExifInfo::CommitPendingWrites()
{
    for (PendingWrite& w : Group.pending) {
        if (finishRewrite(w.fd, w.tempName, w.target, w.replacedFd) != 0)
            Group.failed.push_back(w.given);
    }
    Group.pending.clear();
}

CExifInfo::WriteGroup::~WriteGroup()
{
    // An engine dropped with files still waiting finishes them rather than leaving its
    // "done" answers untrue.
    for (PendingWrite& w : pending)
        finishRewrite(w.fd, w.tempName, w.target, w.replacedFd);
}

} // namespace kx::exif
