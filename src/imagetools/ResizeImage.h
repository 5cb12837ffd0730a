#pragma once
// The batch resize engine: the size rules, the aspect filter, the filter choice, the output
// naming and the run over a list of pictures.
#include "common/batch/OverwritePolicy.h"
#include "exiftools/ExifBatch.h"
#include "imaging/Resample.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace kx::imagetools {

enum class ResizeMode { Percent = 0, Pixels = 1 };
enum class KeepRatio { ByWidth = 0, ByHeight = 1, None = 2 };
enum class AspectMode { Any = 0, Between = 1, AtLeast = 2, AtMost = 3 };
enum class FilterSetting { None = 0, Automatic = 1, Lanczos3 = 2 };

inline const QString kResizeSection = QStringLiteral("ResizeImage");
inline const QString kResizeCaption = QStringLiteral("调整图片尺寸");
inline const QString kResultAspectRefused = QStringLiteral("照片的宽高比例不符合用户指定的条件");
inline const QString kResultBadNewSize = QStringLiteral("图形新尺寸不对");
inline const QString kMsgAspectBounds = QStringLiteral("宽高比值区间的下限不能大于上限!");

struct TResizeSize {
    ResizeMode mode = ResizeMode::Percent;
    int percent = 50;
    double newWidth = 800, newHeight = 600;
    KeepRatio keep = KeepRatio::ByWidth;
    bool onlyZoomOut = true;  // pixel mode only
};

struct TAspectFilter {
    AspectMode mode = AspectMode::AtLeast;
    double between1 = 1, between2 = 1.34, atLeast = 1, atMost = 1;
    // False when the interval's lower bound is above its upper bound.
    bool Valid() const { return mode != AspectMode::Between || between2 >= between1; }
    bool Passes(int width, int height) const;
};

struct TResizeOptions {
    TResizeSize size;
    TAspectFilter aspect;
    FilterSetting filter = FilterSetting::Lanczos3;
    int extIndex = 1;         // in OutputExtensions()
    int jpegQuality = 95;
    bool prefix = true;       // "Resize_"
    bool appendWidth = true;  // "_" + new width
    bool useNewPath = true;
    QString folder;           // with trailing separator, when useNewPath
};

// Round to nearest, halves to even.
int RoundHalfEven(double value);

// The new size of a W x H picture; a side may come out 0 (the entry then fails).
QSize NewSize(const TResizeSize& size, int width, int height);

// The size panel's text: W + "x" + H, then "(" + W/H as "0.###" + ")" when H is not 0.
QString PictureSizeText(int width, int height);

// The filter the setting chooses for one picture.
imaging::ResampleFilter ChooseFilter(FilterSetting setting, QSize from, QSize to);

// "Resize_" + base + "_" + W' + extension, by the options.
QString ResizeOutputName(const QString& sourceName, int newWidth, const TResizeOptions& options);

// How one picture went: the result text ("v" or the failure), the system's or decoder's words
// beside a failure, and what was done.
struct TResizeOutcome {
    QString result;
    QString reason;
    QSize from, to;
    imaging::ResampleFilter filter = imaging::ResampleFilter::None;
    int decodeEighths = 8;  // a JPEG's decoded size in eighths of its own
    QString written;
};

// One picture made in memory by the options' size, aspect and filter rules: on success the
// outcome's result is still empty and `encoded` holds the new file (encoded by the options'
// extension). `threads` is what the resampling may use (0: every core).
TResizeOutcome MakeResizedPicture(const QString& file, const TResizeOptions& options, QByteArray& encoded,
                                  int threads = 0);

// Resizes one picture and writes it; the output path is asked of `target` once the picture is
// made (empty: no path could be had, the save fails).
TResizeOutcome ResizePictureFile(const QString& file, const TResizeOptions& options,
                                 const std::function<QString(QSize newSize)>& target);

class CResizeImage {
public:
    explicit CResizeImage(const TResizeOptions& options) : m_options(options) {}

    // The whole list, a worker per core (see RunPictureWrites); workers 0 = one per core.
    exiftools::BatchReport Run(const QStringList& files, common::IBatchHost& host, int workers = 0);

private:
    TResizeOptions m_options;
    common::TOverwritePolicy m_policy;
};

} // namespace kx::imagetools
