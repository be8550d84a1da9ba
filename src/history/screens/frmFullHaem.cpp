/*
 * Lays out blood counts with a column for each sample and a fixed row for each entry of
 * HaemParameters. fillSamples resets the grid model and loads the samples, fillRows adds results
 * and validation marks, and paintGrid writes them to the visible grid, pairing model row r with
 * parameter r. The printout takes its sample headings from the model but its result texts from the
 * visible grid, so the two must belong to the same fill when it runs. Hovering over a film result
 * looks up its comment on demand.
 */
#include "history/screens/frmFullHaem.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/Observations.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "history/CumulativeHaem.h"
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace qv {

using namespace history;

namespace {

// Rows 0 to 2 hold the sample number, sample date and run date, so parameter r stands in grid row
// 3 + r.
constexpr int kFirstParamRow = 3;

QColor stored(const QString& option)
{
    return StoredColour::fromText(option).toQColor();
}

// A time of 00:00 is taken as a date without a time and gives an empty text, as does an invalid
// date; 00:01 is printed. Seconds are not looked at.
QString timeText(const QDateTime& when)
{
    if (!when.isValid() || (when.time().hour() == 0 && when.time().minute() == 0))
        return QString();
    return Format(when, QStringLiteral("hh:mm"));
}

QString dayText(const QDateTime& when)
{
    return when.isValid() ? Format(when.date(), QStringLiteral("dd/mm/yy")) : QString();
}

} // namespace

frmFullHaem::frmFullHaem(QWidget* parent) : CumulativeHistory(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Full Haematology History"));
    // Signals are held back while the text is set, so that the preset "ALL" does not set off
    // whatever is connected to the box before the screen is ready.
    cmbResultCount->blockSignals(true);
    cmbResultCount->setEditText(QStringLiteral("ALL"));
    cmbResultCount->blockSignals(false);
    g->setObjectName(QStringLiteral("grdHaem"));
    bcancel->setObjectName(QStringLiteral("cmdCancel"));
    g->setFixedRows(3);
    g->setFixedCols(1);
    g->setRows(3);
    g->setCols(1);
    g->setColWidth(0, 1600);
    lblNoRes = new QLabel(QStringLiteral("0"), this);
    lblNoRes->setObjectName(QStringLiteral("lblNoRes"));
    lblAmended = new QLabel(QStringLiteral("Amended  Results are underline"), this);
    lblAmended->setObjectName(QStringLiteral("lblAmended"));
    if (QLayout* l = layout()) {
        l->addWidget(lblNoRes);
        l->addWidget(lblAmended);
    }
    connect(g, &FlexGrid::mouseMoved, this, [this] { grdHaem_MouseMove(g->mouseRow(), g->mouseCol()); });
}

void frmFullHaem::beforeActivationFill()
{
    // The range returns to the last WARDVAL days at every activation.
    const QDate today = Clock::now().date();
    dtFrom->setDate(today.addDays(-WARDVAL()));
    dtTo->setDate(today);
}

bool frmFullHaem::fillSamples(const QString& countText)
{
    CumulativeGrid& grid = mutableGrid();
    // Starting from a fresh grid drops the rows and validation marks of the former search, which
    // would otherwise be matched by index to the new samples.
    grid = CumulativeGrid();
    grid.samples = haemSamples(patient(), dtFrom->date(), dtTo->date(), resultCountLimit(countText).value_or(0));
    lblNoRes->setText(QString::number(grid.samples.size()));
    return !grid.samples.isEmpty();
}

void frmFullHaem::fillRows(const std::function<void(int, int)>& progress)
{
    // An opener that left the site empty has the working site read: the
    // label says so.
    if (Tn->text().trimmed().isEmpty())
        Tn->setText(QString::number(patient().site));
    // Whether results not yet validated may be seen is decided here, from the user's membership
    // and the CUMSHOW option, and passed to the filling as one flag.
    fillHaemResults(mutableGrid(), patient(), seesUnvalidatedHaem(UserMemberOf, CUMSHOW()), progress);
}

void frmFullHaem::paintGrid()
{
    const CumulativeGrid& gr = grid();
    const int columns = int(gr.samples.size());
    const QList<HaemParameter>& params = HaemParameters();
    g->setRows(kFirstParamRow);
    g->setCols(1 + columns);
    g->setTextMatrix(0, 0, QStringLiteral("SAMPLE ID"));
    g->setTextMatrix(1, 0, QStringLiteral("SAMPLE DATE"));
    g->setTextMatrix(2, 0, QStringLiteral("RUN DATE"));
    for (int c = 0; c < columns; ++c) {
        const CumulativeSample& s = gr.samples[c];
        const int col = 1 + c;
        g->setColWidth(col, 1500);
        // A column with no entry in the list counts as validated, since value() gives false past
        // the end.
        const bool nv = gr.notValidated.value(c);
        g->setTextMatrix(0, col, QString::number(s.sampleId) + (nv ? QStringLiteral(" NV") : QString()));
        // Both colours are set for validated columns too, with a default QColor, so that a column
        // marked NV in an earlier paint does not hand its colours to the sample now in its place.
        g->setCellBackColor(0, col, nv ? stored(QStringLiteral("65535")) : QColor());
        g->setCellForeColor(0, col, nv ? stored(QStringLiteral("16711680")) : QColor());
        g->setTextMatrix(1, col, s.sampleText());
        g->setTextMatrix(2, col, s.runText());
    }
    testRowsFrom(kFirstParamRow);
    g->setRows(kFirstParamRow + int(params.size()));
    for (int r = 0; r < params.size(); ++r) {
        const int gr_ = kFirstParamRow + r;
        g->setTextMatrix(gr_, 0, QLatin1String(params[r].label));
        if (params[r].large)
            g->setCellFontSize(gr_, 0, 10);
        // A missing row or cell reads as an empty one, so a parameter without results still gets
        // its label and blank cells.
        const CumulativeRow& row = gr.rows.value(r);
        for (int c = 0; c < columns; ++c) {
            const int col = 1 + c;
            const CumulativeCell cell = row.cells.value(c);
            g->setTextMatrix(gr_, col, cell.text);
            if (params[r].large)
                g->setCellFontSize(gr_, col, 12);
            if (params[r].analyte) {
                // An empty cell is painted black on white whatever its flag says; only a cell with
                // text takes the flag's colours. Parameters without an analyte are left
                // uncoloured.
                const auto [back, fore] = cell.text.isEmpty() ? std::pair<QColor, QColor>(Qt::white, Qt::black)
                                                              : flagColours(cell.flag);
                g->setCellBackColor(gr_, col, back);
                g->setCellForeColor(gr_, col, fore);
            }
            g->setCellFontUnderline(gr_, col, cell.underline);
        }
    }
    // The RF row stays in the grid and on paper; the option only hides it here.
    const int rf = kFirstParamRow + 19;
    g->setRowHeight(rf, NOSEERF() ? 0 : -1);
}

void frmFullHaem::grdHaem_MouseMove(int row, int col)
{
    resetInactivity();
    trap(moduleName(), QStringLiteral("grdHaem_MouseMove"), [&] {
        if (row < 0 || col < 1 || col >= g->cols())
            return;
        // Val stops at the first character that is not part of a number, so a heading such as
        // "123456 NV" still gives 123456. An empty heading gives 0 and ends the lookup.
        const qint64 sample = qint64(Val(g->textMatrix(0, col)));
        if (sample == 0)
            return;
        // The tip starts empty, so moving from a film cell to another result clears the comment.
        // Observations are loaded only for a Film cell reading "Yes", which spares a lookup on
        // other mouse moves.
        QString tip;
        if (g->textMatrix(row, 0) == QLatin1String("Film") && g->textMatrix(row, col).trimmed() == QLatin1String("Yes")) {
            if (const auto obs = Observations::Load(double(sample), {QStringLiteral("Haematology")}, patient().site))
                if (obs->Count() > 0)
                    tip = obs->Item(1).Comment;
        }
        g->setToolTip(tip);
    });
}

QString frmFullHaem::exportTitle() const
{
    return QStringLiteral("Haematology History\rPatient Name: ") + patient().name + QStringLiteral("\r\r");
}

void frmFullHaem::printReport()
{
    LinePrinter& p = Printer().newDocument();
    p.setOrientation(LinePrinter::Landscape);
    p.setFontName(QStringLiteral("Courier New"));
    p.setFontBold(false);
    p.setFontSize(16);
    p.tab(10);
    p.printLine(QStringLiteral("Cumulative Report from Haematology Dept."));
    p.printLine();
    p.setFontSize(14);
    p.tab(10);
    p.print(QStringLiteral("Name : ") + patient().name);
    p.tab(40);
    p.printLine(QStringLiteral("Dob  : ") + patient().dob);
    p.printLine();

    const CumulativeGrid& gr = grid();
    // At most seven samples are printed, taken from the left. Five samples make six grid columns
    // and all five are printed; twelve make thirteen columns and the first seven are printed.
    const int shown = g->cols() < 9 ? int(gr.samples.size()) : qMin(7, int(gr.samples.size()));
    // The sample number carries the "NV" the screen shows over a column not
    // validated; a cell grows to its longest text, so that nothing is cut.
    auto sampleText = [&](int c) -> QString {
        return QString::number(gr.samples[c].sampleId) + (gr.notValidated.value(c) ? QStringLiteral(" NV") : QString());
    };
    // One width serves all sample columns: the longest text plus two, but at least 9. "1234567 NV"
    // has ten characters and makes every column 12 wide. Dates of eight characters and times of
    // five fit the minimum, so they are not measured.
    int width = 9;
    for (int c = 0; c < shown; ++c) {
        width = qMax(width, int(sampleText(c).size()) + 2);
        for (int r = kFirstParamRow; r < g->rows(); ++r)
            width = qMax(width, int(g->textMatrix(r, 1 + c).trimmed().size()) + 2);
    }
    // Prints one table line: the label padded to 16, then a padded cell for each printed sample.
    // The font is set anew for every line because the rule leaves its own small size behind.
    auto line = [&](const QString& label, bool bold, const std::function<QString(int)>& cellOf) {
        p.setFontSize(10);
        p.setFontBold(bold);
        QString l = label;
        p.print(PadText(l, 16, QStringLiteral("|"), 0));
        p.setFontBold(false);
        for (int c = 0; c < shown; ++c) {
            QString t = cellOf(c);
            p.print(PadText(t, width, QStringLiteral("|"), 1));
        }
        p.setFontSize(9);
        p.printLine();
    };
    auto rule = [&] {
        p.setFontSize(4);
        p.setFontBold(true);
        p.printLine(QString(217, QLatin1Char('-')));
        p.setFontBold(false);
    };
    rule();
    line(QStringLiteral("SAMPLE ID"), true, sampleText);
    line(QStringLiteral("SAMPLE DATE"), true, [&](int c) { return dayText(gr.samples[c].sampleDate); });
    line(QStringLiteral("SAMPLE TIME"), true, [&](int c) { return timeText(gr.samples[c].sampleDate); });
    line(QStringLiteral("RUN DATE"), true, [&](int c) { return dayText(gr.samples[c].runDateTime); });
    line(QStringLiteral("RUN TIME"), true, [&](int c) { return timeText(gr.samples[c].runDateTime); });
    rule();
    // The results come from the visible grid's text, which a row height of 0 does not remove.
    for (int r = kFirstParamRow; r < g->rows(); ++r)
        line(g->textMatrix(r, 0), false, [&](int c) { return g->textMatrix(r, 1 + c); });
    rule();
    p.endDoc();
}

} // namespace qv

#include "moc_frmFullHaem.cpp"
