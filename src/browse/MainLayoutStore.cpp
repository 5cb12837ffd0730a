/*
 * Reads and writes the main window's saved layout through a borrowed TVxRegistryControl, and
 * clamps each value as it reads it. Window size, splitter bars and EXIF column widths are single
 * integers under "MainWindow". The recent-folder list is ten numbered strings under "DirArea". The
 * static MovedToFront builds a new order for that list, which WriteRecentFolders then stores,
 * writing only the slots whose value differs.
 */
#include "browse/MainLayoutStore.h"

#include "settings/VxRegistryControl.h"
#include "common/PathText.h"

#include <algorithm>
#include <cmath>

namespace kx::browse {

namespace {
const QString kMainWindow = QStringLiteral("MainWindow");
const QString kDirArea = QStringLiteral("DirArea");

QString recentName(int index)
{
    // Index 0 gives "RecentViewDirectory01" and index 9 gives "RecentViewDirectory10": the number
    // is one-based and padded to two digits.
    return QStringLiteral("RecentViewDirectory%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

// The bar 1 value that lays the window out from its height.
constexpr int kBar1FromHeight = 535;
constexpr int kBar1Floor = 60;
constexpr int kBar2Floor = 50;
constexpr int kExifColumnMargin = 15;
} // namespace

QSize TMainLayoutStore::WindowSize(QRect workArea) const
{
    // With nothing stored, the default is the work area's own width. A stored 1920 on a 1366-wide
    // work area reads as 1366, and the 640 floor wins even over a narrower work area.
    const int width = std::max(kMinimumWindow.width(),
                               std::min(registry_.ReadInteger(kMainWindow, QStringLiteral("MainWidth"), workArea.width()),
                                        workArea.width()));
    const int height = std::max(kMinimumWindow.height(),
                                std::min(registry_.ReadInteger(kMainWindow, QStringLiteral("MainHeight"), workArea.height()),
                                         workArea.height()));
    return QSize(width, height);
}

void TMainLayoutStore::WriteWindowSize(QSize size, QRect workArea)
{
    // Only the work-area cap applies on write; the 640 x 480 floor comes back on the next
    // WindowSize read.
    registry_.WriteInteger(kMainWindow, QStringLiteral("MainWidth"), std::min(size.width(), workArea.width()));
    registry_.WriteInteger(kMainWindow, QStringLiteral("MainHeight"), std::min(size.height(), workArea.height()));
}

int TMainLayoutStore::Bar1Position(int stored, int windowHeight, int clientHeight)
{
    int pos = stored;
    if (pos == 0) {
        // A window 700 high gives 165. One 600 high gives 65, which is 100 or less, so a client
        // height of 500 gives trunc(191.0) = 191.
        pos = windowHeight - kBar1FromHeight;
        if (pos <= 100)
            pos = int(std::trunc(clientHeight * 0.382));
    }
    // A stored value is kept except for the floor, so a stored 40 reads back as 60.
    return std::max(kBar1Floor, pos);
}

TMainLayoutStore::Bars TMainLayoutStore::ReadBars(int windowHeight, int clientHeight) const
{
    Bars bars;
    // The Bars defaults serve as read defaults, so an empty store gives leftWidth 210 and
    // upperRight 96. Bar 1 reads 0 so that Bar1Position derives it; bar 0 has no floor.
    bars.leftWidth = registry_.ReadInteger(kMainWindow, QStringLiteral("TLPWidth"), bars.leftWidth);
    bars.upperLeft = Bar1Position(registry_.ReadInteger(kMainWindow, QStringLiteral("TLPHeight"), 0), windowHeight,
                                  clientHeight);
    bars.upperRight = std::max(kBar2Floor, registry_.ReadInteger(kMainWindow, QStringLiteral("TRPHeight"), bars.upperRight));
    return bars;
}

void TMainLayoutStore::WriteBars(const Bars& bars)
{
    registry_.WriteInteger(kMainWindow, QStringLiteral("TLPWidth"), bars.leftWidth);
    registry_.WriteInteger(kMainWindow, QStringLiteral("TLPHeight"), bars.upperLeft);
    registry_.WriteInteger(kMainWindow, QStringLiteral("TRPHeight"), bars.upperRight);
}

QSize TMainLayoutStore::ExifColumns(int panelWidth) const
{
    const int name = registry_.ReadInteger(kMainWindow, QStringLiteral("ExifNameWidth"), 65);
    // With no stored value, the value column fills what the name column leaves. For a 300-wide
    // panel that is 65 and 235, and both caps are 285.
    const int value = registry_.ReadInteger(kMainWindow, QStringLiteral("ExifValueWidth"), panelWidth - name);
    return QSize(std::min(name, panelWidth - kExifColumnMargin), std::min(value, panelWidth - kExifColumnMargin));
}

void TMainLayoutStore::WriteExifColumns(int nameWidth, int valueWidth)
{
    registry_.WriteInteger(kMainWindow, QStringLiteral("ExifNameWidth"), nameWidth);
    registry_.WriteInteger(kMainWindow, QStringLiteral("ExifValueWidth"), valueWidth);
}

QStringList TMainLayoutStore::RecentFolders() const
{
    QStringList folders;
    for (int i = 0; i < kRecentCount; ++i)
        folders << kx::common::WithTrailingBackslash(registry_.ReadString(kDirArea, recentName(i)));
    return folders;
}

// folders.value(i) is an empty string past the end of the list, so a shorter list clears the
// remaining stored slots.
void TMainLayoutStore::WriteRecentFolders(const QStringList& folders)
{
    // Each stored value is a write of the settings file: only the entries that changed go.
    for (int i = 0; i < kRecentCount; ++i)
        if (registry_.ReadString(kDirArea, recentName(i)) != folders.value(i))
            registry_.WriteString(kDirArea, recentName(i), folders.value(i));
}

QStringList TMainLayoutStore::MovedToFront(QStringList recent, const QString& folder)
{
    // Padding to ten lets removeLast below drop exactly the tenth entry when the folder is new.
    while (recent.size() < kRecentCount)
        recent << QString();
    int old = -1;
    // The match ignores case. With duplicates, the last matching position is the one removed.
    for (int i = 0; i < recent.size(); ++i)
        if (recent[i].compare(folder, Qt::CaseInsensitive) == 0)
            old = i;
    if (old < 0)
        recent.removeLast();
    else
        recent.removeAt(old);
    // Example: a..j with folder c gives c, a, b, d ... j; a new folder k gives k, a ... i.
    recent.prepend(folder);
    // An empty entry ends the list.
    for (int i = 0; i < recent.size(); ++i)
        if (recent[i].isEmpty())
            for (int j = i; j < recent.size(); ++j)
                recent[j].clear();
    // An empty folder lands at index 0 and so clears the whole list. mid trims a list that came in
    // longer than ten.
    return recent.mid(0, kRecentCount);
}

} // namespace kx::browse
