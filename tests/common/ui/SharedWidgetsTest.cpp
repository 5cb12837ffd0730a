/*
 * Exercises the shared dialog widgets: the folder chooser form, the helper that enables controls
 * and colours the editable ones, and the image open dialog with its filter list and preview.
 * Chooser tests drive the modal Execute call by queuing a zero-delay timer. Its lambda runs once
 * Execute is under way, inspects the form, then clicks OK or Cancel. Tree tests reach the folder
 * model through the DirTree_Dir view and wait for its rows with qWaitFor instead of assuming they
 * are ready.
 */
#include "common/ui/FolderTreeModel.h"
#include "common/ui/FrmSelectPathForm.h"
#include "common/ui/OpenImageDialog.h"
#include "common/ui/WidgetHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace kx::common;

TEST(FrmSelectPathForm, PresetSelectionLabelAndResultWithTrailingSlash)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("photos/2004"))));
    TFrmSelectPathForm form;
    // The window title and button captions are compared with fixed strings, so changing a caption
    // means changing these expectations too.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("选择文件夹"));
    auto* tree = form.findChild<QTreeView*>(QStringLiteral("DirTree_Dir"));
    auto* label = form.findChild<QLabel*>(QStringLiteral("Label_Path"));
    auto* ok = form.findChild<QPushButton*>(QStringLiteral("Button_OK"));
    ASSERT_TRUE(tree && label && ok);
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("Button_Refresh"))->text(), QStringLiteral("刷新"));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("Button_Cancel"))->text(), QStringLiteral("取消"));

    const QString target = tmp.filePath(QStringLiteral("photos/2004"));
    // Runs from the event loop Execute enters, after the form has moved to the preset folder.
    // Capturing by reference holds because Execute returns before the test's locals end.
    QTimer::singleShot(0, &form, [&] {
        EXPECT_EQ(label->text(), target);
        EXPECT_EQ(label->toolTip(), target);
        EXPECT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    ASSERT_TRUE(form.Execute(target));
    // The selected path gets a trailing slash, while the label and CurrentPath show the folder
    // without one.
    EXPECT_EQ(form.SelectedPath(), target + QLatin1Char('/'));

    // A folder that does not exist keeps the last position; Cancel gives false.
    QTimer::singleShot(0, &form, [&] {
        EXPECT_EQ(form.CurrentPath(), target);
        form.findChild<QPushButton*>(QStringLiteral("Button_Cancel"))->click();
    });
    // nowhere does not exist, so the tree stays on target, as the timer checks, and Cancel makes
    // Execute return false.
    EXPECT_FALSE(form.Execute(tmp.filePath(QStringLiteral("nowhere"))));
}

TEST(FrmSelectPathForm, RefreshRereadsAndKeepsTheNode)
{
    QTemporaryDir tmp;
    const QString a = tmp.filePath(QStringLiteral("a"));
    ASSERT_TRUE(QDir().mkpath(a));
    TFrmSelectPathForm form;
    ASSERT_TRUE(form.GoTo(a));
    // The folder is made after a was read. After Refresh the current node is still a, and GoTo can
    // reach the new folder.
    ASSERT_TRUE(QDir().mkpath(tmp.filePath(QStringLiteral("a/new"))));
    form.Button_RefreshClick();
    EXPECT_EQ(form.CurrentPath(), a);
    EXPECT_TRUE(form.GoTo(tmp.filePath(QStringLiteral("a/new"))));

    // The node's folder vanished: refresh falls back to its nearest existing parent.
    ASSERT_TRUE(QDir(tmp.filePath(QStringLiteral("a/new"))).removeRecursively());
    // With a/new gone while selected, Refresh moves back up to a, the nearest folder that still
    // exists.
    form.Button_RefreshClick();
    EXPECT_EQ(form.CurrentPath(), a);
}

// The chooser's tree shows hidden folders too, each with the style's folder icon, and so does the
// tree Refresh builds anew.
TEST(FrmSelectPathForm, TheTreeShowsHiddenFoldersWithTheFolderIcon)
{
    QTemporaryDir tmp;
    for (const char* name : {".hidden", "seen"})
        ASSERT_TRUE(QDir(tmp.path()).mkdir(QString::fromLatin1(name)));
    TFrmSelectPathForm form;
    // The same checks run on the first tree and then on the model Refresh builds anew, so the
    // model is looked up again on each pass rather than kept.
    for (bool refreshed : {false, true}) {
        if (refreshed)
            form.Button_RefreshClick();
        auto* model = qobject_cast<TFolderTreeModel*>(form.findChild<QTreeView*>(QStringLiteral("DirTree_Dir"))->model());
        ASSERT_TRUE(model);
        ASSERT_TRUE(form.GoTo(tmp.path()));
        const QModelIndex level = model->index(tmp.path());
        // fetchMore is called only when the model reports more to fetch, and rows may still arrive
        // later, hence the five-second wait for both entries.
        if (model->canFetchMore(level))
            model->fetchMore(level);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(level) == 2; }, 5000)) << refreshed;
        // .hidden sorts before seen, so row 0 must be the hidden folder and row 1, seen, must
        // carry a non-null folder icon.
        EXPECT_EQ(model->index(0, 0, level).data().toString(), QStringLiteral(".hidden"));
        EXPECT_FALSE(model->index(1, 0, level).data(Qt::DecorationRole).value<QIcon>().isNull());
    }
}

