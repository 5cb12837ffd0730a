// kaleidopix-cli adjust: one workshop operation on a picture file, written by the output's extension.
#include "cli/CliVerb.h"

#include "imaging/ImageCodecs.h"
#include "workshop/Glowbench_LabPlanes.h"
#include "workshop/Glowbench_LevelsClass.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/Glowbench_Recipes.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace kx::imaging;
using namespace kx::workshop;

namespace {

const char* const kHelp =
    "Usage: kaleidopix-cli adjust OPERATION [options] [--quality Q] IN OUT\n"
    "\n"
    "Runs one image-workshop operation on the picture IN and writes OUT; the output format\n"
    "follows OUT's extension (.jpg .jpeg .jpe .bmp .dib .png .tif .tiff). The JPEG segments of\n"
    "a JPEG input (EXIF among them) are carried into a JPEG output.\n"
    "\n"
    "Operations and their options (defaults in brackets):\n"
    "  auto-exposure          automatic levels on luminance\n"
    "  auto-white-balance     automatic levels per channel\n"
    "  levels                 --low L (0..253) [0]  --gamma G (0.1..9.99) [1.0]  --high H (2..255) [255]\n"
    "                         --channel rgb|red|green|blue [rgb]\n"
    "  brightness-contrast    --brightness B (-100..100) [0]  --contrast C (-100..100) [0]\n"
    "                         --channel all|red|green|blue [all]\n"
    "  unsharp                --amount A (1..500 %) [100]  --radius R (0.1..4.0) [2.0]\n"
    "                         --threshold T (0..255) [2]   (sharpens L* of L*a*b*)\n"
    "  grey                   grey by luminance\n"
    "  effect                 --code N, one of the presets:\n"
    "                           1  反差增强      --ab [30] --fc [30] --gg [100] --light [2] (0..100)\n"
    "                           30 绿色风景      --bright [132] --cont [30] (0..255)\n"
    "                           32 天地玄黄, 34 颜色青艳, 37 过期画报 (no settings)\n"
    "                           60 晚霞渲染(淡雅), 61 晚霞渲染(夸张)\n"
    "                                            --rgain [105] --bgain [105] --bright [122] (0..255)\n"
    "                           62 黑白效果 (no settings)\n"
    "                           63 黑白照片      --threshold [127] (0..255) or --auto-threshold\n"
    "Common option:\n"
    "  --quality Q            JPEG quality 1..100 [95]\n"
    "Prints one line for the file; the exit code is 0 on success, 1 when the file failed and\n"
    "2 for wrong arguments.\n";

// Filled by parse. values holds only the numeric options actually given, so get falls back to the
// operation's default when an option is absent. Options the chosen operation never reads are
// accepted and ignored.
struct Options {
    QString operation;
    QHash<QString, double> values;   // option name without dashes -> number
    bool autoThreshold = false;
    QString channel;
    int quality = 95;
    QString in, out;

