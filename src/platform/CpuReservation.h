#pragma once
#include <sched.h>
#include <sys/types.h>

#include <vector>

namespace kx::platform {

// Gives the CPU the calling thread runs on to it and the program's background threads, and the
// other CPUs to the threads someone waits for, while it lives. For a system call that holds its
// CPU for tens of milliseconds without letting anything else run there (a kernel walk under a
// lock): a thread waking up queued on that CPU would wait for all of it, so the waited-for ones
// (the GUI thread and the helpers it waits on while it paints) keep away from it; and a background
// thread that reaches for the same lock would spin for it on another CPU, so those wait behind
// the call instead. Everyone gets their CPUs back at the end. With a single CPU it does nothing.
class TCpuReservation {
public:
    explicit TCpuReservation(const std::vector<pid_t>& waitedFor);
    ~TCpuReservation();
    TCpuReservation(const TCpuReservation&) = delete;
    TCpuReservation& operator=(const TCpuReservation&) = delete;
    // The CPU kept for the caller; -1 when nothing was reserved.
    int Cpu() const { return cpu_; }
    // The program's threads whose system name (as `ps -L` shows it) is `name`.
    static std::vector<pid_t> ThreadsNamed(const char* name);

private:
    struct Moved {
        pid_t thread;
        cpu_set_t cpus;
    };
    int cpu_ = -1;
    cpu_set_t own_{};
    std::vector<Moved> moved_;
};

} // namespace kx::platform
