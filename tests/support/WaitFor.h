#pragma once
// Waiting in window tests: the event loop runs until a condition holds or the deadline passes,
// and a condition that never held fails the test as GoogleTest sees it (Qt's QTRY_ macros report
// to Qt's own test runner, which a GoogleTest binary never reads, so their failures went unseen).
#include <QTest>
#include <gtest/gtest.h>

#define KX_WAIT_TRUE(condition, timeoutMs) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, timeoutMs)) << "never held: " #condition

#define KX_WAIT_EQ(actual, expected, timeoutMs)                                   \
    do {                                                                          \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, timeoutMs); \
        ASSERT_EQ(actual, expected);                                              \
    } while (0)
