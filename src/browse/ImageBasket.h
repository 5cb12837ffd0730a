#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace kx::settings {
class TVxRegistryControl;
}
namespace kx::imaging {
class ThumbGrid;
}

namespace kx::browse {

// The questions the basket puts to the user; these show message boxes, tests answer themselves.
class TImageBasketQuestions {
public:
    virtual ~TImageBasketQuestions() = default;
    // Whether to empty the basket before an addition: QMessageBox::Yes, No or Cancel.
    virtual int Ask(const QString& text, const QString& caption);
    virtual void Warn(const QString& text, const QString& caption);
};

// The image basket: pictures gathered from any folders for one run, shown in the side bar's grid
// and mirrored in the full-screen EXIF window's grid. Holds the basket's settings and performs
// every change on both grids together.
class TImageBasket : public QObject {
    Q_OBJECT
public:
    // Reads section "ImageBasket". Screens narrower than 1280 pixels get smaller default cells.
    TImageBasket(kx::settings::TVxRegistryControl& registry, int screenWidth);

    void SetThumbSize(int size);
    void SetFSThumbSize(int size);
    void ToggleDispHint();
    void ToggleViewLarge();

    // ---- Where the basket is shown (set by the windows) ----
    kx::imaging::ThumbGrid* Grid = nullptr;            // ThumbList_Basket
    kx::imaging::ThumbGrid* FullScreenGrid = nullptr;  // ThumbList_FullScreenBasket
    // Who answers the basket's questions; null brings back the message boxes.
    void SetQuestions(TImageBasketQuestions* questions) { questions_ = questions ? questions : &messageBoxes_; }

    bool IsEmpty(bool warn = false) const;
    void Add(const QString& path);
    void RemoveAt(int index);
    void RemoveMissing();
    void RemoveSelected();
    void Clear();
    void SelectAll();
    void UnselectAll();
    QStringList Files() const { return files_; }
    int Count() const { return int(files_.size()); }
    bool IsSelected(int index) const;
    // The user selected in one of the grids.
    void GridSelectionChanged(kx::imaging::ThumbGrid* from, int clicked);
    // The hint of an entry: position / count, CR LF, the full path; empty for none.
    QString HintText(int index) const;
    QString Caption() const;
    // Apply the cell sizes to the grids.
    void ApplyCellSizes();
    // Sets the flag so the next addition asks whether to empty the basket first.
    void MarkHandedOver() { AskBeforeAdding = true; }

    bool AskBeforeAdding = true;
    bool DispHint = true;
    bool ViewLarge = true;
    int ThumbSize = 7;
    int FSThumbSize = 7;
    bool EventsOn = true;

signals:
    // The new caption of both basket groups.
    void captionChanged(const QString& caption);
    // An addition: the basket groups are to be opened.
    void openGroupRequested();
    // A basket entry was selected with ViewLarge on: show that picture.
    void openFileRequested(const QString& path);

private:
    void changed();
    void syncGrids();
    void removeIndex(int index);

    kx::settings::TVxRegistryControl* registry_;
    TImageBasketQuestions messageBoxes_;
    TImageBasketQuestions* questions_ = &messageBoxes_;
    int defaultThumbSize_;
    int defaultFSThumbSize_;
    QStringList files_;
    std::vector<bool> selected_;
};

} // namespace kx::browse
