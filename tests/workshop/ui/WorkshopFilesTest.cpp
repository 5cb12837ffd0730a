// Loading, saving and deleting the workshop's picture: the work runs on a worker while the window
// stays live and takes no second job, and a deletion asks first and removes the picture on screen.
#include "WorkshopUiFixture.h"

#include "imaging/DisplayCopy.h"
#include "imaging/ImageView.h"

#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTest>

namespace kx::workshop::test {
namespace {

// Searches the menu depth first, submenus included. It returns the first action whose text matches
// exactly, or nullptr.
QAction* findAction(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction* found = findAction(a->menu(), text))
                return found;
    }
    return nullptr;
}

// Counts the paints the view gets while the workshop has a job running.
struct PaintsWhileBusy : QObject {
    // Installs itself on the viewport, where the paints arrive, not on the window.
    explicit PaintsWhileBusy(TFrmGlowbench_Main& w) : workshop(w) { w.View().viewport()->installEventFilter(this); }
    // Returning false lets every paint through. Only paints that arrive while Busy() is true are
    // counted.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && workshop.Busy())
            ++count;
        return false;
    }
    TFrmGlowbench_Main& workshop;
    int count = 0;
};

class WorkshopFilesTest : public WorkshopUiTest {
protected:
    // A picture whose decode takes long enough to be seen running.
    QString bigPicture()
    {
        // 4000 × 3000 pixels, written into the test folder next to the fixture's two pictures.
        return writeJpeg(QStringLiteral("big.jpg"), kx::imaging::test::smoothBitmap(4000, 3000));
    }
};

TEST_F(WorkshopFilesTest, TheWindowPaintsAndAnswersWhileABigPictureLoadsAndTakesNoSecondJob)
{
    const QString big = bigPicture();
    workshop->FileList().AddFiles({big});
    PaintsWhileBusy paints(*workshop);
    bool answered = false;
    bool loadedWhenAnswered = true;
    // A zero-delay timer fires only when the window's thread runs its event loop again. If it
    // fires while the load is still out, the decode is not on that thread. The forced repaint then
    // counts as a paint while busy.
    QTimer::singleShot(0, workshop.get(), [&] {
        answered = true;
        loadedWhenAnswered = workshop->CurrentFile() == big;
        workshop->View().viewport()->repaint();
    });
    QList<bool> loads;
    // Records each pictureLoaded signal, so a second load started inside the first would show up
    // as a second entry.
    QObject::connect(workshop.get(), &TFrmGlowbench_Main::pictureLoaded, workshop.get(), [&](bool ok) { loads << ok; });

    // Index 2 is the big picture after the fixture's two. The call returns with the load still
    // running.
    workshop->FileList().Select(2);
    ASSERT_TRUE(workshop->Busy());
    EXPECT_EQ(workshop->CurrentFile(), paths[0]) << "the shown picture stays until the new one is there";
    // Every command on the picture or its file is refused meanwhile.
    EXPECT_FALSE(workshop->LoadFile(paths[1]));
    EXPECT_FALSE(workshop->SaveNumbered());
    workshop->Rotate(kx::imaging::Turn::Half);
    EXPECT_FALSE(workshop->RunAdjustment(TFrmGlowbench_Main::Adjustment::AutoExposure));
    // Rotate and Revert return nothing, so their refusal shows only in the counter staying at 0.
    workshop->Revert();
    EXPECT_EQ(workshop->ModificationCounter(), 0);
    auto menu = workshop->BuildPopupMenu();
    // Each popup item that acts on the picture or its file is looked up by its exact caption and
    // must be disabled. A caption that no longer matches gives nullptr.
    for (const char* item : {"载入下幅图片", "文件名递增添加序号保存", "从硬盘文件中重新载入图像", "从硬盘中删除文件", "顺时针90度"})
        EXPECT_FALSE(findAction(menu.get(), QString::fromUtf8(item))->isEnabled()) << item;

    // Waits, up to the job deadline, for the timer to fire.
    KX_WAIT_TRUE(answered, kJobDeadlineMs);
    EXPECT_FALSE(loadedWhenAnswered) << "the window's thread waited for the decode";
    EXPECT_GT(paints.count, 0);
    settle();
    EXPECT_EQ(loads, QList<bool>{true}) << "one load, never a second one inside it";
    EXPECT_EQ(workshop->CurrentFile(), big);
    EXPECT_EQ(workshop->Picture().size(), QSize(4000, 3000));
    // The folder holds the fixture's two pictures and big.jpg. A fourth file would mean a refused
    // save had gone through.
    EXPECT_EQ(QFileInfo(paths[0]).dir().entryList(QDir::Files).size(), 3) << "nothing was saved";
}

