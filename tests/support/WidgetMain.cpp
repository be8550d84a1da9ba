// The main of test executables with screens: an offscreen application, and
// each test starts with no queued box answers, no boxes shown and no beeps.
#include "support/TestSupport.h"
#include "frame/widgets/Beep.h"
#include "frame/widgets/BoxHook.h"
#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::BoxHook::setRecording(true);
    qvtest::alsoOnClean([] {
        qv::BoxHook::reset();
        qv::resetBeepCount();
    });
    return qvtest::runMain(argc, argv);
}
