/*
 * Implements the text, path, calendar and file helpers declared in the header using plain C++ and
 * POSIX calls. NameWithoutExt and ExtOf both cut at the dot found by extensionDot, so base + ext
 * always gives back the trimmed path. UniqueFileName builds numbered names through FreeNameMemo, a
 * process-wide map guarded by a mutex, so repeated requests for one path resume after the last
 * name handed out instead of testing again from 1. The file helpers report failure through return
 * values (false, 0, -1), not exceptions.
 */
#include "common/base/Helpers.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::base {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool fileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Index of the '.' that starts the extension, or npos.
std::size_t extensionDot(std::string_view path)
{
    // Scans backwards and stops at the last '/', so a dot inside a folder name never counts:
    // "a.b/c" gives npos and "a/b.c.jpg" gives the index of the last dot. A leading dot, as in
    // ".profile", counts as an extension at index 0.
    for (std::size_t i = path.size(); i-- > 0;) {
        if (path[i] == '.')
            return i;
        if (path[i] == '/')
            break;
    }
    return std::string_view::npos;
}

} // namespace

std::string_view TrimBlanks(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    // Each end moves inward while it sits on a blank, and e never passes b, so an all-blank text
    // gives an empty view. The result points into the caller's text and must not outlive it.
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::string WithTrailingBackslash(std::string_view text)
{
    std::string result(TrimBlanks(text));
    // An empty trimmed text stays empty rather than becoming "/", and a text that already ends in
    // '/' gets no second one.
    if (!result.empty() && result.back() != '/')
        result.push_back('/');
    return result;
}

std::string NameWithoutExt(std::string_view path)
{
    const std::string_view p = TrimBlanks(path);
    const std::size_t dot = extensionDot(p);
    return std::string(dot == std::string_view::npos ? p : p.substr(0, dot));
}

std::string ExtOf(std::string_view path)
{
    const std::string_view p = TrimBlanks(path);
    const std::size_t dot = extensionDot(p);
    return dot == std::string_view::npos ? std::string() : std::string(p.substr(dot));
}

bool IsJpegExt(std::string_view extension)
{
    std::string e;
    // The dot is added only when it is missing, so "jpg" and ".jpg" both become ".JPG". Only ASCII
    // a..z are upper-cased, and an empty extension becomes ".", which matches nothing.
    if (extension.empty() || extension.front() != '.')
        e.push_back('.');
    for (char c : extension)
        e.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    return e == ".JPG" || e == ".JPEG" || e == ".JPE";
}

std::string BitsText(int bits)
{
    return bits == 0 ? std::string() : std::to_string(bits) + "bit";
}

int PosFrom(std::string_view text, char ch, int start)
{
    if (start < 1)
        start = 1;
    // A start below 1 counts as 1, and positions are 1-based in and out: for "a.b.c", '.' and
    // start 3 the scan begins at index 2 and returns 4.
    for (std::size_t i = static_cast<std::size_t>(start) - 1; i < text.size(); ++i) {
        if (text[i] == ch)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

int DaysInMonth(int year, int month)
{
    switch (month) {
    case 2: {
        // A year is leap when divisible by 4 but not by 100, or when divisible by 400: February
        // 1900 has 28 days, February 2000 has 29.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    case 4: case 6: case 9: case 11:
        return 30;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    default:
        return 0;
    }
}

int DayOfWeek(int year, int month, int day)
{
    if (month < 1 || month > 12)
        return 0;
    // n becomes the day number within the year; earlier months are counted with the same year, so
    // February follows that year's leap rule.
    long long n = day;
    for (int m = 1; m < month; ++m)
        n += DaysInMonth(year, m);
    // y counts the whole years before this one, and y + y/4 - y/100 + y/400 is their day total
    // modulo 7, because 365 leaves 1. Example 2024-01-01: y = 2023, n = 1, 2023 + 505 - 20 + 5 + 1
    // = 2514, 2514 % 7 = 1, Monday.
    const long long y = static_cast<long long>(year) - 1;
    // The quotients truncate toward zero, as the rule asks.
    long long w = (y + y / 4 - y / 100 + y / 400 + n) % 7;
    // For years before 1 the sum can be negative and % keeps its sign, so the result is moved into
    // 0..6. 0 is then returned as 7 for Sunday.
    if (w < 0)
        w += 7;
    return w == 0 ? 7 : static_cast<int>(w);
}

bool WriteAll(int fd, const void* data, std::size_t n)
{
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        // A short write returns fewer bytes than asked, so the pointer and count advance and the
        // rest goes out on the next pass; EINTR retries without moving.
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

std::uint64_t FileSizeOf(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to a regular file reports the target's size. Folders, devices,
    // missing paths and empty paths all give 0, the same as an empty file.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

int OpenRegularFileForRead(const std::string& path, int* error)
{
    // refuse sets *error (when given) and errno alike, so callers may read either. It receives
    // codes saved before close(), because close can itself change errno.
    auto refuse = [error](int code) {
        if (error)
            *error = code;
        errno = code;
        return -1;
    };
    if (path.empty())
        return refuse(ENOENT);
    int fd;
    // O_NONBLOCK keeps open() from waiting on a FIFO that has no writer. The open is retried when
    // a signal interrupts it.
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return refuse(errno);
    struct stat st {};
    // fstat checks the descriptor, not the path, so the type tested is that of the file actually
    // opened, even if the path is replaced in between.
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        ::close(fd);
        return refuse(code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(S_ISDIR(st.st_mode) ? EISDIR : ENODEV);
    }
    // Reads of a regular file never wait on a writer, but callers expect plain blocking reads.
    const int flags = ::fcntl(fd, F_GETFL);
    // Only the non-blocking flag is cleared; the other status flags read by F_GETFL are kept as
    // they are.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int code = errno;
        ::close(fd);
        return refuse(code);
    }
    if (error)
        *error = 0;
    return fd;
}

namespace {

// The counter of the last free name handed out for each wanted name. A run that names one
// picture thousands of times into one folder goes on from there instead of testing every taken
// name again, which made the search quadratic.
class FreeNameMemo {
public:
    // Returns the first counter to try: 1 for a wanted path not seen before, otherwise one past
    // the counter handed out last.
    int Start(const std::string& wanted, const std::string& base, const std::string& ext)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_last.find(wanted);
        if (it == m_last.end())
            return 1;
        // Only while the name handed out last still exists: when it was removed since, the
        // lower names may be free again and the search starts over.
        return fileExists(NameWithCounter(base, it->second, ext)) ? it->second + 1 : 1;
    }
    void Found(const std::string& wanted, int counter)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Once 4096 different paths are remembered, a new one empties the whole map instead of
        // evicting a single entry; forgotten paths simply search from 1 again. Updating a path
        // already in the map never clears it.
        if (m_last.size() >= kMaxRemembered && m_last.find(wanted) == m_last.end())
            m_last.clear();
        m_last[wanted] = counter;
    }
    static std::string NameWithCounter(const std::string& base, int counter, const std::string& ext)
    {
        // %03d pads to three digits (1 -> "001") and grows past them (1000 -> "1000"); 16 bytes
        // hold any int. Base "dir/pic", counter 7 and ".jpg" give "dir/pic_(007).jpg".
        char number[16];
        std::snprintf(number, sizeof number, "%03d", counter);
        return base + "_(" + number + ")" + ext;
    }

private:
    static constexpr std::size_t kMaxRemembered = 4096;
    std::mutex m_mutex;
    std::unordered_map<std::string, int> m_last;
};

FreeNameMemo& freeNameMemo()
{
    // A function-local static is built on first use and shared by all callers; its mutex
    // serialises access to the map.
    static FreeNameMemo memo;
    return memo;
}

} // namespace

std::string UniqueFileName(std::string_view path)
{
    const std::string_view p = TrimBlanks(path);
    if (p.empty())
        return std::string();
    const std::string wanted(p);
    const std::string base = NameWithoutExt(p);
    const std::string ext = ExtOf(p);
    FreeNameMemo& memo = freeNameMemo();
    std::string name;
    // Counters run from the memo's start up to kMaxFreeNameCounter. The first free name is
    // recorded, so the next call for the same wanted path resumes after it.
    for (int i = memo.Start(wanted, base, ext); i <= kMaxFreeNameCounter; ++i) {
        name = FreeNameMemo::NameWithCounter(base, i, ext);
        if (!fileExists(name)) {
            memo.Found(wanted, i);
            return name;
        }
    }
    // When every counter up to the limit is taken, the last numbered name is returned even though
    // that file exists.
    return FreeNameMemo::NameWithCounter(base, kMaxFreeNameCounter, ext);
}

} // namespace kx::base
