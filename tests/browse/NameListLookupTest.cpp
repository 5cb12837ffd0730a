// The name list's look-ups in a fresh listing (found on the listing worker), its selection as runs,
// and the selection put back after a refresh of a changed folder.
#include "browse/FileListDisplay.h"
#include "browse/FolderListing.h"
#include "browse/ShellList.h"
#include "settings/VxRegistryControl.h"
#include "platform/MemoryRegistryBackend.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

using kx::browse::TFileListDisplay;
using kx::browse::TShellList;

// An ASSERT here ends only this helper, not the test that called it.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
}

// The names follow the order of SelectedIndexes, which is ascending row.
QStringList selectedNames(const TShellList& list)
{
    QStringList names;
    for (int i : list.SelectedIndexes())
        names << list.Name(i);
    return names;
}

TEST(FolderLookups, FindRowsWithLetterCaseIgnored)
{
    // Two names differ only in letter case, and "Ä.jpg" checks that case folding goes beyond
    // ASCII.
    const QStringList names{"a.jpg", "B.jpg", "b.JPG", "c.jpg", "Ä.jpg"};
    const struct {
        const char* wanted;
        int first;
        QList<int> rows;
    } cases[] = {
        {"a.jpg", 0, {0}},
        {"A.JPG", 0, {0}},
        {"b.jpg", 1, {1, 2}},  // two names on disk that differ only in case
        {"ä.JPG", 4, {4}},
        {"d.jpg", -1, {}},
        {"c.jp", -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        const QString wanted = QString::fromUtf8(c.wanted);
        // FirstRowsOf gives one hash entry for each wanted name, holding the first matching row or
        // -1 when none matches.
        const QHash<QString, int> first = kx::browse::FirstRowsOf(names, {wanted});
        ASSERT_EQ(first.size(), 1);
        EXPECT_EQ(first.begin().value(), c.first);
        // RowsOf gives every matching row, so "b.jpg" finds both 1 and 2, while "c.jp" finds
        // nothing because whole names are compared.
        EXPECT_EQ(kx::browse::RowsOf(names, {wanted}), c.rows);
    }
    // Several wanted names give their rows in ascending order, each row once.
    EXPECT_EQ(kx::browse::RowsOf(names, {"c.jpg", "A.jpg", "b.jpg", "B.JPG"}), (QList<int>{0, 1, 2, 3}));
    EXPECT_TRUE(kx::browse::RowsOf(names, {}).isEmpty());
}

class NameListLookup : public ::testing::Test {
protected:
    void SetUp() override { folder = dir.path() + "/"; }
    void make(const QStringList& names)
    {
        for (const QString& name : names)
            touch(folder + name);
    }
    // The listing runs on a worker, so the helper waits up to 5000 ms for folderListed, and names
    // given in lookUp get their rows from that listing.
    void list(const QStringList& lookUp = {})
    {
        QSignalSpy listed(&names, &TShellList::folderListed);
        names.SetFolder(folder, lookUp);
        KX_WAIT_TRUE(listed.count() == 1, 5000);
    }
    QTemporaryDir dir;
    QString folder;
    TShellList names;
};

TEST_F(NameListLookup, TheFileToSelectIsFoundByTheListingAndOthersBySearch)
{
    make({"a.jpg", "b.JPG", "c.jpg", "notes.txt"});
    list({"B.jpg", "gone.jpg"});
    // Three of the four files are listed, so notes.txt is not among the names, which is why it
    // gives -1 below.
    ASSERT_EQ(names.Count(), 3);
    EXPECT_EQ(names.IndexOfName("B.jpg"), 1);
    EXPECT_EQ(names.IndexOfName("b.jpg"), 1);
    EXPECT_EQ(names.IndexOfName("gone.jpg"), -1);
    // Not given to the listing: searched for.
    EXPECT_EQ(names.IndexOfName("C.JPG"), 2);
    EXPECT_EQ(names.IndexOfName("notes.txt"), -1);
    // A later listing of another folder answers from its own names, not the earlier look-ups.
    QTemporaryDir other;
    touch(other.path() + "/0.jpg");
    touch(other.path() + "/b.jpg");
    QSignalSpy listed(&names, &TShellList::folderListed);
    names.SetFolder(other.path() + "/");
    KX_WAIT_TRUE(listed.count() == 1, 5000);
    // The other folder lists "0.jpg" first, so "b.jpg" is row 1, found by its own listing.
    EXPECT_EQ(names.IndexOfName("b.JPG"), 1);
}

TEST_F(NameListLookup, SelectionRunsJoinOverlapsAndCountOnce)
{
    make({"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg"});
    list();
    // select adds the rows from top to bottom to the selection without clearing it.
    const auto select = [&](int top, int bottom) {
        names.selectionModel()->select(QItemSelection(names.model()->index(top, 0), names.model()->index(bottom, 0)),
                                       QItemSelectionModel::Select);
    };
    select(4, 5);
    select(1, 3);
    select(2, 4);
    select(7, 7);
    // Rows 4–5, 1–3 and 2–4 overlap and join into the run 1–5, while row 7 stays a separate run.
    EXPECT_EQ(names.SelectedRanges(), (QList<TShellList::RowRange>{{1, 5}, {7, 7}}));
    EXPECT_EQ(names.SelectedIndexes(), (QList<int>{1, 2, 3, 4, 5, 7}));
    EXPECT_EQ(names.SelectedCount(), 6);

    QSignalSpy changes(&names, &TShellList::entriesSelectionChanged);
    // SelectRanges replaces the whole selection and emits a single change signal for it.
    names.SelectRanges({{0, 0}, {3, 6}});
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(names.SelectedIndexes(), (QList<int>{0, 3, 4, 5, 6}));
    // RangesOf folds sorted rows into runs of consecutive rows.
    EXPECT_EQ(TShellList::RangesOf({0, 1, 2, 5, 7, 8}), (QList<TShellList::RowRange>{{0, 2}, {5, 5}, {7, 8}}));
}

TEST_F(NameListLookup, TheListScrollsToItsEntryOnceShownAndLaidOut)
{
    // Several batches of the list's layout.
    QStringList many;
    // The numbers are padded to five digits so that name order matches number order and row 44999
    // is the last.
    for (int i = 0; i < 45000; ++i)
        many << QStringLiteral("%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
    make(many);
    list();
    names.resize(200, 120);
    const auto shownEntry = [&](int row) {
        return names.viewport()->rect().intersects(names.visualRect(names.model()->index(row, 0)));
    };
    names.ScrollToEntry(44999);
    // Nothing is laid out for a list nobody sees.
    EXPECT_EQ(names.verticalScrollBar()->value(), 0);
    names.show();
    KX_WAIT_TRUE(shownEntry(44999), 5000);
    // A fresh listing of a shown list, scrolled as the listing arrives: the entry comes into view
    // once its batch is laid out.
    QObject::connect(&names, &TShellList::folderListed, &names, [this] {
        names.SetFocused(20000);
        names.ScrollToEntry(20000);
    });
    list();
    KX_WAIT_TRUE(shownEntry(20000), 5000);
}

// The folder of a refresh: what is on disk before, what is selected and shown, what changes on
// disk, and what must be selected and focused afterwards.
struct RefreshCase {
    // The shown name is the one focused and selected before the refresh, and focusedAfter is the
    // name expected to hold focus afterwards.
    const char* what;
    QStringList before;
    QStringList selected;
    const char* shown;
    QStringList added;
    QStringList removed;
    QStringList selectedAfter;
    const char* focusedAfter;
};

class RefreshKeepingSelection : public NameListLookup {
protected:
    void SetUp() override
    {
        NameListLookup::SetUp();
        // The display gets its own in-memory registry under a fixed root path.
        registry = std::make_unique<kx::settings::TVxRegistryControl>(std::make_unique<kx::platform::MemoryRegistryBackend>());
        registry->SetRootPath("\\Software\\Zoma\\Kaleidopix");
        display = std::make_unique<TFileListDisplay>(*registry);
        display->NameList = &names;
        // Refreshed runs after each refresh of the list; this is where the display puts back the
        // selection.
        QObject::connect(&names, &TShellList::refreshed, display.get(), &TFileListDisplay::Refreshed);
    }
    // Every case reuses the same folder, so its contents are removed at the end.
    void TearDown() override { QDir(folder).removeRecursively(); }
    std::unique_ptr<kx::settings::TVxRegistryControl> registry;
    std::unique_ptr<TFileListDisplay> display;
};

TEST_F(RefreshKeepingSelection, PutsBackTheKeptNamesAndTheShownOrItsNeighbour)
{
    const RefreshCase cases[] = {
        {"names added around the selection", {"a.jpg", "c.jpg", "e.jpg", "g.jpg"}, {"c.jpg", "e.jpg"}, "e.jpg",
         {"b.jpg", "d.jpg", "f.jpg", "h.jpg"}, {}, {"c.jpg", "e.jpg"}, "e.jpg"},
        {"names added and removed around it", {"a.jpg", "c.jpg", "e.jpg", "g.jpg"}, {"c.jpg", "e.jpg", "g.jpg"},
         "e.jpg", {"d.jpg", "f.jpg"}, {"a.jpg", "g.jpg"}, {"c.jpg", "e.jpg"}, "e.jpg"},
        {"the shown one removed: the next kept one", {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"},
         {"b.jpg", "d.jpg", "e.jpg"}, "d.jpg", {"dd.jpg"}, {"d.jpg"}, {"b.jpg", "e.jpg"}, "e.jpg"},
        {"the shown one removed, none kept after it: the one before", {"a.jpg", "b.jpg", "c.jpg"}, {"a.jpg", "b.jpg"},
         "b.jpg", {}, {"b.jpg"}, {"a.jpg"}, "a.jpg"},
        {"nothing kept: the next name in the folder", {"a.jpg", "c.jpg", "e.jpg"}, {"c.jpg"}, "c.jpg", {"d.jpg"},
         {"c.jpg"}, {"d.jpg"}, "d.jpg"},
        {"nothing kept and nothing after: the last name", {"a.jpg", "c.jpg"}, {"c.jpg"}, "c.jpg", {}, {"c.jpg"},
         {"a.jpg"}, "a.jpg"},
        {"a name whose letter case changed on disk", {"a.jpg", "B.jpg", "c.jpg"}, {"B.jpg"}, "B.jpg", {"b.JPG"},
         {"B.jpg"}, {"b.JPG"}, "b.JPG"},
        {"case differences sort in between", {"A.jpg", "b.jpg", "C.jpg"}, {"A.jpg", "C.jpg"}, "C.jpg", {"a2.jpg", "c2.jpg"},
         {}, {"A.jpg", "C.jpg"}, "C.jpg"},
    };
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder holding only its own names.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        make(c.before);
        list();
        for (const QString& name : c.selected)
            names.SetSelected(names.IndexOfName(name), true);
        names.SetFocused(names.IndexOfName(c.shown));
        // Focusing the shown name must also make it the SelectedIndex before the refresh starts.
        ASSERT_EQ(names.SelectedIndex(), names.IndexOfName(c.shown));
        for (const QString& name : c.removed)
            ASSERT_TRUE(QFile::remove(folder + name));
        make(c.added);

        QSignalSpy refreshed(&names, &TShellList::refreshed);
        // The rescan is asynchronous, so the test waits for refreshed before it checks anything.
        display->RefreshKeepingSelection();
        KX_WAIT_TRUE(refreshed.count() == 1, 5000);
        EXPECT_EQ(selectedNames(names), c.selectedAfter);
        EXPECT_EQ(names.Name(names.FocusedIndex()), QString::fromUtf8(c.focusedAfter));
        // A folder that still holds names always ends with a selected entry, even when none of the
        // kept names survive.
        EXPECT_GE(names.SelectedIndex(), 0);
    }
}

TEST_F(RefreshKeepingSelection, AFolderEmptiedClearsTheShownPicture)
{
    make({"a.jpg"});
    list();
    names.SetSelected(0, true);
    names.SetFocused(0);
    ASSERT_TRUE(QFile::remove(folder + "a.jpg"));
    QSignalSpy cleared(display.get(), &TFileListDisplay::clearPictureRequested);
    QSignalSpy refreshed(&names, &TShellList::refreshed);
    display->RefreshKeepingSelection();
    KX_WAIT_TRUE(refreshed.count() == 1, 5000);
    // With nothing left to show, the display asks once for the picture to be cleared, and focus
    // drops to -1.
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(names.Count(), 0);
    EXPECT_EQ(names.FocusedIndex(), -1);
}

} // namespace
