// Per-file values of a batch list follow their file through moves and sorting, and go when the
// file leaves the list, however it leaves.
#include "common/batch/PerRowSettings.h"

#include <gtest/gtest.h>

using kx::common::TBatchFileList;
using kx::common::TPerRowSettings;

namespace {

struct WithPath {
    QString Path;
    int value = 0;
};

} // namespace

TEST(PerRowSettings, FollowTheFileThroughMovesAndSorting)
{
    TBatchFileList list;
    list.AddRows({QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg"), QStringLiteral("/p/c.jpg")}, false);
    TPerRowSettings<WithPath> settings(list);
    settings.Of(0).value = 1;
    settings.Of(2).value = 3;
    EXPECT_EQ(settings.Of(0).Path, QStringLiteral("/p/a.jpg")) << "a new value learns its file";
    EXPECT_EQ(settings.Find(1), nullptr);

    list.SwapRows(0, 2);
    ASSERT_NE(settings.Find(0), nullptr);
    EXPECT_EQ(settings.Find(0)->value, 3);
    EXPECT_EQ(settings.Find(2)->value, 1);
    list.Sort([&](int a, int b) { return list.FileName(a) < list.FileName(b); });
    EXPECT_EQ(settings.Find(0)->value, 1);
    EXPECT_EQ(settings.Find(5), nullptr);
}

TEST(PerRowSettings, GoWhenTheFileLeavesTheList)
{
    TBatchFileList list;
    list.AddRows({QStringLiteral("/p/a.jpg"), QStringLiteral("/p/B.jpg")}, false);
    TPerRowSettings<int> settings(list);
    settings.Set(0, 7);
    settings.Set(1, 8);
    list.RemoveRow(0);
    EXPECT_EQ(settings.Size(), 1);
    // The same file added again starts afresh; a name differing only in letter case is another file.
    list.AddRows({QStringLiteral("/p/a.jpg")}, false);
    EXPECT_EQ(settings.Find(list.FindRow(QStringLiteral("/p/a.jpg"))), nullptr);
    EXPECT_EQ(settings.Find(list.FindRow(QStringLiteral("/p/b.jpg"))), nullptr);
    ASSERT_NE(settings.Find(list.FindRow(QStringLiteral("/p/B.jpg"))), nullptr);
    EXPECT_EQ(*settings.Find(list.FindRow(QStringLiteral("/p/B.jpg"))), 8);
    settings.Remove(list.FindRow(QStringLiteral("/p/B.jpg")));
    EXPECT_EQ(settings.Size(), 0);
    settings.Set(0, 1);
    list.Clear();
    EXPECT_EQ(settings.Size(), 0);
}
