// Tool windows open through the one bracket of the main window: busy while open, the selection
// or the basket handed over, a folder change that arrived meanwhile served afterwards.
#include "BrowsingFixture.h"
#include "support/WaitFor.h"
#include "browse/ShellList.h"
#include "browse/ToolWindowHost.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace kx::browse::test {
namespace {

// A tool window that runs `whileOpen` once it is shown, then closes with OK.
class FakeTool : public QDialog {
public:
    FakeTool(QWidget* owner, QStringList files, std::function<void(FakeTool&)> whileOpen)
        : QDialog(owner), Files(std::move(files)), whileOpen_(std::move(whileOpen))
    {
    }
    QStringList Files;

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // A zero-time timer defers whileOpen until the dialog's own event loop is running, so by
        // then the tool is the active modal widget the test looks for.
        QTimer::singleShot(0, this, [this] {
            if (whileOpen_)
                whileOpen_(*this);
            // Closing with accept() is why OpenToolWindow returns QDialog::Accepted in the first
            // test.
            accept();
        });
    }

private:
    std::function<void(FakeTool&)> whileOpen_;
};

TEST_F(Browsing, ToolWindowsGetTheSelectionOrTheBasketAndRunWhileBusy)
{
    showOnFolder();
    b->ShellList()->clearSelection();
    b->ShellList()->SetSelected(2, true);
    b->ShellList()->SetSelected(0, true);
    // Turning the confirmation off lets Add put b.jpg in the basket without a prompt. The final
    // check expects the flag back on once a tool has taken the basket's files.
    Objects().ImageBasket->AskBeforeAdding = false;
    Objects().ImageBasket->Add(folder + "b.jpg");
    Objects().ImageBasket->AskBeforeAdding = false;

    // Selecting rows 2 and 0 hands over a.jpg and c.jpg in list order, the basket hands over
    // b.jpg, and None hands over nothing.
    const struct {
        ToolFiles source;
        QStringList expected;
    } cases[] = {
        {ToolFiles::Selection, {folder + "a.jpg", folder + "c.jpg"}},
        {ToolFiles::Basket, {folder + "b.jpg"}},
        {ToolFiles::None, {}},
    };
    for (const auto& c : cases) {
        QStringList seen;
        bool busyMeanwhile = false;
        bool modal = false;
        QWidget* owner = nullptr;
        // The factory receives the owner and the files; capturing both shows that the main window
        // owns the tool and which files reached it.
        const int result = OpenToolWindow(*b, c.source, [&](QWidget* o, const QStringList& files) {
            owner = o;
            return std::make_unique<FakeTool>(o, files, [&](FakeTool& tool) {
                seen = tool.Files;
                // Busy is read from inside the open tool, and the check after the call shows the
                // bracket ended.
                busyMeanwhile = window->Busy();
                modal = QApplication::activeModalWidget() == &tool;
            });
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(seen, c.expected) << int(c.source);
        EXPECT_TRUE(busyMeanwhile) << int(c.source);
        EXPECT_TRUE(modal) << int(c.source);
        EXPECT_EQ(owner, window.get());
        EXPECT_FALSE(window->Busy()) << int(c.source);
    }
    EXPECT_TRUE(Objects().ImageBasket->AskBeforeAdding) << "a tool took the basket's files";
}

TEST_F(Browsing, FolderChangeWhileAToolWindowIsOpenIsServedWhenItCloses)
{
    showOnFolder();
    ASSERT_EQ(b->ShellList()->Count(), 3);
    int countMeanwhile = -1;
    // The new file is written while the tool is open. The test waits until the display marks a
    // refresh as pending and records that the list still has three entries, then expects the
    // fourth to be listed after the tool closes.
    OpenToolWindow(*b, ToolFiles::Selection, [&](QWidget* owner, const QStringList& files) {
        return std::make_unique<FakeTool>(owner, files, [&](FakeTool&) {
            writeJpeg(folder + "d.jpg");
            KX_WAIT_TRUE(Objects().FileListDisplay->RefreshPending, 5000);
            countMeanwhile = b->ShellList()->Count();
        });
    });
    EXPECT_EQ(countMeanwhile, 3) << "nothing is listed again while the tool is open";
    waitListed();
    EXPECT_FALSE(Objects().FileListDisplay->RefreshPending);
    EXPECT_EQ(b->ShellList()->Count(), 4);
    EXPECT_FALSE(window->Busy());
}

TEST_F(Browsing, BusyEndsAlsoWhenAToolWindowFails)
{
    showOnFolder();
    // A refresh is marked pending by hand and a file is added, to show that even when the factory
    // throws, the bracket both clears busy and serves the waiting refresh.
    Objects().FileListDisplay->RefreshPending = true;
    writeJpeg(folder + "d.jpg");
    EXPECT_THROW(OpenToolWindow(*b, ToolFiles::Selection,
                                [&](QWidget*, const QStringList&) -> std::unique_ptr<QDialog> {
                                    throw std::runtime_error("tool could not start");
                                }),
                 std::runtime_error);
    EXPECT_FALSE(window->Busy());
    waitListed();
    EXPECT_FALSE(Objects().FileListDisplay->RefreshPending);
    EXPECT_EQ(b->ShellList()->Count(), 4);
}

} // namespace
} // namespace kx::browse::test
