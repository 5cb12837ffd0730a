#pragma once
// The two sibling programs beside ours: the framing program and the printing program. Each is
// started with its switch after a list file of the pictures was written into the temporary
// folder; the list file holds a marker of the receiving program, then each path's length (two
// bytes, little-endian) and its bytes scrambled by a running key.
#include "platform/ExecProgramControl.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kx::desktop {

enum class SiblingProgram { Framing = 0, Printing = 1 };

struct SiblingInfo {
    const char* relativePath;  // below the program's folder
    const char* parameter;
    const char* listFile;      // in the temporary folder
    char marker[4];
    std::uint8_t startKey;
    std::uint8_t keyStep;
};
const SiblingInfo& InfoOf(SiblingProgram program);

// The list file's bytes for these paths (native path bytes). A path longer than the length
// field can carry is left out.
QByteArray SiblingListContent(SiblingProgram program, const QStringList& files);

enum class SiblingStart {
    Started,
    NoPrinter,    // the printing program without any printer
    Missing,      // the program file is not there
    NoFiles,
    ListFailed,   // the list file could not be written
    StartFailed,
};

QString SiblingExecutable(SiblingProgram program, const QString& exeFolder);
// Whether the print system knows at least one printer (`lpstat -e`).
bool PrinterInstalled(kx::platform::ICommandRunner& runner);

SiblingStart StartSibling(SiblingProgram program, const QStringList& files, const QString& exeFolder,
                          const QString& tempFolder, const QString& currentFolder,
                          kx::platform::ExecProgramControl& control);

} // namespace kx::desktop
