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
    const QList<CumulativeSample> samples =
        endSamples(p, dtFrom->date(), dtTo->date(), resultCountLimit(countText).value_or(0));
    lblNoRes->setText(QString::number(samples.size()));
    if (samples.isEmpty())
        return false;
    CumulativeGrid& grid = mutableGrid();
    grid = CumulativeGrid();
    grid.samples = samples;
    for (const CumulativeSample& s : samples)
        for (const QString& code : endCodesOf(s.sampleId, p.site))
            if (!m_codes.contains(code, Qt::CaseInsensitive))
                m_codes << code;
    return true;
}

void frmFullEnd::fillRows(const std::function<void(int, int)>&)
{
    CumulativeGrid& grid = mutableGrid();
    CumulativeKey p = patient();
    p.sex = grid.samples.isEmpty() ? QString() : grid.samples.first().sex;
    const int age = ageToday(p);
    grid.rows.clear();
    for (const QString& code : m_codes) {
        const RowDefinition d = endRowDefinition(code, age, p.sexLetter(), p.site);
        CumulativeRow row;
        row.code = code;
        row.shortName = d.name;
        row.sampleType = d.sampleType;
        row.range = d.range;
        grid.rows << row;
    }
    fillEndResults(grid, p, UserMemberOf, HighLowColours::ofUser());
}

void frmFullEnd::paintGrid()
{
    const CumulativeGrid& grid = this->grid();
    const int columns = int(grid.samples.size());
    g->setFixedRows(0);
    g->setFixedCols(0);
    g->setRows(4 + int(grid.rows.size()));
    g->setCols(3 + columns);
    g->setFixedRows(4);
    g->setFixedCols(3);
    g->setColWidth(0, 1600);
    g->setColWidth(1, 600);
    g->setColWidth(2, 1400);
    const QStringList heads{QStringLiteral("SAMPLE ID"), QStringLiteral("SAMPLE DATE"), QStringLiteral("RUN DATE")};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            g->setTextMatrix(r, c, c == 0 ? heads.value(r) : QString());
    g->setTextMatrix(2, 1, QStringLiteral("S/T"));
    g->setTextMatrix(2, 2, QStringLiteral("Ref Ranges"));
    for (int c = 0; c < columns; ++c) {
        const CumulativeSample& s = grid.samples[c];
        const int col = 3 + c;
        g->setColWidth(col, 1500);
        g->setTextMatrix(0, col, QString::number(s.sampleId));
        g->setTextMatrix(1, col, s.sampleText());
        g->setTextMatrix(2, col, s.runText());
        g->setTextMatrix(3, col, s.category);
    }
    for (int r = 0; r < grid.rows.size(); ++r) {
        const CumulativeRow& row = grid.rows[r];
        const int gr = 4 + r;
        g->setTextMatrix(gr, 0, row.shortName);
        g->setTextMatrix(gr, 1, row.sampleType);
        g->setTextMatrix(gr, 2, row.range);
        for (int c = 0; c < columns; ++c) {
            const CumulativeCell& cell = row.cells.value(c);
            const int col = 3 + c;
            g->setTextMatrix(gr, col, cell.text);
            g->setCellBackColor(gr, col, cell.ownColours ? cell.back : QColor());
            g->setCellForeColor(gr, col, cell.ownColours ? cell.fore : QColor());
            g->setCellFontUnderline(gr, col, cell.underline);
        }
    }
}

QString frmFullEnd::exportTitle() const
{
    return QStringLiteral("Endocrinology History\rPatient Name: ") + lblName->text() + QStringLiteral("\r\r");
}

void frmFullEnd::printReport()
{
    CumulativePrintout report = cumulativePrintout(grid(), 5);
    report.title = QStringLiteral("Cumulative Endocrinology Report");
    report.name = lblName->text();
    report.dob = lblDoB->text();
    report.chartLine = false;
    report.sampleTypeColumn = true;
    printCumulativeReport(report);
}

void frmFullEnd::bPrint_Click()
{
    trap(moduleName(), QStringLiteral("bPrint_Click"), [&] { printReport(); });
}

} // namespace qv
