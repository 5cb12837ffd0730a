#pragma once
#include <QObject>
#include <QPoint>
#include <QSize>
#include <functional>

class QTimer;

namespace kx::browse {

class TFrmMain;
class TMainBrowser;

// Which entry of the name list is selected and how its picture gets shown: stepping through the
// folder, selecting one entry, following the user's selection in the list, and the picture
// commands that hold the window's ready state while they change the shown picture (zoom, the
// double click, the fit applied again after the view area changed).
class TMainSelection : public QObject {
    Q_OBJECT
public:
    TMainSelection(TMainBrowser& browser, TFrmMain& window);

    // The file list's switch for the selection events its own changes cause.
    bool* EventsOnFlag() { return &eventsOn_; }
    // The folder was listed again: no entry counts as shown.
    void ForgetShown() { lastShown_ = -1; }

    void ShowSelected(bool force);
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

    TMainBrowser& b_;
    TFrmMain& w_;
    QTimer* refit_ = nullptr;
    bool eventsOn_ = true;
    bool showing_ = false;
    bool reshow_ = false;
    int lastShown_ = -1;
    // The next picture is decoded ahead once the one a step selected is shown.
    bool preloadNext_ = false;
};

} // namespace kx::browse
