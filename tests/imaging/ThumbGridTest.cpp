/*
 * Exercises the thumbnail grid and the provider that feeds it. ThumbGrid lays entries out in
 * cells, keeps selection, focus and hints by index, and asks its ThumbProvider for the cells it
 * shows. The provider runs an embedded-thumbnail reader function on worker threads, falls back to
 * decoding the file when that returns no bytes, and reports each result through thumbnailReady as
 * index, image and source. The grid keeps the arriving thumbnails within a byte budget and emits
 * thumbnailArrived. LatchedReader blocks the worker inside the reader so tests can check which
 * requests were taken and in what order.
 */
#include "support/TestImages.h"

#include "imaging/ImageCodecs.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include "imaging/ThumbGrid.h"
#include "imaging/ThumbProvider.h"

#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

using namespace kx::imaging;
using namespace kx::imaging::test;

namespace {

// The reader returns no bytes, so any thumbnail has to come from decoding the file.
struct GridFixture : ::testing::Test {
    ThumbProvider provider{[](const QString&) { return QByteArray(); }};
    // Declared after the provider, so the provider is built first and destroyed after the grid
    // that points at it.
    ThumbGrid grid{nullptr, &provider};
    void SetUp() override
    {
        // The cell size is set before resizing and showing so the layout and the cellRect values
        // the tests use are worked out from 40x30 cells.
        grid.setCellSize(QSize(40, 30));
        grid.resize(500, 80);
        grid.show();
        for (int i = 0; i < 6; ++i)
            grid.addEntry(QStringLiteral("/nowhere/p%1.jpg").arg(i));
    }
    void click(int index, Qt::KeyboardModifiers mods = {})
    {
        // cellRect is taken in viewport coordinates, so the click goes to the viewport and lands
        // on the centre of the cell.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, grid.cellRect(index).center());
    }
};

} // namespace

TEST(ThumbGridSize, CellsFollowTheSizeIndex)
{
    // The cell grows by 20x15 per step, e.g. n=1 gives 40x30 and n=3 gives 80x60.
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(thumbCellSize(n), QSize((n + 1) * 20, (n + 1) * 15));
    EXPECT_EQ(fitIntoCell(QSize(4000, 3000), QSize(80, 60)), QSize(80, 60));
    // Aspect ratio is kept and the limiting side fills the cell: 3000x4000 into 80x60 is bound by
    // height 60, so width is 3000*60/4000 = 45.
    EXPECT_EQ(fitIntoCell(QSize(3000, 4000), QSize(80, 60)), QSize(45, 60));
    // Pictures smaller than the cell are not enlarged.
    EXPECT_EQ(fitIntoCell(QSize(16, 16), QSize(80, 60)), QSize(16, 16));
}

TEST_F(GridFixture, ClickSelectsOnlyAndFocuses)
{
    QSignalSpy spy(&grid, &ThumbGrid::selectionChanged);
    click(2);
    EXPECT_EQ(grid.selectedIndexes(), QList<int>{2});
    EXPECT_EQ(grid.currentIndex(), 2);
    EXPECT_EQ(grid.selectedIndex(), 2);
    ASSERT_EQ(spy.count(), 1);
    // The signal's first argument is the newly selected index.
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);

    click(4, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedIndexes(), (QList<int>{2, 4}));
    EXPECT_EQ(grid.currentIndex(), 4);
    // Ctrl toggles the entry under the mouse and still moves focus to it.
    click(4, Qt::ControlModifier); // toggles off: focused but not selected
    EXPECT_EQ(grid.currentIndex(), 4);
    // selectedIndex follows the focused entry only; it is -1 here even though entry 2 is still
    // selected.
    EXPECT_EQ(grid.selectedIndex(), -1);

    click(1);
    // Shift selects the run from the last plain click (1) to 3 and drops the earlier selection.
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(grid.selectedIndexes(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(grid.currentIndex(), 3);
}

TEST_F(GridFixture, SuppressedEventsStillChangeTheSelection)
{
    QSignalSpy spy(&grid, &ThumbGrid::selectionChanged);
    grid.setSelectionEventsSuppressed(true);
    click(5);
    EXPECT_EQ(spy.count(), 0);
    // Suppression hides the signal only; the click still selects 5.
    EXPECT_EQ(grid.selectedIndex(), 5);
    // Programmatic changes never emit.
    grid.setSelectionEventsSuppressed(false);
    grid.setSelected(1, true);
    grid.setCurrentIndex(1);
    EXPECT_EQ(spy.count(), 0);
    // setSelected adds to the selection rather than replacing it, so 5 from the click stays.
    EXPECT_EQ(grid.selectedIndexes(), (QList<int>{1, 5}));
}

TEST_F(GridFixture, KeysMoveFocusAndSelection)
{
    // The grid needs keyboard focus for the key clicks below to reach it.
    grid.setFocus();
    click(0);
    // An arrow key moves focus and makes the new entry the only selected one.
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.selectedIndex(), 1);
    EXPECT_EQ(grid.selectedIndexes(), QList<int>{1});
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.selectedIndex(), 5);
    // Shift with an arrow extends the selection from 5 back to 4.
    QTest::keyClick(&grid, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(grid.selectedIndexes(), (QList<int>{4, 5}));
}

