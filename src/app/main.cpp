// Quorvane: laboratory information system.
#include "app/ScreenTable.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "frame/core/modErrorHandler.h"
#include "shell/StartUp.h"
#include "results/basBiochemistry.h"
#include "results/basHaematology.h"
#include "frame/core/Clock.h"
#include "frame/widgets/PlainMessageBox.h"
#include <QApplication>

int main(int argc, char** argv)
{
    qv::PinLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    qv::installErrorLogger();
    qv::ShowPlainMessagesInBoxes();
    qv::setStartUpLoaders([] {
        qv::GetControlNames();
        qv::FillInterpTable();
    });
    qv::RegisterScreens();

    frmSplash splash;
    frmMain* w = splash.Load();
    if (!w)
        return 0; // another copy runs on this workstation, or the working site's database was refused (and said why)
    // Closing the main window closes the site connections and ends the program.
    return app.exec();
}
