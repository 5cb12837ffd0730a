#pragma once
// The picture open dialog (several files, preview shown at start) and the plain open dialog.
#include <QFileDialog>

class QCheckBox;
class QLabel;

namespace kx::common {

// The picture filter in the program's own "name|patterns|name|patterns" form.
extern const QString kOpenImageFilter;

// Turns "name|patterns|..." into Qt name filters ("name (*.a *.b)"); each pattern is also given
// in upper case, since picture names from cameras are often upper case and Linux tells case.
QStringList NameFiltersFromPipeList(const QString& pipeList);

class TOpenImageDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TOpenImageDialog(QWidget* parent = nullptr);

    bool previewOn() const;
    void setPreviewOn(bool on);
    // The picture shown for a path (empty path clears it); public so the preview is testable.
    void showPreview(const QString& path);
    const QLabel* previewLabel() const { return m_preview; }

    // Closes with the name box's completion list: a list of its own window, it would otherwise
    // stay over the window below.
    void done(int result) override;

private:
    QCheckBox* m_previewBox = nullptr;
    QLabel* m_preview = nullptr;
};

// Path and file must exist, resizable, hidden files shown.
QFileDialog* CreatePlainOpenDialog(QWidget* parent);

} // namespace kx::common
