// Interrupts of a command-line run, each in a child process of its own: the first asks the run
// to stop after the file in hand, a second ends it at once; one signal that reaches the process
// twice (sent to its pid and to its process group, as `timeout` does) is asked once.
#include "common/base/AtomicReplace.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kStillRunning = 0;
constexpr int kNoInterruptSeen = 3;

// The exit status of a child that installs the handlers, enters a loop that tests the flag,
// lets `send` signal it, and then ends on its own.
int statusAfter(const std::function<void()>& send)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0); // a group of its own, so a group signal reaches nothing else
        kx::base::InstallInterruptHandlers();
        const kx::base::InterruptibleWork loop;
        send();
        ::_exit(kx::base::InterruptRequested() ? kStillRunning : kNoInterruptSeen);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Another process sends `signal` to this one and is waited for, so the signal has arrived when
// this returns.
void fromAnotherProcess(int signal)
{
    const pid_t target = ::getpid();
    const pid_t sender = ::fork();
    if (sender == 0) {
        ::kill(target, signal);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(sender, &status, 0);
}

} // namespace

TEST(Interrupts, OneSignalSentToThePidAndTheGroupIsOneInterrupt)
{
    EXPECT_EQ(statusAfter([] {
                  ::kill(::getpid(), SIGINT);
                  ::kill(0, SIGINT);
              }),
              kStillRunning);
    EXPECT_EQ(statusAfter([] {
                  ::kill(0, SIGTERM);
                  ::kill(::getpid(), SIGTERM);
              }),
              kStillRunning);
}

TEST(Interrupts, ASecondInterruptEndsTheRunAtOnce)
{
    EXPECT_EQ(statusAfter([] { ::kill(::getpid(), SIGINT); }), kStillRunning);
    // Another signal, or the same one from another sender, is asked again.
    EXPECT_EQ(statusAfter([] {
                  ::kill(::getpid(), SIGINT);
                  ::kill(::getpid(), SIGTERM);
              }),
              kx::base::kInterruptedExitCode);
    EXPECT_EQ(statusAfter([] {
                  ::kill(::getpid(), SIGINT);
                  fromAnotherProcess(SIGINT);
              }),
              kx::base::kInterruptedExitCode);
}
