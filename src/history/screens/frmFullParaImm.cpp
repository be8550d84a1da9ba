/*
 * Lays out one patient's paraprotein tests as a grid, a column per sample and a row per test, on
 * top of the cumulative history base class. The constructor trims the inherited controls, and the
 * overrides supply what differs: fillSamples picks the samples and collects their test codes in
 * m_codes, fillRows turns those codes into rows with results, and paintGrid gives the look.
 * fillRows depends on m_codes, so fillSamples has to run first. printReport reads the painted grid
 * and not the data, so it prints what the grid holds at that moment.
 */
#include "history/screens/frmFullParaImm.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace qv {

using namespace history;

frmFullParaImm::frmFullParaImm(QWidget* parent) : CumulativeHistory(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Full Immunology Paraprotein History"));
    for (const char* hidden : {"Label4", "Label5"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(hidden)))
            w->hide();
    lblSex->hide();
    lblAandE->hide();
    // The chart number, when given, always takes part in the match.
    chkChartNumber->hide();
    dtFrom->hide();
    dtTo->hide();
    cmdRefresh->hide();
    Frame2->hide();
    cmdGo->setText(QStringLiteral("Go"));
    // Blocked while the preset goes in, so that setting the text does not emit the combo's change
    // signals as a user's choice would.
    cmbResultCount->blockSignals(true);
    cmbResultCount->setEditText(QStringLiteral("First 5"));
    cmbResultCount->blockSignals(false);
    bPrint = new QPushButton(QStringLiteral("Print"), this);
    bPrint->setObjectName(QStringLiteral("bPrint"));
    lblNoRes = new QLabel(QStringLiteral("0"), this);
    lblNoRes->setObjectName(QStringLiteral("lblNoRes"));
    if (QLayout* l = cmdExcel->parentWidget()->layout()) {
        l->addWidget(lblNoRes);
        l->addWidget(bPrint);
    }
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
}

bool frmFullParaImm::fillSamples(const QString& countText)
{
    CumulativeKey p = patient();
    p.ignoreChart = false;
    const QStringList configured = paraproteinCodes();
    // A count text that gives no limit is passed on as 0. The label is set before startGrid is
    // asked, so it shows the number even when the fill stops there.
    const QList<CumulativeSample> samples = paraSamples(p, configured, resultCountLimit(countText).value_or(0));
    lblNoRes->setText(QString::number(samples.size()));
    if (!startGrid(samples))
        return false;
    const QHash<qint64, QStringList> codes = paraCodesOf(sampleIdsOf(samples), configured, p.site);
    // Codes are added to what earlier fills left in m_codes, and the contains test keeps a test
    // found on several samples to one row.
    for (const CumulativeSample& s : samples)
        for (const QString& code : codes.value(s.sampleId))
            if (!m_codes.contains(code))
                m_codes << code;
    m_codes = changeListOrder(m_codes, p.site);
    return true;
}

void frmFullParaImm::fillRows(const std::function<void(int, int)>&)
{
    const CumulativeKey p = patientBySample();
    CumulativeGrid& grid = mutableGrid();
    grid.rows = definedRows(m_codes, p, paraRowDefinitions);
    fillParaResults(grid, p, UserMemberOf, HighLowColours::ofUser());
}

void frmFullParaImm::paintGrid()
{
    GridLook look;
    look.leadWidths = {1795, 495, 1395};
    look.headings = {QStringLiteral("SAMPLE ID"), QStringLiteral("SAMPLE DATE"), QStringLiteral("SAMPLE TIME")};
    look.captions = {{0, 2, QStringLiteral("Ref Ranges")}, {2, 1, QStringLiteral("S/T")}};
    look.sampleWidth = 1095;
    // Without a valid sample date the column is headed by runFallback in place of the date, and
    // the time stays blank.
    look.sampleTexts = [](const CumulativeSample& s) {
        return QStringList{QString::number(s.sampleId),
                           s.sampleDate.isValid() ? Format(s.sampleDate.date(), QStringLiteral("dd/mm/yy")) : s.runFallback,
                           s.sampleDate.isValid() ? Format(s.sampleDate.time(), QStringLiteral("hh:mm")) : QString(),
                           QString()};
    };
    look.rowTexts = [](const CumulativeRow& row) { return QStringList{row.shortName, row.sampleType, row.range}; };
    look.tips = true;
    paintGridAs(look);
}

QString frmFullParaImm::exportTitle() const
{
    return QStringLiteral("Immunology Paraprotein History\rPatient Name: ") + patient().name + QStringLiteral("\r\r");
}

void frmFullParaImm::printReport()
{
    LinePrinter& p = Printer().newDocument();
    p.useDefault();
    const int site = patient().site;
    p.setFontSize(14);
    p.tab(5);
    // The site is clamped to 0 to 2 before it indexes HospName; a site of 5 would read entry 2.
    p.printLine(QStringLiteral("Cumulative Report from Immunology Department ") +
                initial2upper(HospName[size_t(qBound(0, site, 2))]) + QStringLiteral("  Phone : ") + IMMPHONE());
    p.printLine();
    p.setFontSize(12);
    p.tab(20);
    p.print(QStringLiteral("Name : ") + patient().name);
    p.tab(60);
    p.printLine(QStringLiteral("Dob  : ") + patient().dob);
    p.printLine();
    p.printLine();
    p.setFontSize(8);
    for (int r = 0; r < g->rows(); ++r) {
        // Row 2 holds the sample times, which the report leaves out.
        if (r == 2)
            continue;
        QList<LinePrinter::Cell> cells;
        // Eight columns at most, without column 1, the sample type: the name, the range and the
        // samples in columns 3 to 7, which fits the preset of five. Column 7 starts at position
        // 105 and column 0 at 1, as 15 * 0 is raised to 1.
        for (int c = 0; c < qMin(8, g->cols()); ++c)
            if (c != 1)
                cells.append({qMax(1, 15 * c), g->textMatrix(r, c)});
        p.printRow(cells, r < g->fixedRows() ? LinePrinter::Cells::Heading : LinePrinter::Cells::Data);
    }
    p.printLine();
    p.printLine(QStringLiteral("IgG, IgA and IgM Ref Ranges changed on the 20th of November 2006"));
    p.printLine(QStringLiteral("Results prior to that use the following Ref Ranges"));
    p.printLine(QStringLiteral("IgG (8 - 16), IgA (0.55 - 4), IgM (0.4 - 2.4)"));
    p.endDoc();
}

void frmFullParaImm::bPrint_Click()
{
    trap(moduleName(), QStringLiteral("bPrint_Click"), [&] { printReport(); });
}

} // namespace qv

#include "moc_frmFullParaImm.cpp"
