#pragma once
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class QTimer;

namespace kx::browse {

class TFrmMain;
class TMainBrowser;
class TWaitCursor;

// Which entry of the name list is selected and how its picture gets shown: stepping through the
// folder, selecting one entry, following the user's selection in the list, and the picture
// commands that hold the window's ready state while they change the shown picture (zoom, the
// double click, the fit applied again after the view area changed).
class TMainSelection : public QObject {
    Q_OBJECT
public:
    TMainSelection(TMainBrowser& browser, TFrmMain& window);
    ~TMainSelection() override;

    // The file list's switch for the selection events its own changes cause.
    bool* EventsOnFlag() { return &eventsOn_; }
    // The folder was listed again: no entry counts as shown.
    void ForgetShown() { lastShown_ = -1; }

    // Asks the display for the selected entry's picture and shows it once it has come; a newer
    // selection replaces a picture still on its way.
    void ShowSelected(bool force);
    // A picture asked for is still being decoded.
    bool PictureOnItsWay() const { return !showing_.isEmpty(); }
    // Selects only this entry of the list (and the grid), focuses it and shows it.
    void SelectEntry(int index);
    // Selects index (the grid follows) and shows it, without unselecting the others first.
    void SelectAndShow(int index, bool force);
    void NameListSelectionChanged();
    void Step(bool next);
    void FirstPicture();
    void LastPicture();

    void ZoomIn();
    void ZoomOut();
    void ToggleActualSize();
    void PictureDoubleClicked(QPoint viewPos, QSize viewSize);
    void PictureOperation(const std::function<void()>& operation);
    // The view area changed: the zoom mode is applied again once the layout has settled.
    void ScheduleRefit();

private:
    void refitPicture();
    void requestPicture(const QString& path, bool waitCursor);
    void pictureCame(const QString& path, int result);
    // Ready again, and what waited for it served.
    void endOperation();
    void pendingLoadFinished();

    TMainBrowser& b_;
    TFrmMain& w_;
    QTimer* refit_ = nullptr;
    bool eventsOn_ = true;
    // The picture asked of the display and not come yet; empty when none is on its way.
    QString showing_;
    bool showForced_ = false;
    bool refitting_ = false;
    // A picture operation waits for its decode before the window is ready again.
    bool holdingReady_ = false;
    std::unique_ptr<TWaitCursor> waitCursor_;
    int lastShown_ = -1;
    // The next picture is decoded ahead once the one a step selected is shown.
    bool preloadNext_ = false;
};

} // namespace kx::browse
