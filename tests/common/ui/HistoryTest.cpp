#include "settings/VxRegistryControl.h"
#include "common/ui/History.h"
#include "platform/MemoryRegistryBackend.h"

#include <QComboBox>
#include <gtest/gtest.h>

using kx::settings::TVxRegistryControl;
using namespace kx::common;

namespace {

class HistoryTest : public ::testing::Test {
protected:
    // Each fixture builds its own memory backend, so stored values never carry over from one test
    // to the next.
    HistoryTest() : store(std::make_unique<kx::platform::MemoryRegistryBackend>())
    {
        store.SetRootPath(QStringLiteral("\\Software\\Zoma\\Kaleidopix"));
    }
    QStringList stored(int count = 10)
    {
        QStringList out;
        for (int i = 1; i <= count; ++i)
            out << store.ReadString(QStringLiteral("CopyFile"), HistoryValueName(QStringLiteral("DestPath"), i),
                                    QStringLiteral("<none>"));
        return out;
    }
    static QStringList items(const QComboBox& c)
    {
        QStringList out;
        for (int i = 0; i < c.count(); ++i)
            out << c.itemText(i);
        return out;
    }
    // A full history of ten: /p1 (newest) .. /p10 (oldest).
    void fill(QComboBox& combo)
    {
        // Remembering /p10 first and /p1 last leaves /p1 on top, since each new entry goes to the
        // front. Ten items with a limit of ten means nothing is dropped yet.
        for (int i = 10; i >= 1; --i)
            RememberHistory(&combo, QStringLiteral("/p%1").arg(i), false, QStringLiteral("DestPath"),
                            QStringLiteral("CopyFile"), 10, store);
    }
    QStringList expected(std::initializer_list<int> order)
    {
        QStringList out;
        for (int i : order)
            out << QStringLiteral("/p%1").arg(i);
        return out;
    }
    void remember(QComboBox& combo, const QString& text, bool exact = false)
    {
        RememberHistory(&combo, text, exact, QStringLiteral("DestPath"), QStringLiteral("CopyFile"), 10, store);
    }

    TVxRegistryControl store;
};

} // namespace

TEST_F(HistoryTest, ValueNamesHaveTwoDigits)
{
    EXPECT_EQ(HistoryValueName(QStringLiteral("DestPath"), 1), QStringLiteral("DestPath01"));
    EXPECT_EQ(HistoryValueName(QStringLiteral("DestPath"), 10), QStringLiteral("DestPath10"));
}

TEST_F(HistoryTest, NewEntryDropsTheOldest)
{
    QComboBox combo;
    combo.setEditable(true);
    fill(combo);
    ASSERT_EQ(items(combo), expected({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // With ten items already at the limit of ten, /new goes in front and /p10, now the eleventh,
    // is dropped from both the combo and the store.
    remember(combo, QStringLiteral("/new"));
    QStringList want = expected({1, 2, 3, 4, 5, 6, 7, 8, 9});
    want.prepend(QStringLiteral("/new"));
    EXPECT_EQ(items(combo), want);
    EXPECT_EQ(combo.currentText(), QStringLiteral("/new"));
    EXPECT_EQ(stored(), want);
}

TEST_F(HistoryTest, ReenteringTheFirstChangesNothing)
{
    QComboBox combo;
    combo.setEditable(true);
    fill(combo);
    // Overwriting slot 01 with marker lets the check below prove the store is not rewritten when
    // the text already heads the list.
    store.WriteString(QStringLiteral("CopyFile"), QStringLiteral("DestPath01"), QStringLiteral("marker"));
    remember(combo, QStringLiteral("/P1")); // letter case ignored when not exact
    EXPECT_EQ(items(combo), expected({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(stored().first(), QStringLiteral("marker")) << "nothing is written";

    // With exact set, /P1 no longer matches /p1, so it is added at the top while the count stays
    // at the limit of ten.
    remember(combo, QStringLiteral("/P1"), true); // exact: a different text
    EXPECT_EQ(items(combo).first(), QStringLiteral("/P1"));
    EXPECT_EQ(combo.count(), 10);
}

TEST_F(HistoryTest, ReenteringTheFifthMovesItToTheTop)
{
    QComboBox combo;
    combo.setEditable(true);
    fill(combo);
    // /p5 is taken out of position five and put first; the four entries above it shift down one
    // and those below keep their places.
    remember(combo, QStringLiteral("/p5"));
    EXPECT_EQ(items(combo), expected({5, 1, 2, 3, 4, 6, 7, 8, 9, 10}));
    EXPECT_EQ(stored(), expected({5, 1, 2, 3, 4, 6, 7, 8, 9, 10}));
}

TEST_F(HistoryTest, EmptyTextDoesNothingAndShortListsFillWithEmptyValues)
{
    QComboBox combo;
    combo.setEditable(true);
    remember(combo, QString());
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(stored(2), (QStringList{QStringLiteral("<none>"), QStringLiteral("<none>")}));

    remember(combo, QStringLiteral("/a"));
    remember(combo, QStringLiteral("/b"));
    QStringList want{QStringLiteral("/b"), QStringLiteral("/a")};
    // After two entries, slots 3 to 10 are written as empty strings rather than left missing.
    for (int i = 3; i <= 10; ++i)
        want << QString();
    EXPECT_EQ(stored(), want);
}

TEST_F(HistoryTest, LoadAppendsNonEmptyValuesAndShowsTheFirst)
{
    const QString s = QStringLiteral("ModifyExif");
    store.WriteString(s, QStringLiteral("Copyright01"), QString());
    store.WriteString(s, QStringLiteral("Copyright02"), QStringLiteral("(c) A"));
    store.WriteString(s, QStringLiteral("Copyright04"), QStringLiteral("(c) B"));
    // Slot 11 lies beyond the count of 10 passed to LoadHistory, so it is never read.
    store.WriteString(s, QStringLiteral("Copyright11"), QStringLiteral("beyond count"));
    for (bool editable : {true, false}) {
        QComboBox combo;
        combo.setEditable(editable);
        combo.addItem(QStringLiteral("kept"));
        // Empty slot 01 and missing slot 03 are skipped. Loaded values are appended after the
        // existing kept item, and the first loaded value becomes current whether or not the combo
        // is editable.
        LoadHistory(&combo, 10, QStringLiteral("Copyright"), s, store);
        EXPECT_EQ(items(combo), (QStringList{QStringLiteral("kept"), QStringLiteral("(c) A"), QStringLiteral("(c) B")}));
        EXPECT_EQ(combo.currentText(), QStringLiteral("(c) A"));
    }
    QComboBox empty;
    empty.setEditable(true);
    empty.setEditText(QStringLiteral("typed"));
    // No value exists under Nothing, so the typed edit text is left as it was.
    LoadHistory(&empty, 10, QStringLiteral("Nothing"), s, store);
    EXPECT_EQ(empty.currentText(), QStringLiteral("typed"));
}
