/*
 * Table tests of the path, text, date and file helpers: each case lists an input and its expected
 * result, and the loop prints the input when a case fails. The file tests share the HelpersFiles
 * fixture, which gives every test an empty directory of its own and removes it afterwards, so a
 * test only sees the files it makes with touch.
 */
#include "common/base/Helpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kx::base;
namespace fs = std::filesystem;

struct TextCase {
    const char* in;
    const char* out;
};

// Whitespace, including tabs and newlines, is trimmed first, so a blank input becomes empty and
// gets no separator. A path that already ends in '/' gets no second one.
TEST(Helpers, WithTrailingBackslashTrimsAndAppendsOneSeparator)
{
    const TextCase cases[] = {
        {"", ""},          {"   ", ""},          {"/", "/"},
        {"/home/a", "/home/a/"}, {"/home/a/", "/home/a/"}, {"  /home/a  ", "/home/a/"},
        {"\t/x/ \n", "/x/"}, {"照片", "照片/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithTrailingBackslash(c.in), c.out) << '"' << c.in << '"';
}

// The last '.' counts only if it follows the last '/': "/a.b/c" is unchanged, and "/a/.hidden"
// loses its whole name. Input is trimmed first. ExtOf keeps the dot and the letter case.
TEST(Helpers, NameWithoutExtCutsOnlyAfterTheLastSeparator)
{
    const TextCase cases[] = {
        {"/a/b.jpg", "/a/b"},     {"/a/b.c.jpg", "/a/b.c"}, {"/a.b/c", "/a.b/c"},
        {"  /a/b.JPG ", "/a/b"},  {"name.", "name"},        {"/a/.hidden", "/a/"},
        {"", ""},                 {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameWithoutExt(c.in), c.out) << '"' << c.in << '"';
    EXPECT_EQ(ExtOf("/a.b/c.Jpeg"), ".Jpeg");
    EXPECT_EQ(ExtOf("/a.b/c"), "");
}

// Matching ignores case, and the leading dot is optional. Only jpg, jpeg and jpe match: "..jpg"
// and ".jpgx" do not.
TEST(Helpers, IsJpegExtByTable)
{
    const struct {
        const char* ext;
        bool jpeg;
    } cases[] = {
        {".JPG", true}, {".jpg", true}, {"jpg", true},   {".Jpeg", true}, {"JPEG", true},
        {".jpe", true}, {"", false},    {".", false},    {".jp", false},  {".jpgx", false},
        {"..jpg", false}, {".png", false}, {".jfif", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsJpegExt(c.ext), c.jpeg) << '"' << c.ext << '"';
}

// Zero bits gives an empty text rather than "0bit".
TEST(Helpers, BitsText)
{
    EXPECT_EQ(BitsText(0), "");
    EXPECT_EQ(BitsText(24), "24bit");
    EXPECT_EQ(BitsText(1), "1bit");
}

// Positions are 1-based, and the search begins at start. In "a=b=c", a search from 3 skips the '='
// at 2 and returns 4. A start of 0 behaves like 1, and 0 means no match was found at or after
// start.
TEST(Helpers, PosFromIsOneBasedAndStartsAtStart)
{
    const struct {
        const char* text;
        char ch;
        int start;
        int pos;
    } cases[] = {
        {"a=b=c", '=', 1, 2}, {"a=b=c", '=', 2, 2}, {"a=b=c", '=', 3, 4}, {"a=b=c", '=', 5, 0},
        {"a=b=c", '=', 99, 0}, {"", '=', 1, 0},     {"=", '=', 0, 1},     {"abc", 'x', 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosFrom(c.text, c.ch, c.start), c.pos) << c.text << ' ' << c.start;
}

// 1900 and 2100 are divisible by 100 but not by 400, so February has 28 days; 2000 is divisible by
// 400 and has 29. A month outside 1..12 gives 0.
TEST(Helpers, DaysInMonthFollowsTheGregorianLeapRule)
{
    const struct {
        int year, month, days;
    } cases[] = {
        {2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28}, {2000, 2, 29}, {2100, 2, 28},
        {2023, 1, 31}, {2023, 4, 30}, {2023, 6, 30}, {2023, 9, 30}, {2023, 11, 30},
        {2023, 12, 31}, {2023, 7, 31}, {2023, 8, 31}, {2023, 0, 0}, {2023, 13, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << '-' << c.month;
}

// Monday is 1 and Sunday is 7. 1970-01-01 is a Thursday, so 4, and 0001-01-01 in the proleptic
// Gregorian calendar is a Monday, so 1.
TEST(Helpers, DayOfWeekMondayIsOneSundayIsSeven)
{
    const struct {
        int y, m, d, w;
    } cases[] = {
        {2024, 1, 1, 1},   {2023, 12, 31, 7}, {2000, 2, 29, 2}, {2000, 3, 1, 3},
        {1970, 1, 1, 4},   {2004, 8, 14, 6},  {1, 1, 1, 1},     {1900, 3, 1, 4},
        {2026, 12, 13, 7}, {2100, 3, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DayOfWeek(c.y, c.m, c.d), c.w) << c.y << '-' << c.m << '-' << c.d;
}

TEST(Helpers, SwapBytes16)
{
    // The static_assert shows the swap can be evaluated at compile time.
    static_assert(SwapBytes16(0x1234) == 0x3412);
    EXPECT_EQ(SwapBytes16(0x00FF), 0xFF00);
    EXPECT_EQ(SwapBytes16(0xABAB), 0xABAB);
}

class HelpersFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory name joins gtest's random seed and the test name, so each test gets its
        // own directory. Any leftover from an earlier run is removed first.
        dir = fs::temp_directory_path() /
              ("kx_helpers_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes size 'x' bytes. The temporary stream is closed at the end of the statement, so the
    // file is complete when its path is returned.
    std::string touch(const std::string& name, std::size_t size = 0)
    {
        const std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << std::string(size, 'x');
        return p;
    }
    fs::path dir;
};

// A missing path, a directory and an empty path all report 0, the same as an empty file.
TEST_F(HelpersFiles, FileSizeOf)
{
    EXPECT_EQ(FileSizeOf(touch("a.jpg", 1234)), 1234u);
    EXPECT_EQ(FileSizeOf(touch("empty.jpg")), 0u);
    EXPECT_EQ(FileSizeOf((dir / "missing.jpg").string()), 0u);
    EXPECT_EQ(FileSizeOf(dir.string()), 0u);
    EXPECT_EQ(FileSizeOf(""), 0u);
}

// The first free counter wins, gaps included. With 001 and 002 present the result is 003, and it
// stays 003 after 004 is made. The counter goes before the last extension, as in a.b_(001).tif.
TEST_F(HelpersFiles, UniqueFileNameTakesTheFirstFreeCounter)
{
    const std::string base = (dir / "pic").string();
    EXPECT_EQ(UniqueFileName(""), "");
    EXPECT_EQ(UniqueFileName("   "), "");
    // The file itself need not exist: the counter always starts at 001.
    EXPECT_EQ(UniqueFileName(base + ".jpg"), base + "_(001).jpg");
    touch("pic_(001).jpg");
    touch("pic_(002).jpg");
    EXPECT_EQ(UniqueFileName(" " + base + ".jpg "), base + "_(003).jpg");
    touch("pic_(004).jpg");
    EXPECT_EQ(UniqueFileName(base + ".jpg"), base + "_(003).jpg");
    EXPECT_EQ(UniqueFileName(base), base + "_(001)");
    EXPECT_EQ(UniqueFileName((dir / "a.b.tif").string()), (dir / "a.b_(001).tif").string());
}

// With 001 to 999 all taken, the next counter is written as 1000, with no extra zero padding.
TEST_F(HelpersFiles, UniqueFileNameWritesFourDigitsPastNineHundredNinetyNine)
{
    for (int i = 1; i <= 999; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "%03d", i);
        touch(std::string("p_(") + n + ").bmp");
    }
    EXPECT_EQ(UniqueFileName((dir / "p.bmp").string()), (dir / "p_(1000).bmp").string());
}

// A pipe with no writer would block a plain open, so it is refused with ENODEV, as /dev/null is.
// Each code must appear both in the out-parameter and in errno.
TEST_F(HelpersFiles, OpenRegularFileForReadRefusesAllButRegularFilesWithoutWaiting)
{
    const std::string fifo = (dir / "pipe.jpg").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        int error;
    };
    const Case refused[] = {
        {fifo, ENODEV}, // no writer: a plain open would wait forever
        {dir.string(), EISDIR},
        {(dir / "missing.jpg").string(), ENOENT},
        {"", ENOENT},
        {"/dev/null", ENODEV},
    };
    for (const Case& c : refused) {
        int error = -1;
        EXPECT_EQ(OpenRegularFileForRead(c.path, &error), -1) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }

    const std::string file = touch("a.jpg", 5);
    int error = -1;
    const int fd = OpenRegularFileForRead(file, &error);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(error, 0);
    // The descriptor is in blocking mode for reads and has close-on-exec set.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0); // reads block as usual
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    char buf[8];
    EXPECT_EQ(::read(fd, buf, sizeof buf), 5);
    ::close(fd);
    const int again = OpenRegularFileForRead(file); // the error out-parameter is optional
    EXPECT_GE(again, 0);
    ::close(again);
}

} // namespace
