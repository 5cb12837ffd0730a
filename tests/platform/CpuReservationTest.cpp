// The CPU reservation for a long kernel call: while it lives, the caller and the background
// threads share one CPU and the waited-for threads have the others; afterwards everyone has
// exactly what they had, threads started meanwhile included.
#include "platform/CpuReservation.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <pthread.h>
#include <unistd.h>

namespace {

using kx::platform::TCpuReservation;

cpu_set_t cpusOf(pid_t tid)
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    EXPECT_EQ(::sched_getaffinity(tid, sizeof cpus, &cpus), 0);
    return cpus;
}

// A thread that reports its id and stays until released.
class Parked {
public:
    Parked()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              tid_ = ::gettid();
              changed_.notify_all();
              changed_.wait(lock, [this] { return released_; });
          })
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return tid_ != 0; });
    }
    ~Parked()
    {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    pid_t Tid() const { return tid_; }
    void Name(const char* name) { ASSERT_EQ(::pthread_setname_np(thread_.native_handle(), name), 0); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    pid_t tid_ = 0;
    bool released_ = false;
    std::thread thread_;
};

TEST(CpuReservation, SplitsTheCpusAndGivesThemBack)
{
    const cpu_set_t program = cpusOf(0);
    if (CPU_COUNT(&program) < 2)
        GTEST_SKIP() << "one CPU: nothing to split";
    Parked waited, background;
    {
        const TCpuReservation reservation({waited.Tid()});
        const int cpu = reservation.Cpu();
        ASSERT_GE(cpu, 0);
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(cpu, &only);
        const cpu_set_t caller = cpusOf(0);
        EXPECT_TRUE(CPU_EQUAL(&caller, &only));
        const cpu_set_t waitedCpus = cpusOf(waited.Tid());
        EXPECT_FALSE(CPU_ISSET(cpu, &waitedCpus));
        EXPECT_EQ(CPU_COUNT(&waitedCpus), CPU_COUNT(&program) - 1);
        const cpu_set_t backgroundCpus = cpusOf(background.Tid());
        EXPECT_TRUE(CPU_EQUAL(&backgroundCpus, &only));
    }
    const cpu_set_t callerAfter = cpusOf(0);
    const cpu_set_t waitedAfter = cpusOf(waited.Tid());
    const cpu_set_t backgroundAfter = cpusOf(background.Tid());
    EXPECT_TRUE(CPU_EQUAL(&callerAfter, &program));
    EXPECT_TRUE(CPU_EQUAL(&waitedAfter, &program));
    EXPECT_TRUE(CPU_EQUAL(&backgroundAfter, &program));
}

// A thread started during the reservation by one that was moved carries the moved CPUs; it gets
// the program's CPUs back with everyone else.
TEST(CpuReservation, AThreadStartedMeanwhileGetsTheProgramsCpus)
{
    const cpu_set_t program = cpusOf(0);
    if (CPU_COUNT(&program) < 2)
        GTEST_SKIP() << "one CPU: nothing to split";
    std::unique_ptr<Parked> late;
    {
        const TCpuReservation reservation({});
        ASSERT_GE(reservation.Cpu(), 0);
        // Started through a thread of the caller, which holds only the reserved CPU now.
        std::thread([&] { late = std::make_unique<Parked>(); }).join();
        const cpu_set_t lateCpus = cpusOf(late->Tid());
        EXPECT_EQ(CPU_COUNT(&lateCpus), 1);
    }
    const cpu_set_t lateAfter = cpusOf(late->Tid());
    EXPECT_TRUE(CPU_EQUAL(&lateAfter, &program));
    late.reset();
}

TEST(CpuReservation, FindsThreadsByName)
{
    Parked named, other;
    named.Name("kx parked");
    EXPECT_EQ(TCpuReservation::ThreadsNamed("kx parked"), std::vector<pid_t>{named.Tid()});
    EXPECT_TRUE(TCpuReservation::ThreadsNamed("no such thread").empty());
}

} // namespace
