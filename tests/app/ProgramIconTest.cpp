// The program's icon: every size of the hicolor theme is compiled in, each is the square it
// claims and drawn (not empty), and the windows show it through the application's window icon.
#include "app/ProgramIcon.h"
#include "browse/FrmAbout.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(ProgramIcon, CarriesEveryThemeSizeAsTheSameDrawnPicture)
{
    const QIcon icon = kx::app::ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    QList<QSize> expected;
    for (const int size : kx::app::ProgramIconSizes()) {
        expected << QSize(size, size);
        const QString theme = QStringLiteral(KX_SOURCE_DIR "/data/icons/hicolor/%1x%1/apps/kaleidopix.png").arg(size);
        const QImage compiled(QStringLiteral(":/kaleidopix/icons/%1x%1/apps/kaleidopix.png").arg(size));
        ASSERT_EQ(compiled.size(), QSize(size, size)) << size;
        // The same bytes the theme installs, so window and menu show one picture.
        EXPECT_EQ(compiled, QImage(theme)) << size;
        // Drawn: transparent corners around an opaque middle.
        EXPECT_EQ(qAlpha(compiled.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(compiled.pixel(size / 2, size / 2)), 255) << size;
    }
    EXPECT_EQ(icon.availableSizes(), expected);
    // The scalable source they are rendered from ships beside them.
    EXPECT_TRUE(QFile::exists(QStringLiteral(KX_SOURCE_DIR "/data/icons/hicolor/scalable/apps/kaleidopix.svg")));
}

TEST(ProgramIcon, AboutWindowShowsTheApplicationIcon)
{
    const QIcon before = QApplication::windowIcon();
    QApplication::setWindowIcon(kx::app::ProgramIcon());
    {
        kx::browse::TFrmAbout about{QString()};
        const auto* label = about.findChild<QLabel*>(QStringLiteral("Image_Icon"));
        ASSERT_NE(label, nullptr);
        const QImage shown = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage icon = kx::app::ProgramIcon().pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown.size(), QSize(64, 64));
        EXPECT_EQ(shown, icon);
    }
    QApplication::setWindowIcon(before);
}

} // namespace
