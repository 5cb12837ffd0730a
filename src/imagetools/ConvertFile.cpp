/*
 * Converts pictures one at a time into JPEG or BMP files, optionally after the output folder has
 * been emptied of the target type. PrepareFolder must run before Run: it sets m_overwriteAll, and
 * Run reads that flag to send overwrite questions through TOverwriteAllHost. Whether two paths are
 * the same folder or file is decided by the device and inode that stat reports, so another
 * spelling or a link of the same item counts as that item. Each file's output path is resolved
 * before decoding, so a cancel or a missing free name costs no decode.
 */
#include "imagetools/ConvertFile.h"

#include "common/PathText.h"
#include "common/batch/FileOperation.h"
#include "common/batch/ScopedFileOperationOptions.h"
#include "imagetools/CarriedExif.h"
#include "imagetools/ImageOutput.h"
#include "imaging/ImageCodecs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>
#include <vector>

namespace kx::imagetools {

using namespace kx::imaging;

namespace {

// Always answers Yes to all: after the folder was emptied nothing is asked.
class TOverwriteAllHost : public common::IBatchHost {
public:
    // Forwards every call to the wrapped host except AskOverwrite.
    explicit TOverwriteAllHost(common::IBatchHost& inner) : m_inner(inner) {}
    void BeginRun(const QString& caption, int count) override { m_inner.BeginRun(caption, count); }
    bool IsCancelled() override { return m_inner.IsCancelled(); }
    void ReportFile(int position, const QString& name) override { m_inner.ReportFile(position, name); }
    common::OverwriteAnswer AskOverwrite(const QString&) override { return common::OverwriteAnswer::YesToAll; }
    void EndRun() override { m_inner.EndRun(); }

private:
    common::IBatchHost& m_inner;
};

// Two paths with equal device and inode reach the same file, hard links included.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};

// The file or folder a path reaches, links followed: "same" as the file system sees it.
bool idOf(const QString& path, FileId& id)
{
    // stat follows symbolic links. A path that cannot be stat'ed, such as a missing one, gives
    // false and leaves id unchanged.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

bool sameFolder(const QString& a, const QString& b)
{
    FileId ia, ib;
    // False when either path cannot be stat'ed, so a missing folder never matches.
    return idOf(a, ia) && idOf(b, ib) && ia == ib;
}

} // namespace

ConvertTarget PreselectedTarget(int storedExtIndex)
{
    // A stored 1 (Bmp) preselects Jpeg; any other value, including 0 or one outside the enum,
    // preselects Bmp.
    return storedExtIndex == int(ConvertTarget::Bmp) ? ConvertTarget::Jpeg : ConvertTarget::Bmp;
}

QString ConvertExtension(ConvertTarget target, bool lowerCase)
{
    const QString ext = target == ConvertTarget::Bmp ? QStringLiteral(".BMP") : QStringLiteral(".JPG");
    // For example, Jpeg in lower case gives ".jpg".
    return lowerCase ? ext.toLower() : ext;
}

QString DeleteOptionCaption(ConvertTarget target)
{
    return target == ConvertTarget::Bmp ? QStringLiteral("操作前删除目的路径下的所有BMP文件")
                                        : QStringLiteral("操作前删除目的路径下的所有JPEG文件");
}

bool DeleteNeedsQuestion(const QString& folder, const QString& browsingFolder)
{
    // A blank folder or a blank browsing folder never needs the question.
    if (browsingFolder.trimmed().isEmpty() || folder.trimmed().isEmpty())
        return false;
    // Made absolute and cleaned, so "a/./b/" and "a/b" already match as text; stat then also
    // catches links and folders whose spellings differ only in case where the file system ignores
    // case.
    const QString a = QDir::cleanPath(QFileInfo(folder.trimmed()).absoluteFilePath());
    const QString b = QDir::cleanPath(QFileInfo(browsingFolder.trimmed()).absoluteFilePath());
    // Letter case counts where the file system counts it: the folders are compared as files.
    return a == b || sameFolder(a, b);
}

QString DeleteQuestion(const TConvertOptions& options, const QString& browsingFolder)
{
    // No question unless both a new path and deletion are chosen.
    if (!options.useNewPath || !options.deleteSameType)
        return {};
    // The browsing-folder question takes precedence over the trash option, so it is asked even
    // when files would go to the trash.
    if (DeleteNeedsQuestion(options.folder, browsingFolder))
        return kMsgDeleteInBrowsingFolder;
    // Deleting into the trash is not asked about; only a permanent deletion is.
    if (options.toTrash)
        return {};
    return (options.target == ConvertTarget::Bmp ? QStringLiteral("将永久删除[%1]下的所有BMP文件, 是否继续?")
                                                 : QStringLiteral("将永久删除[%1]下的所有JPEG文件, 是否继续?"))
        .arg(QDir::toNativeSeparators(options.folder));
}

// Compares the folder containing each source, not the source itself. A missing folder gives false,
// and sources whose folder cannot be stat'ed are skipped.
bool FolderHoldsSource(const QString& folder, const QStringList& sources)
{
    FileId target;
    if (!idOf(folder, target))
        return false;
    for (const QString& source : sources) {
        FileId f;
        if (idOf(QFileInfo(source).absolutePath(), f) && f == target)
            return true;
    }
    return false;
}

bool CConvertFile::PrepareFolder(common::TFileOperation& fileOp, const QStringList& sources)
{
    // Reset on each call, so a flag from an earlier preparation does not carry into this run.
    m_overwriteAll = false;
    if (!m_options.useNewPath || !m_options.deleteSameType)
        return true;
    // Set before the folder is checked, so overwrite questions are suppressed even when the folder
    // is missing or a deletion fails.
    m_overwriteAll = true;
    if (!QFileInfo(m_options.folder).isDir())
        return true;
    unsigned options = common::TFileOperation::FilesOnly | common::TFileOperation::NoConfirmation;
    if (m_options.toTrash)
        options |= common::TFileOperation::AllowUndo;
    common::TScopedFileOperationOptions scoped(fileOp, options);
    // The mask names the type; its files are found without regard to letter case.
    const QString mask = m_options.target == ConvertTarget::Bmp ? QStringLiteral("*.BMP") : QStringLiteral("*.JPG");
    const QDir dir(m_options.folder);
    // Hidden and system files are included. Only the one mask is used, so a file ending in ".jpeg"
    // is not matched.
    const QStringList found = dir.entryList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    // A file of the run is never deleted before it is read: not under its own name, nor under
    // another name or link that reaches it.
    std::vector<FileId> sourceIds;
    // A source that cannot be stat'ed is left out of the protected set.
    for (const QString& source : sources) {
        FileId id;
        if (idOf(source, id))
            sourceIds.push_back(id);
    }
    QStringList paths;
    for (const QString& name : found) {
        const QString path = dir.filePath(name);
        FileId id;
        // A found file that cannot be stat'ed is still kept in the deletion list.
        if (idOf(path, id) && std::find(sourceIds.begin(), sourceIds.end(), id) != sourceIds.end())
            continue;
        paths << path;
    }
    // With nothing to delete, the result is true without calling Delete.
    if (paths.isEmpty())
        return true;
    return fileOp.Delete(paths);
}

exiftools::BatchReport CConvertFile::Run(const QStringList& files, common::IBatchHost& host)
{
    // The policy is reset so that answers from an earlier run do not apply to this one.
    m_policy.Reset();
    TOverwriteAllHost overwriteAll(host);
    // m_overwriteAll comes from the last PrepareFolder call; without one it stays false and the
    // real host is asked.
    common::IBatchHost& runHost = m_overwriteAll ? static_cast<common::IBatchHost&>(overwriteAll) : host;
    // The lambda stores each file's reason here, and RunBatch receives the address of this string.
    std::string reason;
    return exiftools::RunBatch(files, runHost, kConvertCaption,
                               [&](int index, bool& stop) {
                                   QString why;
                                   const QString r = ProcessFile(files[index], runHost, nullptr, &why);
                                   reason = why.toStdString();
                                   // A cancel pressed while the question was shown ends the run here.
                                   stop = r.isEmpty();
                                   return r;
                               },
                               &reason);
}

QString CConvertFile::ProcessFile(const QString& file, common::IBatchHost& host, QString* written, QString* reason)
{
    const auto failed = [reason](const QString& result, const QString& why) {
        if (reason)
            *reason = why;
        return result;
    };
    const QFileInfo source(file);
    // With a new path the folder is expected to carry its trailing separator; otherwise the
    // source's own folder gets a '/' appended.
    const QString folder = m_options.useNewPath ? m_options.folder : source.absolutePath() + QLatin1Char('/');
    const QString wanted =
        folder + common::NameWithoutExt(source.fileName()) + ConvertExtension(m_options.target, m_options.lowerCase);
    // The path is resolved first because it may ask the user; a cancel given during that question
    // stops the file before any decoding.
    const QString path = ResolveOutputPath(wanted, m_policy, host);
    if (host.IsCancelled())
        return {};
    if (path.isEmpty())
        return failed(kResultSaveFailed, QStringLiteral("no free file name is left"));
    const DecodeResult decoded = decodeFile(file);
    // A decode that is not clean reports its own problem text as the reason.
    if (!decoded.clean())
        return failed(kResultReadFailed, decoded.problem());
    EncodeOptions options;
    options.jpegQuality = m_options.jpegQuality;
    // The resolution is carried over only when both values are positive; otherwise the encoder's
    // defaults stay.
    if (decoded.xDpi > 0 && decoded.yDpi > 0) {
        options.xDpi = decoded.xDpi;
        options.yDpi = decoded.yDpi;
    }
    // EXIF is carried only into JPEG output; when there is nothing to carry, keepMarkers stays
    // false.
    if (m_options.target == ConvertTarget::Jpeg) {
        options.markers = ExifCarriedIntoJpeg(file);
        options.keepMarkers = !options.markers.empty();
    }
    QString writeError;
    const ImageError e = encodeFile(path, decoded.bitmap, options, &writeError);
    if (e != ImageError::None)
        return failed(kResultSaveFailed,
                      writeError.isEmpty() ? errorText(e) : errorText(e) + QStringLiteral(" (") + writeError + QLatin1Char(')'));
    // written is set only for a successful write.
    if (written)
        *written = path;
    return common::kResultDone;
}

} // namespace kx::imagetools
