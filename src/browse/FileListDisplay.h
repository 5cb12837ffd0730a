#pragma once
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace kx::settings {
class TVxRegistryControl;
}
namespace kx::imaging {
class ThumbGrid;
}

namespace kx::browse {

class TShellList;

// The list-mode settings of the folder view (names or thumbnails) and their switching, filling,
// re-selection and refresh. The name list is the master; the grid mirrors it entry by entry.
class TFileListDisplay : public QObject {
    Q_OBJECT
public:
    explicit TFileListDisplay(kx::settings::TVxRegistryControl& registry) : registry_(&registry) {}

    // Reads section "FileListClass"; a size index outside 1..7 reads as 3.
    void LoadSettings();
    // Each setter writes only when the value changes; sizes outside 1..7 are refused.
    void SetDCFunc(int value);
    void SetThumbSizeIndex(int index);
    void ToggleThumbModeOnStartup();

    // Cell size of a thumbnail size index: (n + 1) * 20 by (n + 1) * 15 pixels.
    static int CellWidth(int index) { return (index + 1) * 20; }
    static int CellHeight(int index) { return (index + 1) * 15; }

    // ---- The controls (the grid's parent is the file-list pane) ----
    TShellList* NameList = nullptr;            // ShellList_MainWindow
    kx::imaging::ThumbGrid* Grid = nullptr;    // FileList_Thumbnails
    kx::imaging::ThumbGrid* Strip = nullptr;   // the full-screen strip, when it exists
    bool* SelectionEventsOn = nullptr;         // the main window's flag

    // ---- Operations ----
    void ShowThumbnails();
    void ShowNames();
    void FillGrid();
    void KeepOnlyFocused();
    void UnselectAll();
    void ScrollGridToSelected();
    // Re-reads the folder keeping the selection: the names and the shown one are noted here,
    // and Refreshed puts them back once the list has the new names.
    void RefreshKeepingSelection();
    void Refreshed();
    void DoubleClick();
    // The grid's own selection event: copy its states to the names and show the clicked entry.
    void GridSelectionChanged(int clicked, bool slideShowRunning);
    // Multi-line rows of the grid.
    void SetMultiLine(bool on);
    void UpdateColumns();
    // A new thumbnail size for the main grid (rebuilds it).
    void ChangeThumbSize(int index);
    // The hint of a grid entry: the name, CR LF and the info text (only the name without one).
    static QString HintText(const QString& name, const QString& info);

signals:
    // The main window shows the selected entry (forced: even when it is the one shown).
    void showSelectedRequested(bool force);
    // The main window clears the picture and shows nothing.
    void clearPictureRequested();
    void toggleFullScreenRequested();
    // The double click's basket function: the picture shown, when one is loaded, goes there.
    void addShownToBasketRequested();
    // The full-screen strip is hidden and shown again.
    void refillStripRequested();

public:
    // What a double click on a name or a grid cell does ("DCFunc"; other stored values act as
    // the full-screen switch).
    enum DoubleClickFunction : int {
        kDCFullScreen = 0,   // full screen / window
        kDCAddToBasket = 1,  // put the file into the basket
    };
    // Which of the two views lists the folder.
    enum ListMode : int {
        kNameList = 0,
        kThumbnailGrid = 1,
    };

    bool MultiLine = false;
    int DCFunc = kDCFullScreen;
    bool ThumbModeOnStartup = false;
    bool HintEnabled = true;
    bool RefreshPending = false;
    ListMode Mode = kNameList;
    int ThumbSizeIndex = 3;

private:
    struct EventsOff {
        explicit EventsOff(bool* flag) : flag_(flag), old_(flag ? *flag : true) { if (flag_) *flag_ = false; }
        ~EventsOff() { if (flag_) *flag_ = old_; }
        bool* flag_;
        bool old_;
    };
    kx::settings::TVxRegistryControl* registry_;
    QString keptCurrent_;
};

} // namespace kx::browse
