#pragma once
// "导入Exif信息-开始处理": where the info files come from (the default folder, another folder or
// one file for all) and whether only pictures without EXIF are changed. OK checks the source and
// loads the single info file at once.
#include "exiftools/ExifInfoImport.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace kx::common {
struct TBatchToolServices;
}

namespace kx::exiftools {

class TFrmInportExifInfo_Process : public QDialog {
    Q_OBJECT
public:
    // options: the stored choices and the run's range; the dialog fills in the source.
    TFrmInportExifInfo_Process(kx::common::TBatchToolServices& services, CExifInfoImport::Options options,
                               QWidget* parent = nullptr);

    const CExifInfoImport::Options& Options() const { return m_options; }
    // The import prepared by OK (the single file already loaded); null before.
    std::unique_ptr<CExifInfoImport> TakeImport() { return std::move(m_import); }
    // The engine the import reads through; it must outlive the import.
    std::shared_ptr<kx::exif::CExifInfo> Engine() const { return m_engine; }

    void Button_OKClick();
    void Button_SelectFileClick();

private:
    void sourceChanged();

    kx::common::TBatchToolServices& m_services;
    CExifInfoImport::Options m_options;
    QRadioButton* m_default;
    QRadioButton* m_otherFolder;
    QRadioButton* m_singleFile;
    QLineEdit* m_folderEdit;
    QLineEdit* m_fileEdit;
    QCheckBox* m_onlyNoExif;
    std::shared_ptr<kx::exif::CExifInfo> m_engine;
    std::unique_ptr<CExifInfoImport> m_import;
};

} // namespace kx::exiftools
