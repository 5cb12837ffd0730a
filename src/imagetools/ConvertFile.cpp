#include "imagetools/ConvertFile.h"

#include "common/PathText.h"
#include "common/batch/FileOperation.h"
#include "common/batch/ScopedFileOperationOptions.h"
#include "imagetools/CarriedExif.h"
#include "imagetools/ImageOutput.h"
#include "imaging/ImageCodecs.h"

#include <QDir>
#include <QFileInfo>

namespace kx::imagetools {

using namespace kx::imaging;

namespace {

// Always answers Yes to all: after the folder was emptied nothing is asked.
class TOverwriteAllHost : public common::IBatchHost {
public:
    explicit TOverwriteAllHost(common::IBatchHost& inner) : m_inner(inner) {}
    void BeginRun(const QString& caption, int count) override { m_inner.BeginRun(caption, count); }
    bool IsCancelled() override { return m_inner.IsCancelled(); }
    void ReportFile(int position, const QString& name) override { m_inner.ReportFile(position, name); }
    common::OverwriteAnswer AskOverwrite(const QString&) override { return common::OverwriteAnswer::YesToAll; }
    void EndRun() override { m_inner.EndRun(); }

private:
    common::IBatchHost& m_inner;
};

} // namespace

ConvertTarget PreselectedTarget(int storedExtIndex)
{
    return storedExtIndex == int(ConvertTarget::Bmp) ? ConvertTarget::Jpeg : ConvertTarget::Bmp;
}

QString ConvertExtension(ConvertTarget target, bool lowerCase)
{
    const QString ext = target == ConvertTarget::Bmp ? QStringLiteral(".BMP") : QStringLiteral(".JPG");
    return lowerCase ? ext.toLower() : ext;
}

QString DeleteOptionCaption(ConvertTarget target)
{
    return target == ConvertTarget::Bmp ? QStringLiteral("操作前删除目的路径下的所有BMP文件")
                                        : QStringLiteral("操作前删除目的路径下的所有JPEG文件");
}

bool DeleteNeedsQuestion(const QString& folder, const QString& browsingFolder)
{
    if (browsingFolder.trimmed().isEmpty())
        return false;
    const QString a = QDir::cleanPath(QFileInfo(folder.trimmed()).absoluteFilePath());
    const QString b = QDir::cleanPath(QFileInfo(browsingFolder.trimmed()).absoluteFilePath());
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool CConvertFile::PrepareFolder(common::TFileOperation& fileOp)
{
    m_overwriteAll = false;
    if (!m_options.useNewPath || !m_options.deleteSameType)
        return true;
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
    const QStringList found = dir.entryList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    if (found.isEmpty())
        return true;
    QStringList paths;
    for (const QString& name : found)
        paths << dir.filePath(name);
    return fileOp.Delete(paths);
}

exiftools::BatchReport CConvertFile::Run(const QStringList& files, common::IBatchHost& host)
{
    m_policy.Reset();
    TOverwriteAllHost overwriteAll(host);
    common::IBatchHost& runHost = m_overwriteAll ? static_cast<common::IBatchHost&>(overwriteAll) : host;
    return exiftools::RunBatch(files, runHost, kConvertCaption,
                               [&](int index, bool& stop) {
                                   const QString r = ProcessFile(files[index], runHost);
                                   // A cancel pressed while the question was shown ends the run here.
                                   stop = r.isEmpty();
                                   return r;
                               });
}

QString CConvertFile::ProcessFile(const QString& file, common::IBatchHost& host, QString* written)
{
    const QFileInfo source(file);
    const QString folder = m_options.useNewPath ? m_options.folder : source.absolutePath() + QLatin1Char('/');
    const QString wanted =
        folder + common::NameWithoutExt(source.fileName()) + ConvertExtension(m_options.target, m_options.lowerCase);
    const QString path = ResolveOutputPath(wanted, m_policy, host);
    if (host.IsCancelled())
        return {};
    if (path.isEmpty())
        return kResultSaveFailed;
    const DecodeResult decoded = decodeFile(file);
    if (!decoded.clean())
        return kResultReadFailed;
    EncodeOptions options;
    options.jpegQuality = m_options.jpegQuality;
    if (decoded.xDpi > 0 && decoded.yDpi > 0) {
        options.xDpi = decoded.xDpi;
        options.yDpi = decoded.yDpi;
    }
    if (m_options.target == ConvertTarget::Jpeg) {
        options.markers = ExifCarriedIntoJpeg(file);
        options.keepMarkers = !options.markers.empty();
    }
    if (encodeFile(path, decoded.bitmap, options) != ImageError::None)
        return kResultSaveFailed;
    if (written)
        *written = path;
    return common::kResultDone;
}

} // namespace kx::imagetools
