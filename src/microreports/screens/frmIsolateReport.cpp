/*
 * Shows the isolates found between two dates in a grid and prints that grid. Bringing the screen
 * to the front and pressing Start both run the same fill, which empties the grid, reads the rows
 * for the dates in the two boxes and writes one grid line per row. Printing makes no query of its
 * own: it reads the cells back from the grid, so a fill has to come first for there to be data on
 * the paper.
 */
#include "microreports/screens/frmIsolateReport.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "microreports/IsolateReport.h"
#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace frmisolatereport {

const QString kModule = QStringLiteral("frmIsolateReport");

// Nine descriptive columns, then the organism marks. cellsOf must give its cells in this same
// order, because FillG places them by position alone.
const QString Heading = QStringLiteral(
    "<Date           |<Sample ID   |<Chart        |<Name                   |<DoB            |<Address            "
    "|<Ward          |<Consultant     |<GP             |^VRE  |^ESBL |^MRSA  |^Salm |^Shig |^Camp |^E.coli0* "
    "|^EPEC |^C.diff ");

// Qt keeps override cursors on a stack, so each set needs one restore; the destructor gives it on
// every way out of the scope.
struct Hourglass {
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

QStringList cellsOf(const IsolateReportRow& r)
{
    QStringList cells{r.RunDate.toString(QStringLiteral("dd/MM/yyyy")),
                      QString::number(r.SampleID),
                      r.Chart,
                      r.PatName,
                      r.DoB.isValid() ? r.DoB.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                      r.Addr0,
                      r.Ward,
                      r.Clinician,
                      r.GP};
    // Nine cells are already in the list, so the first mark lands in column 9, under VRE.
    for (bool marked : r.marks)
        cells << (marked ? QStringLiteral("X") : QString());
    return cells;
}

} // namespace frmisolatereport

frmIsolateReport::frmIsolateReport(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Isolate Report"));
    calFromDate = DatePickerBox(QStringLiteral("calFromDate"));
    calToDate = DatePickerBox(QStringLiteral("calToDate"));
    g = named(new FlexGrid, QStringLiteral("g"));
    g->setFixedCols(0);
    g->setFormatString(frmisolatereport::Heading);
    bGen = named(new QPushButton(QStringLiteral("&Start")), QStringLiteral("bGen"));
    cmdPrint = named(new QPushButton(QStringLiteral("&Print to Local Printer")), QStringLiteral("cmdPrint"));
    bcancel = named(new QPushButton(QStringLiteral("E&xit")), QStringLiteral("bcancel"));
    for (QPushButton* b : {bGen, cmdPrint, bcancel})
        b->setAutoDefault(false);
    setCancelButton(bcancel);
    lblTotal = named(new QLabel(QStringLiteral("0")), QStringLiteral("lblTotal"));
    lblTotal->setMinimumWidth(60);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Between Dates")));
    top->addWidget(calFromDate);
    top->addWidget(new QLabel(QStringLiteral("and")));
    top->addWidget(calToDate);
    top->addWidget(bGen);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("Total")));
    top->addWidget(lblTotal);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(bcancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(g, 1);
    v->addLayout(buttons);
    resize(1240, 660);

    const QDate today = Clock::now().date();
    // addMonths keeps to the length of the month: opened on 31 March, the range starts on the last
    // day of February.
    calToDate->setDate(today);
    calFromDate->setDate(today.addMonths(-1));

    connect(bGen, &QPushButton::clicked, this, [this] { FillG(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
    Set_Font(this, FONT());
}

// The first fill comes from here too, as the constructor sets the dates but reads nothing.
void frmIsolateReport::Form_Activate()
{
    FillG();
}

void frmIsolateReport::FillG()
{
    using namespace frmisolatereport;
    Hourglass busy;
    // Emptied before the read, so an empty range or a failed read leaves the heading, one blank
    // line and a total of 0 instead of the earlier result.
    g->setRows(2);
    g->clear();
    g->setFormatString(Heading);
    lblTotal->setText(QStringLiteral("0"));
    trap(kModule, QStringLiteral("FillG"), [&] {
        const QList<IsolateReportRow> rows = IsolateReportRows(calFromDate->date(), calToDate->date());
        if (rows.isEmpty())
            return;
        // Row 0 is the heading: 25 isolates need 26 rows and fill rows 1 to 25.
        g->setRows(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList cells = cellsOf(rows[r]);
            for (int c = 0; c < cells.size(); ++c)
                g->setTextMatrix(r + 1, c, cells[c]);
        }
        lblTotal->setText(QString::number(rows.size()));
    });
}

void frmIsolateReport::cmdPrint_Click()
{
    trap(frmisolatereport::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        auto& p = Printer().newDocument();
        p.useDefault();
        p.setOrientation(LinePrinter::Landscape);
        p.setFontName(QStringLiteral("Courier New"));
        p.setFontSize(16);
        p.printLine(QStringLiteral("                   Isolate Report"));
        p.setFontSize(14);
        p.printLine(QStringLiteral("Between Dates ") + calFromDate->text() + QStringLiteral(" and ") + calToDate->text());
        p.setFontSize(8);
        QList<QStringList> rows;
        // Starts at 1 because IsolatePrintHeading supplies the heading line.
        for (int r = 1; r < g->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->cols(); ++c)
                cells << g->textMatrix(r, c);
            rows << cells;
        }
        // The widths are worked out from all the rows together, so the cells are gathered before
        // the table is printed; heading and rows then share the same columns.
        const QList<int> widths = IsolatePrintWidths(rows);
        p.printLine(IsolatePrintHeading(widths));
        for (const QStringList& cells : rows)
            p.printLine(IsolatePrintLine(cells, widths));
        p.endDoc();
    });
}

} // namespace qv

#include "moc_frmIsolateReport.cpp"
