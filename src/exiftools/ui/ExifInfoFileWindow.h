#pragma once
// What the export and import windows of EXIF info files share: the range (the listed files or
// every file of a folder) and the sorted error list.
#include "exiftools/ui/ExifToolWindow.h"

class QLineEdit;
class QRadioButton;
class QTreeWidget;

namespace kx::exiftools {

class TExifErrorList;

class TExifInfoFileWindow : public TExifToolWindow {
    Q_OBJECT
public:
    enum Range { RangeFiles = 0, RangeFolder = 1 };

    // verb: "导出" or "导入", used in the range captions.
    TExifInfoFileWindow(const QString& objectName, const QString& caption, const QString& section, const QString& verb,
                        kx::common::TBatchToolServices& services, QWidget* parent);

    Range CurrentRange() const;
    // The lines of ListBox_ErrorFile as "name;reason".
    QStringList ErrorLines() const;

protected:
    // The files of the chosen range after its checks (messages shown); false when the run may not start.
    // `sourceFolder` gets the pictures' folder (the folder, or the listed files' folder).
    bool FilesOfRange(QStringList& files, QString& sourceFolder, const QString& emptyListMessage);
    void ShowErrors(const TExifErrorList& errors);
    // Fills the list as the window opens; the folder edit starts at the first file's folder.
    void FilesHandedOver();

private:
    void rangeChanged(Range range, bool store);

    QRadioButton* m_files;
    QRadioButton* m_folder;
    QLineEdit* m_folderEdit;
    QTreeWidget* m_errors;
};

} // namespace kx::exiftools
