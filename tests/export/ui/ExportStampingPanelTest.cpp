// The stamping part of the print and video defaults dialogs, used as a user would (offscreen):
// the format preview's hint and the names of the text positions.
#include "ExportFixtures.h"
#include "support/WaitFor.h"

#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ui/ExportStampingPanel.h"
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"
#include "export/ui/FrmExportPic_PreProcess.h"
#include "export/ui/FrmExportVideo_PreProcess.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace kx::exporter;
using namespace kx::exporter::ui;
using kx::test::Child;

namespace {

const QString kPreviewHint = QStringLiteral("点击可以以Hint方式查看日期格式的实际效果");

class PrintDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    std::unique_ptr<kx::settings::TVxRegistryControl> store = kx::test::MemoryStore();
    CExportPicSizeDefine sizes{*store};
    CExportPicAndVideoBase stamping{*store, ExportMode::Print};
    TFrmExportPicAndVideo_TextEffectSet effects{ExportMode::Print};
    TFrmExportPic_PreProcess dialog{sizes, stamping, effects, *store};
};

// A click shows the format's lines as the button's hint at once; leaving the button hides them
// and the hint says again what a click does.
TEST_F(PrintDefaults, TheFormatPreviewShowsOnClickAndHidesOnLeaving)
{
    auto* format = Child<QComboBox>(dialog, "ComboBox_DateFormat");
    format->setEditText(QStringLiteral("<Y:4>年<R:10><H>时"));
    auto* preview = Child<QPushButton>(dialog, "Button_DateTextPreview");
    EXPECT_EQ(preview->toolTip(), kPreviewHint);
    QTest::mouseMove(preview);
    QTest::mouseClick(preview, Qt::LeftButton);
    KX_WAIT_TRUE(QToolTip::isVisible(), 3000);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("年"))) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("\r\n")));
    EXPECT_EQ(preview->toolTip(), QToolTip::text());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(preview, &leave);
    KX_WAIT_TRUE(!QToolTip::isVisible(), 3000);
    EXPECT_EQ(preview->toolTip(), kPreviewHint);
}

// The two centred places are named after the edges the text runs along, and follow the direction
// as it is switched, without changing the chosen place.
TEST_F(PrintDefaults, TheCentredPlacesAreNamedAfterTheDirection)
{
    TTextSlotHalf* half = dialog.Stamping->Halves[kSlotHM];
    auto* position = half->findChild<QComboBox*>(QStringLiteral("ComboBox_Position"));
    ASSERT_NE(position, nullptr);
    half->RadioButton_Horizontal->click();
    position->setCurrentIndex(4);
    EXPECT_EQ(position->itemText(4), QStringLiteral("上居中"));
    EXPECT_EQ(position->itemText(5), QStringLiteral("下居中"));
    half->RadioButton_Vertical->click();
    EXPECT_EQ(position->itemText(4), QStringLiteral("左居中"));
    EXPECT_EQ(position->itemText(5), QStringLiteral("右居中"));
    EXPECT_EQ(position->currentIndex(), 4);
    EXPECT_EQ(position->itemText(0), QStringLiteral("左上角"));
    half->RadioButton_Horizontal->click();
    EXPECT_EQ(position->itemText(4), QStringLiteral("上居中"));

    // A slot stored as vertical shows the vertical names when the dialog opens.
    TTextEffectSet vertical = stamping.Slots[kSlotSD];
    vertical.DispDirect = kDirectVertical;
    vertical.DispPos = 5;
    TTextSlotHalf* other = dialog.Stamping->Halves[kSlotSD];
    other->Show(vertical);
    auto* otherPosition = other->findChild<QComboBox*>(QStringLiteral("ComboBox_Position"));
    EXPECT_EQ(otherPosition->currentText(), QStringLiteral("右居中"));
}

} // namespace