// The picture a load brings is already reduced to its size on screen when it reaches the window,
// so its first paint only copies pixels; the copy is the one the view would make for itself, and
// a picture shown at 100 % or more needs none.
TEST_F(WorkshopFilesTest, ALoadedPictureArrivesReducedToItsSizeOnScreen)
{
    struct Case {
        GlowbenchZoomMode mode;
        double fixedPercent;
        bool reduced;
    };
    // Fit and 25 % show the picture smaller than its pixels, so they expect a copy. 150 % and
    // actual size show it at 100 % or more, so they expect none.
    const Case cases[] = {
        {GlowbenchZoomMode::FitWindow, 100, true},
        {GlowbenchZoomMode::Fixed, 25, true},
        {GlowbenchZoomMode::Fixed, 150, false},
        {GlowbenchZoomMode::ActualSize, 100, false},
    };
    for (const Case& c : cases) {
        // Tags failures with one number: the mode times 1000 plus the percent.
        SCOPED_TRACE(int(c.mode) * 1000 + int(c.fixedPercent));
        workshop->SetZoomMode(c.mode, c.fixedPercent);
        QImage copyAtLoad;
        QSize shownAtLoad;
        // The handler runs when the load completes, before any paint, so it reads what the load
        // handed over.
        auto conn = QObject::connect(workshop.get(), &TFrmGlowbench_Main::pictureLoaded, workshop.get(), [&](bool ok) {
            ASSERT_TRUE(ok);
            // Seen before the window had a chance to paint.
            copyAtLoad = workshop->View().scaledCopy();
            shownAtLoad = workshop->View().displayedSize();
        });
        // Revert reloads the current file from disk through the same load path, which emits
        // pictureLoaded.
        workshop->Revert();
        settle();
        // Disconnected each round so the next case's reload does not write into this round's
        // locals, which go out of scope.
        QObject::disconnect(conn);
        ASSERT_TRUE(shownAtLoad.isValid());
        if (!c.reduced) {
            EXPECT_TRUE(copyAtLoad.isNull());
            continue;
        }
        EXPECT_LT(shownAtLoad.width(), workshop->Picture().width());
        ASSERT_EQ(copyAtLoad.size(), shownAtLoad);
        // The copy handed over must equal what displayCopy makes from the full picture at that
        // size, so the view draws the same pixels either way.
        EXPECT_TRUE(copyAtLoad == kx::imaging::displayCopy(workshop->Picture(), shownAtLoad));
        // The first paint shows that copy instead of reducing the picture again.
        workshop->View().viewport()->grab();
        // Equal cache keys mean the view kept the image it got at load instead of scaling a new
        // one during the grab.
        EXPECT_EQ(workshop->View().scaledCopy().cacheKey(), copyAtLoad.cacheKey());
    }
}

TEST_F(WorkshopFilesTest, AThumbnailChosenDuringALoadIsLoadedAfterIt)
{
    const QString big = bigPicture();
    workshop->FileList().AddFiles({big});
    QStringList loaded;
    QObject::connect(workshop.get(), &TFrmGlowbench_Main::pictureLoaded, workshop.get(), [&] { loaded << workshop->CurrentFile(); });
    // While the big picture loads, later choices wait. Choosing it again adds nothing, and only
    // the last choice, index 1, loads once the first load is done.
    workshop->FileList().Select(2);
    workshop->FileList().Select(1);
    workshop->FileList().Select(2);   // the picture already on its way: nothing more to do
    workshop->FileList().Select(1);
    settle();
    EXPECT_EQ(loaded, (QStringList{big, paths[1]}));
    EXPECT_EQ(workshop->CurrentFile(), paths[1]);
    EXPECT_EQ(workshop->FileList().CurrentIndex(), 1);
}