TEST_F(GridFixture, LayoutSingleRowAndColumns)
{
    // A cell's pitch is its size plus kCellBorder in each direction.
    const int pitchW = 40 + ThumbGrid::kCellBorder, pitchH = 30 + ThumbGrid::kCellBorder;
    EXPECT_EQ(grid.cellRect(3).topLeft(), QPoint(3 * pitchW, 0));
    EXPECT_EQ(grid.indexAt(QPoint(2 * pitchW + 5, 5)), 2);
    // Past the last of the six entries there is no cell, so indexAt gives -1.
    EXPECT_EQ(grid.indexAt(QPoint(7 * pitchW, 5)), -1);
    grid.setMultiLine(true, 4);
    EXPECT_EQ(grid.columns(), 4);
    // With four columns entry 5 lands in row 1, column 1.
    EXPECT_EQ(grid.cellRect(5).topLeft(), QPoint(pitchW, pitchH));
    EXPECT_EQ(grid.indexAt(QPoint(pitchW + 3, pitchH + 3)), 5);
    // A point in a fifth column, beyond the four set, hits no entry.
    EXPECT_EQ(grid.indexAt(QPoint(4 * pitchW + 3, 3)), -1);
    EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Even a width too small for one cell yields at least one column.
    EXPECT_EQ(grid.columnsForWidth(10), 1);
    const int bar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    // A width of the scroll bar extent, 12 pixels and three pitches gives exactly three columns.
    EXPECT_EQ(grid.columnsForWidth(bar + 12 + 3 * pitchW), 3);
}

TEST_F(GridFixture, ScrollKeepsFocusedEntryInView)
{
    // Narrowed to about three cells, so entry 5 lies outside the view.
    grid.resize(3 * (40 + ThumbGrid::kCellBorder) + 10, 80);
    // Lets the resize take effect before visibility is checked.
    QApplication::processEvents();
    EXPECT_FALSE(grid.isFullyVisible(5));
    grid.scrollToIndex(5);
    EXPECT_TRUE(grid.isFullyVisible(5));
}

TEST_F(GridFixture, HintsGiveNameAndInfo)
{
    grid.setHintText(1, QStringLiteral("2008/07/01 17:27:03"));
    const QPoint at = grid.cellRect(1).center();
    // The hint is the file name, then "\r\n" and the text set for that entry.
    EXPECT_EQ(grid.hintAt(at), QStringLiteral("p1.jpg\r\n2008/07/01 17:27:03"));
    EXPECT_EQ(grid.hintAt(grid.cellRect(2).center()), QStringLiteral("p2.jpg"));
    // A point outside every cell has no hint.
    EXPECT_TRUE(grid.hintAt(QPoint(2000, 5)).isEmpty());
    grid.setHintProvider([](int i) { return QStringLiteral("entry %1").arg(i); });
    // The provider supplies the second line for an entry that had no text set.
    EXPECT_EQ(grid.hintAt(grid.cellRect(2).center()), QStringLiteral("p2.jpg\r\nentry 2"));
}

