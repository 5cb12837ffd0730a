#pragma once
// Small valid pictures of every layout the PNG and TIFF decoders take, written through the
// libraries' own writers: fixtures for the codec tests and seeds for the fuzz targets. The
// samples are predictable: row 0 is full red + green (no blue, opaque); every other sample is
// a pattern over the whole range of its bit depth.
#include <QByteArray>
#include <QString>

#include <vector>

namespace kx::imaging::test {

struct PngLayout {
    int colourType = 2;      // PNG_COLOR_TYPE_*: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int depth = 8;           // bits per sample: 1, 2, 4, 8 or 16 where the colour type allows
    bool interlaced = false; // Adam7
    bool transparentColour = false; // a tRNS chunk (a transparent grey/RGB value or palette alphas)
    QString name() const;
};

// Every colour type x bit depth x interlace PNG allows, and the tRNS forms.
std::vector<PngLayout> allPngLayouts();
QByteArray makePng(const PngLayout& layout, int width = 13, int height = 11);

struct TiffLayout {
    int photometric = 2;     // PHOTOMETRIC_*: 0 white-is-zero, 1 grey, 2 RGB, 3 palette, 5 CMYK, 6 YCbCr
    int depth = 8;
    int compression = 1;     // COMPRESSION_*: 1 none, 5 LZW, 8 Deflate, 32773 PackBits, 7 JPEG
    bool alpha = false;      // an extra associated-alpha sample (grey and RGB)
    bool planar = false;     // one plane per sample
    bool tiled = false;      // 16 x 16 tiles instead of strips
    bool bigEndian = false;
    QString name() const;
};

// The layouts libtiff's RGBA reader takes, in each compression we build with.
std::vector<TiffLayout> allTiffLayouts();
// Empty when libtiff refuses to write the layout.
QByteArray makeTiff(const TiffLayout& layout, int width = 21, int height = 19);

// A progressive JPEG (libjpeg's standard script) of a smooth picture.
QByteArray makeProgressiveJpeg(int width, int height);
// The same file with its last scan (with the tables before it) repeated `times` more times.
QByteArray repeatLastScan(const QByteArray& jpeg, int times);

} // namespace kx::imaging::test
