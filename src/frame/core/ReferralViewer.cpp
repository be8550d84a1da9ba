/*
 * Builds the viewer's path and arguments and hands them to StartProgram, so a starter set there
 * receives these starts too; a failed one is logged and returned as false.
 */
#include "frame/core/ReferralViewer.h"
#include "frame/core/ProgramStarter.h"
#include "frame/core/modErrorHandler.h"
#include <QCoreApplication>
#include <QDir>

namespace qv {

QString ReferralViewerPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QuillonViewer.exe"));
}

QStringList ReferralViewerArguments(qint64 sampleId, const QString& user, const QString& department)
{
    // Each entry reaches the viewer as one argument, so a user name with a blank needs no quoting
    // here; sample 1234 gives "/SampleID=1234".
    return {QStringLiteral("/SampleID=") + QString::number(sampleId), QStringLiteral("/UserName=") + user,
            QStringLiteral("/Department=") + department};
}

bool StartReferralViewer(qint64 sampleId, const QString& user, const QString& department, const QString& module)
{
    const QString path = ReferralViewerPath();
    const bool started = StartProgram(path, ReferralViewerArguments(sampleId, user, department));
    if (!started)
        LogError(module, QStringLiteral("StartReferralViewer"), 0,
                 QStringLiteral("The referral viewer %1 did not start").arg(path));
    return started;
}

} // namespace qv