TEST(ThumbProvider, EmbeddedThumbnailWinsAndOthersAreDecoded)
{
    QTemporaryDir dir;
    const QString withThumb = dir.filePath("with_thumb.jpg");
    const QString without = dir.filePath("plain.png");
    const QString broken = dir.filePath("broken.jpg");
    ASSERT_EQ(encodeFile(withThumb, smoothBitmap(640, 480)), ImageError::None);
    ASSERT_EQ(encodeFile(without, smoothBitmap(300, 100)), ImageError::None);
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    QByteArray thumbBytes;
    // Bytes for the lookup to return as the embedded thumbnail of withThumb only.
    ASSERT_EQ(encodeBytes(solidBitmap(160, 120, 0, 0, 255), "jpg", {}, thumbBytes), ImageError::None);

    // Atomic because the lookup function runs on worker threads.
    std::atomic<int> lookups{0};
    ThumbProvider provider([&](const QString& path) {
        ++lookups;
        return path == withThumb ? thumbBytes : QByteArray();
    });
    provider.setCellSize(QSize(80, 60));
    QSignalSpy spy(&provider, &ThumbProvider::thumbnailReady);
    provider.request(0, withThumb);
    provider.request(1, without);
    provider.request(2, broken);
    // Signals may come in any order; each wait gives up after five seconds.
    while (spy.count() < 3)
        ASSERT_TRUE(spy.wait(5000));
    // Results are keyed by index because completion order is not fixed.
    std::map<int, QList<QVariant>> byIndex;
    for (const auto& args : spy)
        byIndex[args.at(0).toInt()] = args;
    // Signal arguments: 0 is the index, 2 the image, 3 the ThumbSource as an int.
    EXPECT_EQ(ThumbSource(byIndex[0].at(3).toInt()), ThumbSource::Embedded);
    const QImage embedded = byIndex[0].at(2).value<QImage>();
    // The 160x120 embedded picture fits 80x60 exactly.
    EXPECT_EQ(embedded.size(), QSize(80, 60));
    EXPECT_GT(qRed(embedded.pixel(40, 30)), 200); // the red embedded picture, not the file
    EXPECT_EQ(ThumbSource(byIndex[1].at(3).toInt()), ThumbSource::Decoded);
    // 300x100 fitted to width 80 gives height 100*80/300 = 26.67, reported as 26.
    EXPECT_EQ(byIndex[1].at(2).value<QImage>().size(), QSize(80, 26));
    EXPECT_EQ(ThumbSource(byIndex[2].at(3).toInt()), ThumbSource::Failed);
    // The lookup is called once for each request, even for the PNG and the unreadable file.
    EXPECT_EQ(lookups.load(), 3);
}

TEST(ThumbProvider, ResultsOfCancelledRequestsAreDropped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bmp");
    ASSERT_EQ(encodeFile(path, smoothBitmap(50, 50)), ImageError::None);
    ThumbProvider provider([](const QString&) { return QByteArray(); }, nullptr, 1);
    QSignalSpy spy(&provider, &ThumbProvider::thumbnailReady);
    provider.request(0, path);
    // Cancelled right after the request, before or while the worker handles it.
    provider.cancelAll();
    // Waiting for idle and then processing events flushes any result still queued, so a leaked
    // signal would be counted.
    provider.waitForIdle();
    QApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
    // A new request after cancelAll is still served, and reports its own index.
    provider.request(1, path);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
}

TEST(ThumbGrid, ShownEntriesReceiveTheirThumbnails)
{
    QTemporaryDir dir;
    ThumbProvider provider([](const QString&) { return QByteArray(); });
    ThumbGrid grid(nullptr, &provider);
    // Size index 1 gives 40x30 cells, matching thumbCellSize(1).
    grid.setThumbSizeIndex(1);
    EXPECT_EQ(grid.cellSize(), QSize(40, 30));
    for (int i = 0; i < 3; ++i) {
        const QString p = dir.filePath(QStringLiteral("p%1.png").arg(i));
        ASSERT_EQ(encodeFile(p, solidBitmap(80, 60, uint8_t(i * 50), 0, 0)), ImageError::None);
        grid.addEntry(p);
    }
    grid.resize(400, 60);
    grid.show();
    QSignalSpy spy(&grid, &ThumbGrid::thumbnailArrived);
    // Painting the shown cells is what makes the grid request their thumbnails.
    grid.viewport()->repaint();
    while (spy.count() < 3)
        ASSERT_TRUE(spy.wait(5000));
    // The 80x60 picture is fitted into the 40x30 cell.
    EXPECT_EQ(grid.thumbnail(2).size(), QSize(40, 30));
}

