#pragma once
#include <QString>
#include <QtGlobal>

namespace kx::browse {

// The status bar's texts for the shown picture (the main window's fields, and the full-screen
// file window's).
struct TPictureStatusTexts {
    QString Resolution, FileName, Zoom, Size, Position, Selection;
    bool FileNameRed = false;
};

// What the texts are made from.
struct TPictureStatusFacts {
    bool InfoValid = false;        // the header was read
    bool Loaded = false;           // a picture is shown
    bool DisplayDisabled = false;  // the pane shows no pictures
    int FileWidth = 0, FileHeight = 0;
    QString BitsText;
    qint64 FileSize = 0;
    QString FilePath;
    double ViewZoom = 100;  // the view's zoom, in percent of the bitmap
    int Scale = 1;          // the bitmap's JPEG decoding divisor
    int Selected = -1;      // the list's selected index
    int Count = 0;
    int SelectedCount = 0;
};

// A file size as the program shows it: above 2048 bytes, the kilobytes rounded half to even
// ("#,###" then "KB"); otherwise the bytes ("#,###" then "字节"); zero gives only the unit.
QString FileSizeText(qint64 bytes);

TPictureStatusTexts PictureStatusTexts(const TPictureStatusFacts& facts);

} // namespace kx::browse
