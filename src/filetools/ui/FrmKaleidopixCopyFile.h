#pragma once
// The copy/move tool window: the file list, the destination with its history and the folder
// chooser, and the opt-out of the EXIF info files. The run is CCopyFiles'; the window shows it.
#include "common/ui/BatchToolWindow.h"
#include "filetools/CopyFiles.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kx::filetools {

class TFrmKaleidopixCopyFile : public kx::common::TBatchToolWindow {
    Q_OBJECT
public:
    TFrmKaleidopixCopyFile(CopyMode mode, kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    // Opens the tool modally in its mode with the files (taken as they come).
    static int Run(QWidget* parent, const QStringList& files, CopyMode mode, kx::common::TBatchToolServices& services);

    CopyMode Mode() const { return m_mode; }

    void Button_SelectPathClick();

protected:
    void StartOperate() override;

private:
    CopyMode m_mode;
    QComboBox* m_destination;
    QPushButton* m_selectPath;
    QCheckBox* m_noInfoFiles;
};

} // namespace kx::filetools
