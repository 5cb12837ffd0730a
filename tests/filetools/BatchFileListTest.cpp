// The batch tools' file list without its window.
#include "settings/VxRegistryControl.h"
#include "common/batch/BatchFileList.h"
#include "common/batch/BatchListSettings.h"
#include "platform/MemoryRegistryBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kx::common;

// The second argument of AddRow turns the duplicate check on. With it off, the same path goes in
// twice. With it on, "/p/a/./IMG_1.JPG" is refused because it names the same full path as a row
// already present, while "/p/b/img_1.jpg" is accepted because it sits in another folder.
TEST(BatchFileList, DuplicatesAreRefusedByFullPathOnlyWhenAsked)
{
    // The single column title is the tool's own column. This gives four columns in the order
    // folder, file name, tool column and status, so the status column has index 3.
    TBatchFileList list({QStringLiteral("新文件名")});
    EXPECT_TRUE(list.AddRow("/p/a/IMG_1.JPG", false));
    EXPECT_TRUE(list.AddRow("/p/a/IMG_1.JPG", false));  // handed over by the main window as it comes
    EXPECT_FALSE(list.AddRow("/p/a/./IMG_1.JPG", true));
    EXPECT_TRUE(list.AddRow("/p/b/img_1.jpg", true));
    // AddRows returns how many rows it added. The first x.jpg goes in, while its repeat and the
    // already listed img_1.jpg are refused, so it returns 1 and the list holds four rows.
    EXPECT_EQ(list.AddRows({"/p/a/x.jpg", "/p/a/x.jpg", "/p/b/img_1.jpg"}, true), 1);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Folder(3), "/p/a/");
    EXPECT_EQ(list.FileName(3), "x.jpg");
    EXPECT_EQ(list.columnCount(), 4);
    EXPECT_EQ(list.StatusColumn(), 3);
    // Removing one of two equal rows keeps the other one counted.
    list.RemoveRow(0);
    // After row 0 is removed, one IMG_1.JPG row is still in the list, so the path stays refused.
    // Only when that second copy is also removed does the path go in again.
    EXPECT_FALSE(list.AddRow("/p/a/IMG_1.JPG", true));
    list.RemoveRow(0);
    EXPECT_TRUE(list.AddRow("/p/a/IMG_1.JPG", true));
}

TEST(BatchFileList, OneFileIsOneRowAsTheFileSystemSeesIt)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // mkpath comes first because QFile cannot create a file in a folder that does not exist yet.
    for (const QString& f : {d + "/Photos/a.jpg", d + "/photos/a.jpg", d + "/photos/A.jpg"}) {
        QDir().mkpath(QFileInfo(f).absolutePath());
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The link names the "Photos" folder, so link/a.jpg is the same file as Photos/a.jpg and is
    // refused as a duplicate of row 0.
    ASSERT_TRUE(QFile::link(d + "/Photos", d + "/link"));
    TBatchFileList list;
    // Names that differ in letter case are different files here; a link reaches the same file.
    EXPECT_EQ(list.AddRows({d + "/Photos/a.jpg", d + "/photos/a.jpg", d + "/photos/A.jpg", d + "/link/a.jpg"}, true), 3);
    // FindRow resolves paths the same way AddRow does, so the path through the link finds row 0.
    EXPECT_EQ(list.FindRow(d + "/photos/A.jpg"), 2);
    EXPECT_EQ(list.FindRow(d + "/link/a.jpg"), 0);
}

