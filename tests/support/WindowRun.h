#pragma once
// A batch tool window's run goes on a worker: a test starts it as the start button does and waits
// for its end, after which the window shows the results and the summary.
#include <QTest>
#include <gtest/gtest.h>

namespace kx::test {

constexpr int kRunDeadlineMs = 30000;

template <class Window>
void WaitForRunEnd(Window& window, int timeoutMs = kRunDeadlineMs)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Running(); }, timeoutMs)) << "the run never ended";
}

template <class Window>
void StartAndWaitForRun(Window& window, int timeoutMs = kRunDeadlineMs)
{
    window.Button_StartOperateClick();
    WaitForRunEnd(window, timeoutMs);
}

} // namespace kx::test
