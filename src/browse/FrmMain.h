#pragma once
#include <QMainWindow>
#include <QString>
#include <QStringList>

namespace kx::browse {

class TMainBrowser;

// The program's main window. This part holds its start-up and shut-down duties: the caption,
// the ready and busy guards, the hand-over from a second instance and the open-file request,
// the first show, the layout read at start and the close sequence. The browsing panes connect
// to navigateRequested / refreshRequested to go to the requested folder and select the file.
//
// Test hook: with the environment variable KALEIDOPIX_TRACE_HANDOVER=1 the window prints one
// line to stdout for every open-file request it runs:
//   open-file<TAB><folder with trailing '/'><TAB><file name><TAB>navigate|refresh
// one for every hand-over it drops: dropped<TAB><reason>, and one for every picture the
// browsing panes show: shown<TAB><full path>.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    static const QString kCaption;

    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    // Ready: input and hand-overs are served at once. Busy: a tool window is open.
    bool Ready() const { return ready_; }
    void SetReady(bool on) { ready_ = on; }
    bool Busy() const { return busy_; }
    void SetBusy(bool on) { busy_ = on; }
    bool SlideShowRunning() const;
    bool FullScreenMode() const;
    // True while the folder tree or the file list edits a name in place.
    bool EditingLabel() const { return editingLabel_; }
    void SetEditingLabel(bool on) { editingLabel_ = on; }

    const QString& CurrentFolder() const { return currentFolder_; }
    void SetCurrentFolder(const QString& folder);
    // The file to select after the next listing, set by an open-file request.
    const QString& FileToSelectFolder() const { return selectFolder_; }
    const QString& FileToSelectName() const { return selectName_; }
    void ClearFileToSelect();
    bool StartedWithFile() const { return startedWithFile_; }
    void ClearStartedWithFile() { startedWithFile_ = false; }
    const QStringList& RecentFolders() const { return recentFolders_; }

    // The picture or folder named on the command line, opened when the window is first shown.
    void SetCommandLineFile(const QString& path) { commandLineFile_ = path; }

    // Start-up preparation of the window (ready, not busy, caption).
    void PrepareAtStart();
    // Sections "MainWindow" and "DirArea": window size and place, recent folders.
    void LoadLayout();

    // Runs the open-file request: the folder and name of an existing file are remembered and
    // the listing goes there and selects it; an existing folder is listed with nothing selected.
    void OpenFileRequest(const QString& path);

    // The main window frees the program-wide objects when it goes (only the start sequence's
    // window does; others, as in tests, leave them alone).
    void SetOwnsProgramObjects(bool on) { ownsProgramObjects_ = on; }

    // The browsing panes, menus and keys of this window.
    TMainBrowser* Browser() const { return browser_; }

    // One line of the test hook above (nothing unless it is switched on).
    void Trace(const QString& line) const;

public slots:
    // A message number from a later instance; only the hand-over message is served.
    void HandOverMessage(quint32 message);
    void ReceiveHandOver();
    // The exit command: no close checks, the application ends at once.
    void ExitApplication();

signals:
    // Go to this folder (with trailing '/') and select FileToSelectName after listing it.
    void navigateRequested(const QString& folder);
    // Re-list the current folder and select FileToSelectName.
    void refreshRequested();
    // Stop the running slide show (closing the window).
    void stopSlideShowRequested();
    // Bring the full-screen view forward (hand-over while in full-screen mode).
    void fullScreenToFrontRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BringToFront();

    bool ready_ = false;
    bool busy_ = false;
    bool editingLabel_ = false;
    bool shownOnce_ = false;
    bool startedWithFile_ = false;
    bool ownsProgramObjects_ = false;
    QString currentFolder_;
    QString selectFolder_;
    QString selectName_;
    QString commandLineFile_;
    QStringList recentFolders_;
    TMainBrowser* browser_ = nullptr;
};

} // namespace kx::browse
