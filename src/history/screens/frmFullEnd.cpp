/*
 * Builds an endocrinology grid with a column for each sample and a row for each test code, then
 * draws it and prints it. fillSamples picks the samples in the date range and gathers their codes
 * into m_codes, fillRows turns those codes into rows and fills in the results, and paintGrid
 * describes the look that paintGridAs draws. fillRows therefore depends on a preceding
 * fillSamples. The printed report is built from the grid model, not from the painted cells.
 */
#include "history/screens/frmFullEnd.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "history/screens/CumulativePrint.h"
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace qv {

using namespace history;

frmFullEnd::frmFullEnd(QWidget* parent) : CumulativeHistory(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Full Endocrinology History"));
    for (const char* hidden : {"Label4", "Label5"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(hidden)))
            w->hide();
    lblSex->hide();
    lblAandE->hide();
    Frame2->hide();
    bPrint = new QPushButton(QStringLiteral("Print"), this);
    bPrint->setObjectName(QStringLiteral("bPrint"));
    lblNoRes = new QLabel(QStringLiteral("0"), this);
    lblNoRes->setObjectName(QStringLiteral("lblNoRes"));
    // The count label and the print button join the layout that holds cmdExcel. If that parent has
    // no layout they remain children of this screen, but nothing places them.
    if (QLayout* l = cmdExcel->parentWidget()->layout()) {
        l->addWidget(lblNoRes);
        l->addWidget(bPrint);
    }
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
}

void frmFullEnd::beforeActivationFill()
{
    // The range returns to the last WARDVAL days at every activation.
    const QDate today = Clock::now().date();
    dtFrom->setDate(today.addDays(-WARDVAL()));
    dtTo->setDate(today);
}

bool frmFullEnd::fillSamples(const QString& countText)
{
    const CumulativeKey p = patient();
    // A count text none of the offered ones gives no samples.
    const std::optional<int> limit = resultCountLimit(countText);
    // The limit is read only when it holds a value, as dereferencing an empty optional is
    // undefined. An unknown count text takes the empty list, so the label below shows 0.
    const QList<CumulativeSample> samples =
        limit ? endSamples(p, dtFrom->date(), dtTo->date(), *limit) : QList<CumulativeSample>();
    lblNoRes->setText(QString::number(samples.size()));
    if (!startGrid(samples))
        return false;
    const QHash<qint64, QStringList> codes = endCodesOf(sampleIdsOf(samples), p.site);
    // Codes are compared without regard to case and the first spelling met is kept: after "TSH", a
    // later "tsh" adds no second row.
    for (const CumulativeSample& s : samples)
        for (const QString& code : codes.value(s.sampleId))
            if (!m_codes.contains(code, Qt::CaseInsensitive))
                m_codes << code;
    return true;
}

void frmFullEnd::fillRows(const std::function<void(int, int)>&)
{
    const CumulativeKey p = patientBySample();
    CumulativeGrid& grid = mutableGrid();
    grid.rows = definedRows(m_codes, p, endRowDefinitions);
    fillEndResults(grid, p, UserMemberOf, HighLowColours::ofUser());
}

void frmFullEnd::paintGrid()
{
    GridLook look;
    look.leadWidths = {1600, 600, 1400};
    look.headings = {QStringLiteral("SAMPLE ID"), QStringLiteral("SAMPLE DATE"), QStringLiteral("RUN DATE")};
    look.captions = {{2, 1, QStringLiteral("S/T")}, {2, 2, QStringLiteral("Ref Ranges")}};
    // The fourth text, the category, has no heading of its own, as only three headings are given
    // above.
    look.sampleTexts = [](const CumulativeSample& s) {
        return QStringList{QString::number(s.sampleId), s.sampleText(), s.runText(), s.category};
    };
    look.rowTexts = [](const CumulativeRow& row) { return QStringList{row.shortName, row.sampleType, row.range}; };
    paintGridAs(look);
}

QString frmFullEnd::exportTitle() const
{
    return QStringLiteral("Endocrinology History\rPatient Name: ") + patient().name + QStringLiteral("\r\r");
}

void frmFullEnd::printReport()
{
    CumulativePrintout report = cumulativePrintout(grid(), 5);
    report.title = QStringLiteral("Cumulative Endocrinology Report");
    const CumulativeKey who = patient();
    report.name = who.name;
    report.dob = who.dob;
    // No chart number is handed to the report, so its chart line is switched off.
    report.chartLine = false;
    report.sampleTypeColumn = true;
    printCumulativeReport(report);
}

void frmFullEnd::bPrint_Click()
{
    trap(moduleName(), QStringLiteral("bPrint_Click"), [&] { printReport(); });
}

} // namespace qv

#include "moc_frmFullEnd.cpp"
