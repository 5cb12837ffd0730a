// The text effect dialog on small screens and with the Windows font names the settings store.
#include "export/ExportFonts.h"
#include "export/TextEffectSet.h"
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"

#include <QFontComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace kx::exporter;
using namespace kx::exporter::ui;

namespace {

// Before the dialog is shown its frame is not known: its client area must leave room for a
// title bar above and a border below inside the work area.
void expectRoomForTheFrame(const QWidget& w, const QRect& work)
{
    const QRect client = w.geometry();
    EXPECT_TRUE(work.contains(client)) << client.y() << "+" << client.height();
    EXPECT_GE(client.top() - work.top(), 18) << "no room for the title bar";
    EXPECT_GE(work.bottom() - client.bottom(), 2) << "no room for the border";
}

void expectButtonsInside(const TFrmExportPicAndVideo_TextEffectSet& dialog, const QRect& work)
{
    for (const char* name : {"Button_Preview", "Button_OK", "Button_Cancel"}) {
        const auto* b = dialog.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        const QRect inDialog(b->mapTo(&dialog, QPoint(0, 0)), b->size());
        EXPECT_TRUE(dialog.rect().contains(inDialog)) << name;
        EXPECT_TRUE(work.contains(inDialog.translated(dialog.geometry().topLeft()))) << name;
    }
}

TEST(TextEffectDialogPlace, BothGroupsFitA1280x800WorkAreaWhenAskedForAtTheButtonsHeight)
{
    TFrmExportPicAndVideo_TextEffectSet dialog(ExportMode::Print);
    dialog.ShowGroups(true, true);
    const QRect work(0, 0, 1280, 770);  // a 1280 x 800 screen less a 30-pixel task bar
    struct Case {
        QPoint asked;  // the frame's corner the print window asks for
        bool keepsX;   // the dialog fits across where it was asked for
    } cases[] = {{{0, 384}, true}, {{40, 700}, true}, {{1200, 384}, false}};
    for (const Case& c : cases) {
        dialog.move(c.asked);
        dialog.FitInto(work);
        SCOPED_TRACE(testing::Message() << c.asked.x() << "," << c.asked.y());
        expectRoomForTheFrame(dialog, work);
        if (c.keepsX)
            EXPECT_NEAR(dialog.geometry().left(), c.asked.x(), 10);
        // Fitting again (each show does) leaves it where it is.
        const QRect placed = dialog.geometry();
        dialog.FitInto(work);
        EXPECT_EQ(dialog.geometry(), placed);
    }
    // Both groups are taller than the room: they scroll, every field can still be reached.
    auto* scroll = dialog.findChild<QScrollArea*>(QStringLiteral("ScrollBox_Groups"));
    ASSERT_NE(scroll, nullptr);
    // Shown where the print window asks (the effect button's height) on the test's own screen.
    dialog.move(0, 384);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(dialog.frameGeometry()));
    expectButtonsInside(dialog, screen);
    if (dialog.GroupBox_Date->sizeHint().height() + dialog.GroupBox_Memo->sizeHint().height() > screen.height())
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

TEST(TextEffectDialogPlace, OneGroupNeedsNoScrollingAndShowsWhole)
{
    TFrmExportPicAndVideo_TextEffectSet dialog(ExportMode::Video);
    dialog.ShowGroups(true, false);
    const QRect work(0, 0, 1280, 770);
    dialog.move(100, 100);
    dialog.FitInto(work);
    expectRoomForTheFrame(dialog, work);
    EXPECT_NEAR(dialog.geometry().top(), 100, 40);  // the frame's corner stays where it was asked for
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* scroll = dialog.findChild<QScrollArea*>(QStringLiteral("ScrollBox_Groups"));
    ASSERT_NE(scroll, nullptr);
    if (dialog.GroupBox_Memo->sizeHint().height() + 80 < dialog.screen()->availableGeometry().height())
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(dialog.GroupBox_Date->isVisible());
}

// The settings name Windows fonts; the lists show the families the stamps are drawn with, and the
// stored names survive OK unless the user picks another family.
TEST(TextEffectDialogFonts, ListsShowTheFamilyInUseAndKeepTheStoredName)
{
    TFrmExportPicAndVideo_TextEffectSet dialog(ExportMode::Print);
    TTextEffectSet effect;
    effect.EnFontName = QStringLiteral("Times New Roman");
    effect.SCFontName = QStringLiteral("宋体");
    dialog.SetEffects(effect, effect);
    auto* cjk = dialog.findChild<QFontComboBox*>(QStringLiteral("FontBox_MSCFontName"));
    auto* latin = dialog.findChild<QFontComboBox*>(QStringLiteral("FontBox_MEnFontName"));
    ASSERT_TRUE(cjk && latin);
    const QString usedCjk = InstalledFontFamily(effect.SCFontName, true);
    EXPECT_EQ(cjk->currentFont().family(), usedCjk);
    EXPECT_EQ(cjk->currentText(), usedCjk);
    EXPECT_TRUE(cjk->toolTip().contains(QStringLiteral("宋体"))) << cjk->toolTip().toStdString();
    EXPECT_TRUE(cjk->toolTip().contains(usedCjk)) << cjk->toolTip().toStdString();
    EXPECT_EQ(latin->currentFont().family(), InstalledFontFamily(effect.EnFontName, false));
    EXPECT_EQ(dialog.MemoEffect().SCFontName, QStringLiteral("宋体"));
    EXPECT_EQ(dialog.MemoEffect().EnFontName, QStringLiteral("Times New Roman"));

    // Another family picked from the list is what is stored.
    const int other = cjk->currentIndex() == 0 ? 1 : 0;
    if (cjk->count() > 1) {
        cjk->setCurrentIndex(other);
        EXPECT_EQ(dialog.MemoEffect().SCFontName, cjk->itemText(other));
    }
    EXPECT_EQ(dialog.DateEffect().SCFontName, QStringLiteral("宋体"));
}

} // namespace
