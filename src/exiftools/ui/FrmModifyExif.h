#pragma once
// "修改Exif信息": sets, clears or keeps the shooting date, comment and copyright of the program's
// own record in the listed pictures. The run is CModifyExifRecord's.
#include "exiftools/ModifyExifRecord.h"
#include "exiftools/ui/ExifToolWindow.h"

class QButtonGroup;
class QComboBox;
class QPlainTextEdit;

namespace kx::exiftools {

class TFrmModifyExif : public TExifToolWindow {
    Q_OBJECT
public:
    static constexpr int kMemoMaxLength = 250;
    static constexpr int kCopyrightMaxLength = 200;

    explicit TFrmModifyExif(kx::common::TBatchToolServices& services, QWidget* parent = nullptr);

    static int Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services);

    // The memo's text with its lines joined by CR LF.
    QString MemoText() const;

protected:
    void StartOperate() override;

private:
    using Mode = CModifyExifRecord::Mode;
    // One group's three radio buttons (change, clear, keep), ids by Mode, the mode kept in `value`.
    QButtonGroup* modeButtons(QWidget* group, const QString& value, const char* kind, const QString& change,
                              const QString& clear, const QString& keep, QWidget* control);
    Mode modeOf(QButtonGroup* buttons) const;
    void limitMemo();
    void limitCopyright(const QString& text);

    TDateTimeEdits m_edits;
    QPlainTextEdit* m_memo;
    QComboBox* m_copyright;
    QButtonGroup* m_dateMode;
    QButtonGroup* m_memoMode;
    QButtonGroup* m_copyrightMode;
};

} // namespace kx::exiftools
