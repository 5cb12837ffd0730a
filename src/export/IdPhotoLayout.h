#pragma once
// Where ID photos go on a 3R, 4R or 5R sheet: the cell of one photo, the turned and upright
// positions of every arrangement, the small 1-inch positions, and which list entry each position
// shows in the mixed mode.
#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <vector>

namespace kx::exporter {

enum IdPaper : int { kIdPaper3R = 0, kIdPaper4R = 1, kIdPaper5R = 2 };
enum IdSize : int { kIdSize1Inch = 0, kIdSize2Inch = 1 };
enum IdMixMode : int { kIdOnePerson = 0, kIdMixed = 1 };

struct TIdMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The ID export defaults with every length in pixels at ExportDPI.
struct TRegExportDefaultSet {
    int ExportDPI = 300;
    int MixMode = kIdOnePerson;
    int ComboSize = kIdPaper4R;
    int RegSize = kIdSize2Inch;
    int GapPx = 4;
    bool AutoRotate = true;
    bool AdjustRS = true;
    int SheetBlankL = 0, SheetBlankT = 0, SheetBlankR = 0, SheetBlankB = 0;
    std::array<TIdMargins, 2> PhotoMargins;  // by ID size

    // From the stored tenths of a millimetre (the gap rounded down to an even number of pixels).
    static TRegExportDefaultSet FromTenths(int dpi, int gapTenths, const TIdMargins& sheetTenths,
                                           const TIdMargins& margins1Tenths, const TIdMargins& margins2Tenths);
    // The stored defaults: sheet margins 9/5/15/5 with AdjustRS, 50/40/50/40 without; photo
    // margins 0 for 1寸 and 8/9/8/9 for 2寸; gap 3.
    static TRegExportDefaultSet Defaults(int dpi, bool adjustRS);
};

struct TIdPosition {
    int x = 0, y = 0;      // top-left of the photo as drawn (margins included)
    bool turned = false;   // turned 90 degrees counter-clockwise
    bool small = false;    // a small 1寸 position of a 2寸 sheet
};

struct TIdSheetLayout {
    QSize sheet;                        // pixels, lying across
    int usableWidth = 0, usableHeight = 0;
    int unit = 0;                       // with AdjustRS; 0 without
    QSize cell;                         // pitch of one photo position, before the gap
    QSize smallCell;                    // of the small 1寸 positions; empty when none
    int columns = 0, rows = 0;          // the grid without AdjustRS
    std::vector<TIdPosition> positions; // position 1 first; the small ones follow the others
    int Regular() const;                // positions that are not small
    int Small() const { return int(positions.size()) - Regular(); }
};

// Sheet of a paper at a resolution: trunc(R x width) x trunc(R x height).
QSize IdSheetSize(int paper, int dpi);
// Nominal pixel size of an ID photo: 1寸 R x trunc(1.5R), 2寸 trunc(1.5R) x trunc(2R).
QSize IdNominalSize(int size, int dpi);

TIdSheetLayout IdSheetLayout(const TRegExportDefaultSet& defaults, int paper, int size);

// The picture size a position takes: the cell (or small cell) less the photo margins, before any turn.
QSize IdPhotoTarget(const TIdSheetLayout& layout, const TRegExportDefaultSet& defaults, int size, bool small);

// The white margins of a photo of ID size photoSize in a regular position of a sheet laid out for
// sheetSize: the defaults of its size, except for a 1寸 photo in a 2寸 cell (a mixed run on 2寸
// sheets), whose margins centre a nominal 1寸 photo with its own 1寸 margins in the cell, the odd
// pixel going to the right and the bottom. A cell smaller than the nominal photo gets no extra
// margin on that side, so the photo never reaches into its neighbours.
TIdMargins IdPhotoMarginsIn(const TIdSheetLayout& layout, const TRegExportDefaultSet& defaults, int sheetSize,
                            int photoSize);
// A cell less margins.
QSize IdPhotoTarget(QSize cell, const TIdMargins& margins);
// Where a photo with `margins` goes in a position the layout placed with `layoutMargins`: the
// position moved by the difference of the margins that lie on its left and top after any turn.
QPoint IdPhotoOrigin(const TIdPosition& position, const TIdMargins& layoutMargins, const TIdMargins& margins);

// Mixed mode: the list entry (from 0) that position p (from 1; small positions after the others)
// of sheet k (from 0) shows, for a list of n entries.
int IdMixedEntry(const TIdSheetLayout& layout, int sheet, int position, int entryCount);
// Sheets of a run.
int IdSheetCount(const TIdSheetLayout& layout, int mixMode, int entryCount);

// Name parts: "3R" / "4R" / "5R", "1_" / "2_", the digits 3/4/5 and 1/2.
QString IdPaperNamePart(int paper);
QString IdSizeNamePart(int size);

} // namespace kx::exporter
