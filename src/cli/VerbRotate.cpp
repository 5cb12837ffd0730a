// kaleidopix-cli rotate: one picture through the rotate engine's pixel turn, written by extension.
#include "cli/CliVerb.h"

#include "common/batch/OverwritePolicy.h"
#include "imagetools/RotateImage.h"
#include "imaging/ImageCodecs.h"
#include "imaging/Transforms.h"

#include <QFileInfo>

using namespace kx::imaging;

namespace {

// The five turn names this text lists are exactly the strings run accepts below. EndsAtHelpOrError
// prints it for a help request or a parse error.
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

// The checks run in a fixed order before any file is read: quality, then turn, then file count,
// then output extension. The first bad argument is the one reported. Returns 0 on success and 1
// when the turn itself fails.
int run(const QStringList& args)
{
    // turn and quality take values; there are no bare flags.
    const kx::cli::CliArgs a = kx::cli::ParseVerbArgs(args, {{"turn", "quality"}, {}});
    int exitCode = kx::cli::kExitDone;
    if (kx::cli::EndsAtHelpOrError("rotate", a, QString::fromLatin1(kHelp), exitCode))
        return exitCode;
    const QStringList files = kx::cli::QtFiles(a);
    const QString turnText = kx::cli::QtValue(a, "turn");
    int quality = 95;
    if (a.hasValue("quality")) {
        bool ok = false;
        // toInt with ok rejects text such as "abc" or "95.5", so only whole numbers from 1 to 100
        // get through.
        quality = kx::cli::QtValue(a, "quality").toInt(&ok);
        if (!ok || quality < 1 || quality > 100)
            return kx::cli::ArgumentError("rotate", QStringLiteral("--quality needs a number from 1 to 100"));
    }
    // Left uninitialised on purpose: every branch below either assigns it or returns, so it is
    // always set before use.
    Turn turn;
    // The match is exact and case-sensitive, so "Mirror-H" or " 90" falls through to the error.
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
    else
        return kx::cli::ArgumentError("rotate", QStringLiteral("--turn takes 90, 180, 270, mirror-h or mirror-v"));
    if (files.size() != 2)
        return kx::cli::ArgumentError("rotate", QStringLiteral("give one input and one output file"));
    const QString in = files[0], out = files[1];
    // Only the output's suffix is checked, so an output with no writer fails here before the input
    // is opened.
    if (!canWriteExtension(QFileInfo(out).suffix()))
        return kx::cli::ArgumentError("rotate", QStringLiteral("no writer for the extension of %1").arg(out));
    QString reason;
    Bitmap bitmap;
    // On success bitmap holds the picture as written, already turned. On failure reason may carry
    // the explanation.
    const QString result = kx::imagetools::TurnPictureFile(in, out, turn, quality, false, &reason, &bitmap);
    if (!kx::common::IsResultDone(result)) {
        // The reason text is preferred; the bare result string is the fallback when reason is
        // empty.
        kx::cli::out(QStringLiteral("%1: failed: %2\n").arg(in, reason.isEmpty() ? result : reason));
        return 1;
    }
    // The input size is recovered from the turned bitmap: quarter turns swap the sides. A
    // 4000x3000 input turned 90 leaves a 3000x4000 bitmap, so fromWidth is 4000 and fromHeight
    // 3000.
    const bool swap = turn == Turn::Clockwise90 || turn == Turn::CounterClockwise90;
    const int fromWidth = swap ? bitmap.height() : bitmap.width();
    const int fromHeight = swap ? bitmap.width() : bitmap.height();
    kx::cli::out(QStringLiteral("%1 -> %2: %3 (%4x%5 -> %6x%7)\n")
                     .arg(in, out, turnText)
                     .arg(fromWidth)
                     .arg(fromHeight)
                     .arg(bitmap.width())
                     .arg(bitmap.height()));
    return 0;
}

} // namespace

// Registers run under the verb name "rotate" with its one-line summary.
KX_CLI_VERB(rotate, "rotate", "turn a picture by 90/180/270 degrees or mirror it", run);
