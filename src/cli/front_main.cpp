// The program users call. Verbs that need only the EXIF engine run here directly; every other verb
// is handed to kaleidopix-cli-full (beside this file, or in the library exec folder of an
// installation), which loads Qt and the imaging layers. Loading those libraries costs more than
// reading the EXIF of a few hundred files, so the split pays off for scripts that call the program
// per file or per folder.
#include "cli/ExifReport.h"
#include "common/base/AtomicReplace.h"
#include "cli/SetDateCommand.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The full program is looked up next to this executable (a build tree, a copied pair), then in the
// installation's folder for programs users do not call (KX_BIN_TO_LIBEXEC from the program's
// folder); never on PATH.
std::string fullProgramPath()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    std::string path(self, size_t(n));
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const std::string beside = folder + "kaleidopix-cli-full";
    const std::string installed = folder + KX_BIN_TO_LIBEXEC "/kaleidopix-cli-full";
    return access(beside.c_str(), X_OK) != 0 && access(installed.c_str(), X_OK) == 0 ? installed : beside;
}

// Pictures and the coefficient arrays of a lossless turn are large blocks that live for one file;
// on transparent huge pages they cost a fraction of the page faults (a quarter of a 24 MP turn's
// time). The C library reads its allocator settings only when a program starts, so the full
// program is started with them; settings the user gave are kept, and one for the same thing wins.
void askForHugePages()
{
    static constexpr char kName[] = "GLIBC_TUNABLES";
    static constexpr char kSetting[] = "glibc.malloc.hugetlb";
    const char* given = std::getenv(kName);
    if (given && std::strstr(given, kSetting))
        return;
    std::string tunables = given && *given ? std::string(given) + ":" : std::string();
    tunables += std::string(kSetting) + "=1";
    ::setenv(kName, tunables.c_str(), 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "exif") == 0)
        return kx::cli::RunExifReport(std::vector<std::string>(argv + 2, argv + argc));
    if (argc >= 2 && std::strcmp(argv[1], "set-date") == 0) {
        kx::base::InstallInterruptHandlers();
        return kx::cli::RunSetDateCommand(std::vector<std::string>(argv + 2, argv + argc));
    }
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
        std::printf("kaleidopix-cli %s\n", KX_VERSION);
        return 0;
    }
    const std::string full = fullProgramPath();
    askForHugePages();
    if (!full.empty())
        execv(full.c_str(), argv);
    std::fprintf(stderr, "kaleidopix-cli: cannot start %s: %s\n", full.empty() ? "kaleidopix-cli-full" : full.c_str(),
                 std::strerror(errno));
    return 127;
}
