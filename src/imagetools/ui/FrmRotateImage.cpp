/*
 * Builds the rotate/flip tool window. It has two rows of checkable buttons: one for the global
 * operation code, and one for the selected row's own code. Row codes are kept in m_codes and
 * marked with "*" in column 0. Selecting a row syncs the per-file buttons, and every change
 * redraws the panel's preview turned by the row's code, or by the global code when the row has
 * none. StartOperate reads the stored output options, shows the process dialog and writes the
 * choices back. It then hands the files and their per-row codes to CRotateImage on a worker and
 * shows each row's result.
 */
#include "imagetools/ui/FrmRotateImage.h"

#include "settings/VxRegistryControl.h"
#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "imagetools/ImageOutput.h"
#include "imagetools/ui/FrmRotateImage_Process.h"
#include "imaging/Transforms.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace kx::imagetools {

namespace {

const QString kSection = kRotateSection;
const QString kMark = QStringLiteral("*");
const QString kMsgSelectFirst = QStringLiteral("请先选定文件!");
const QString kMsgChooseTurn = QStringLiteral("请选择旋转方向!");

// Both rows name each button's own operation: code 4 mirrors left to right, code 5 top to bottom.
const char* const kCodeHints[] = {"逆时针旋转90度", "逆时针旋转180度", "顺时针旋转90度", "水平翻转", "竖直翻转"};
// Indexed like kCodeHints: entry i belongs to code i + kFirstRotateCode. Both arrays must hold at
// least kCodeCount entries, because the constructor's loop indexes them up to kCodeCount - 1.
const char* const kButtonTexts[] = {"↺90", "180", "↻90", "⇆", "⇅"};


// Makes one toggle button for array index `index`. The object name carries the code rather than
// the index, so tests and lookups can find a button by its operation.
QToolButton* codeButton(QWidget* parent, const QString& name, int index, const char* hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name + QString::number(index + kFirstRotateCode));
    b->setText(QString::fromUtf8(kButtonTexts[index]));
    b->setToolTip(QString::fromUtf8(hint));
    b->setCheckable(true);
    b->setAutoRaise(true);  // flat until pressed
    b->setMinimumSize(40, 32);
    return b;
}

} // namespace

TFrmRotateImage::TFrmRotateImage(kx::common::TBatchToolServices& services, QWidget* parent)
    : TBatchToolWindow(QStringLiteral("FrmRotateImage"), QStringLiteral("旋转翻转图片"), kSection, services, parent,
                       QStringList{QStringLiteral("设置")}, OptionsPlace::Beside)
{

    auto* globalBox = new QGroupBox(QStringLiteral("旋转角度(全局设置)"), this);
    auto* globalRow = new QHBoxLayout(globalBox);
    auto* fileBox = new QGroupBox(QStringLiteral("旋转角度(单个文件设置)"), this);
    auto* fileRow = new QHBoxLayout(fileBox);
    // Each index creates a matching pair, a global button and a per-file button for the same code.
    // The code is captured by value in both lambdas.
    for (int i = 0; i < kCodeCount; ++i) {
        const auto code = RotateCode(i + kFirstRotateCode);
        m_global[i] = codeButton(this, QStringLiteral("SpeedButton_Global"), i, kCodeHints[i]);
        m_perFile[i] = codeButton(this, QStringLiteral("SpeedButton_File"), i, kCodeHints[i]);
        globalRow->addWidget(m_global[i]);
        fileRow->addWidget(m_perFile[i]);
        // The checked state is ignored here, because globalPressed itself decides which global
        // button ends up pressed.
        connect(m_global[i], &QToolButton::clicked, this, [this, code] { globalPressed(code); });
        // The new checked state is passed on, so clicking an already pressed per-file button
        // clears the row's own code.
        connect(m_perFile[i], &QToolButton::clicked, this, [this, code](bool down) { filePressed(code, down); });
    }
    // Restores the last run's global code. A stored value outside the code range presses no global
    // button, so StartOperate asks for a direction first.
    const int stored = services.store.ReadInteger(kSection, QStringLiteral("RotateOrientation"), 1);
    if (stored >= kFirstRotateCode && stored <= kLastRotateCode)
        m_global[stored - kFirstRotateCode]->setChecked(true);

    OptionsLayout()->addWidget(globalBox);
    OptionsLayout()->addWidget(fileBox);
    OptionsLayout()->addStretch(1);
    resize(900, 520);

    connect(m_panel, &kx::common::TBatchFileListPanel::selectedRowChanged, this, &TFrmRotateImage::rowSelected);
    connect(m_panel, &kx::common::TBatchFileListPanel::previewShown, this, &TFrmRotateImage::previewTaken);
}