TEST_F(WorkshopFilesTest, ClosingDuringALoadStopsItAndCloses)
{
    // The load is started and still running when the Escape keys arrive.
    workshop->FileList().AddFiles({bigPicture()});
    workshop->FileList().Select(2);
    ASSERT_TRUE(workshop->Busy());
    QTest::keyClick(workshop.get(), Qt::Key_Escape);   // the histogram first
    QTest::keyClick(workshop.get(), Qt::Key_Escape);
    KX_WAIT_TRUE(!workshop->isVisible(), kJobDeadlineMs);
    // Closing must end the job, and the stopped decode must not replace the picture shown.
    EXPECT_FALSE(workshop->Busy());
    EXPECT_EQ(workshop->CurrentFile(), paths[0]) << "the stopped load left the picture as it was";
}

TEST_F(WorkshopFilesTest, ASecondSaveDuringASaveIsRefusedAndClosingWaitsForIt)
{
    // One change gives the save something to write.
    ASSERT_TRUE(brighten(*this, *workshop, 40));
    const QImage adjusted = workshop->Picture();
    QList<bool> saves;
    QObject::connect(workshop.get(), &TFrmGlowbench_Main::pictureSaved, workshop.get(), [&](bool ok) { saves << ok; });
    // Any question that appears is answered No. The empty list checked below shows that none
    // appeared.
    MessageBoxAnswerer answer(QMessageBox::No);
    // The first save starts on the worker and returns true. The next two are refused while it
    // runs.
    ASSERT_TRUE(workshop->SaveUnderName());
    EXPECT_FALSE(workshop->SaveUnderName());
    EXPECT_FALSE(workshop->SaveNumbered());
    workshop->close();
    EXPECT_TRUE(workshop->isVisible()) << "the save in hand ends first";
    KX_WAIT_TRUE(!workshop->isVisible(), kJobDeadlineMs);
    EXPECT_EQ(saves, QList<bool>{true});
    EXPECT_TRUE(answer.texts().isEmpty()) << "saved: nothing left to ask about";
    const auto reread = kx::imaging::decodeFile(paths[0]);
    ASSERT_TRUE(reread.ok());
    // A mean difference under 2 allows for JPEG loss while still telling the brightened picture
    // from the original.
    EXPECT_LT(kx::imaging::test::meanAbsDiff(reread.bitmap, adjusted), 2.0);
    // The refused numbered save must not have written a copy.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("first_(001).jpg"))));
}

TEST_F(WorkshopFilesTest, YesToSavingBeforeTheNextPictureSavesOnTheWorkerThenLoads)
{
    ASSERT_TRUE(brighten(*this, *workshop, 40));
    const QByteArray before = fileBytes(paths[0]);
    // Yes to the save question makes the next-picture command save first. Busy right after the
    // call shows the save runs on the worker.
    MessageBoxAnswerer answer(QMessageBox::Yes);
    workshop->NextPicture();
    EXPECT_TRUE(workshop->Busy());
    settle();
    // Exactly one question with this wording, trailing spaces included.
    EXPECT_EQ(answer.texts(), QStringList{QStringLiteral("图像已被修改，是否保存？   ")});
    EXPECT_NE(fileBytes(paths[0]), before);
    EXPECT_EQ(workshop->CurrentFile(), paths[1]);
    EXPECT_EQ(workshop->FileList().CurrentIndex(), 1);
}

// ---------------------------------------------------------------------------------------------
// Deleting

