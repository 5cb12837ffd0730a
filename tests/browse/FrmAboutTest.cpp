// The About window: its texts, and the home page offered only when the build names one.
#include "browse/FrmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using kx::browse::TFrmAbout;

TEST(FrmAbout, ShowsNameVersionAndTheHomePageOnlyWhenThereIsOne)
{
    struct Case {
        QString homePage;
        bool offered;
    };
    // There are two cases: no home page, and a home page that is given.
    for (const Case& c : {Case{QString(), false}, Case{QStringLiteral("https://example.org/zoma"), true}}) {
        TFrmAbout about(c.homePage);
        EXPECT_EQ(about.windowTitle(), QStringLiteral("关于Zoma数码照片浏览器"));
        QStringList texts;
        for (const QLabel* l : about.findChildren<QLabel*>())
            texts << l->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("Zoma数码照片浏览器")));
        EXPECT_TRUE(texts.contains(QStringLiteral("ver 5.8")));
        ASSERT_NE(about.Button_OK, nullptr);
        EXPECT_EQ(about.Button_OK->text(), QStringLiteral("确　定"));
        // Absence is checked as a null pointer, so without a home page the button and label are
        // never created, rather than only hidden.
        EXPECT_EQ(about.Button_VisitHomePage != nullptr, c.offered);
        EXPECT_EQ(about.Label_HomePage != nullptr, c.offered);
        if (c.offered) {
            EXPECT_EQ(about.Button_VisitHomePage->text(), QStringLiteral("访问主页"));
            // The label must show the given address.
            EXPECT_TRUE(about.Label_HomePage->text().contains(c.homePage));
        }
        about.show();
        // Clicking OK must hide the dialog that was shown.
        about.Button_OK->click();
        EXPECT_FALSE(about.isVisible());
    }
}

} // namespace
