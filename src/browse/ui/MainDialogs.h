#pragma once
#include <QObject>
#include <QString>

namespace kx::browse {

class TFrmMain;
class TMainBrowser;

// The dialogs the main window opens and the file commands that ask first: the about box, the
// help, the open-picture dialog, the folder chooser, deleting and renaming the selection.
// Each dialog runs inside the window's busy bracket, so a folder change waits for it.
class TMainDialogs : public QObject {
    Q_OBJECT
public:
    TMainDialogs(TMainBrowser& browser, TFrmMain& window);

    void ShowAbout();
    // Opens the help pages beside the program with the desktop's handler, else shows them in
    // TFrmKaleidopixHelp, which also says when they are missing.
    void ShowHelp();
    static QString HelpFilePath();
    // The open-picture dialog; the chosen picture is opened like a hand-over.
    void OpenPicture();
    // "切换到另一文件夹": the folder chooser, then the tree goes there.
    void ChooseOtherFolder();
    void DeleteSelected(bool fromBasket, bool permanent);
    // In place for one entry of the name list; the batch rename tool otherwise.
    void RenameSelected(bool shift);

signals:
    void batchRenameRequested();

private:
    TMainBrowser& b_;
    TFrmMain& w_;
};

} // namespace kx::browse
