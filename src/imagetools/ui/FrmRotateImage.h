#pragma once
// "旋转翻转图片": the file list with its "设置" column, the global and per-file rows of operation
// buttons and the preview turned as the entry will be. The run is CRotateImage's.
#include "common/batch/PerRowSettings.h"
#include "common/ui/BatchToolWindow.h"
#include "imagetools/RotateImage.h"
#include <QHash>
#include <QPixmap>

class QToolButton;

namespace kx::imagetools {

class TFrmRotateImage_Process;

class TFrmRotateImage : public kx::common::TBatchToolWindow {
    Q_OBJECT
public:
    explicit TFrmRotateImage(kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    // Opens the tool modally with the files (taken as they come).
    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services);

    // The pressed global button's code (NoCode when none is pressed).
    RotateCode GlobalCode() const;
    // A row's own code (NoCode: the global one is used).
    RotateCode RowCode(int row) const;
    // The orientation the preview is shown with.
    int PreviewOrientationShown() const { return m_previewOrientation; }
    QToolButton* GlobalButton(RotateCode code) const { return m_global[int(code) - kFirstRotateCode]; }
    QToolButton* FileButton(RotateCode code) const { return m_perFile[int(code) - kFirstRotateCode]; }

signals:
    void processDialogShown(kx::imagetools::TFrmRotateImage_Process* dialog);

protected:
    void StartOperate() override;

private:
    static constexpr int kCodeCount = kLastRotateCode - kFirstRotateCode + 1;
    static constexpr int kMarkColumn = 0;

    void globalPressed(RotateCode code);
    void filePressed(RotateCode code, bool down);
    void rowSelected();
    void previewTaken(int row);
    void showTurnedPreview();

    QToolButton* m_global[kCodeCount];
    QToolButton* m_perFile[kCodeCount];
    kx::common::TPerRowSettings<RotateCode> m_codes{m_list};  // a row's own turn
    QPixmap m_previewOriginal;
    int m_previewRow = -1;
    int m_previewOrientation = 1;
};

} // namespace kx::imagetools
