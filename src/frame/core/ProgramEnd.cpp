/*
 * Keeps one process-wide end request, whose flag is set before the handler or
 * QCoreApplication::exit is called, so that whatever either sets off already finds exitRequested()
 * true.
 */
#include "frame/core/ProgramEnd.h"
#include <QCoreApplication>

namespace qv {

namespace {
ExitHandler g_handler;
bool g_requested = false;
} // namespace

void requestExit(int code)
{
    g_requested = true;
    if (g_handler)
        g_handler(code);
    else
        QCoreApplication::exit(code);
}

bool exitRequested() { return g_requested; }

ExitHandler setExitHandler(ExitHandler handler)
{
    ExitHandler old = std::move(g_handler);
    g_handler = std::move(handler);
    return old;
}

void clearExitRequest() { g_requested = false; }

} // namespace qv
