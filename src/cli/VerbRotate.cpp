// kaleidopix-cli rotate: quarter turns and mirrors on decoded pixels, written by extension.
#include "cli/CliVerb.h"

#include "imaging/ImageCodecs.h"
#include "imaging/Transforms.h"

#include <QFileInfo>

using namespace kx::imaging;

namespace {

const char* const kHelp =
    "Usage: kaleidopix-cli rotate --turn 90|180|270|mirror-h|mirror-v [--quality Q] IN OUT\n"
    "\n"
    "Turns or mirrors the picture IN and writes OUT; the output format follows OUT's\n"
    "extension (.jpg .jpeg .jpe .bmp .dib .png .tif .tiff).\n"
    "  --turn     90 and 270 are quarter turns clockwise and counter-clockwise, 180 a half\n"
    "             turn, mirror-h mirrors left-right, mirror-v top-bottom\n"
    "  --quality  JPEG quality 1..100 (default 95)\n"
    "A JPEG output is compressed anew; the source's EXIF block is not carried over, since\n"
    "its orientation and thumbnail would no longer match the turned picture.\n"
    "A damaged or cut-short input fails, with nothing written.\n";

int run(const QStringList& args)
{
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        kx::cli::out(QString::fromLatin1(kHelp));
        return 0;
    }
    QStringList files;
    QString turnText;
    int quality = 95;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--turn") && i + 1 < args.size()) {
            turnText = args[++i];
        } else if (a == QLatin1String("--quality") && i + 1 < args.size()) {
            bool ok = false;
            quality = args[++i].toInt(&ok);
            if (!ok || quality < 1 || quality > 100) {
                kx::cli::err(QStringLiteral("rotate: --quality needs a number from 1 to 100\n"));
                return 2;
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            kx::cli::err(QStringLiteral("rotate: unknown or incomplete option %1 (see rotate --help)\n").arg(a));
            return 2;
        } else {
            files << a;
        }
    }
    Turn turn;
    if (turnText == QLatin1String("90"))
        turn = Turn::Clockwise90;
    else if (turnText == QLatin1String("180"))
        turn = Turn::Half;
    else if (turnText == QLatin1String("270"))
        turn = Turn::CounterClockwise90;
    else if (turnText == QLatin1String("mirror-h"))
        turn = Turn::MirrorLeftRight;
    else if (turnText == QLatin1String("mirror-v"))
        turn = Turn::MirrorTopBottom;
    else {
        kx::cli::err(QStringLiteral("rotate: --turn takes 90, 180, 270, mirror-h or mirror-v\n"));
        return 2;
    }
    if (files.size() != 2) {
        kx::cli::err(QStringLiteral("rotate: give one input and one output file (see rotate --help)\n"));
        return 2;
    }
    const QString in = files[0], out = files[1];
    if (!canWriteExtension(QFileInfo(out).suffix())) {
        kx::cli::err(QStringLiteral("rotate: no writer for the extension of %1\n").arg(out));
        return 2;
    }
    DecodeOptions decodeOptions;
    decodeOptions.keepMarkers = false; // nothing of the source's segments is written
    const DecodeResult decoded = decodeFile(in, decodeOptions);
    if (!decoded.clean()) {
        kx::cli::out(QStringLiteral("%1: failed: %2\n").arg(in, decoded.problem()));
        return 1;
    }
    Bitmap bitmap = decoded.bitmap;
    if (!applyTurn(bitmap, turn)) {
        kx::cli::out(QStringLiteral("%1: failed: the turn could not be done\n").arg(in));
        return 1;
    }
    EncodeOptions options;
    options.jpegQuality = quality;
    if (decoded.xDpi > 0 && decoded.yDpi > 0) {
        const bool swap = turn == Turn::Clockwise90 || turn == Turn::CounterClockwise90;
        options.xDpi = swap ? decoded.yDpi : decoded.xDpi;
        options.yDpi = swap ? decoded.xDpi : decoded.yDpi;
    }
    QString writeError;
    const ImageError e = encodeFile(out, bitmap, options, &writeError);
    if (e != ImageError::None) {
        kx::cli::out(QStringLiteral("%1: failed: %2 %3\n").arg(in, errorText(e), writeError));
        return 1;
    }
    kx::cli::out(QStringLiteral("%1 -> %2: %3 (%4x%5 -> %6x%7)\n")
                     .arg(in, out, turnText)
                     .arg(decoded.bitmap.width())
                     .arg(decoded.bitmap.height())
                     .arg(bitmap.width())
                     .arg(bitmap.height()));
    return 0;
}

} // namespace

KX_CLI_VERB(rotate, "rotate", "turn a picture by 90/180/270 degrees or mirror it", run);
