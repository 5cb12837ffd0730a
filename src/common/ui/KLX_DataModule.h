#pragma once
// The services many windows share: the working bitmaps with their IO and processing objects,
// the file operation and its last error text, and the open dialogs. Created once after the main
// window. (Each batch run brings its own busy dialog and overwrite question: TBatchRun.)
#include "common/batch/FileOperation.h"
#include "common/ui/ImageIO.h"
#include "common/ui/ImageProc.h"

#include <QObject>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace kx::common {

class TOpenImageDialog;

class TKLX_DataModule : public QObject {
    Q_OBJECT
public:
    // dialogParent: the main window, so the shared dialogs sit over it.
    explicit TKLX_DataModule(QWidget* dialogParent = nullptr);
    ~TKLX_DataModule() override;

    // Working bitmaps.
    kx::imaging::Bitmap ShadeBitmap;   // 1 x 1 while idle
    kx::imaging::Bitmap DisplayBitmap;
    kx::imaging::Bitmap PreloadBitmap;
    kx::imaging::Bitmap ProcessBitmap;

    TImageIO ImageEnIO_MasterView;
    TImageIO ImageEnIO_PreLoadView;
    TImageIO ImageEnIO_Process;
    TImageIO ImageEnIO_Export;
    TImageProc ImageEnProc_View;
    TImageProc ImageEnProc_Process;

    // The shown picture and the preloaded one change roles when a preloaded picture is taken.
    void SwapViewBitmaps();

    // Which window's meter the export IO feeds: 0 none, 1 print export, 2 video export,
    // 3 ID-photo export, 4 image workshop. The window passes its meter along.
    void SetExportMeter(int owner, std::function<void(int)> meter);
    int ExportMeterOwner() const { return m_exportOwner; }

    TFileOperation FileOperation1;
    // The last file-operation error text.
    const QString& LastFileOpError() const { return FileOperation1.LastError(); }

    // Created on first use: they are large and most sessions never open them.
    TOpenImageDialog* OpenImageDialog1();
    QFileDialog* OpenDialog1();

signals:
    // First thing in the destructor (the program clears its "active" flag there).
    void destroying();
    // Gated progress of the viewing and processing IO, for the main window's load meter.
    void loadMeter(int percent);

private:
    QWidget* m_parent;
    TOpenImageDialog* m_openImage = nullptr;
    QFileDialog* m_open = nullptr;
    int m_exportOwner = 0;
};

} // namespace kx::common