    double get(const char* name, double fallback) const { return values.value(QLatin1String(name), fallback); }
    bool has(const char* name) const { return values.contains(QLatin1String(name)); }
};

// Both bounds are inclusive. integer rejects any fraction, so --amount 2.5 fails while --radius
// 2.5 passes.
struct Range {
    double lo, hi;
    bool integer;
};

// Every numeric option and what it accepts.
const QHash<QString, Range>& numericOptions()
{
    // "code" is only range-checked here; parse then checks it against the presets with
    // IsEffectCode.
    static const QHash<QString, Range> table = {
        {QStringLiteral("low"), {0, 253, true}},         {QStringLiteral("gamma"), {0.1, 9.99, false}},
        {QStringLiteral("high"), {2, 255, true}},        {QStringLiteral("brightness"), {-100, 100, true}},
        {QStringLiteral("contrast"), {-100, 100, true}}, {QStringLiteral("amount"), {1, 500, true}},
        {QStringLiteral("radius"), {0.1, 4.0, false}},   {QStringLiteral("threshold"), {0, 255, true}},
        {QStringLiteral("code"), {0, 1000, true}},       {QStringLiteral("ab"), {0, 100, true}},
        {QStringLiteral("fc"), {0, 100, true}},          {QStringLiteral("gg"), {0, 100, true}},
        {QStringLiteral("light"), {0, 100, true}},       {QStringLiteral("bright"), {0, 255, true}},
        {QStringLiteral("cont"), {0, 255, true}},        {QStringLiteral("rgain"), {0, 255, true}},
        {QStringLiteral("bgain"), {0, 255, true}},       {QStringLiteral("quality"), {1, 100, true}},
    };
    return table;
}

const QStringList& operations()
{
    static const QStringList ops = {QStringLiteral("auto-exposure"), QStringLiteral("auto-white-balance"),
                                    QStringLiteral("levels"),        QStringLiteral("brightness-contrast"),
                                    QStringLiteral("unsharp"),       QStringLiteral("grey"),
                                    QStringLiteral("effect")};
    return ops;
}

// What the parser is told: every numeric option, the channel word and the automatic threshold.
kx::cli::CliOptionNames optionNames()
{
    // channel is a value option and auto-threshold a flag. Every key of the numeric table is added
    // as a value option, so the parser knows all of them whichever operation is chosen.
    kx::cli::CliOptionNames known{{"channel"}, {"auto-threshold"}};
    for (auto it = numericOptions().constBegin(); it != numericOptions().constEnd(); ++it)
        known.values.push_back(it.key().toStdString());
    return known;
}

bool parse(const kx::cli::CliArgs& a, Options& o, QString& error)
{
    // The positional words are the operation followed by IN and OUT. The operation is checked
    // first, so a missing or unknown word gets its own error.
    QStringList files = kx::cli::QtFiles(a);
    if (files.isEmpty() || !operations().contains(files[0])) {
        error = files.isEmpty() ? QStringLiteral("give an operation")
                                : QStringLiteral("unknown operation %1").arg(files[0]);
        return false;
    }
    o.operation = files.takeFirst();
    o.autoThreshold = a.has("auto-threshold");
    o.channel = kx::cli::QtValue(a, "channel").toLower();
    // Each occurrence of a numeric option is checked, and a later valid one replaces an earlier
    // one in values. Names outside the table, such as channel, are skipped here. The channel word
    // is only checked in runOperation, so a wrong one makes the file fail with exit 1 rather than
    // an argument error.
    for (const kx::cli::CliArgs::Given& g : a.given) {
        const QString name = QString::fromStdString(g.name);
        const auto it = numericOptions().constFind(name);
        if (it == numericOptions().constEnd())
            continue;
        bool ok = false;
        const double v = kx::cli::QtText(g.value).toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < it->lo || v > it->hi || (it->integer && v != std::floor(v))) {
            error = QStringLiteral("--%1 needs %2 from %3 to %4")
                        .arg(name, it->integer ? QStringLiteral("a whole number") : QStringLiteral("a number"))
                        .arg(it->lo)
                        .arg(it->hi);
            return false;
        }
        o.values.insert(name, v);
    }
    // Once the operation has been taken off, exactly IN and OUT must remain. OUT's extension must
    // have a writer before anything is decoded.
    if (files.size() != 2) {
        error = QStringLiteral("give one input and one output file");
        return false;
    }
    if (!canWriteExtension(QFileInfo(files[1]).suffix())) {
        error = QStringLiteral("no writer for the extension of %1").arg(files[1]);
        return false;
    }
    if (o.operation == QLatin1String("effect")) {
        if (!o.has("code")) {
            error = QStringLiteral("effect needs --code");
            return false;
        }
        // The cast is exact, because the table already limited code to a whole number from 0 to
        // 1000.
        if (!IsEffectCode(static_cast<int>(o.get("code", 0)))) {
            error = QStringLiteral("no effect preset %1 (1, 30, 32, 34, 37, 60, 61, 62, 63)").arg(o.get("code", 0));
            return false;
        }
    }
    // Without --quality this stays 95; the table keeps a given value within 1..100.
    o.quality = static_cast<int>(o.get("quality", 95));
    o.in = files[0];
    o.out = files[1];
    return true;
}

