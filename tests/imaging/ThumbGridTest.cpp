#include "support/TestImages.h"

#include "imaging/ImageCodecs.h"
#include "support/TestSupport.h"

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

using namespace kx::imaging;
using namespace kx::imaging::test;

namespace {

struct GridFixture : ::testing::Test {
    ThumbProvider provider{[](const QString&) { return QByteArray(); }};
    ThumbGrid grid{nullptr, &provider};
    void SetUp() override
    {
        grid.setCellSize(QSize(40, 30));
        grid.resize(500, 80);
        grid.show();
        for (int i = 0; i < 6; ++i)
            grid.addEntry(QStringLiteral("/nowhere/p%1.jpg").arg(i));
    }
    void click(int index, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, grid.cellRect(index).center());
    }
};

} // namespace

TEST(ThumbGridSize, CellsFollowTheSizeIndex)
{
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(thumbCellSize(n), QSize((n + 1) * 20, (n + 1) * 15));
    EXPECT_EQ(fitIntoCell(QSize(4000, 3000), QSize(80, 60)), QSize(80, 60));
    EXPECT_EQ(fitIntoCell(QSize(3000, 4000), QSize(80, 60)), QSize(45, 60));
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
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);

    click(4, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedIndexes(), (QList<int>{2, 4}));
    EXPECT_EQ(grid.currentIndex(), 4);
    click(4, Qt::ControlModifier); // toggles off: focused but not selected
    EXPECT_EQ(grid.currentIndex(), 4);
    EXPECT_EQ(grid.selectedIndex(), -1);

    click(1);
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
    EXPECT_EQ(grid.selectedIndex(), 5);
    // Programmatic changes never emit.
    grid.setSelectionEventsSuppressed(false);
    grid.setSelected(1, true);
    grid.setCurrentIndex(1);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(grid.selectedIndexes(), (QList<int>{1, 5}));
}

TEST_F(GridFixture, KeysMoveFocusAndSelection)
{
    grid.setFocus();
    click(0);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.selectedIndex(), 1);
    EXPECT_EQ(grid.selectedIndexes(), QList<int>{1});
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.selectedIndex(), 5);
    QTest::keyClick(&grid, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(grid.selectedIndexes(), (QList<int>{4, 5}));
}

TEST_F(GridFixture, LayoutSingleRowAndColumns)
{
    const int pitchW = 40 + ThumbGrid::kCellBorder, pitchH = 30 + ThumbGrid::kCellBorder;
    EXPECT_EQ(grid.cellRect(3).topLeft(), QPoint(3 * pitchW, 0));
    EXPECT_EQ(grid.indexAt(QPoint(2 * pitchW + 5, 5)), 2);
    EXPECT_EQ(grid.indexAt(QPoint(7 * pitchW, 5)), -1);
    grid.setMultiLine(true, 4);
    EXPECT_EQ(grid.columns(), 4);
    EXPECT_EQ(grid.cellRect(5).topLeft(), QPoint(pitchW, pitchH));
    EXPECT_EQ(grid.indexAt(QPoint(pitchW + 3, pitchH + 3)), 5);
    EXPECT_EQ(grid.indexAt(QPoint(4 * pitchW + 3, 3)), -1);
    EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid.columnsForWidth(10), 1);
    const int bar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    EXPECT_EQ(grid.columnsForWidth(bar + 12 + 3 * pitchW), 3);
}

TEST_F(GridFixture, ScrollKeepsFocusedEntryInView)
{
    grid.resize(3 * (40 + ThumbGrid::kCellBorder) + 10, 80);
    QApplication::processEvents();
    EXPECT_FALSE(grid.isFullyVisible(5));
    grid.scrollToIndex(5);
    EXPECT_TRUE(grid.isFullyVisible(5));
}