// The folder gone to stays in view while the levels above it are read and fill in around it.
TEST(FrmSelectPathForm, TheFolderGoneToStaysInViewWhileItsLevelsComeIn)
{
    QTemporaryDir tmp;
    // Sixty folders a00 to a59 sort ahead of zz, so in a form 300 pixels high zz sits far below
    // the first screenful and the tree has to scroll to it.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'))));
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("zz")));
    TFrmSelectPathForm form;
    form.resize(360, 300);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* tree = form.findChild<QTreeView*>(QStringLiteral("DirTree_Dir"));
    auto* model = qobject_cast<TFolderTreeModel*>(tree->model());
    const QString target = tmp.filePath(QStringLiteral("zz"));
    ASSERT_TRUE(form.GoTo(target));
    const QModelIndex level = model->index(tmp.path());
    // 61 rows is sixty aNN folders plus zz, so the whole level has been read before the visibility
    // check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(level) == 61; }, 5000));
    // The target row's rectangle must lie inside the viewport after loading, so rows filled in
    // above it must not have pushed it out of view.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->viewport()->rect().contains(tree->visualRect(model->index(target))); }, 2000));
    EXPECT_EQ(form.CurrentPath(), target);
}

TEST(EnableControl, ColoursEditableKindsAndOnlyTogglesOthers)
{
    QComboBox combo;
    QSpinBox spin;
    QPlainTextEdit memo;
    QLineEdit folder, plain;
    // MarkFolderEdit makes this line edit one of the coloured kinds for EnableControl, unlike
    // plain, which is only enabled or disabled.
    MarkFolderEdit(&folder);
    QPushButton button;
    for (bool on : {false, true}) {
        // Enabled and disabled controls get different base colours, and both the Active and
        // Disabled palette groups are set, so the colour shows whichever state the widget is drawn
        // in.
        const QColor want = on ? QColor(244, 168, 138) : QColor(201, 201, 201);
        for (QWidget* w : std::initializer_list<QWidget*>{&combo, &spin, &memo, &folder}) {
            EnableControl(w, on);
            EXPECT_EQ(w->isEnabled(), on);
            EXPECT_EQ(w->palette().color(QPalette::Active, QPalette::Base), want) << w->metaObject()->className();
            EXPECT_EQ(w->palette().color(QPalette::Disabled, QPalette::Base), want);
        }
        // plain's base colour is taken on each pass so the check shows EnableControl left it
        // unchanged.
        const QColor before = plain.palette().color(QPalette::Active, QPalette::Base);
        EnableControl(&plain, on);
        EnableControl(&button, on);
        EXPECT_EQ(plain.isEnabled(), on);
        EXPECT_EQ(button.isEnabled(), on);
        EXPECT_EQ(plain.palette().color(QPalette::Active, QPalette::Base), before);
    }
}

TEST(OpenImageDialog, FilterMultiSelectAndPreview)
{
    // The pipe list yields 14 name filters. The indexes below pin the places of the all-graphics,
    // JPEG, pixmap, HEIF and WebP entries, so reordering the list breaks them.
    const QStringList filters = NameFiltersFromPipeList(kOpenImageFilter);
    ASSERT_EQ(filters.size(), 14);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("All graphics (*.tif *.TIF *.tiff *.TIFF *.jpg")));
    EXPECT_EQ(filters[2], QStringLiteral("JPEG Bitmap (JPG;JPEG;JPE) (*.jpg *.JPG *.jpeg *.JPEG *.jpe *.JPE)"));
    EXPECT_TRUE(filters[11].startsWith(QStringLiteral("Portable Pixmap, GreyMap, BitMap (PXM;PPM;PGM;PBM) (*.pxm")));
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.heic *.HEIC")));
    EXPECT_TRUE(filters[12].startsWith(QStringLiteral("HEIF (HEIC;HEIF;HIF;AVIF) (*.heic")));
    EXPECT_TRUE(filters[13].startsWith(QStringLiteral("WebP (WEBP) (*.webp")));

    QTemporaryDir tmp;
    // An upper-case .JPG name on a 400x200 picture: the preview must still load it and keep its
    // 2:1 shape.
    const QString pic = tmp.filePath(QStringLiteral("P1.JPG"));
    QImage img(400, 200, QImage::Format_RGB888);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(pic, "JPEG"));

    TOpenImageDialog dlg;
    EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(dlg.previewOn());
    dlg.showPreview(pic);
    ASSERT_FALSE(dlg.previewLabel()->pixmap().isNull());
    // The preview is scaled to at most 200 wide, and a 400x200 source must keep its width at twice
    // its height.
    const QSize shown = dlg.previewLabel()->pixmap().size();
    EXPECT_LE(shown.width(), 200);
    EXPECT_EQ(shown.width(), shown.height() * 2) << "aspect kept";
    // With preview off, showPreview leaves the pixmap empty instead of loading; a missing file
    // leaves it empty as well.
    dlg.setPreviewOn(false);
    dlg.showPreview(pic);
    EXPECT_TRUE(dlg.previewLabel()->pixmap().isNull());
    dlg.showPreview(tmp.filePath(QStringLiteral("not-there.jpg")));
    EXPECT_TRUE(dlg.previewLabel()->pixmap().isNull());
}
