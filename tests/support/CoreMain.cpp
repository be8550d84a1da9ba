// The main of test executables without screens: no widgets, but the frame's
// core reads the system colours from the application's palette, so a
// graphical application (offscreen) is made all the same.
#include "support/TestSupport.h"
#include <QGuiApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return qvtest::runMain(argc, argv);
}
