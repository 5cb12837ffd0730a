#pragma once
// "批量转换文件-开始处理": the output folder of a convert run and the emptying of it beforehand.
#include "imagetools/ConvertFile.h"

#include <QDialog>

class QCheckBox;

namespace kx::common {
struct TBatchToolServices;
}

namespace kx::imagetools {

class TOutputFolderPart;

struct TConvertProcessValues {
    bool useNewPath = true;
    bool deleteSameType = false;
    bool toTrash = false;
    QString folder;  // prepared, with trailing separator, after OK
};

class TFrmKaleidopixConvertFile_Process : public QDialog {
    Q_OBJECT
public:
    // presetFolder: shown in the folder box when not empty (a JPEG target's last source folder).
    TFrmKaleidopixConvertFile_Process(ConvertTarget target, const TConvertProcessValues& values,
                                      const QString& presetFolder, kx::common::TBatchToolServices& services,
                                      QWidget* parent = nullptr);

    TConvertProcessValues Values() const { return m_values; }
    TOutputFolderPart* OutputPart() const { return m_output; }
    QCheckBox* DeleteSameType() const { return m_delete; }
    QCheckBox* MoveToRecy() const { return m_trash; }

    void Button_OKClick();

private:
    void updateStates();

    TConvertProcessValues m_values;
    TOutputFolderPart* m_output;
    QCheckBox* m_delete;
    QCheckBox* m_trash;
};

} // namespace kx::imagetools
