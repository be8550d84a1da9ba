// The main of test executables with screens: an offscreen application on a
// display of 1280 by 800, the smallest a laboratory workstation has, and each
// test starts with no queued box answers, no boxes shown and no beeps.
#include "support/TestSupport.h"
#include "frame/widgets/Beep.h"
#include "frame/widgets/BoxHook.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QTemporaryDir display;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QFile f(display.filePath(QStringLiteral("display.json")));
        if (display.isValid() && f.open(QIODevice::WriteOnly)) {
            f.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [)"
                    R"({"name": "Workstation", "x": 0, "y": 0, "width": 1280, "height": 800,)"
                    R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            f.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + f.fileName().toLocal8Bit());
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    QApplication app(argc, argv);
    qvtest::alsoOnClean([] {
        qv::BoxHook::reset();
        qv::resetBeepCount();
    });
    return qvtest::runMain(argc, argv);
}
