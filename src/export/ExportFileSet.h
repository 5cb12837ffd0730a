#pragma once
// The settings of one picture of an export list, the print export's defaults and the choices of
// the process dialog.
#include "export/TextEffectSet.h"

#include <QRect>
#include <QString>

namespace kx::exporter {

struct TExportFileSet {
    QString Path;             // the picture file
    QString Status;           // result text: empty before the run, "v" done, else the failure
    QString Reason;           // beside a failure: the system's or decoder's own words

    bool Initialized = false;
    bool HasSelection = false;
    bool SinglePrint = false;
    bool IsPortraitArea = false;
    bool AddBlank = false;
    int Rotation = 0;
    int SizeIndex = 0;
    int Copies = 1;
    TColorRef FillColor = 0;
    int SelLeft = 0, SelTop = 0, SelRight = 0, SelBottom = 0;  // right and bottom exclusive
    bool KeepAspect = true;
    bool ReverseAspect = false;
    bool MustFillArea = false;
    QString ShotDate;
    QString ExifComment;
    bool AddMemo = false;
    bool AddDate = false;
    QString MemoText;
    TTextEffectSet MemoEffect;
    TTextEffectSet DateEffect;

    QRect Selection() const { return QRect(QPoint(SelLeft, SelTop), QPoint(SelRight - 1, SelBottom - 1)); }
    void SetSelection(const QRect& r)
    {
        SelLeft = r.left();
        SelTop = r.top();
        SelRight = r.right() + 1;
        SelBottom = r.bottom() + 1;
        HasSelection = true;
    }
};

// Memo sources.
enum MemoSource : int { kMemoNone = 0, kMemoOwnComment = 1, kMemoCommonText = 2 };

struct TExportPicDefaultSet {
    int ExportDPI = 300;
    int PhotoSize = 2;
    bool TwoInOne = false;
    int BlankBP = 3;        // gap between the two pictures of a paper, tenths of a millimetre
    int GapPx = 4;          // the same in pixels at ExportDPI
    int PrintNumber = 1;
    bool AutoRotate = true;
    bool AddBlank = false;
    int MTextType = kMemoNone;
    QString MemoText;
    bool AddDate = true;
    bool AddDateNP = false;
    QString NoDateText;     // the fixed date, empty when not used
};

// Choices of the resampling list.
enum ResampleSetting : int { kResampleNone = 0, kResampleAuto = 1, kResampleLanczos3 = 2 };

struct TExportProcessOptions {
    int ResampleFilter = kResampleLanczos3;
    QString Extension = QStringLiteral(".JPG");  // ".JPG", ".BMP", ".jpg" or ".bmp"
    int JpegQuality = 95;
    QString NewFolder;       // with trailing separator; empty: each picture's own folder
    // The new folder was emptied of the output type just before the run: any name found there
    // now is the run's own, so it is overwritten without asking.
    bool OverwriteAll = false;
};

} // namespace kx::exporter
