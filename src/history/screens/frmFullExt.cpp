/*
 * Shows and prints the results of referred tests with a column for each sample and a row for each
 * analyte. fillSamples loads the samples and adds their analytes to m_analytes, fillRows fills the
 * grid model from that list, and paintGrid copies the model into the visible grid. The printout
 * reads the visible grid instead of the model, so it prints what was last painted, widths aside.
 */
#include "history/screens/frmFullExt.h"
#include "frame/core/Format.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "history/CumulativeExt.h"
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>

namespace qv {

using namespace history;

namespace {
namespace frmfullext {
constexpr int kFirstTestRow = 3;
} // namespace frmfullext
}

frmFullExt::frmFullExt(QWidget* parent) : CumulativeHistory(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Full External History"));
    g->setFixedRows(3);
    g->setRows(3);
    g->setColWidth(0, 1600);
    g->setColWidth(1, 500);
    g->setColWidth(2, 1400);
    cmdPrint->setObjectName(QStringLiteral("bPrint"));
    // Referred tests have no date range.
    dtFrom->hide();
    dtTo->hide();
    cmdRefresh->hide();
    // The test name is taken from column 0 of the current row, both on a click in the grid and on
    // cmdGo, so lblTest follows the selected row.
    auto nameTest = [this] { lblTest->setText(g->textMatrix(g->row(), 0)); };
    connect(g, &FlexGrid::clicked, this, nameTest);
    connect(cmdGo, &QPushButton::clicked, this, nameTest);
    connect(g, &FlexGrid::mouseMoved, this, [this] {
        const int r = g->mouseRow(), c = g->mouseCol();
        // Only result cells give a tip. Over the three heading rows, the three leading columns or
        // outside the cells, an empty text clears the former one.
        g->setToolTip(r > 2 && c > 2 ? g->textMatrix(r, c) : QString());
    });
}

bool frmFullExt::fillSamples(const QString& countText)
{
    CumulativeGrid& grid = mutableGrid();
    grid = CumulativeGrid();
    // A count text that is none of the offered ones does not end the search here; it is passed on
    // as 0.
    grid.samples = extSamples(patient(), resultCountLimit(countText).value_or(0));
    if (grid.samples.isEmpty())
        return false;
    // The list keeps the analytes of earlier fills, so the result below is false only when none
    // has been met since the screen opened. With no samples the method has already returned and
    // the list is unchanged.
    addExtAnalytes(m_analytes, grid.samples, patient().site);
    return !m_analytes.isEmpty();
}

void frmFullExt::fillRows(const std::function<void(int, int)>&)
{
    fillExtResults(mutableGrid(), patient(), m_analytes);
}

void frmFullExt::paintGrid()
{
    const CumulativeGrid& gr = grid();
    const int columns = int(gr.samples.size());
    // Cutting the grid back to its headings first drops the test rows of the former paint.
    g->setRows(frmfullext::kFirstTestRow);
    g->setCols(3 + columns);
    const QStringList headings{QStringLiteral("SAMPLE ID"), QStringLiteral("SAMPLE DATE"), QStringLiteral("RUN DATE")};
    for (int r = 0; r < 3; ++r) {
        g->setTextMatrix(r, 0, headings[r]);
        g->setTextMatrix(r, 1, QString());
        g->setTextMatrix(r, 2, QString());
    }
    g->setTextMatrix(2, 1, QStringLiteral("S/T"));
    g->setTextMatrix(2, 2, QStringLiteral("Ref Ranges"));
    for (int c = 0; c < columns; ++c) {
        const CumulativeSample& s = gr.samples[c];
        const int col = 3 + c;
        // The width starts again from 1500 at each paint, so a column widened for an earlier
        // patient's long result does not stay wide.
        g->setColWidth(col, 1500);
        g->setTextMatrix(0, col, QString::number(s.sampleId));
        g->setTextMatrix(1, col, s.sampleText());
        g->setTextMatrix(2, col, s.runDateTime.isValid() ? Format(s.runDateTime.date(), QStringLiteral("dd/mm/yy"))
                                                         : QString());
    }
    testRowsFrom(frmfullext::kFirstTestRow);
    g->setRows(frmfullext::kFirstTestRow + int(gr.rows.size()));
    for (int r = 0; r < gr.rows.size(); ++r) {
        const CumulativeRow& row = gr.rows[r];
        g->setTextMatrix(frmfullext::kFirstTestRow + r, 0, row.shortName);
        for (int c = 0; c < columns; ++c) {
            // A cell the row lacks reads as empty text. Twelve characters need 1440 and fit the
            // 1500 set above; thirteen need 1560 and widen the column.
            const QString text = row.cells.value(c).text;
            g->setTextMatrix(frmfullext::kFirstTestRow + r, 3 + c, text);
            // A long result widens its column, 120 twips a character.
            if (text.size() * 120 > g->colWidth(3 + c))
                g->setColWidth(3 + c, int(text.size()) * 120);
        }
    }
}

QString frmFullExt::exportTitle() const
{
    return QStringLiteral("External History\rPatient Name: ") + patient().name + QStringLiteral("\r\r");
}

void frmFullExt::printReport()
{
    LinePrinter& p = Printer().newDocument();
    p.useDefault();
    p.setOrientation(LinePrinter::Landscape);
    p.setFontSize(16);
    p.tab(15);
    p.printLine(QStringLiteral("Cumulative Report from External Tests."));
    p.printLine();
    p.setFontSize(14);
    p.tab(10);
    p.print(QStringLiteral("Name : ") + patient().name);
    p.tab(40);
    p.printLine(QStringLiteral("Dob  : ") + patient().dob);
    p.printLine();
    p.printLine();
    p.setFontSize(10);
    // Results, names, dates and times are printed whole: a column moves right
    // for the longest text of the column before it.
    QList<int> at;
    QList<QStringList> rows;
    // The columns start out ten apart, at 1, 11, 21 and so on. All texts are gathered before the
    // first row is printed, because the final positions depend on the longest ones.
    for (int c = 0; c < g->cols(); ++c)
        at << 10 * c + 1;
    for (int r = 0; r < g->rows(); ++r) {
        QStringList texts;
        for (int c = 0; c < g->cols(); ++c)
            texts << g->textMatrix(r, c);
        rows << texts;
    }
    at = p.roomFor(at, rows);
    for (int r = 0; r < g->rows(); ++r)
        p.printRow(at, rows[r], r < g->fixedRows() ? LinePrinter::Cells::Heading : LinePrinter::Cells::Data);
    p.tab(30);
    p.printLine(QStringLiteral("----End of Report----"));
    p.endDoc();
}

} // namespace qv

#include "moc_frmFullExt.cpp"
