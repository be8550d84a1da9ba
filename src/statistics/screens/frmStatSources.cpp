/*
 * Two screens that list counts for the period between two dates, each in grids filled by its own
 * FillG when Start is clicked. The shared helpers build the widgets and set the pattern both fills
 * follow: emptyGrid leaves a heading and one blank row, the fill appends one row per count below
 * it, and dropPlaceholder takes the blank row out once there is something to show. The dates are
 * checked before a grid is touched. The counting runs inside readOrTell and the grids are shown
 * again after it, so a failed count does not leave them hidden.
 */
#include "statistics/screens/frmStatSources.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/modExportExcel.h"
#include "statistics/TestTotals.h"
#include "statistics/screens/StatisticsControls.h"
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmstatsources {

// The column count comes from the headings, so a fill that writes by column number must keep to
// their order. Row 0 takes the headings and row 1 is the blank placeholder that emptyGrid restores
// before each fill.
FlexGrid* headedGrid(const char* name, const QStringList& headings, int firstWidth, int otherWidth = 1300)
{
    auto* g = named(new FlexGrid, QLatin1String(name));
    g->setCols(int(headings.size()));
    g->setRows(2);
    g->setFixedCols(0);
    for (int c = 0; c < headings.size(); ++c) {
        g->setTextMatrix(0, c, headings[c]);
        g->setColWidth(c, c == 0 ? firstWidth : otherWidth);
    }
    return g;
}

// The heading row and one empty placeholder row.
void emptyGrid(FlexGrid* g)
{
    // Cutting back to two rows drops the last list except its first entry, which moved up to row 1
    // when the placeholder was removed. That is why the cells of row 1 are blanked one by one.
    g->setRows(2);
    for (int c = 0; c < g->cols(); ++c)
        g->setTextMatrix(1, c, QString());
}

void dropPlaceholder(FlexGrid* g)
{
    // The blank row goes only if a fill added rows: three entries make five rows, and removing row
    // 1 leaves the heading and the three. With no entries the count is still 2 and the blank row
    // stays under the heading.
    if (g->rows() > 2)
        g->removeItem(1);
}

QGroupBox* betweenDates(QDateEdit* from, QDateEdit* to)
{
    // Adding the pickers to this layout makes the box their parent. The caller has to place the
    // returned box in a layout of its own, which gives the box its owner in turn.
    auto* between = new QGroupBox(QStringLiteral("Between Dates"));
    auto* bl = new QHBoxLayout(between);
    bl->addWidget(new QLabel(QStringLiteral("From")));
    bl->addWidget(from);
    bl->addWidget(new QLabel(QStringLiteral("To")));
    bl->addWidget(to);
    return between;
}

QPushButton* button(const char* caption, const char* name)
{
    auto* b = named(new QPushButton(QLatin1String(caption)), QLatin1String(name));
    // With auto-default off, Enter pressed in a date field of a dialog does not set off one of
    // these buttons as the default.
    b->setAutoDefault(false);
    return b;
}

} // namespace frmstatsources

