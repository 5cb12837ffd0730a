#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Must be set before any QApplication exists, so tests and test discovery need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