// A folder far larger than the screen: the grid holds the thumbnails of the shown cells and the
// most recently shown ones within its budget, and asks again for one it dropped.
TEST(ThumbGrid, ThumbnailMemoryStaysWithinTheBudgetAndDroppedOnesComeBack)
{
    QTemporaryDir dir;
    const int files = 40;
    ThumbProvider provider([](const QString&) { return QByteArray(); });
    ThumbGrid grid(nullptr, &provider);
    grid.setThumbSizeIndex(1);
    for (int i = 0; i < files; ++i) {
        const QString p = dir.filePath(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_EQ(encodeFile(p, solidBitmap(80, 60, uint8_t(i * 5), 0, 0)), ImageError::None);
        grid.addEntry(p);
    }
    grid.resize(200, 60);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // One 40x30 thumbnail at three bytes per pixel; the budget is six of them.
    const qint64 oneThumb = 40 * 30 * 3;
    grid.setThumbnailBudget(6 * oneThumb);

    QSignalSpy spy(&grid, &ThumbGrid::thumbnailArrived);
    // Walks from the leftmost shown cell to the first one outside the viewport; false if any shown
    // cell still lacks its thumbnail.
    auto shownAndArrived = [&](int from) {
        for (int i = from; i < grid.count() && grid.cellRect(i).intersects(grid.viewport()->rect()); ++i)
            if (grid.thumbnail(i).isNull())
                return false;
        return true;
    };
    qint64 mostBytes = 0;
    for (int first = 0; first < files; first += 3) {
        // Scrolls three entries further each round, clamped to the last entry.
        grid.scrollToIndex(std::min(first + 3, files - 1));
        grid.viewport()->repaint();
        // The cell under the viewport's left edge is the first shown one.
        const int shown = grid.indexAt(QPoint(0, 5));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAndArrived(shown); }, 5000)) << first;
        mostBytes = std::max(mostBytes, grid.thumbnailBytes());
    }
    // Whole cells that fit plus two partly shown ones at either edge.
    const int shownCells = grid.viewport()->width() / (40 + ThumbGrid::kCellBorder) + 2;
    // Held bytes may exceed the budget only by the thumbnails of the cells on screen.
    EXPECT_LE(mostBytes, 6 * oneThumb + shownCells * oneThumb);
    EXPECT_LE(grid.thumbnailsHeld(), 6 + shownCells);
    EXPECT_TRUE(grid.thumbnail(0).isNull()) << "the first cell, long out of view, was dropped";
    // Every file arrived at least once during the scroll.
    EXPECT_GE(spy.count(), files);

    grid.scrollToIndex(0);
    grid.viewport()->repaint();
    // Dropped thumbnails are requested again once their cell is painted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.thumbnail(0).isNull(); }, 5000)) << "asked for again when shown";
    EXPECT_EQ(grid.thumbnail(0).size(), QSize(40, 30));
    EXPECT_LE(grid.thumbnailsHeld(), 6 + shownCells);
}

