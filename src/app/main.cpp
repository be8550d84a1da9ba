// Quorvane: laboratory information system.
#include "frame/frmMain.h"
#include "frame/frmSplash.h"
#include "frame/modErrorHandler.h"
#include "frame/modNoConstant.h"
#include "frame/StartUp.h"
#include "results/basBiochemistry.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    qv::installErrorLogger();
    qv::setStartUpLoaders([] { qv::GetControlNames(); });

    frmSplash splash;
    frmMain* w = splash.Load();
    if (!w)
        return 0; // another copy runs on this workstation: end without a word
    const int rc = app.exec();
    qv::CloseConnections();
    return rc;
}
