#pragma once
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace kx::settings {
class TVxRegistryControl;
}

namespace kx::browse {

// The main window's remembered layout in the settings store: window size ("MainWidth",
// "MainHeight"), the three splitter bars ("TLPWidth", "TLPHeight", "TRPHeight") and the EXIF
// columns ("ExifNameWidth", "ExifValueWidth") in "MainWindow", and the ten recent folders in
// "DirArea". Reads apply the window's limits; the window decides when writing is allowed.
class TMainLayoutStore {
public:
    static constexpr int kRecentCount = 10;
    static constexpr QSize kMinimumWindow{640, 480};

    explicit TMainLayoutStore(kx::settings::TVxRegistryControl& registry) : registry_(registry) {}

    struct Bars {
        int leftWidth = 210;      // bar 0
        int upperLeft = 0;        // bar 1
        int upperRight = 96;      // bar 2
    };

    // The stored size, capped at the work area and at least 640 x 480 (the work area's own
    // size when nothing is stored).
    QSize WindowSize(QRect workArea) const;
    void WriteWindowSize(QSize size, QRect workArea);
    // The bars for a window of this height and client height.
    Bars ReadBars(int windowHeight, int clientHeight) const;
    void WriteBars(const Bars& bars);
    // Bar 1 from its stored value: 0 means window height - 535, or trunc(client height * 0.382)
    // when that is 100 or less; never below 60.
    static int Bar1Position(int stored, int windowHeight, int clientHeight);
    // The EXIF columns for a panel this wide, each at most the panel width - 15.
    QSize ExifColumns(int panelWidth) const;
    void WriteExifColumns(int nameWidth, int valueWidth);

    // The ten recent folders, most recent first, each with a trailing separator.
    QStringList RecentFolders() const;
    void WriteRecentFolders(const QStringList& folders);
    // `recent` with `folder` moved to the front: entries before its old place move down by one,
    // a folder new to the list pushes the tenth out, and an empty entry ends the list.
    static QStringList MovedToFront(QStringList recent, const QString& folder);

private:
    kx::settings::TVxRegistryControl& registry_;
};

} // namespace kx::browse
