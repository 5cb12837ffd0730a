/*
 * Sets up the shared bitmaps and IO objects. The three IO objects bound to the display, preload
 * and process bitmaps use meter step 20 and feed loadMeter, while the export IO starts with no
 * bitmap and step 10 and reports only through the meter given to SetExportMeter. The open dialogs
 * are created on first request with the main window as parent.
 */
#include "common/ui/KLX_DataModule.h"

#include "common/ui/OpenImageDialog.h"

#include <QFileDialog>
#include <QPainter>

namespace kx::common {

TKLX_DataModule::TKLX_DataModule(QWidget* dialogParent)
    : ImageEnIO_MasterView(&DisplayBitmap, 20),
      ImageEnIO_PreLoadView(&PreloadBitmap, 20),
      ImageEnIO_Process(&ProcessBitmap, 20),
      ImageEnIO_Export(nullptr, 10),
      ImageEnProc_View(&DisplayBitmap),
      ImageEnProc_Process(&ProcessBitmap),
      m_parent(dialogParent)
{
    setObjectName(QStringLiteral("KLX_DataModule"));
    // ShadeBitmap stays a 1 x 1 black picture until something larger is put there.
    ShadeBitmap = kx::imaging::makeBitmap(1, 1);
    ShadeBitmap.fill(Qt::black);

    for (TImageIO* io : {&ImageEnIO_MasterView, &ImageEnIO_PreLoadView, &ImageEnIO_Process})
        connect(io, &TImageIO::progress, this, &TKLX_DataModule::loadMeter);

    FileOperation1.options = TFileOperation::kDesignOptions;
}

TKLX_DataModule::~TKLX_DataModule()
{
    emit destroying();
    // Without a parent window the dialogs are ours to free.
    if (!m_parent) {
        delete m_openImage;
        delete m_open;
    }
}

void TKLX_DataModule::SwapViewBitmaps()
{
    DisplayBitmap.swap(PreloadBitmap);
    // Swaps the per-picture facts along with the bitmaps so each IO object still describes its own
    // picture.
    std::swap(ImageEnIO_MasterView.Markers, ImageEnIO_PreLoadView.Markers);
    std::swap(ImageEnIO_MasterView.LoadedFormat, ImageEnIO_PreLoadView.LoadedFormat);
    std::swap(ImageEnIO_MasterView.DpiX, ImageEnIO_PreLoadView.DpiX);
    std::swap(ImageEnIO_MasterView.DpiY, ImageEnIO_PreLoadView.DpiY);
}

void TKLX_DataModule::SetExportMeter(int owner, std::function<void(int)> meter)
{
    m_exportOwner = owner;
    // Owner 0 clears the meter whatever callback is passed.
    ImageEnIO_Export.Meter = owner == 0 ? std::function<void(int)>() : std::move(meter);
}

TOpenImageDialog* TKLX_DataModule::OpenImageDialog1()
{
    if (!m_openImage)
        m_openImage = new TOpenImageDialog(m_parent);
    return m_openImage;
}

QFileDialog* TKLX_DataModule::OpenDialog1()
{
    if (!m_open)
        m_open = CreatePlainOpenDialog(m_parent);
    return m_open;
}

} // namespace kx::common
