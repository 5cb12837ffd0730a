// What the program says through Qt and beside itself: Qt's standard buttons in Chinese, and the
// help pages installed next to the program.
#include "app/KaleidopixApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

TEST(ProgramTexts, StandardButtonsSpeakChinese)
{
    ASSERT_TRUE(kx::app::InstallQtTranslations(*qApp)) << "Qt's translations (qt6-translations-l10n) are missing";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    const struct {
        QMessageBox::StandardButton button;
        const char* english;
        const char* chinese;
    } cases[] = {{QMessageBox::Yes, "Yes", "是"}, {QMessageBox::No, "No", "否"}, {QMessageBox::Ok, "OK", "确定"},
                 {QMessageBox::Cancel, "Cancel", "取消"}};
    for (const auto& c : cases) {
        const QString text = box.button(c.button)->text();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.chinese))) << c.english << ": " << qPrintable(text);
    }
}

TEST(ProgramTexts, HelpPagesLieBesideTheProgram)
{
    const QString page = QFileInfo(QStringLiteral(KX_PROGRAM)).absolutePath() + "/help/index.html";
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(page);
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains("<html lang=\"zh-CN\">"));
    // The main window, the tools of the menus and the keys are all described.
    for (const char* topic : {"主窗口", "图像收集篮", "Exif信息显示", "数码冲印导出", "影像制作导出", "证件照冲印导出",
                              "导出Exif信息", "重建缩略图", "修改拍摄时间", "拍摄时间平移", "修改照片拍摄方向",
                              "图像加油站", "为照片加边框", "调整大小", "旋转翻转", "批量转换", "自动旋转", "参数设置",
                              "文件关联", "设置墙纸", "快捷方式", "打开图片", "<kbd>F1</kbd>", "<kbd>F2</kbd>",
                              "<kbd>Esc</kbd>", "<kbd>Delete</kbd>"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(topic))) << topic;
}

} // namespace
