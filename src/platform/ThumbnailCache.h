#pragma once
// The desktop's shared thumbnail cache (the freedesktop thumbnail convention), so that pictures
// without an embedded EXIF thumbnail are decoded once for this program and the file manager
// alike: $XDG_CACHE_HOME/thumbnails (else ~/.cache/thumbnails), folders "normal" (up to 128
// pixels) and "large" (up to 256), each thumbnail a PNG named after the MD5 of the picture's file
// URI and carrying the text keys Thumb::URI and Thumb::MTime (the picture's modification time in
// whole seconds). A thumbnail whose keys do not match the picture as it is now is stale and not
// used. The folders are private (0700) and the files too (0600); a thumbnail is written through
// the one atomic replace, so a reader never sees half of one.
// The PNG itself is made and decoded by the caller (the imaging layer); this service finds,
// checks and stores the bytes.
#include <QByteArray>
#include <QString>

namespace kx::platform {

enum class ThumbnailFlavor { Normal, Large };

class TThumbnailCache {
public:
    // root: the "thumbnails" folder; empty means the desktop's (DefaultRoot()).
    explicit TThumbnailCache(QString root = QString());

    static QString DefaultRoot();
    // The largest edge of a flavour's thumbnails.
    static int MaxEdge(ThumbnailFlavor flavor) { return flavor == ThumbnailFlavor::Large ? 256 : 128; }
    // The flavour whose thumbnails serve a cell of this size.
    static ThumbnailFlavor FlavorFor(int cellEdge) { return cellEdge > 128 ? ThumbnailFlavor::Large : ThumbnailFlavor::Normal; }

    // The file's URI as the convention spells it: "file://" + the absolute path, percent-encoded.
    static QString FileUri(const QString& path);
    // Modification time of a file in whole seconds; -1 when it cannot be read.
    static qint64 FileMTime(const QString& path);
    QString ThumbnailPath(const QString& picture, ThumbnailFlavor flavor) const;

    // The cached PNG of a picture when one exists and its keys name this picture as it is now;
    // empty otherwise.
    QByteArray Lookup(const QString& picture, ThumbnailFlavor flavor) const;
    // Stores a PNG that carries the keys (see Keys()); false when the folder or file could not
    // be written, or the PNG does not name this picture. Never leaves a partial file.
    bool Store(const QString& picture, ThumbnailFlavor flavor, const QByteArray& png) const;

    // The text keys of a PNG (empty values when absent or when the data is no PNG).
    struct Keys {
        QString uri;
        QString mtime;
    };
    static Keys ReadKeys(const QByteArray& png);

private:
    bool matches(const QString& picture, const QByteArray& png) const;

    QString root_;
};

} // namespace kx::platform