// Channel word -> levels record (0 master) or brightness channel (-1 all); false when unknown.
bool channelIndex(const QString& word, bool levels, int& index)
{
    static const QStringList levelWords = {QStringLiteral("rgb"), QStringLiteral("red"), QStringLiteral("green"),
                                           QStringLiteral("blue")};
    static const QStringList bcWords = {QStringLiteral("all"), QStringLiteral("red"), QStringLiteral("green"),
                                        QStringLiteral("blue")};
    // An empty word means the first entry of its list. For levels, rgb, red, green and blue give 0
    // to 3. For brightness, i − 1 maps all to -1 and red, green, blue to 0, 1, 2.
    const QString w = word.isEmpty() ? (levels ? QStringLiteral("rgb") : QStringLiteral("all")) : word;
    const int i = (levels ? levelWords : bcWords).indexOf(w);
    if (i < 0)
        return false;
    index = levels ? i : i - 1;
    return true;
}

// Runs the operation; an empty text means done, else the reason it failed.
QString runOperation(const Options& o, Bitmap& picture)
{
    // A fresh module is built per call and must be ready before any operation runs. status starts
    // at 0, so the levels and effect branches, which set no status, report failure only through
    // their own returns.
    TGlowbench_ProcModule module;
    if (!module.IsReady())
        return QStringLiteral("colour tables could not be built");
    int status = 0;
    const QString& op = o.operation;
    if (op == QLatin1String("auto-exposure")) {
        status = module.AutoExposure(picture, 5);
    } else if (op == QLatin1String("auto-white-balance")) {
        status = module.AutoWhiteBalance(picture, 5);
    } else if (op == QLatin1String("grey")) {
        status = module.ToGrey(picture);
    } else if (op == QLatin1String("levels")) {
        int record = 0;
        if (!channelIndex(o.channel, true, record))
            return QStringLiteral("--channel takes rgb, red, green or blue");
        TGlowbench_LevelsClass levels;
        levels.SetLowInput(record, static_cast<int>(o.get("low", 0)));
        levels.SetGamma(record, static_cast<float>(o.get("gamma", 1.0)));
        levels.SetHighInput(record, static_cast<int>(o.get("high", 255)));
        levels.Apply(picture, &module.progress());
    } else if (op == QLatin1String("brightness-contrast")) {
        int channel = -1;
        if (!channelIndex(o.channel, false, channel))
            return QStringLiteral("--channel takes all, red, green or blue");
        const int b = static_cast<int>(o.get("brightness", 0));
        const int c = static_cast<int>(o.get("contrast", 0));
        status = channel < 0 ? module.BrightnessContrastAll(picture, b, c)
                             : module.BrightnessContrastChannel(picture, channel, c, b);
    } else if (op == QLatin1String("unsharp")) {
        TGlowbench_LabPlanes planes;
        if (!planes.Allocate(picture.width(), picture.height()))
            return QStringLiteral("not enough memory for the L*a*b* planes");
        status = module.RgbToLab(picture, planes);
        if (status == 0) {
            // Width and height are multiplied as size_t, so the pixel count of a large picture
            // does not overflow int. L is copied into the Blurred plane, which is then blurred in
            // place. UnsharpLab thus gets the unchanged L in planes and the blurred copy beside
            // it.
            const size_t n = static_cast<size_t>(picture.width()) * static_cast<size_t>(picture.height());
            std::copy(planes.L(), planes.L() + n, planes.Blurred());
            status = module.BlurPlane(planes.Blurred(), picture.width(), o.get("radius", 2.0), picture.height());
        }
        // Each step runs only while status is still 0, so the first non-zero status is the one
        // reported.
        if (status == 0)
            status = module.UnsharpLab(picture, planes, static_cast<int>(o.get("threshold", 2)),
                                       static_cast<int>(o.get("amount", 100)), planes.Blurred());
    } else if (op == QLatin1String("effect")) {
        // Every preset setting starts at its EffectSettings default and changes only when its
        // option was given. --bright feeds the green landscape and both sunset presets, and
        // --threshold also sets the black-and-white threshold.
        EffectSettings s;
        const int code = static_cast<int>(o.get("code", 0));
        s.contrastBoost.darkDetail = static_cast<int>(o.get("ab", s.contrastBoost.darkDetail));
        s.contrastBoost.contrast = static_cast<int>(o.get("fc", s.contrastBoost.contrast));
        s.contrastBoost.highlights = static_cast<int>(o.get("gg", s.contrastBoost.highlights));
        s.contrastBoost.light = static_cast<int>(o.get("light", s.contrastBoost.light));
        s.greenLandscape.bright = static_cast<int>(o.get("bright", s.greenLandscape.bright));
        s.greenLandscape.contrast = static_cast<int>(o.get("cont", s.greenLandscape.contrast));
        for (SunsetSettings* sun : {&s.sunsetSoft, &s.sunsetStrong}) {
            sun->redGain = static_cast<int>(o.get("rgain", sun->redGain));
            sun->blueGain = static_cast<int>(o.get("bgain", sun->blueGain));
            sun->bright = static_cast<int>(o.get("bright", sun->bright));
        }
        s.blackWhite.threshold = static_cast<int>(o.get("threshold", s.blackWhite.threshold));
        s.blackWhite.automatic = o.autoThreshold;
        if (!ApplySpecialEffect(module, picture, code, s))
            return QStringLiteral("no effect preset %1").arg(code);
    }
    if (status != 0)
        return QStringLiteral("operation failed (status %1)").arg(status);
    return {};
}