// Compact removes the rows whose status is "v" and returns how many it removed. Here it removes
// two rows, keeps the failed one, and emits contentChanged once for the whole batch.
TEST(BatchFileList, CompactDropsDoneRowsAndClearEmpties)
{
    TBatchFileList list;
    list.AddRows({"/a/1.jpg", "/a/2.jpg", "/a/3.jpg"}, true);
    list.SetStatus(0, "v");
    list.SetStatus(1, "处理失败");
    list.SetStatus(2, "v");
    QSignalSpy changed(&list, &TBatchFileList::contentChanged);
    EXPECT_EQ(list.Compact(), 2);
    EXPECT_EQ(list.FullPaths(), QStringList{"/a/2.jpg"});
    EXPECT_EQ(changed.count(), 1);
    // Rows that Compact removed no longer count for the duplicate check.
    EXPECT_TRUE(list.AddRow("/a/1.jpg", true));  // compacted rows may come back
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    // StartCheck returns kMsgListEmpty for an empty list, and an empty string once there is at
    // least one row.
    EXPECT_EQ(list.StartCheck(), kMsgListEmpty);
    list.AddRow("/a/1.jpg", true);
    EXPECT_TRUE(list.StartCheck().isEmpty());
}

TEST(BatchFileList, HintIsTheCellTextExceptADoneStatus)
{
    TBatchFileList list({QStringLiteral("新文件名")});
    list.AddRows({"/f/old.jpg", "/f/other.jpg"}, true);
    // Tool column 0 is table column 2, after the folder and file-name columns.
    list.SetToolText(0, 0, "new.jpg");
    list.SetStatus(0, "v");
    list.SetStatus(1, "处理失败");
    struct Case {
        int row, column;
        const char* hint;
    } cases[] = {{0, 0, "/f/"}, {0, 1, "old.jpg"}, {0, 2, "new.jpg"}, {0, 3, ""},
                 {1, 3, "处理失败"}, {0, 4, ""}, {2, 0, ""}, {-1, 0, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(list.HintAt(c.row, c.column), QString::fromUtf8(c.hint)) << c.row << "," << c.column;
}

TEST(BatchFileList, SwapAndSortMoveWholeRows)
{
    TBatchFileList list({QStringLiteral("x")});
    list.AddRows({"/a/c.jpg", "/a/a.jpg", "/a/b.jpg"}, true);
    list.SetToolText(0, 0, "for c");
    // SwapRows moves the tool text together with the row, so "for c" follows c.jpg to row 1.
    list.SwapRows(0, 1);
    EXPECT_EQ(list.FileName(1), "c.jpg");
    EXPECT_EQ(list.ToolText(1, 0), "for c");
    // The comparator receives row indices, so it reads the values through the list while Sort
    // reorders whole rows.
    list.Sort([&](int a, int b) { return list.FileName(a) < list.FileName(b); });
    EXPECT_EQ(list.FullPaths(), (QStringList{"/a/a.jpg", "/a/b.jpg", "/a/c.jpg"}));
    EXPECT_EQ(list.ToolText(2, 0), "for c");
    EXPECT_EQ(list.FindRow("/a/b.jpg"), 1);
    EXPECT_EQ(list.FindRow("/A/B.JPG"), -1);  // another file where letter case counts
}

// Each settings object works in its own section of the shared store, and the folder passed in is
// the default add path. Preview is true until it is set.
TEST(BatchListSettings, PreviewAndAddFolderLiveInTheToolsSection)
{
    kx::settings::TVxRegistryControl store(std::make_unique<kx::platform::MemoryRegistryBackend>());
    TBatchListSettings rename(store, "RenameFile", "/opt/kaleidopix/");
    TBatchListSettings copy(store, "CopyFile", "/opt/kaleidopix/");
    EXPECT_TRUE(rename.Preview());
    EXPECT_EQ(rename.AddFilePath(), "/opt/kaleidopix/");
    rename.SetPreview(false);
    // RememberAddFolderOf keeps only the folder part of the path, with its trailing slash.
    rename.RememberAddFolderOf("/home/u/pics/a.jpg");
    EXPECT_FALSE(rename.Preview());
    EXPECT_EQ(rename.AddFilePath(), "/home/u/pics/");
    // The value is written straight to the store, under the section given to the constructor and
    // the key "AddFilePath".
    EXPECT_EQ(store.ReadString("RenameFile", "AddFilePath", ""), "/home/u/pics/");
    // Changes made through the rename settings leave the copy section at its defaults.
    EXPECT_TRUE(copy.Preview());
    EXPECT_EQ(copy.AddFilePath(), "/opt/kaleidopix/");
}
