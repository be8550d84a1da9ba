/*
 * Puts report runs into a text box or onto paper, and colours an option button by its state. Both
 * outputs start from the same runs, but only printing passes them through RunsForPaper first.
 */
#include "microreports/screens/HistoryViewerParts.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basTextScreen.h"
#include "microreports/ReportWriter.h"
#include <QRadioButton>
#include <QTextDocument>
#include <QTextEdit>

namespace qv {

void paintHistoryOption(QRadioButton* option, HistoryOptionState state)
{
    option->setEnabled(state != HistoryOptionState::Disabled);
    QPalette p = option->palette();
    // Active and Inactive are both set so the colour stays when the window loses focus.
    p.setColor(QPalette::Active, QPalette::WindowText, state == HistoryOptionState::Changes ? Qt::red : Qt::black);
    p.setColor(QPalette::Inactive, QPalette::WindowText, state == HistoryOptionState::Changes ? Qt::red : Qt::black);
    option->setPalette(p);
}

void showHistoryRuns(QTextEdit* box, const QList<ReportRun>& runs)
{
    box->clear();
    for (const ReportRun& r : runs)
        AddFormattedText(box, r.text, r.size, r.bold, r.italic, r.underline, r.colour);
}

void printHistoryRuns(const QList<ReportRun>& runs)
{
    // Leaving before newDocument means an empty history starts no print document.
    if (runs.isEmpty())
        return;
    QTextDocument doc;
    RenderReport(RunsForPaper(runs), doc);
    LinePrinter& printer = Printer().newDocument();
    printer.useDefault();
    printer.printDocument(doc);
    printer.endDoc();
}

} // namespace qv