namespace {

// An embedded-thumbnail reader that notes each path it is asked for and then holds its worker
// until released, so a test sees exactly which requests a worker took and in which order.
class LatchedReader {
public:
    // The JPEG is encoded once and returned for every path.
    LatchedReader()
    {
        EXPECT_EQ(encodeBytes(solidBitmap(160, 120, 0, 0, 255), "jpg", {}, m_jpeg), ImageError::None);
    }
    // Opens the latch on destruction so no worker is left waiting inside fn.
    ~LatchedReader() { release(); }
    EmbeddedThumbnailFn fn()
    {
        // The path is recorded before waiting, so asked() shows what a worker took even while it
        // is blocked.
        return [this](const QString& path) {
            std::unique_lock lock(m_mutex);
            m_asked.push_back(path);
            // Once opened the latch never closes, so every later call passes straight through.
            m_changed.wait(lock, [this] { return m_open; });
            return EmbeddedThumbnail(m_jpeg);
        };
    }
    void release()
    {
        {
            // Set under the mutex so a waiter cannot miss the change between checking and waiting.
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    std::vector<QString> asked()
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy taken under the lock, as workers append concurrently.
        return m_asked;
    }

private:
    QByteArray m_jpeg;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    std::vector<QString> m_asked;
};

QString fakePath(int i)
{
    // The prefix "/nowhere/p" is ten characters, which the index parse at 496 depends on.
    return QStringLiteral("/nowhere/p%1.jpg").arg(i);
}

// Entries whose cells intersect the viewport.
std::vector<int> shownCells(const ThumbGrid& grid)
{
    std::vector<int> out;
    for (int i = 0; i < grid.count(); ++i)
        if (grid.cellRect(i).intersects(grid.viewport()->rect()))
            out.push_back(i);
    return out;
}

bool allHaveThumbnails(const ThumbGrid& grid, const std::vector<int>& cells)
{
    // True for an empty list.
    return std::all_of(cells.begin(), cells.end(), [&](int i) { return !grid.thumbnail(i).isNull(); });
}

} // namespace

TEST(ThumbProvider, ServesTheNewestRequestFirstAndForgetsUnwantedQueuedOnes)
{
    LatchedReader reader;
    // The provider is built with 1 as its third argument, and the test waits for exactly one
    // reader call to be blocked.
    ThumbProvider provider(reader.fn(), nullptr, 1);
    provider.setCellSize(QSize(40, 30));
    QSignalSpy spy(&provider, &ThumbProvider::thumbnailReady);
    for (int i = 0; i < 10; ++i)
        provider.request(i, fakePath(i));
    // The first request taken blocks in the reader; the other nine stay queued.
    KX_WAIT_TRUE(reader.asked().size() == 1, 5000);
    const QString running = reader.asked().front();
    // Which request runs first is not assumed; e.g. "/nowhere/p7.jpg" becomes "7.jpg" after
    // mid(10) and 7 after chopping ".jpg".
    const int runningIndex = QStringView(running).mid(10).chopped(4).toInt();

    // Drops queued requests outside 5..9 and returns their indexes; the running one is left alone.
    QList<int> dropped = provider.keepOnly(5, 9);
    // Sorted so the check does not depend on the order keepOnly reports.
    std::sort(dropped.begin(), dropped.end());
    QList<int> expectDropped;
    for (int i = 0; i < 5; ++i)
        if (i != runningIndex)
            expectDropped << i;
    EXPECT_EQ(dropped, expectDropped) << "the running one is not the queue's to drop";

    // A request made again after being dropped joins the queue as the newest.
    provider.request(2, fakePath(2)); // asked again: now the newest
    reader.release();
    provider.waitForIdle();
    std::vector<QString> expectAsked{running, fakePath(2)};
    // After the running one and 2, the rest are served newest first, 9 down to 5.
    for (int i = 9; i >= 5; --i)
        if (i != runningIndex)
            expectAsked.push_back(fakePath(i));
    EXPECT_EQ(reader.asked(), expectAsked);
    KX_WAIT_TRUE(spy.count() == int(expectAsked.size()), 5000);
    for (const auto& args : spy)
        EXPECT_FALSE(args.at(2).value<QImage>().isNull());
}

// A jump while a worker is busy: the cells of the view left behind are never read, the new view
// is served first, and the cells left behind get their thumbnails when the view comes back.
TEST(ThumbGrid, AJumpServesTheNewViewAndCellsScrolledBackGetTheirThumbnails)
{
    LatchedReader reader;
    ThumbProvider provider(reader.fn(), nullptr, 1);
    ThumbGrid grid(nullptr, &provider);
    grid.setCellSize(QSize(40, 30));
    QStringList names;
    for (int i = 0; i < 400; ++i)
        names << QStringLiteral("p%1.jpg").arg(i);
    // Each path is the folder prefix followed by a name.
    grid.addNames(QStringLiteral("/nowhere/"), names);
    grid.setMultiLine(true, 4);
    grid.resize(4 * (40 + ThumbGrid::kCellBorder) + 40, 3 * (30 + ThumbGrid::kCellBorder));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Painting the top view queues its cells; the first one taken blocks in the reader.
    grid.viewport()->repaint();
    const std::vector<int> top = shownCells(grid);
    ASSERT_GE(top.size(), 8u);
    KX_WAIT_TRUE(!reader.asked().empty(), 5000);

    // Jumps to the last entry while the worker is still blocked.
    grid.scrollToIndex(grid.count() - 1);
    grid.viewport()->repaint();
    const std::vector<int> bottom = shownCells(grid);
    ASSERT_EQ(bottom.back(), grid.count() - 1);
    reader.release();
    KX_WAIT_TRUE(allHaveThumbnails(grid, bottom), 5000);
    provider.waitForIdle();
    const std::vector<QString> asked = reader.asked();
    // The request blocked at the jump is the only top-view read allowed.
    std::set<QString> expected{asked.front()};
    for (int i : bottom)
        expected.insert(grid.path(i));
    EXPECT_EQ(std::set<QString>(asked.begin(), asked.end()), expected) << "only the busy one and the new view";
    // Equal sizes also show that no path was read twice.
    EXPECT_EQ(asked.size(), expected.size());

    grid.scrollToIndex(0);
    grid.viewport()->repaint();
    // Cells left behind are requested again when shown and get their thumbnails.
    KX_WAIT_TRUE(allHaveThumbnails(grid, top), 5000);
}

// A folder's worth of names: selection, focus, hints and thumbnails by index, and nothing of it
// left over for the next folder.
TEST(ThumbGridEntries, ManyNamesKeepSelectionHintsAndFocusAndClearLeavesNoTrace)
{
    ThumbProvider provider([](const QString&) { return QByteArray(); });
    ThumbGrid grid(nullptr, &provider);
    const int n = 200000;
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << QStringLiteral("IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0'));
    grid.setFolder(QStringLiteral("/photos/a/"));
    grid.addNames(QStringLiteral("/photos/a/"), names);
    ASSERT_EQ(grid.count(), n);
    EXPECT_EQ(grid.path(n - 1), QStringLiteral("/photos/a/IMG_199999.JPG"));
    // An index past the end gives an empty path.
    EXPECT_TRUE(grid.path(n).isEmpty());
    EXPECT_TRUE(grid.selectedRanges().isEmpty());

    grid.selectOnly(n - 1);
    grid.setSelected(0, true);
    grid.setSelected(1, true);
    grid.setCurrentIndex(n - 1);
    // selectedRanges gives runs of consecutive selected indexes in ascending order as (first,
    // last) pairs.
    EXPECT_EQ(grid.selectedRanges(), (QList<std::pair<int, int>>{{0, 1}, {n - 1, n - 1}}));
    EXPECT_EQ(grid.selectedIndexes(), (QList<int>{0, 1, n - 1}));
    EXPECT_EQ(grid.selectedIndex(), n - 1);
    // A hint set for one index leaves its neighbours without one.
    grid.setHintText(150000, QStringLiteral("2008/07/01 17:27:03"));
    EXPECT_EQ(grid.hintText(150000), QStringLiteral("2008/07/01 17:27:03"));
    EXPECT_TRUE(grid.hintText(150001).isEmpty());
    // selectOnly replaces the whole selection.
    grid.selectOnly(7);
    EXPECT_EQ(grid.selectedRanges(), (QList<std::pair<int, int>>{{7, 7}}));

    // clear empties entries, focus, selection, hints and thumbnails, so the next folder starts
    // with none of them.
    grid.clear();
    EXPECT_EQ(grid.count(), 0);
    EXPECT_EQ(grid.currentIndex(), -1);
    grid.addNames(QStringLiteral("/photos/b/"), names);
    EXPECT_EQ(grid.path(3), QStringLiteral("/photos/b/IMG_000003.JPG"));
    EXPECT_FALSE(grid.isSelected(7));
    EXPECT_TRUE(grid.hintText(150000).isEmpty());
    EXPECT_EQ(grid.thumbnailsHeld(), 0);
    grid.clearSelection();
    EXPECT_TRUE(grid.selectedIndexes().isEmpty());
}

TEST(ThumbGridEntries, SelectionRunsAreReportedInOrder)
{
    struct Case {
        std::vector<int> selected;
        QList<std::pair<int, int>> ranges;
    };
    // Each case pairs the selected indexes with the runs expected, covering empty, single, merged,
    // separated and all-twelve selections.
    const std::vector<Case> cases{
        {{}, {}},
        {{0}, {{0, 0}}},
        {{11}, {{11, 11}}},
        {{0, 1, 2}, {{0, 2}}},
        {{0, 2, 4}, {{0, 0}, {2, 2}, {4, 4}}},
        {{5, 6, 7, 8, 9, 11}, {{5, 9}, {11, 11}}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {{0, 11}}},
    };
    ThumbProvider provider([](const QString&) { return QByteArray(); });
    ThumbGrid grid(nullptr, &provider);
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths << fakePath(i);
    grid.addEntries(paths);
    for (const Case& c : cases) {
        // Cleared first so each case starts from no selection.
        grid.clearSelection();
        for (int i : c.selected)
            grid.setSelected(i, true);
        EXPECT_EQ(grid.selectedRanges(), c.ranges) << c.selected.size();
    }
}

// The strip adds to the entries one by one after a batch: the caller's list stays as it was.
TEST(ThumbGridEntries, EntriesAddedAfterABatchLeaveTheCallersListAlone)
{
    ThumbProvider provider([](const QString&) { return QByteArray(); });
    ThumbGrid grid(nullptr, &provider);
    const QStringList paths{fakePath(0), fakePath(1)};
    grid.addEntries(paths);
    // addEntry returns the new index; with true it also makes the entry selected, as checked at
    // 644.
    EXPECT_EQ(grid.addEntry(fakePath(2), true), 2);
    grid.addEntries({fakePath(3)});
    // The caller's list is unchanged after the grid appended to its own entries.
    EXPECT_EQ(paths, (QStringList{fakePath(0), fakePath(1)}));
    ASSERT_EQ(grid.count(), 4);
    EXPECT_EQ(grid.path(2), fakePath(2));
    EXPECT_EQ(grid.path(3), fakePath(3));
    EXPECT_EQ(grid.selectedIndexes(), QList<int>{2});
}

// The grid shares the names it is given; a thumbnail arriving must not make it copy them (at
// 200,000 names a copy is milliseconds of the GUI thread for each thumbnail).
TEST(ThumbGridEntries, AThumbnailArrivingKeepsTheNamesShared)
{
    LatchedReader reader;
    // Opened up front, so the reader never blocks in this test.
    reader.release();
    ThumbProvider provider(reader.fn());
    ThumbGrid grid(nullptr, &provider);
    const QStringList names{QStringLiteral("p0.jpg"), QStringLiteral("p1.jpg")};
    grid.setFolder(QStringLiteral("/nowhere/"));
    grid.addNames(QStringLiteral("/nowhere/"), names);
    // isDetached is false while the list shares its data, here with the grid after addNames.
    ASSERT_FALSE(names.isDetached());
    grid.resize(400, 300);
    grid.show();
    QSignalSpy spy(&grid, &ThumbGrid::thumbnailArrived);
    grid.viewport()->repaint();
    while (spy.count() < 2)
        ASSERT_TRUE(spy.wait(5000));
    EXPECT_FALSE(grid.thumbnail(1).isNull());
    // Still shared after both thumbnails arrived.
    EXPECT_FALSE(names.isDetached()) << "the grid took a copy of the names";
}

TEST(EmbeddedThumbnailReader, MatchesTheReferenceOffsetsOfTheCorpus)
{
    // The test is skipped when the corpus is not present.
    KX_REQUIRE_CORPUS();
    const EmbeddedThumbnailFn read = defaultEmbeddedThumbnailReader();
    int compared = 0;
    for (const std::string& file : kx::test::corpusJpegs()) {
        const QString path = QString::fromStdString(file);
        if (QFileInfo(path).fileName().startsWith(QLatin1String("broken_")))
            continue;
        QFile json(path + QStringLiteral(".n.json"));
        // Files without a reference JSON are not compared.
        if (!json.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject ref = QJsonDocument::fromJson(json.readAll()).array().at(0).toObject();
        const QByteArray got = read(path).jpeg;
        if (!ref.contains(QLatin1String("IFD1:ThumbnailOffset"))) {
            // With no IFD1 thumbnail in the reference, the reader must return nothing.
            EXPECT_TRUE(got.isEmpty()) << file;
            continue;
        }
        const qint64 offset = ref.value(QLatin1String("IFD1:ThumbnailOffset")).toInteger();
        const qint64 length = ref.value(QLatin1String("IFD1:ThumbnailLength")).toInteger();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // ExifTool counts from the TIFF header; find the bytes it names in the file.
        const QByteArray all = f.readAll();
        ASSERT_FALSE(got.isEmpty()) << file;
        EXPECT_EQ(got.size(), length) << file;
        // The reference offset counts from a header that lies inside the file, so the bytes are
        // found at or after it; indexOf gives the first match.
        EXPECT_GE(all.indexOf(got), offset) << file;
        ++compared;
    }
    // Ensures enough files were actually compared for the check to mean something.
    EXPECT_GT(compared, 20);
}
