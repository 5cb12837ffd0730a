// The load meter: its update rule and the order of row reports from threaded passes.
#include "WorkshopTestUtil.h"

#include "workshop/Glowbench_LevelsClass.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/Glowbench_Progress.h"

#include <gtest/gtest.h>
#include <vector>

using namespace kx::workshop;
using namespace kx::workshop::test;

TEST(Progress, MovesOnlyAbove96OrTenUp)
{
    std::vector<int> seen;
    TGlowbench_Progress p([&](int v) { seen.push_back(v); });
    p.ResetProgress();
    for (int v : {5, 9, 10, 15, 19, 20, 35, 40, 95, 97, 97, 98})
        p.ReportProgress(v);
    EXPECT_EQ(seen, (std::vector<int>{0, 10, 20, 35, 95, 97, 97, 98}));
}

TEST(Progress, RowPassReportsInOrderThenResets)
{
    // 101 rows of 1000 pixels: threaded, yet the meter sees each row's percentage in order.
    std::vector<int> seen;
    TGlowbench_Progress p([&](int v) { seen.push_back(v); });
    TGlowbench_LevelsClass lv;
    lv.SetGamma(0, 1.5f);
    QImage img = noise(1000, 101);
    lv.Apply(img, &p);
    EXPECT_EQ(seen, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 97, 98, 99, 100, 0}));
}

TEST(Progress, SingleRowReportsNothingButTheResets)
{
    std::vector<int> seen;
    TGlowbench_ProcModule m;
    m.SetProgressCallback([&](int v) { seen.push_back(v); });
    QImage img = noise(50, 1);
    m.ToGrey(img);
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));
}