class WorkshopDeleteTest : public WorkshopUiTest {
protected:
    void SetUp() override
    {
        WorkshopUiTest::SetUp();
        // The trash follows XDG_DATA_HOME, so each test points it inside its temporary folder. The
        // old value, or its absence, is kept for TearDown.
        m_oldData = qgetenv("XDG_DATA_HOME");
        m_hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("share"))));
    }
    void TearDown() override
    {
        if (m_hadData)
            qputenv("XDG_DATA_HOME", m_oldData);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString trashed(const QString& path) const
    {
        // Where a trashed file lands in the freedesktop layout: Trash/files inside the redirected
        // data folder, under its own name.
        return dir.filePath(QStringLiteral("share/Trash/files/") + QFileInfo(path).fileName());
    }
    // The file menu's delete, with Shift held or not while it is chosen.
    void chooseDelete(bool shift)
    {
        // Shift held while the action is triggered asks for permanent removal instead of the
        // trash, as the cases below show.
        if (shift)
            QTest::keyPress(workshop->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
        auto menu = workshop->BuildPopupMenu();
        QAction* del = findAction(menu.get(), QStringLiteral("从硬盘中删除文件"));
        ASSERT_NE(del, nullptr);
        ASSERT_TRUE(del->isEnabled());
        del->trigger();
        if (shift)
            QTest::keyRelease(workshop->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
        // Lets the deletion and the load of the next picture finish.
        settle();
    }

private:
    QByteArray m_oldData;
    bool m_hadData = false;
};

struct DeleteCase {
    bool shift;
    QMessageBox::StandardButton answer;
    const char* question;
    // gone: the file left its place. inTrash: the file now sits in the redirected trash.
    bool gone, inTrash;
};

class WorkshopDeleteQuestionTest : public WorkshopDeleteTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(WorkshopDeleteQuestionTest, DeletingAsksAsTheMainWindowAsks)
{
    const DeleteCase c = GetParam();
    MessageBoxAnswerer answer(c.answer);
    chooseDelete(c.shift);
    ASSERT_EQ(answer.texts(), QStringList{QString::fromUtf8(c.question)});
    EXPECT_EQ(answer.captions().value(0), QStringLiteral("确认文件删除"));
    EXPECT_EQ(!QFileInfo::exists(paths[0]), c.gone);
    EXPECT_EQ(QFileInfo::exists(trashed(paths[0])), c.inTrash);
    EXPECT_EQ(workshop->FileList().Count(), c.gone ? 1 : 2);
    EXPECT_EQ(workshop->CurrentFile(), c.gone ? paths[1] : paths[0]);
}

// Without Shift the question offers the trash, and Yes moves the file there. With Shift it offers
// permanent deletion, and Yes removes the file outright. No leaves the file, the two-file strip
// and the picture shown as they were.
INSTANTIATE_TEST_SUITE_P(
    Answers, WorkshopDeleteQuestionTest,
    ::testing::Values(DeleteCase{false, QMessageBox::Yes, "确实要把这 1 个文件放入回收站吗?", true, true},
                      DeleteCase{false, QMessageBox::No, "确实要把这 1 个文件放入回收站吗?", false, false},
                      DeleteCase{true, QMessageBox::Yes, "确实要永久删除这 1 个文件吗?", true, false},
                      DeleteCase{true, QMessageBox::No, "确实要永久删除这 1 个文件吗?", false, false}));

TEST_F(WorkshopDeleteTest, ATrashThatRefusesIsReportedAndTheFileStays)
{
    // A file where the data folder should be: no trash can be made.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Points the data folder below a plain file, so the trash folder cannot be created.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("blocker/share"))));
    MessageBoxAnswerer answer(QMessageBox::Yes);
    chooseDelete(false);
    // Two boxes: the delete question answered Yes, then an error that names the file.
    ASSERT_EQ(answer.texts().size(), 2);
    EXPECT_EQ(answer.captions().value(1), QStringLiteral("错误"));
    EXPECT_TRUE(answer.texts()[1].contains(paths[0])) << qPrintable(answer.texts()[1]);
    EXPECT_TRUE(QFileInfo::exists(paths[0]));
    EXPECT_EQ(workshop->FileList().Count(), 2);
    EXPECT_EQ(workshop->CurrentFile(), paths[0]);
    EXPECT_TRUE(workshop->Loaded());
}

TEST_F(WorkshopDeleteTest, ThePictureOnScreenIsDeletedWhenTheStripSelectionMovedAway)
{
    // The strip's selection can differ from the picture shown (a refused switch puts it back later).
    workshop->FileList().SetCurrentSilently(1);
    MessageBoxAnswerer answer(QMessageBox::Yes);
    chooseDelete(true);
    EXPECT_FALSE(QFileInfo::exists(paths[0]));
    EXPECT_TRUE(QFileInfo::exists(paths[1]));
    EXPECT_EQ(workshop->FileList().Files(), QStringList{paths[1]});
    EXPECT_EQ(workshop->CurrentFile(), paths[1]);
}

} // namespace
} // namespace kx::workshop::test
