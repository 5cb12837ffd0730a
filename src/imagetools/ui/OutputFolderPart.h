#pragma once
// The output part of the image tools' process dialogs: "use a new folder" with its folder box
// (recent list, folder chooser, Enter acts as OK) and the folder check of OK.
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollBar;
class QPushButton;

namespace kx::common {
struct TBatchToolServices;
}

namespace kx::imagetools {

class TOutputFolderPart : public QWidget {
    Q_OBJECT
public:
    TOutputFolderPart(const QString& caption, kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    // Fills the folder box from the recent list `prefix` + 01..10 of `section`.
    void LoadHistory(const QString& section, const QString& prefix);
    // Puts the folder at the head of that recent list.
    void RememberFolder(const QString& folder);

    QCheckBox* UseNewPath() const { return m_useNewPath; }
    QComboBox* Folder() const { return m_folder; }
    QString FolderText() const;
    void SetFolderText(const QString& text);

    // OK's check: with a new folder, an empty text or a folder that cannot be made shows its
    // message (caption "提 示") and returns false; otherwise `folder` is the prepared folder.
    bool Check(QString& folder);

signals:
    void enterPressed();
    void folderTextChanged();

private:
    void choose();

    kx::common::TBatchToolServices& m_services;
    QCheckBox* m_useNewPath;
    QComboBox* m_folder;
    QPushButton* m_select;
    QString m_section, m_prefix;
};

// The JPEG quality scroll bar and its value label; enabled only for a JPEG output.
class TJpegQualityPart : public QWidget {
    Q_OBJECT
public:
    explicit TJpegQualityPart(QWidget* parent = nullptr);
    int Value() const;
    void SetValue(int quality);

signals:
    void valueChanged(int quality);

private:
    QScrollBar* m_bar;
    QLabel* m_value;
};

} // namespace kx::imagetools
