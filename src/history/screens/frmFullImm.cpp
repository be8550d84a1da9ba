/*
 * Shows immunology results with a column for each sample and a row for each test, and offers two
 * different printouts. fillSamples starts the grid with the patient's samples, fillRows lays the
 * test rows, fills them and drops the empty ones, and paintGrid describes the look for
 * paintGridAs. bPrint_Click prints the shared cumulative report with short names looked up afresh,
 * while printReport lays out its own pages straight from the grid model. cmdPara_Click passes the
 * same patient on to the paraprotein history.
 */
#include "history/screens/frmFullImm.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "history/screens/CumulativePrint.h"
#include "history/screens/frmFullParaImm.h"
#include "results/basImmunology.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace qv {

using namespace history;

namespace {

QString colourStyle(const QColor& back, const QColor& fore)
{
    return QStringLiteral("background: %1; color: %2;").arg(back.name(), fore.name());
}

} // namespace

frmFullImm::frmFullImm(QWidget* parent) : CumulativeHistory(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Full Immunology History"));
    if (auto* w = findChild<QWidget*>(QStringLiteral("Label5")))
        w->hide();
    lblAandE->hide();
    dtFrom->hide();
    dtTo->hide();
    cmdRefresh->hide();
    cmdGo->setText(QStringLiteral("Go"));
    fraHL->setTitle(QStringLiteral("Abnormal Results shown "));
    // Both labels are used below without a check, so fraHL must already contain children with
    // these object names.
    lblHigh = fraHL->findChild<QLabel*>(QStringLiteral("lblHigh"));
    lblLow = fraHL->findChild<QLabel*>(QStringLiteral("lblLow"));
    // The key takes its colours from HighLowColours::ofUser, the same source fillRows uses for the
    // results, so that key and cells match.
    const HighLowColours c = HighLowColours::ofUser();
    lblHigh->setStyleSheet(colourStyle(c.highBack, c.highFore));
    lblLow->setStyleSheet(colourStyle(c.lowBack, c.lowFore));
    bPrint = new QPushButton(QStringLiteral("Print"), this);
    bPrint->setObjectName(QStringLiteral("bPrint"));
    cmdPara = new QPushButton(QStringLiteral("Paraprotein History"), this);
    cmdPara->setObjectName(QStringLiteral("cmdPara"));
    lblNoRes = new QLabel(QStringLiteral("0"), this);
    lblNoRes->setObjectName(QStringLiteral("lblNoRes"));
    if (QLayout* l = cmdExcel->parentWidget()->layout()) {
        l->addWidget(new QLabel(QStringLiteral("No. of Results"), this));
        l->addWidget(lblNoRes);
        l->addWidget(cmdPara);
        l->addWidget(bPrint);
    }
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
    connect(cmdPara, &QPushButton::clicked, this, [this] { cmdPara_Click(); });
    // Ticking and unticking both set the flag. It has no effect until the next paintGrid, which
    // then gives the S/T column 495 instead of 600.
    connect(chkChartNumber, &QCheckBox::clicked, this, [this] { m_narrowType = true; });
}

bool frmFullImm::fillSamples(const QString& countText)
{
    // A count text none of the offered ones leaves the sample list empty.
    const std::optional<int> limit = resultCountLimit(countText);
    // The limit is read only when present; without one no search is made and the count label shows
    // 0.
    const QList<CumulativeSample> samples = limit ? immSamples(patient(), *limit) : QList<CumulativeSample>();
    lblNoRes->setText(QString::number(samples.size()));
    return startGrid(samples);
}

void frmFullImm::fillRows(const std::function<void(int, int)>&)
{
    CumulativeGrid& grid = mutableGrid();
    const CumulativeKey p = patient();
    // The order matters: the rows must exist before results can be put in them, and which rows are
    // empty is known only once the results are in.
    grid.rows = immTestRows(p);
    fillImmResults(grid, p, HighLowColours::ofUser());
    removeEmptyRows(grid);
}

void frmFullImm::paintGrid()
{
    GridLook look;
    // Column 0 has no width: it carries the test code out of sight, and the headings therefore
    // start in column 1. The texts in rowTexts must keep the order of these four columns.
    look.leadWidths = {0, 1600, m_narrowType ? 495 : 600, 1400};
    look.headingColumn = 1;
    look.headings = {QStringLiteral("SAMPLE ID"), QStringLiteral("SAMPLE DATE"), QStringLiteral("RUN DATE")};
    look.captions = {{2, 2, QStringLiteral("S/T")}, {2, 3, QStringLiteral("Ref Ranges")}};
    look.sampleTexts = [](const CumulativeSample& s) {
        return QStringList{QString::number(s.sampleId), s.sampleText(), s.runText(), QString()};
    };
    look.rowTexts = [](const CumulativeRow& row) {
        return QStringList{row.code, row.shortName, row.sampleType, row.range};
    };
    look.tips = true;
    paintGridAs(look);
    // The range column is aligned after the painting, so that the painting cannot override it.
    g->setColAlignment(3, Qt::AlignLeft | Qt::AlignVCenter);
    fraHL->setVisible(grid().legend);
}

QString frmFullImm::exportTitle() const
{
    return QStringLiteral("Immunology History\rPatient Name: ") + patient().name + QStringLiteral("\r\r");
}

