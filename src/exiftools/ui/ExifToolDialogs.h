#pragma once
// Pieces the start dialogs of the EXIF tools share.
#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QWidget;

namespace kx::common {
struct TBatchToolServices;
}

namespace kx::exiftools {

inline const QString kFolderHistoryPrefix = QStringLiteral("FileSavePath");
inline constexpr int kFolderHistoryCount = 10;

// "确　定" (the dialog's default, running `ok`) and "取　消" (rejects), right-aligned.
QHBoxLayout* OkCancelRow(QDialog* dialog, const std::function<void()>& ok);
// The shared folder chooser (or one of its own) opened at `preset`; empty when cancelled.
QString ChooseFolder(QWidget* parent, kx::common::TBatchToolServices& services, const QString& preset);

} // namespace kx::exiftools
