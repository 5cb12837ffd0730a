/*
 * Provides the image open dialog: a non-native QFileDialog for several existing files, filtered by
 * kOpenImageFilter, with a preview check box and a 200 x 200 label beside the file list. Both
 * currentChanged and toggling the check box lead to showPreview, which decodes a reduced copy of
 * the file. CreatePlainOpenDialog makes the plain single-file dialog.
 */
#include "common/ui/OpenImageDialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kx::common {

// Description and pattern fields alternate, separated by '|'; the patterns within a field are
// separated by ';'.
const QString kOpenImageFilter = QStringLiteral(
    "All graphics|*.tif;*.tiff;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.ico;*.cur;*.png;*.wmf;*.emf;*.tga;"
    "*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.heic;*.heif;*.hif;*.avif;*.webp|TIFF Bitmap (TIF;TIFF)|*.tif;*.tiff|JPEG Bitmap "
    "(JPG;JPEG;JPE)|*.jpg;*.jpeg;*.jpe|PaintBrush (PCX)|*.pcx|Windows Bitmap (BMP;DIB;RLE)|*.bmp;*.dib;*.rle|"
    "Windows Icon (ICO)|*.ico|Windows Cursor (CUR)|*.cur|Portable Network Graphics (PNG)|*.png|Windows "
    "Metafile (WMF)|*.wmf|Enhanced Windows Metafile (EMF)|*.emf|Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)|"
    "*.tga;*.targa;*.vda;*.icb;*.vst;*.pix|Portable Pixmap, GreyMap, BitMap (PXM;PPM;PGM;PBM)|"
    "*.pxm;*.ppm;*.pgm;*.pbm|HEIF (HEIC;HEIF;HIF;AVIF)|*.heic;*.heif;*.hif;*.avif|WebP (WEBP)|*.webp");

QStringList NameFiltersFromPipeList(const QString& pipeList)
{
    const QStringList parts = pipeList.split(QLatin1Char('|'));
    QStringList filters;
    // Takes the parts in pairs; an odd last part without a pattern field is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << p.trimmed();
            // An upper-case copy is added unless the pattern already is upper case, so "JPEG
            // Bitmap (JPG)|*.jpg;*.JPE" gives "JPEG Bitmap (JPG) (*.jpg *.JPG *.JPE)".
            if (p.trimmed().toUpper() != p.trimmed())
                patterns << p.trimmed().toUpper();
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

TOpenImageDialog::TOpenImageDialog(QWidget* parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("OpenImageDialog1"));
    // The preview needs our own widgets inside the dialog, which a desktop-native dialog has not.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(NameFiltersFromPipeList(kOpenImageFilter));

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 0, 0, 0);
    m_previewBox = new QCheckBox(QStringLiteral("预览"), side);
    m_previewBox->setObjectName(QStringLiteral("CheckBox_Preview"));
    m_previewBox->setChecked(true);
    m_preview = new QLabel(side);
    m_preview->setObjectName(QStringLiteral("Label_Preview"));
    m_preview->setFixedSize(200, 200);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    sideLayout->addWidget(m_previewBox);
    sideLayout->addWidget(m_preview);
    sideLayout->addStretch();
    // Adds the panel as a new last column spanning every row of the dialog's grid layout.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);

    connect(this, &QFileDialog::currentChanged, this, &TOpenImageDialog::showPreview);
    connect(m_previewBox, &QCheckBox::toggled, this, [this](bool on) {
        m_preview->setVisible(on);
        // Turning the preview back on draws the first selected file at once instead of waiting for
        // the next currentChanged.
        if (on) {
            const QStringList sel = selectedFiles();
            showPreview(sel.isEmpty() ? QString() : sel.first());
        }
    });
}

bool TOpenImageDialog::previewOn() const
{
    return m_previewBox->isChecked();
}

void TOpenImageDialog::setPreviewOn(bool on)
{
    m_previewBox->setChecked(on);
}

void TOpenImageDialog::showPreview(const QString& path)
{
    // Cleared first so a disabled or failed preview leaves the label empty rather than showing the
    // previous file.
    m_preview->clear();
    if (!previewOn() || path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Leaves 2 pixels on each side for the frame: the 200 x 200 label gives a 196 x 196 box.
    const QSize box = m_preview->size() - QSize(4, 4);
    if (full.isValid())
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage image = reader.read();
    if (image.isNull())
        return;
    // When the size was unknown or the reader returned more than asked, a picture larger than the
    // box is scaled down here.
    m_preview->setPixmap(QPixmap::fromImage(
        image.size().width() > box.width() || image.size().height() > box.height()
            ? image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : image));
}

void TOpenImageDialog::done(int result)
{
    // Hides any open completer popup of the dialog's line edits before the dialog closes.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (QCompleter* completer = edit->completer(); completer && completer->popup())
            completer->popup()->hide();
    QFileDialog::done(result);
}

QFileDialog* CreatePlainOpenDialog(QWidget* parent)
{
    auto* dlg = new QFileDialog(parent);
    dlg->setObjectName(QStringLiteral("OpenDialog1"));
    dlg->setFileMode(QFileDialog::ExistingFile);
    dlg->setAcceptMode(QFileDialog::AcceptOpen);
    dlg->setOption(QFileDialog::DontUseNativeDialog, true);
    dlg->setSizeGripEnabled(true);
    // Hidden files are listed in addition to the default filter.
    dlg->setFilter(dlg->filter() | QDir::Hidden);
    return dlg;
}

} // namespace kx::common
