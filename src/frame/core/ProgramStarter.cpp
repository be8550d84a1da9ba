/*
 * Sends each program start through one replaceable function held in a static built at first use;
 * while it is empty, QProcess::startDetached starts the program.
 */
#include "frame/core/ProgramStarter.h"
#include <QProcess>

namespace qv {

namespace {
ProgramStarter& starter()
{
    static ProgramStarter s;
    return s;
}
} // namespace

bool StartProgram(const QString& program, const QStringList& arguments)
{
    return starter() ? starter()(program, arguments) : QProcess::startDetached(program, arguments);
}

ProgramStarter setProgramStarter(ProgramStarter s)
{
    ProgramStarter old = std::move(starter());
    starter() = std::move(s);
    return old;
}

} // namespace qv
