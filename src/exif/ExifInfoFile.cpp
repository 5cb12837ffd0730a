#include "exif/ExifInfoFile.h"

#include "exif/ExifInfo.h"
#include "common/base/Helpers.h"
#include "exif/ExifWriterSupport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::exif {

namespace {

std::size_t readAll(int fd, std::uint8_t* p, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, p + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += std::size_t(r);
    }
    return done;
}

} // namespace

std::string InfoFileNameOf(std::string_view pictureFile)
{
    const std::size_t slash = pictureFile.find_last_of('/');
    return std::string(slash == std::string_view::npos ? pictureFile : pictureFile.substr(slash + 1))
        + std::string(kInfoFileExtension);
}

int SaveInfoFile(CExifInfo& engine, const std::string& pictureFile, const std::string& infoFile)
{
    const int size = engine.LoadExifSegment(pictureFile);
    if (size == -1)
        return 2;
    if (size == -4)
        return 1;
    if (size <= 0)
        return 3;

    // A half-written info file never replaces a good one: temporary file, flush, rename.
    const std::size_t slash = infoFile.find_last_of('/');
    std::string temp = (slash == std::string::npos ? std::string() : infoFile.substr(0, slash + 1)) + ".kx-dei-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return 4;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ::fchmod(fd, ::stat(infoFile.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~mask));
    const bool written = base::WriteAll(fd, kInfoFileMagic.data(), kInfoFileMagic.size())
                         && base::WriteAll(fd, &kInfoFileVersion, 1)
                         && base::WriteAll(fd, engine.Segment.data(), std::size_t(size)) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return 5;
    }
    if (::rename(temp.c_str(), infoFile.c_str()) != 0) {
        ::unlink(temp.c_str());
        return 4;
    }
    return 0;
}

int LoadInfoFile(std::span<std::uint8_t> buffer, const std::string& infoFile)
{
    const int fd = ::open(infoFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
        return -1;
    char magic[25];
    if (readAll(fd, reinterpret_cast<std::uint8_t*>(magic), sizeof magic) != sizeof magic)
        return -2;
    if (std::string_view(magic, sizeof magic) != kInfoFileMagic)
        return -3;
    std::uint8_t version = 0;
    if (readAll(fd, &version, 1) != 1 || version != kInfoFileVersion)
        return -3;
    if (buffer.size() < 65535)
        return -3;
    const std::size_t got = readAll(fd, buffer.data(), 65535);
    if (got < 4 || buffer[0] != 0xFF || buffer[1] != 0xE1)
        return -3;
    if (std::size_t((buffer[2] << 8) | buffer[3]) + 2 != got)
        return -3;
    return int(got);
}

} // namespace kx::exif
