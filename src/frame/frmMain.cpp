/*
 * Gives the main window its object name, a versioned title and starting size.
 */
#include "frame/frmMain.h"
#include "frame/AppInfo.h"

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvane %1").arg(qv::appVersionDotted()));
    resize(1024, 720);
}
