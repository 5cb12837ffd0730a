/*
 * Narrows CPU affinities with sched_setaffinity for as long as a TCpuReservation lives, and widens
 * them again in its destructor. Threads are found by listing /proc/self/task. The constructor pins
 * the caller to its current CPU, takes that CPU away from the waited-for threads and pins every
 * other thread onto it. It records each changed thread's old set in moved_. The destructor
 * restores those sets, then widens threads that started meanwhile with a narrowed set.
 */
#include "platform/CpuReservation.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kx::platform {

namespace {

std::vector<pid_t> programThreads()
{
    std::vector<pid_t> threads;
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir)
        return threads;
    while (const dirent* e = ::readdir(dir)) {
        // The "." and ".." entries parse to 0, and the tid > 0 test drops them.
        const pid_t tid = pid_t(std::atoi(e->d_name));
        if (tid > 0)
            threads.push_back(tid);
    }
    ::closedir(dir);
    return threads;
}

} // namespace

std::vector<pid_t> TCpuReservation::ThreadsNamed(const char* name)
{
    std::vector<pid_t> named;
    for (const pid_t tid : programThreads()) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%d/comm", int(tid));
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char comm[32] = {};
        // One byte is kept for the terminator. The kernel ends the name with a newline, which is
        // cut off below so that strcmp sees the bare name.
        const ssize_t got = ::read(fd, comm, sizeof comm - 1);
        ::close(fd);
        if (got <= 0)
            continue;
        comm[got] = '\0';
        if (char* end = std::strchr(comm, '\n'))
            *end = '\0';
        if (std::strcmp(comm, name) == 0)
            named.push_back(tid);
    }
    return named;
}

TCpuReservation::TCpuReservation(const std::vector<pid_t>& waitedFor)
{
    // With fewer than two CPUs there is nothing to split, so cpu_ stays -1 and the destructor
    // returns at once.
    if (::sched_getaffinity(0, sizeof own_, &own_) != 0 || CPU_COUNT(&own_) < 2)
        return;
    const int here = ::sched_getcpu();
    if (here < 0 || !CPU_ISSET(here, &own_))
        return;
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(here, &only);
    if (::sched_setaffinity(0, sizeof only, &only) != 0)
        return;
    cpu_ = here;
    const pid_t self = ::gettid();
    for (const pid_t tid : programThreads()) {
        cpu_set_t cpus;
        // A thread that already cannot run on the reserved CPU is left as it is and is not
        // recorded.
        if (tid == self || ::sched_getaffinity(tid, sizeof cpus, &cpus) != 0 || !CPU_ISSET(here, &cpus))
            continue;
        cpu_set_t moved;
        if (std::find(waitedFor.begin(), waitedFor.end(), tid) != waitedFor.end()) {
            // A waited-for thread allowed only this CPU would be left with none, so it stays.
            // Otherwise the CPU is removed: with here = 1, a set {0,1,2} becomes {0,2}.
            if (CPU_COUNT(&cpus) < 2)
                continue;
            moved = cpus;
            CPU_CLR(here, &moved);
        } else {
            moved = only;
        }
        if (::sched_setaffinity(tid, sizeof moved, &moved) == 0)
            moved_.push_back({tid, cpus});
    }
}

TCpuReservation::~TCpuReservation()
{
    if (cpu_ < 0)
        return;
    // A thread gone meanwhile simply fails.
    for (const Moved& moved : moved_)
        ::sched_setaffinity(moved.thread, sizeof moved.cpus, &moved.cpus);
    // A thread started meanwhile inherited the CPUs its starter was given: it gets the program's,
    // which is what it would have had.
    cpu_set_t narrowed = own_;
    // A thread started meanwhile inherited one of the two sets handed out, own_ minus the reserved
    // CPU or the reserved CPU alone. Only threads whose set equals one of these are widened.
    CPU_CLR(cpu_, &narrowed);
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(cpu_, &only);
    const pid_t self = ::gettid();
    for (const pid_t tid : programThreads()) {
        if (tid == self || std::any_of(moved_.begin(), moved_.end(), [tid](const Moved& m) { return m.thread == tid; }))
            continue;
        cpu_set_t cpus;
        if (::sched_getaffinity(tid, sizeof cpus, &cpus) == 0 && (CPU_EQUAL(&cpus, &narrowed) || CPU_EQUAL(&cpus, &only)))
            ::sched_setaffinity(tid, sizeof own_, &own_);
    }
    ::sched_setaffinity(0, sizeof own_, &own_);
}

} // namespace kx::platform
