/*
 * Builds the list file a sibling program reads and starts that program with its switch.
 * StartSibling checks in order the printer (printing only), the executable, the file list and the
 * temporary folder, and writes the list with SiblingListContent before executing, so every failure
 * returns before anything is started.
 */
#include "desktop/SiblingPrograms.h"

#include "imaging/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace kx::desktop {

namespace {

// Indexed by int(SiblingProgram), so the row order must follow the enum: Framing is row 0,
// Printing row 1.
constexpr SiblingInfo kSiblings[] = {
    {"Edgewright/Edgewright", "/0", "y3ra5s6h.tmp", {'E', 'W', 'L', 'F'}, 0x5A, 0x13},
    {"Tiraplex/Tiraplex", "/M", "~mdflmp.tmp", {'T', 'P', 'L', 'F'}, 0xA7, 0x2D},
};

} // namespace

const SiblingInfo& InfoOf(SiblingProgram program)
{
    return kSiblings[int(program)];
}

QByteArray SiblingListContent(SiblingProgram program, const QStringList& files)
{
    const SiblingInfo& info = InfoOf(program);
    QByteArray out(info.marker, 4);
    std::uint8_t key = info.startKey;
    for (const QString& file : files) {
        const QByteArray bytes = QFile::encodeName(file);
        // Empty names and names past 65535 bytes are dropped without a record, so the list can
        // hold fewer paths than given, or only the marker.
        if (bytes.isEmpty() || bytes.size() > std::numeric_limits<std::uint16_t>::max())
            continue;
        out.append(char(bytes.size() & 0xFF));
        out.append(char((bytes.size() >> 8) & 0xFF));
        // Each byte is XORed with a key that grows by keyStep per byte and wraps at 256: a key of
        // 0x10 with a step of 0x03 gives 0x10, 0x13, 0x16 for the first three bytes.
        std::uint8_t running = key;
        std::uint8_t sum = 0;
        for (const char c : bytes) {
            const auto plain = std::uint8_t(c);
            out.append(char(plain ^ running));
            running = std::uint8_t(running + info.keyStep);
            sum = std::uint8_t(sum + plain);
        }
        // The next path starts from the 8-bit sum of this path's plain bytes, so the records can
        // only be read back in order; plain bytes 0x61 and 0x62 give the next key 0xC3.
        key = sum;
    }
    return out;
}

QString SiblingExecutable(SiblingProgram program, const QString& exeFolder)
{
    QString folder = exeFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QString::fromLatin1(InfoOf(program).relativePath);
}

bool PrinterInstalled(kx::platform::ICommandRunner& runner)
{
    const QString lpstat = runner.FindExecutable(QStringLiteral("lpstat"));
    if (lpstat.isEmpty())
        return false;
    const auto r = runner.Run(lpstat, {QStringLiteral("-e")});
    // A failing run and empty output both count as no printer.
    return r.ok() && !r.output.trimmed().isEmpty();
}

SiblingStart StartSibling(SiblingProgram program, const QStringList& files, const QString& exeFolder,
                          const QString& tempFolder, const QString& currentFolder,
                          kx::platform::ExecProgramControl& control)
{
    if (program == SiblingProgram::Printing && !PrinterInstalled(control.Runner()))
        return SiblingStart::NoPrinter;
    const QString executable = SiblingExecutable(program, exeFolder);
    const QFileInfo exe(executable);
    if (!exe.isFile() || !exe.isExecutable())
        return SiblingStart::Missing;
    if (files.isEmpty())
        return SiblingStart::NoFiles;
    QString folder = tempFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // An empty folder is refused because the slash added above would turn the list path into one
    // at the file system root.
    if (tempFolder.isEmpty()
        || !kx::imaging::writeBytesAtomically(folder + QString::fromLatin1(InfoOf(program).listFile),
                                              SiblingListContent(program, files)))
        return SiblingStart::ListFailed;
    if (!control.Execute(executable, {QString::fromLatin1(InfoOf(program).parameter)}, currentFolder))
        return SiblingStart::StartFailed;
    return SiblingStart::Started;
}

} // namespace kx::desktop