TEST_F(GridFixture, HintsGiveNameAndInfo)
{
    grid.setHintText(1, QStringLiteral("2008/07/01 17:27:03"));
    const QPoint at = grid.cellRect(1).center();
    EXPECT_EQ(grid.hintAt(at), QStringLiteral("p1.jpg\r\n2008/07/01 17:27:03"));
    EXPECT_EQ(grid.hintAt(grid.cellRect(2).center()), QStringLiteral("p2.jpg"));
    EXPECT_TRUE(grid.hintAt(QPoint(2000, 5)).isEmpty());
    grid.setHintProvider([](int i) { return QStringLiteral("entry %1").arg(i); });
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
    ASSERT_EQ(encodeBytes(solidBitmap(160, 120, 0, 0, 255), "jpg", {}, thumbBytes), ImageError::None);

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
    while (spy.count() < 3)
        ASSERT_TRUE(spy.wait(5000));
    std::map<int, QList<QVariant>> byIndex;
    for (const auto& args : spy)
        byIndex[args.at(0).toInt()] = args;
    EXPECT_EQ(ThumbSource(byIndex[0].at(3).toInt()), ThumbSource::Embedded);
    const QImage embedded = byIndex[0].at(2).value<QImage>();
    EXPECT_EQ(embedded.size(), QSize(80, 60));
    EXPECT_GT(qRed(embedded.pixel(40, 30)), 200); // the red embedded picture, not the file
    EXPECT_EQ(ThumbSource(byIndex[1].at(3).toInt()), ThumbSource::Decoded);
    EXPECT_EQ(byIndex[1].at(2).value<QImage>().size(), QSize(80, 26));
    EXPECT_EQ(ThumbSource(byIndex[2].at(3).toInt()), ThumbSource::Failed);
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
    provider.cancelAll();
    provider.waitForIdle();
    QApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
    provider.request(1, path);
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
}

TEST(ThumbGrid, ShownEntriesReceiveTheirThumbnails)
{
    QTemporaryDir dir;
    ThumbProvider provider([](const QString&) { return QByteArray(); });
    ThumbGrid grid(nullptr, &provider);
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
    grid.viewport()->repaint();
    while (spy.count() < 3)
        ASSERT_TRUE(spy.wait(5000));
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
    const qint64 oneThumb = 40 * 30 * 3;
    grid.setThumbnailBudget(6 * oneThumb);

    QSignalSpy spy(&grid, &ThumbGrid::thumbnailArrived);
    auto shownAndArrived = [&](int from) {
        for (int i = from; i < grid.count() && grid.cellRect(i).intersects(grid.viewport()->rect()); ++i)
            if (grid.thumbnail(i).isNull())
                return false;
        return true;
    };
    qint64 mostBytes = 0;
    for (int first = 0; first < files; first += 3) {
        grid.scrollToIndex(std::min(first + 3, files - 1));
        grid.viewport()->repaint();
        const int shown = grid.indexAt(QPoint(0, 5));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownAndArrived(shown); }, 5000)) << first;
        mostBytes = std::max(mostBytes, grid.thumbnailBytes());
    }
    const int shownCells = grid.viewport()->width() / (40 + ThumbGrid::kCellBorder) + 2;
    EXPECT_LE(mostBytes, 6 * oneThumb + shownCells * oneThumb);
    EXPECT_LE(grid.thumbnailsHeld(), 6 + shownCells);
    EXPECT_TRUE(grid.thumbnail(0).isNull()) << "the first cell, long out of view, was dropped";
    EXPECT_GE(spy.count(), files);

    grid.scrollToIndex(0);
    grid.viewport()->repaint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid.thumbnail(0).isNull(); }, 5000)) << "asked for again when shown";
    EXPECT_EQ(grid.thumbnail(0).size(), QSize(40, 30));
    EXPECT_LE(grid.thumbnailsHeld(), 6 + shownCells);
}

TEST(EmbeddedThumbnailReader, MatchesTheReferenceOffsetsOfTheCorpus)
{
    KX_REQUIRE_CORPUS();
    const EmbeddedThumbnailFn read = defaultEmbeddedThumbnailReader();
    int compared = 0;
    for (const std::string& file : kx::test::corpusJpegs()) {
        const QString path = QString::fromStdString(file);
        if (QFileInfo(path).fileName().startsWith(QLatin1String("broken_")))
            continue;
        QFile json(path + QStringLiteral(".n.json"));
        if (!json.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject ref = QJsonDocument::fromJson(json.readAll()).array().at(0).toObject();
        const QByteArray got = read(path).jpeg;
        if (!ref.contains(QLatin1String("IFD1:ThumbnailOffset"))) {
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
        EXPECT_GE(all.indexOf(got), offset) << file;
        ++compared;
    }
    EXPECT_GT(compared, 20);
}
