/*
 * Turns whether a destination exists, plus any remembered Yes/No-to-all answer, into one decision,
 * asking the host only when needed.
 */
#include "common/batch/OverwritePolicy.h"

#include <QFileInfo>

namespace kx::common {

OverwriteDecision TOverwritePolicy::Decide(bool destinationExists, const QString& message, IBatchHost& host)
{
    // After Yes to all, no later file is asked again; a missing destination still gets Write.
    if (m_remembered == Remembered::YesToAll)
        return destinationExists ? OverwriteDecision::Overwrite : OverwriteDecision::Write;
    if (!destinationExists)
        return OverwriteDecision::Write;
    if (m_remembered == Remembered::NoToAll)
        return OverwriteDecision::NoToAll;

    // No and Closed remember nothing, so the next existing destination asks again.
    switch (host.AskOverwrite(message)) {
    case OverwriteAnswer::Yes:
        return OverwriteDecision::Overwrite;
    case OverwriteAnswer::YesToAll:
        m_remembered = Remembered::YesToAll;
        return OverwriteDecision::Overwrite;
    case OverwriteAnswer::NoToAll:
        m_remembered = Remembered::NoToAll;
        return OverwriteDecision::NoToAll;
    case OverwriteAnswer::No:
    case OverwriteAnswer::Closed:
        break;
    }
    return OverwriteDecision::No;
}

OverwriteDecision TOverwritePolicy::DecideForPath(const QString& destinationPath, const QString& message,
                                                  IBatchHost& host)
{
    const QFileInfo info(destinationPath);
    // A dangling link counts as existing, because exists() follows links and would report it
    // missing.
    return Decide(info.exists() || info.isSymLink(), message, host);
}

QString OverwriteQuestionText(const QString& fileName)
{
    return QStringLiteral("文件[") + fileName + QStringLiteral("]已经存在, 是否覆盖?");
}

} // namespace kx::common
