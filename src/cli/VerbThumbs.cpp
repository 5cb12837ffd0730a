// kaleidopix-cli thumbs: the thumbnail grid's cells for a folder, made by the grid's own provider.
#include "cli/CliVerb.h"

#include "imaging/ImageCodecs.h"
#include "imaging/ThumbProvider.h"
#include "platform/ThumbnailCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>

#include <memory>

using namespace kx::imaging;

namespace {

// The cell size formula is given in this text. Index 3 gives (3 + 1) * 20 x (3 + 1) * 15, that is
// 80x60.
const char* const kHelp =
    "Usage: kaleidopix-cli thumbs [--size N] [--threads T] [--cache] [--verbose] DIR\n"
    "\n"
    "Makes the thumbnail grid's picture for every picture file of DIR, with the grid's own\n"
    "code: the embedded EXIF thumbnail (or a HEIF file's thumbnail item) when it is present\n"
    "and usable, else a scaled decode, turned upright by the EXIF orientation.\n"
    "Prints how many came from embedded thumbnails, how many were decoded and how many\n"
    "failed, and the time per file; each file that failed or decoded only in part (damaged)\n"
    "gets a line saying why. Exit status 1 when any file failed.\n"
    "  --size     thumbnail size index 1..7, cell (N + 1) * 20 x (N + 1) * 15 (default 3)\n"
    "  --threads  worker threads (default: one per core)\n"
    "  --cache    also keep every thumbnail in the desktop's thumbnail cache\n"
    "             ($XDG_CACHE_HOME/thumbnails, the cache the grid reads), as the grid\n"
    "             shows it; a file whose thumbnail cannot be stored there has failed\n"
    "  --verbose  one line per file\n";

int run(const QStringList& args)
{
    // size and threads take values; verbose and cache are bare flags.
    const kx::cli::CliArgs a = kx::cli::ParseVerbArgs(args, {{"size", "threads"}, {"verbose", "cache"}});
    int exitCode = kx::cli::kExitDone;
    if (kx::cli::EndsAtHelpOrError("thumbs", a, QString::fromLatin1(kHelp), exitCode))
        return exitCode;
    // threads stays 0 when --threads is absent and is passed to the provider as 0.
    int sizeIndex = 3, threads = 0;
    const bool verbose = a.has("verbose");
    const bool fillCache = a.has("cache");
    // Each entry holds an option's name, its allowed range, and a reference to the variable it
    // fills, so the loop writes straight into sizeIndex or threads. For example, --size 9 is
    // rejected as out of range.
    const struct {
        const char* name;
        int lo, hi;
        int& target;
    } numbers[] = {{"size", 1, 7, sizeIndex}, {"threads", 1, 64, threads}};
    for (const auto& n : numbers) {
        if (!a.hasValue(n.name))
            continue;
        bool ok = false;
        const int v = kx::cli::QtValue(a, n.name).toInt(&ok);
        if (!ok || v < n.lo || v > n.hi)
            return kx::cli::ArgumentError("thumbs", QStringLiteral("--%1 out of range").arg(QLatin1String(n.name)));
        n.target = v;
    }
    const QStringList dirs = kx::cli::QtFiles(a);
    // Exactly one positional argument, the folder, is accepted.
    if (dirs.size() != 1)
        return kx::cli::ArgumentError("thumbs", QStringLiteral("give one folder"));
    QDir dir(dirs[0]);
    if (!dir.exists()) {
        kx::cli::err(QStringLiteral("kaleidopix-cli thumbs: no folder %1\n").arg(dirs[0]));
        return kx::cli::kExitWrongArguments;
    }
    // Only files matching the picture filters are listed, sorted by name without regard to case.
    // The size of names is the number of answers the event loop waits for.
    dir.setNameFilters(pictureNameFilters());
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QStringList names = dir.entryList();

    // The embedded-thumbnail reader comes first, so the provider can use embedded thumbnails
    // before decoding.
    ThumbProvider provider(defaultEmbeddedThumbnailReader(), nullptr, threads);
    const QSize cell = thumbCellSize(sizeIndex);
    provider.setCellSize(cell);
    using kx::platform::TThumbnailCache;
    // The cache exists only with --cache. Every use of cache below is guarded by that pointer,
    // including the keepInCache lambda, which is only called when cache is set.
    const auto cache = fillCache ? std::make_shared<const TThumbnailCache>() : nullptr;
    // The flavor follows the cell's longer side, so an 80x60 cell uses the flavor for 80.
    const kx::platform::ThumbnailFlavor flavor = TThumbnailCache::FlavorFor(std::max(cell.width(), cell.height()));
    if (cache)
        provider.setDesktopCache(cache);
    int cached = 0;
    // Decoded pictures went into the cache on the way; embedded ones go in as the grid shows them.
    const auto keepInCache = [&](const QString& path, const QImage& image) {
        // A thumbnail already in the cache counts as cached and is not written again. Decoded ones
        // are found here because the provider stored them on the way.
        if (!cache->Lookup(path, flavor).isEmpty())
            return true;
        const QByteArray png = desktopThumbnailPng(path, image.convertToFormat(kBitmapFormat));
        // The picture is converted to kBitmapFormat and encoded as PNG. An empty encoding or a
        // failed Store both count as a failure.
        return !png.isEmpty() && cache->Store(path, flavor, png);
    };
    int embedded = 0, decoded = 0, failed = 0, done = 0;
    QEventLoop loop;
    QObject::connect(&provider, &ThumbProvider::thumbnailReady,
                     [&](int, const QString& path, const QImage& image, int source, const QString& problem) {
                         ThumbSource s = ThumbSource(source);
                         QString why = problem;
                         // With --cache, a thumbnail that cannot be stored turns into a failure
                         // with its own reason, so it is counted and reported as failed.
                         if (cache && (s == ThumbSource::Embedded || s == ThumbSource::Decoded)) {
                             if (keepInCache(path, image)) {
                                 ++cached;
                             } else {
                                 s = ThumbSource::Failed;
                                 why = QStringLiteral("cannot write the thumbnail cache");
                             }
                         }
                         switch (s) {
                         case ThumbSource::Embedded: ++embedded; break;
                         case ThumbSource::Decoded: ++decoded; break;
                         case ThumbSource::Failed:
                         // Damaged thumbnails count as failures alongside outright failures.
                         case ThumbSource::Damaged: ++failed; break;
                         }
                         // A file that failed always gets its line, saying what was wrong.
                         if (s == ThumbSource::Failed || s == ThumbSource::Damaged) {
                             kx::cli::out(QStringLiteral("%1: failed: %2\n").arg(path, why));
                         } else if (verbose) {
                             kx::cli::out(QStringLiteral("%1: %2 %3x%4\n")
                                              .arg(path, s == ThumbSource::Embedded ? QStringLiteral("embedded")
                                                                                    : QStringLiteral("decoded"))
                                              .arg(image.width())
                                              .arg(image.height()));
                         }
                         // The loop ends after as many answers as names were requested.
                         if (++done == names.size())
                             loop.quit();
                     });
    QElapsedTimer timer;
    timer.start();
    // The provider serves the newest request first: asked from the last name back, the lines
    // come in the folder's order.
    for (int i = int(names.size()) - 1; i >= 0; --i)
        provider.request(i, dir.filePath(names[i]));
    // With no names no answer would ever arrive, so the loop is not entered at all.
    if (!names.isEmpty())
        loop.exec();
    // Nanoseconds are converted to milliseconds for the summary.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    kx::cli::out(QStringLiteral("%1 files, cell %2x%3: %4 embedded, %5 decoded, %6 failed; %7 ms in all, %8 ms per file\n")
                     .arg(names.size())
                     .arg(cell.width())
                     .arg(cell.height())
                     .arg(embedded)
                     .arg(decoded)
                     .arg(failed)
                     .arg(ms, 0, 'f', 1)
                     .arg(names.isEmpty() ? 0.0 : ms / names.size(), 0, 'f', 3));
    if (cache)
        kx::cli::out(QStringLiteral("%1 in the thumbnail cache %2\n").arg(cached).arg(TThumbnailCache::DefaultRoot()));
    // Any failure, whether damaged, failed or a cache store that failed, gives exit status 1.
    return failed > 0 ? 1 : 0;
}

} // namespace

KX_CLI_VERB(thumbs, "thumbs", "make the thumbnail grid's pictures for a folder and time them", run);