// The window lives on the stack, so it is destroyed as soon as exec returns its result code.
int TFrmRotateImage::Run(QWidget* parent, const QStringList& files, kx::common::TBatchToolServices& services)
{
    TFrmRotateImage window(services, parent);
    window.m_list.AddRows(files, false);
    return window.exec();
}

// Returns the first checked button in index order. globalPressed keeps at most one global button
// checked.
RotateCode TFrmRotateImage::GlobalCode() const
{
    for (int i = 0; i < kCodeCount; ++i)
        if (m_global[i]->isChecked())
            return RotateCode(i + kFirstRotateCode);
    return RotateCode::NoCode;
}

// A row with no entry in m_codes reports NoCode, which the preview reads as "follow the global
// code".
RotateCode TFrmRotateImage::RowCode(int row) const
{
    const RotateCode* own = m_codes.Find(row);
    return own ? *own : RotateCode::NoCode;
}

void TFrmRotateImage::globalPressed(RotateCode code)
{
    // Exactly one global button stays pressed; pressing the pressed one keeps it.
    for (int i = 0; i < kCodeCount; ++i)
        m_global[i]->setChecked(i + kFirstRotateCode == int(code));
    // Redrawn because any selected row without its own code is shown with the global code.
    showTurnedPreview();
}

// Applies a per-file button click to the current row. A press sets the row's code and its "*"
// mark; releasing the pressed button removes both.
void TFrmRotateImage::filePressed(RotateCode code, bool down)
{
    const int row = m_panel->CurrentRow();
    // With no row selected the click is undone, so no per-file button stays pressed without a row
    // behind it.
    if (row < 0) {
        m_perFile[int(code) - kFirstRotateCode]->setChecked(false);
        kx::common::ShowWarning(this, kMsgSelectFirst);
        return;
    }
    if (down) {
        m_codes.Set(row, code);
        m_list.SetToolText(row, kMarkColumn, kMark);
    } else {
        m_codes.Remove(row);
        m_list.SetToolText(row, kMarkColumn, QString());
    }
    // Leaves only the clicked button pressed, or none after a release, matching what m_codes now
    // holds for the row.
    for (int i = 0; i < kCodeCount; ++i)
        m_perFile[i]->setChecked(down && i + kFirstRotateCode == int(code));
    showTurnedPreview();
}

// Shows the newly current row's own code on the per-file buttons. Every button whose code differs
// is released.
void TFrmRotateImage::rowSelected()
{
    const RotateCode code = RowCode(m_panel->CurrentRow());
    for (int i = 0; i < kCodeCount; ++i)
        m_perFile[i]->setChecked(i + kFirstRotateCode == int(code));
}

// Keeps the unturned picture the panel has just shown, so each later code change turns the
// original rather than an already turned pixmap. Row -1 clears it.
void TFrmRotateImage::previewTaken(int row)
{
    m_previewRow = row;
    m_previewOriginal = row >= 0 ? m_panel->PreviewImage()->pixmap(Qt::ReturnByValue) : QPixmap();
    showTurnedPreview();
}

void TFrmRotateImage::showTurnedPreview()
{
    // Nothing is done when the preview belongs to a different row than the selected one, or when
    // no picture was taken. This keeps a stale preview from being turned.
    if (m_previewRow < 0 || m_previewRow != m_panel->CurrentRow() || m_previewOriginal.isNull())
        return;
    RotateCode code = RowCode(m_previewRow);
    if (code == RotateCode::NoCode)
        code = GlobalCode();
    // Kept so PreviewOrientationShown can report the orientation that was actually applied.
    m_previewOrientation = PreviewOrientation(code);
    // Turns a 24-bit copy and puts it on the panel. m_previewOriginal stays unturned for the next
    // change.
    kx::imaging::Bitmap turned = kx::imaging::toBitmap(m_previewOriginal.toImage());
    kx::imaging::TurnUpright(turned, m_previewOrientation);
    m_panel->PreviewImage()->setPixmap(QPixmap::fromImage(turned));
}

