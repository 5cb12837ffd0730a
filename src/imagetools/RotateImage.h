#pragma once
// The batch rotate/flip engine: the five operation codes, the output naming, the turn on decoded
// pixels or (JPEG to JPEG, when asked) on the DCT blocks, then the EXIF thumbnail and orientation.
#include "common/batch/OverwritePolicy.h"
#include "exiftools/ExifBatch.h"
#include "imaging/Transforms.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace kx::exif {
class CExifInfo;
}

namespace kx::imagetools {

// The operation codes of the tool's buttons; NoCode on a row means "use the global code".
enum class RotateCode {
    NoCode = 0,
    CounterClockwise90 = 1,
    Half = 2,
    Clockwise90 = 3,
    MirrorLeftRight = 4,
    MirrorTopBottom = 5,
};
constexpr int kFirstRotateCode = 1;
constexpr int kLastRotateCode = 5;

inline const QString kRotateSection = QStringLiteral("RotateImage");
inline const QString kRotateCaption = QStringLiteral("旋转/翻转图片");
inline const QString kResultThumbnailFailed = QStringLiteral("更新缩略图失败");
inline const QString kResultLosslessPartial =
    QStringLiteral("图片边缘有不完整的块, 无损旋转需要裁掉边缘(未处理)");
inline const QString kResultLosslessNotJpeg = QStringLiteral("无损旋转只能用于JPEG文件");

imaging::Turn TurnOfCode(RotateCode code);
// The EXIF orientation that shows a picture as the code will turn it (for the preview).
int PreviewOrientation(RotateCode code);

struct TRotateOptions {
    RotateCode globalCode = RotateCode::CounterClockwise90;
    int extIndex = 1;
    int jpegQuality = 95;
    bool prefix = true;          // "Rotate_"
    bool useNewPath = true;
    QString folder;              // with trailing separator, when useNewPath
    bool updateThumbnail = true;
    bool updateOrientation = true;  // only while updateThumbnail
    bool lossless = false;       // JPEG to JPEG: turn the DCT blocks
    bool allowTrim = false;      // lossless: drop partial edge blocks instead of passing the file
    bool keepMetadata = true;    // carry the source's segments (EXIF) into a JPEG output
};

// ("Rotate_") + base + extension.
QString RotateOutputName(const QString& sourceName, const TRotateOptions& options);

// One picture turned on decoded pixels and written to `target` (by its extension). Returns the
// result text; `reason` gets the decoder's or the system's words beside a failure, `turned` the
// turned picture.
QString TurnPictureFile(const QString& file, const QString& target, imaging::Turn turn, int jpegQuality,
                        bool keepMetadata, QString* reason = nullptr, imaging::Bitmap* turned = nullptr);

class CRotateImage {
public:
    CRotateImage(const TRotateOptions& options, exif::CExifInfo& engine) : m_options(options), m_engine(engine) {}

    // codes: per file (NoCode or missing = the global code).
    exiftools::BatchReport Run(const QStringList& files, const std::vector<RotateCode>& codes, common::IBatchHost& host);
    QString ProcessFile(const QString& file, RotateCode code, common::IBatchHost& host, QString* written = nullptr);

private:
    // thumbnailSource (when given) gets the turned picture at the thumbnail's decode scale.
    QString turnLosslessly(const QString& file, const QString& target, imaging::Turn turn,
                           imaging::Bitmap* thumbnailSource);
    QString updateExif(const QString& written, const imaging::Bitmap* picture);

    TRotateOptions m_options;
    exif::CExifInfo& m_engine;
    common::TOverwritePolicy m_policy;
    std::string m_reason;   // why the file in hand failed, for the run's report
};

} // namespace kx::imagetools