frmStatSources::frmStatSources(QWidget* parent) : Screen(parent)
{
    using namespace frmstatsources;
    setWindowTitle(QStringLiteral("Quorvane - Statistics"));
    const char* const captions[3] = {"Wards", "Clinicians", "GPs"};
    auto* sources = new QHBoxLayout;
    // The index carries the meaning: panelType reads 1 as "C", 2 as "G" and the rest as "W", so
    // the captions and those codes have to be changed together.
    for (int i = 0; i < 3; ++i) {
        oSource[i] = named(new QRadioButton(QLatin1String(captions[i])), QStringLiteral("oSource_%1").arg(i));
        sources->addWidget(oSource[i]);
    }
    oSource[0]->setChecked(true);
    dtFrom = statistics::datePicker(QStringLiteral("dtFrom"));
    dtTo = statistics::datePicker(QStringLiteral("dtTo"));
    dtFrom->setDate(QDate::currentDate().addDays(-365));
    bCalc = button("Start", "bCalc");
    bCancel = button("Exit", "bCancel");
    setCancelButton(bCancel);
    pb = named(new QProgressBar, QStringLiteral("pb"));
    pb->hide();
    g = headedGrid("g", {"Source", "Total Samples", "Coag Samples", "Bio Samples", "Haem Samples"}, 2600, 1800);
    auto* top = new QHBoxLayout;
    top->addLayout(sources);
    top->addWidget(betweenDates(dtFrom, dtTo));
    top->addWidget(bCalc);
    top->addWidget(bCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(pb);
    v->addWidget(g, 1);
    resize(900, 560);
    connect(bCalc, &QPushButton::clicked, this, [this] { FillG(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

QString frmStatSources::panelType() const
{
    if (oSource[1]->isChecked())
        return QStringLiteral("C");
    if (oSource[2]->isChecked())
        return QStringLiteral("G");
    // Reached for button 0, and also if no button is checked, so the caller gets a code in every
    // case.
    return QStringLiteral("W");
}

void frmStatSources::FillG()
{
    if (!statistics::periodAccepted(dtFrom, dtTo))
        return;
    frmstatsources::emptyGrid(g);
    g->hide();
    readOrTell(QStringLiteral("frmStatSources"), QStringLiteral("FillG"), QStringLiteral("The panel counts"), [&] {
        // The bar knows only two states, 0 and 1, because CountPanels hands back the whole list in
        // one call and offers no steps in between.
        pb->setMaximum(1);
        pb->setValue(0);
        pb->show();
        const QList<statistics::PanelCount> panels =
            statistics::CountPanels(panelType(), statistics::periodOf(dtFrom, dtTo));
        pb->setValue(1);
        for (const statistics::PanelCount& p : panels) {
            // The old row count is the index of the row being added: with the heading and the
            // blank row in place, r is 2 for the first panel and 3 for the second.
            const int r = g->rows();
            g->setRows(r + 1);
            // Same order as the headings given to headedGrid in the constructor.
            const QStringList cells{p.panel, QString::number(p.total), QString::number(p.coag),
                                    QString::number(p.bio), QString::number(p.haem)};
            for (int c = 0; c < 5; ++c)
                g->setTextMatrix(r, c, cells[c]);
        }
        frmstatsources::dropPlaceholder(g);
    });
    // Outside the guarded block, so the bar goes and the grid returns even when the count was cut
    // short.
    pb->hide();
    g->show();
}

frmGPClinWard::frmGPClinWard(QWidget* parent) : Screen(parent)
{
    using namespace frmstatsources;
    setWindowTitle(QStringLiteral("Quorvane - GP/Clinician/Ward Totals"));
    dtFrom = statistics::datePicker(QStringLiteral("dtFrom"));
    dtTo = statistics::datePicker(QStringLiteral("dtTo"));
    for (QDateEdit* d : {dtFrom, dtTo})
        d->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    dtFrom->setDate(QDate::currentDate().addDays(-30));
    cmdStart = button("Start", "cmdStart");
    cmdCancel = button("Exit", "cmdCancel");
    setCancelButton(cmdCancel);
    g = headedGrid("g", {"Analyte", "GP", "Clinician", "Ward", "Total"}, 2000);
    gOPD = headedGrid("gOPD", {"Analyte", "Total"}, 2000);
    for (int i = 0; i < 2; ++i) {
        cmdExcel[i] = named(new QPushButton(QStringLiteral("Export to Excel")), QStringLiteral("cmdExcel_%1").arg(i));
        cmdExcel[i]->setAutoDefault(false);
        // The index is captured by value, since the loop variable is gone by the time of a click:
        // button 0 exports g, button 1 exports gOPD.
        connect(cmdExcel[i], &QPushButton::clicked, this,
                [this, i] { ExportGridToExcel(i == 1 ? gOPD : g, this, QString()); });
    }
    lblCalculating = named(new QLabel(QStringLiteral("Calculating...")), QStringLiteral("lblCalculating"));
    lblCalculating->hide();
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting...")), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(betweenDates(dtFrom, dtTo));
    top->addWidget(cmdStart);
    top->addWidget(lblCalculating);
    top->addStretch();
    top->addWidget(lblExcelInfo);
    top->addWidget(cmdCancel);
    auto* left = new QVBoxLayout;
    left->addWidget(g, 1);
    left->addWidget(cmdExcel[0]);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Clinicians - OPD only")));
    right->addWidget(gOPD, 1);
    right->addWidget(cmdExcel[1]);
    auto* grids = new QHBoxLayout;
    grids->addLayout(left, 3);
    grids->addLayout(right, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(grids, 1);
    resize(1000, 600);
    connect(cmdStart, &QPushButton::clicked, this, [this] {
        lblCalculating->show();
        // FillG holds up the event loop until it is done, so the label must be painted now. User
        // input is left out, or a second click on Start could enter FillG again from here.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        FillG();
        lblCalculating->hide();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmGPClinWard::FillG()
{
    if (!statistics::periodAccepted(dtFrom, dtTo))
        return;
    frmstatsources::emptyGrid(g);
    frmstatsources::emptyGrid(gOPD);
    readOrTell(QStringLiteral("frmGPClinWard"), QStringLiteral("FillG"), QStringLiteral("The counts per source"), [&] {
        g->hide();
        gOPD->hide();
        // One pass fills both grids from the same counts: GP, clinician and ward go to g, the OPD
        // figure to gOPD. Column 4 of g stays blank until CalculateTotal.
        for (const statistics::SourceTestCount& c : statistics::CountGPClinWard(statistics::periodOf(dtFrom, dtTo))) {
            const int r = g->rows();
            g->setRows(r + 1);
            g->setTextMatrix(r, 0, c.shortName);
            g->setTextMatrix(r, 1, QString::number(c.gp));
            g->setTextMatrix(r, 2, QString::number(c.clinician));
            g->setTextMatrix(r, 3, QString::number(c.ward));
            const int o = gOPD->rows();
            gOPD->setRows(o + 1);
            gOPD->setTextMatrix(o, 0, c.shortName);
            gOPD->setTextMatrix(o, 1, QString::number(c.opd));
        }
        // More than two rows means at least one test was added. Without any, the totals are
        // skipped and both grids keep their blank row.
        if (g->rows() > 2) {
            CalculateTotal();
            frmstatsources::dropPlaceholder(g);
        }
        frmstatsources::dropPlaceholder(gOPD);
    });
    g->show();
    gOPD->show();
}

// Reads the counts back from the grid's own text, so it has to run after the rows are written. A
// row with 4, 3 and 5 in columns 1 to 3 gets 12 in column 4; the OPD figure is not part of the
// sum.
void frmGPClinWard::CalculateTotal()
{
    for (int r = 1; r < g->rows(); ++r) {
        // FillG calls this while the placeholder is still in row 1; skipping it keeps a 0 from
        // appearing there.
        if (g->textMatrix(r, 0).isEmpty() && g->textMatrix(r, 1).isEmpty())
            continue;
        qint64 sum = 0;
        for (int c = 1; c <= 3; ++c)
            sum += g->textMatrix(r, c).toLongLong();
        g->setTextMatrix(r, 4, QString::number(sum));
    }
}

void frmGPClinWard::FillOPD()
{
    if (!statistics::periodAccepted(dtFrom, dtTo))
        return;
    frmstatsources::emptyGrid(gOPD);
    trap(QStringLiteral("frmGPClinWard"), QStringLiteral("FillOPD"), [&] {
        for (const statistics::SourceTestCount& c : statistics::CountGPClinWard(statistics::periodOf(dtFrom, dtTo))) {
            const int o = gOPD->rows();
            gOPD->setRows(o + 1);
            gOPD->setTextMatrix(o, 0, c.shortName);
            gOPD->setTextMatrix(o, 1, QString::number(c.opd));
        }
        frmstatsources::dropPlaceholder(gOPD);
    });
}

} // namespace qv

#include "moc_frmStatSources.cpp"