void TFrmRotateImage::StartOperate()
{
    const RotateCode global = GlobalCode();
    // A global code is required even when every row has its own, because any row without one falls
    // back to it.
    if (global == RotateCode::NoCode) {
        kx::common::ShowHint(this, kMsgChooseTurn);
        return;
    }
    if (!m_panel->CheckStart())
        return;
    auto& store = m_services.store;
    TRotateProcessValues values;
    // The last run's options, with first-run defaults wherever nothing was stored.
    values.extIndex = store.ReadInteger(kSection, QStringLiteral("NewExtIndex"), 1);
    values.jpegQuality = store.ReadInteger(kSection, QStringLiteral("JPEGQuality"), 95);
    values.prefix = store.ReadBool(kSection, QStringLiteral("PreRotateStrFlag"), true);
    values.useNewPath = store.ReadBool(kSection, QStringLiteral("UseNewPath"), true);
    values.updateThumbnail = store.ReadBool(kSection, QStringLiteral("UpdateThumbImage"), true);
    values.updateOrientation = store.ReadBool(kSection, QStringLiteral("UpdateOrient"), true);
    values.lossless = store.ReadBool(kSection, QStringLiteral("Lossless"), false);
    values.allowTrim = store.ReadBool(kSection, QStringLiteral("LosslessTrim"), false);
    TFrmRotateImage_Process dialog(values, m_services, this);
    emit processDialogShown(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TRotateProcessValues chosen = dialog.Values();
    store.WriteInteger(kSection, QStringLiteral("NewExtIndex"), chosen.extIndex);
    // Quality and lossless choices are stored only for a JPEG output, so a run with another type
    // keeps the earlier JPEG choices.
    if (IsJpegExtensionIndex(chosen.extIndex)) {
        store.WriteInteger(kSection, QStringLiteral("JPEGQuality"), chosen.jpegQuality);
        store.WriteBool(kSection, QStringLiteral("Lossless"), chosen.lossless);
        store.WriteBool(kSection, QStringLiteral("LosslessTrim"), chosen.allowTrim);
    }
    store.WriteBool(kSection, QStringLiteral("PreRotateStrFlag"), chosen.prefix);
    store.WriteBool(kSection, QStringLiteral("UseNewPath"), chosen.useNewPath);
    store.WriteBool(kSection, QStringLiteral("UpdateThumbImage"), chosen.updateThumbnail);
    // The orientation choice is stored only while thumbnail updating is on, matching the dialog,
    // where the orientation box is disabled otherwise.
    if (chosen.updateThumbnail)
        store.WriteBool(kSection, QStringLiteral("UpdateOrient"), chosen.updateOrientation);
    // Saved so the next window starts with this global button pressed.
    store.WriteInteger(kSection, QStringLiteral("RotateOrientation"), int(global));

    TRotateOptions options;
    options.globalCode = global;
    options.extIndex = chosen.extIndex;
    options.jpegQuality = chosen.jpegQuality;
    options.prefix = chosen.prefix;
    options.useNewPath = chosen.useNewPath;
    options.folder = chosen.folder;
    options.updateThumbnail = chosen.updateThumbnail;
    // Orientation updating only takes effect together with thumbnail updating.
    options.updateOrientation = chosen.updateThumbnail && chosen.updateOrientation;
    options.lossless = chosen.lossless;
    options.allowTrim = chosen.allowTrim;

    // Only the results go: the "*" marks stand for the files' own codes, which the next run uses too.
    for (int i = 0; i < m_list.Count(); ++i)
        m_list.SetStatus(i, QString());
    // One code per row in list order, NoCode where a row follows the global code. It lines up by
    // index with FullPaths.
    std::vector<RotateCode> codes;
    for (int i = 0; i < m_list.Count(); ++i)
        codes.push_back(RowCode(i));
    // The init-capture and by-value captures give the worker its own options, codes and path list,
    // so later edits to the list do not reach the running job.
    RunOnWorker(
        [options, codes, files = m_list.FullPaths(), engine = kx::common::WorkerEngineLike(m_services.engine)](
            kx::common::IBatchHost& host) { return CRotateImage(options, *engine).Run(files, codes, host); },
        [this](const exiftools::BatchReport& report) {
            // Results come back per row and fill the status column that was cleared above.
            ShowResultsOfEveryRow(report.results);
        });
}

} // namespace kx::imagetools
