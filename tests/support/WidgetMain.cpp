// The main of test executables with screens: an offscreen application on a
// display of 1280 by 800, the smallest a laboratory workstation has, and each
// test starts with no queued box answers, no boxes shown and no beeps.
#include "support/TestSupport.h"
#include "frame/widgets/Beep.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/LinePrinter.h"
#include "support/PdfText.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace widgetmain {

// Every printout a test makes is read as soon as it is written, and a fault a
// reader would see fails the test that printed it. A file of one page may be
// one page of a longer printout, so its page count is not held against it;
// a page other than A4 is a label's, which prints smaller where its offset
// asks more of it than its paper holds: its type is its own tests' to check.
void checkPrintout(const QString& file)
{
    const QList<qvtest::PdfPage> pages = qvtest::pdfPages(file);
    qvtest::PrintoutRules rules;
    rules.pagesInFile = pages.size() > 1;
    if (!pages.isEmpty()) {
        const QSizeF size = pages.first().size;
        if (qMax(size.width(), size.height()) < 800) {
            rules.margin = qvtest::labelMargin;
            rules.smallestFont = 0;
        }
    }
    const QStringList faults = qvtest::printoutFaults(pages, rules);
    if (!faults.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("The printout %1 reads wrong: %2").arg(file, faults.join(QStringLiteral("; ")))),
                     __FILE__, __LINE__);
}

} // namespace widgetmain

int main(int argc, char** argv)
{
    QTemporaryDir display;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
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
    qv::BoxHook::setRecording(true);
    qvtest::alsoOnClean([] {
        qv::BoxHook::reset();
        qv::resetBeepCount();
    });
    qv::LinePrinter::setPdfWritten(widgetmain::checkPrintout);
    return qvtest::runMain(argc, argv);
}
