#pragma once
#include "browse/PictureDisplay.h"

#include <QObject>
#include <QString>

class QLabel;
class QProgressBar;
class QSplitter;
class QToolBox;

namespace kx::imaging {
class ImageView;
class ThumbGrid;
}

namespace kx::browse {

class TFrmMain;
class TShellList;
class TExifPanelList;

// The main window's layout: the splitters and the panes in them (the folder tree's place, the
// side bar with the EXIF panel and the basket, the name list and the thumbnail grid, the picture
// view), the status bar, and the sizes the layout keeps in the settings store.
class TMainPanes : public QObject {
    Q_OBJECT
public:
    explicit TMainPanes(TFrmMain& window);

    QSplitter* SplitMain() const { return splitMain_; }
    QSplitter* SplitLeft() const { return splitLeft_; }
    QSplitter* SplitRight() const { return splitRight_; }
    QToolBox* GroupBar() const { return groupBar_; }
    TExifPanelList* ExifList() const { return exifList_; }
    kx::imaging::ThumbGrid* BasketGrid() const { return basketGrid_; }
    TShellList* ShellList() const { return shellList_; }
    kx::imaging::ThumbGrid* Thumbnails() const { return thumbnails_; }
    kx::imaging::ImageView* SingleView() const { return singleView_; }
    QProgressBar* LoadIndicator() const { return loadIndicator_; }
    // The status bar's field of that object name (Info_ImageResolution …); null when none.
    QLabel* StatusField(const QString& name) const;
    void ShowStatus(const TPictureDisplay::StatusTexts& status);

    // The splitters' bars and the EXIF columns from the store, fitted to the window's size now.
    void ApplyStoredSizes();
    void SaveWindowSize();
    void SaveSplitters();
    // Screens wider than 1024 pixels: the load meter's border of 4, the EXIF list's font size 8.
    void ApplyScreenWidth(int screenWidth);
    // The work area of the primary screen.
    static QRect WorkArea();

signals:
    // The window changed its size (after the size was stored).
    void windowResized();
    // The picture view changed its size.
    void pictureViewResized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanes();
    void buildStatusBar();
    // The layout is written only while the program runs and the window shows.
    bool writable() const;

    TFrmMain& w_;
    QSplitter* splitMain_ = nullptr;
    QSplitter* splitLeft_ = nullptr;
    QSplitter* splitRight_ = nullptr;
    QToolBox* groupBar_ = nullptr;
    TExifPanelList* exifList_ = nullptr;
    kx::imaging::ThumbGrid* basketGrid_ = nullptr;
    TShellList* shellList_ = nullptr;
    kx::imaging::ThumbGrid* thumbnails_ = nullptr;
    kx::imaging::ImageView* singleView_ = nullptr;
    QProgressBar* loadIndicator_ = nullptr;
    QList<QLabel*> statusFields_;
    bool columnsWired_ = false;
};

} // namespace kx::browse
