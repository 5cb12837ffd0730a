/*
 * Works out the paths the workshop saves to. A numbered name probes the file system from 001
 * upwards until a path is free. A JPEG target beside the source is used when free and otherwise
 * falls back to the numbered name. Sources that IsGlowbenchModernSource accepts always get the
 * .jpg extension.
 */
#include "workshop/ui/GlowbenchSaveNames.h"

#include <QFileInfo>

namespace kx::workshop {

namespace {
const QString kJpegExtension = QStringLiteral(".jpg");

// exists() follows links, so a dangling symlink reads as absent; the isSymLink check keeps its
// name from being reused.
bool Taken(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }
} // namespace

QString GlowbenchNumberedName(const QString& picture)
{
    const QFileInfo info(picture);
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_(");
    // A source that is not a modern one keeps its own suffix, and one with no suffix gets no
    // extension.
    const QString ext = IsGlowbenchModernSource(picture) ? kJpegExtension
                        : info.suffix().isEmpty()        ? QString()
                                                         : QLatin1Char('.') + info.suffix();
    for (int n = 1;; ++n) {
        // Three digits zero-padded: /p/cat.heic gives /p/cat_(001).jpg, then cat_(002).jpg if that
        // is taken; past 999 the number just grows wider, and the loop has no upper bound.
        const QString target = base + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + QLatin1Char(')') + ext;
        if (!Taken(target))
            return target;
    }
}

QString GlowbenchJpegBeside(const QString& source)
{
    const QFileInfo info(source);
    const QString beside = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + kJpegExtension;
    return Taken(beside) ? GlowbenchNumberedName(source) : beside;
}

} // namespace kx::workshop
