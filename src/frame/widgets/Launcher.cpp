/*
 * Looks up a program's path in the installation settings, checks the file and starts it, turning
 * whichever step fails into one log entry and one message to the user.
 */
#include "frame/widgets/Launcher.h"
#include "frame/core/Installation.h"
#include "frame/core/ProgramStarter.h"
#include "frame/core/modErrorHandler.h"
#include "frame/widgets/basBoxes.h"
#include <QFileInfo>

namespace qv {

QString OutsideProgramPath(const OutsideProgram& program)
{
    return InstallationSetting(program.settingKey).trimmed();
}

QString OutsideProgramMissingMessage(const OutsideProgram& program)
{
    return QStringLiteral("The %1 cannot be started on this workstation.\n"
                          "Ask the system administrator to install it.")
        .arg(program.title);
}

bool LaunchOutsideProgram(const OutsideProgram& program, const QStringList& arguments)
{
    const QString path = OutsideProgramPath(program);
    QString problem;
    // The first failing check sets the problem text, and an empty text afterwards means the
    // program started; nothing is started unless the path names an executable file.
    if (path.isEmpty()) {
        problem = QStringLiteral("No program is set for %1 in the installation settings").arg(program.settingKey);
    } else {
        const QFileInfo file(path);
        if (!file.isFile() || !file.isExecutable())
            problem = QStringLiteral("The %1 %2 is not there").arg(program.title, path);
        else if (!StartProgram(path, arguments))
            problem = QStringLiteral("The %1 %2 did not start").arg(program.title, path);
    }
    if (problem.isEmpty())
        return true;
    // The arguments are not logged: they may name a patient's sample.
    LogError(QStringLiteral("Launcher"), QStringLiteral("LaunchOutsideProgram"), 0, problem);
    // The user's message is the same for every cause and gives only the title; the setting key or
    // path goes to the log.
    iMsg(OutsideProgramMissingMessage(program), vbOKOnly + vbExclamation);
    return false;
}

} // namespace qv