void frmFullImm::bPrint_Click()
{
    trap(moduleName(), QStringLiteral("bPrint_Click"), [&] {
        CumulativePrintout report = cumulativePrintout(grid(), 5);
        QStringList codes;
        for (const CumulativeRow& row : grid().rows)
            codes << row.code;
        // The short names are fetched for all codes in one call instead of row by row.
        const QHash<QString, QString> names = immShortNames(codes);
        // Report rows and grid rows are paired by index, so cumulativePrintout has to keep the
        // grid's rows in their order. A code without an entry in names gets an empty name.
        for (int i = 0; i < report.rows.size(); ++i)
            report.rows[i].name = names.value(grid().rows[i].code);
        report.title = QStringLiteral("Cumulative Immunology Report");
        const CumulativeKey who = patient();
        report.name = who.name;
        report.dob = who.dob;
        report.chart = who.chart;
        report.sampleTypeColumn = true;
        report.typeWidth = 5;
        report.rangeWidth = 13;
        report.rangeHeading = QStringLiteral("Ref Ranges");
        report.centredHeadings = true;
        printCumulativeReport(report);
    });
}

// The frame print: the current and previous samples, seven to a page, each
// page a document of its own; the rows are the grid's.
void frmFullImm::printReport()
{
    // The current sample comes on top of the previous ones. With 6 previous, 6 / 7 + 1 gives one
    // page of seven samples; with 10, two pages share eleven. The number shown is capped by the
    // samples present, so none past the end of the list is read.
    const int previous = previousShown();
    const int pages = previous / 7 + 1;
    const int shown = qMin(int(grid().samples.size()), previous + 1);
    LinePrinter& p = Printer().newDocument();
    for (int page = 1; page <= pages; ++page) {
        // The font is set inside the loop because every page is printed as a separate document and
        // leaves other settings behind.
        p.setFontName(QStringLiteral("Courier New"));
        p.setFontSize(14);
        p.setFontBold(true);
        p.printLine();
        p.print(QStringLiteral("Cumulative Immunology Report") + QString(14, QLatin1Char(' ')));
        p.setFontSize(10);
        p.setFontBold(false);
        p.printLine(QStringLiteral("Page %1 of %2").arg(page).arg(pages));
        p.printLine();
        p.setFontSize(14);
        p.setFontBold(true);
        // A blank after each label, as the cumulative report has it: the
        // name or chart never runs into its label.
        const CumulativeKey who = patient();
        p.printLine(QStringLiteral("  Patient Name: ") + who.name);
        // A blank date of birth omits the line altogether, and a text that is not a date is
        // printed as it stands.
        if (!who.dob.trimmed().isEmpty())
            p.printLine(QStringLiteral(" Date of Birth: ") +
                        (IsDate(who.dob) ? Format(CDate(who.dob).date(), QStringLiteral("dd/mm/yyyy")) : who.dob));
        p.printLine(QStringLiteral("         Chart: ") + who.chart);
        p.printLine();
        p.printLine();
        p.setFontSize(10);
        p.setFontBold(false);
        // Sample indexes run from first up to, but not including, last. With eleven shown, page 1
        // takes 0 to 6 and page 2 takes 7 to 10.
        const int first = (page - 1) * 7;
        const int last = qMin(page * 7, shown);
        // A test's name and each result keep their whole text: the columns
        // after a longer one move right (three immunoglobulins cut to the
        // first column's room would print as one).
        QList<int> at{1};
        // The count n starts again on each page, so the samples begin at 10, 20, 30 whichever page
        // they are on. One position is added per sample after the name's, matching the number of
        // texts in a row.
        for (int c = first, n = 0; c < last; ++c, ++n)
            at << 10 + 10 * n;
        // The page's samples head their columns as on the screen: results
        // without their sample number and date could not be told apart.
        QList<QStringList> rows;
        QStringList ids{QStringLiteral("SAMPLE ID")}, dates{QStringLiteral("SAMPLE DATE")},
            runs{QStringLiteral("RUN DATE")};
        for (int c = first; c < last; ++c) {
            const CumulativeSample& s = grid().samples[c];
            ids << QString::number(s.sampleId);
            dates << s.sampleText();
            runs << s.runText();
        }
        rows << ids << dates << runs;
        constexpr int headingRows = 3;
        // A row named "IgG" of sample type "S" is headed "IgG (S)"; with a blank type it is headed
        // "IgG" alone.
        for (const CumulativeRow& row : grid().rows) {
            // Two sample types of one test would otherwise print alike.
            QStringList texts{row.sampleType.trimmed().isEmpty() ? row.shortName
                                                                 : row.shortName + QStringLiteral(" (") +
                                                                       row.sampleType.trimmed() + QLatin1Char(')')};
            for (int c = first; c < last; ++c)
                texts << row.cells.value(c).text;
            rows << texts;
        }
        // Positions are worked out from this page's texts, headings included, so a long result on
        // one page does not shift the columns of another.
        at = p.roomFor(at, rows);
        for (int r = 0; r < rows.size(); ++r)
            p.printRow(at, rows[r], r < headingRows ? LinePrinter::Cells::Heading : LinePrinter::Cells::Data);
        p.endDoc();
    }
}

void frmFullImm::cmdPara_Click()
{
    trap(moduleName(), QStringLiteral("cmdPara_Click"), [&] {
        auto& f = Screen::instance<frmFullParaImm>();
        const CumulativeKey who = patient();
        // The patient is handed over before the screen is shown, so that it opens on the same
        // person and site.
        f.setPatient(who.chart, who.name, who.dob, QString(), QString(), QString::number(who.site));
        f.showModal();
    });
}

} // namespace qv

#include "moc_frmFullImm.cpp"
