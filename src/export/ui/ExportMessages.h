#pragma once
// Message boxes of the export windows, whose captions vary ("提示", "提 示", "错误", "确认").
#include <QMessageBox>
#include <QString>

namespace kx::exporter::ui {

inline const QString kCaptionHint = QStringLiteral("提示");
inline const QString kCaptionHintSpaced = QStringLiteral("提 示");
inline const QString kCaptionError = QStringLiteral("错误");
inline const QString kCaptionConfirm = QStringLiteral("确认");

// A per-picture command needs a loaded picture, and most of them its crop area.
inline const QString kMsgLoadPictureFirst = QStringLiteral("请先载入图片再进行该项操作!");
inline const QString kMsgChooseAreaFirst = QStringLiteral("请先选定裁剪区域!");

// Shows a message with an OK button; the object name lets tests and screenshots find it.
void ShowExportMessage(QWidget* parent, const QString& caption, const QString& text,
                       QMessageBox::Icon icon = QMessageBox::Warning);
// Asks a Yes/No question; true for Yes.
bool AskExportYesNo(QWidget* parent, const QString& caption, const QString& text);
// The questions before a run of the print, video and ID windows: an empty list stops it, and
// pictures without a chosen area are cropped automatically only if the user agrees.
bool ExportRunMayStart(QWidget* parent, int pictureCount, bool anyWithoutArea);

} // namespace kx::exporter::ui