int run(const QStringList& args)
{
    const kx::cli::CliArgs a = kx::cli::ParseVerbArgs(args, optionNames());
    int exitCode = kx::cli::kExitDone;
    if (kx::cli::EndsAtHelpOrError("adjust", a, QString::fromUtf8(kHelp), exitCode))
        return exitCode;
    Options o;
    QString error;
    if (!parse(a, o, error))
        return kx::cli::ArgumentError("adjust", error);
    QElapsedTimer timer;
    timer.start();
    // Failures are printed on standard output with the input's name and give exit code 1. Argument
    // errors go through ArgumentError instead.
    auto fail = [&](const QString& why) {
        kx::cli::out(QStringLiteral("%1: failed: %2\n").arg(o.in, why));
        return 1;
    };
    DecodeResult decoded = decodeFile(o.in);
    // A decode that is not clean fails with its problem text. One that passes but is flagged
    // damaged is still processed, and the damage is noted on the success line.
    if (!decoded.clean())
        return fail(decoded.problem());
    Bitmap picture = decoded.bitmap;
    const QString why = runOperation(o, picture);
    if (!why.isEmpty())
        return fail(why);

    EncodeOptions encodeOptions;
    encodeOptions.jpegQuality = o.quality;
    // Resolution is passed on only when both axes are positive; otherwise the encoder keeps its
    // own values.
    if (decoded.xDpi > 0 && decoded.yDpi > 0) {
        encodeOptions.xDpi = decoded.xDpi;
        encodeOptions.yDpi = decoded.yDpi;
    }
    // The decoded markers are always handed to the encoder, together with the request to keep
    // them.
    encodeOptions.keepMarkers = true;
    encodeOptions.markers = decoded.markers;
    QString writeError;
    const ImageError e = encodeFile(o.out, picture, encodeOptions, &writeError);
    if (e != ImageError::None)
        return fail(writeError.isEmpty() ? errorText(e) : errorText(e) + QStringLiteral(" (") + writeError + QLatin1Char(')'));
    const QString label = o.operation == QLatin1String("effect")
                              ? QStringLiteral("effect %1").arg(static_cast<int>(o.get("code", 0)))
                              : o.operation;
    // The success line reads "IN -> OUT: label, WxH, N ms", with any damage note right after the
    // size. The timer covers decoding, the operation and encoding.
    kx::cli::out(QStringLiteral("%1 -> %2: %3, %4x%5%6, %7 ms\n")
                     .arg(o.in, o.out, label)
                     .arg(picture.width())
                     .arg(picture.height())
                     .arg(decoded.damaged ? QStringLiteral(" (source damaged: ") + decoded.message + QLatin1Char(')') : QString())
                     .arg(timer.elapsed()));
    return 0;
}

} // namespace

// Registered through KX_CLI_VERB rather than the text variant, so drawsText stays false.
KX_CLI_VERB(adjust, "adjust", "run one image-workshop adjustment on a picture and write it by extension", run);
