#pragma once
// An image IO object bound to one working bitmap: header reading, loading (JPEG with DCT scale),
// saving by extension with the picture's JPEG segments, progress for a load meter and abort.
#include "imaging/CodecTypes.h"

#include <QObject>

#include <functional>

namespace kx::common {

class TImageIO : public QObject {
    Q_OBJECT
public:
    // meterStep: 20 for the viewing and processing IO, 10 for the export IO.
    TImageIO(kx::imaging::Bitmap* bound, int meterStep, QObject* parent = nullptr);

    void Bind(kx::imaging::Bitmap* bitmap) { m_bitmap = bitmap; }
    kx::imaging::Bitmap* Bitmap() const { return m_bitmap; }

    // Parameters of the loaded picture and of the next save.
    int BitsPerSample = 8;
    int SamplesPerPixel = 3;
    int DpiX = 300;
    int DpiY = 300;
    int JpegQuality = 95;
    int JpegScale = 1;              // 1, 2, 4 or 8 for the next JPEG load; callers set it back to 1
    bool KeepJpegMarkers = false;   // write the loaded picture's APPn/COM segments on save
    kx::imaging::JpegMarkers Markers;
    kx::imaging::ImageFormat LoadedFormat = kx::imaging::ImageFormat::Unknown;

    // Where the gated progress goes (a window's meter); empty: nowhere. progress() fires too.
    std::function<void(int percent)> Meter;

    // Header facts without decoding.
    kx::imaging::ImageInfo ParamsFromFile(const QString& path) const;
    // Loads into the bound bitmap (unchanged on failure). Aborted when Abort() was called meanwhile.
    kx::imaging::ImageError LoadFromFile(const QString& path);
    // Saves the bound bitmap by the path's extension, atomically.
    kx::imaging::ImageError SaveToFile(const QString& path);
    // Asks a running load to stop at its next progress report.
    void Abort() { m_abort = true; }
    bool Aborting() const { return m_abort; }

    // Passes a progress value through the meter rule (also used by encoders and pixel passes).
    void ReportProgress(int percent);
    // The decoder's or encoder's words on the last failure.
    const QString& LastMessage() const { return m_message; }
    bool LastLoadDamaged() const { return m_damaged; }

signals:
    void progress(int percent);

private:
    kx::imaging::Bitmap* m_bitmap;
    int m_step;
    bool m_abort = false;
    bool m_damaged = false;
    QString m_message;
};

} // namespace kx::common
