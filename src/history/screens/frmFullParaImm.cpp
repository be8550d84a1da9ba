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
    const QList<CumulativeSample> samples = paraSamples(p, configured, resultCountLimit(countText).value_or(0));
    lblNoRes->setText(QString::number(samples.size()));
    if (samples.isEmpty())
        return false;
    CumulativeGrid& grid = mutableGrid();
    grid = CumulativeGrid();
    grid.samples = samples;
    for (const CumulativeSample& s : samples)
        for (const QString& code : paraCodesOf(s.sampleId, configured, p.site))
            if (!m_codes.contains(code))
                m_codes << code;
    m_codes = changeListOrder(m_codes, p.site);
    return true;
}

void frmFullParaImm::fillRows(const std::function<void(int, int)>&)
{
    CumulativeGrid& grid = mutableGrid();
    CumulativeKey p = patient();
    p.sex = grid.samples.isEmpty() ? QString() : grid.samples.first().sex;
    const int age = ageToday(p);
    grid.rows.clear();
    for (const QString& code : m_codes) {
        const RowDefinition d = paraRowDefinition(code, age, p.sexLetter(), p.site);
        CumulativeRow row;
        row.code = code;
        row.shortName = d.name;
        row.sampleType = d.sampleType;
        row.range = d.range;
        grid.rows << row;
    }
    fillParaResults(grid, p, UserMemberOf, HighLowColours::ofUser());
}

void frmFullParaImm::paintGrid()
{
    const CumulativeGrid& grid = this->grid();
    const int columns = int(grid.samples.size());
    g->setFixedRows(0);
    g->setFixedCols(0);
    g->setRows(4 + int(grid.rows.size()));
    g->setCols(3 + columns);
    g->setFixedRows(4);
    g->setFixedCols(3);
    g->setColWidth(0, 1795);
    g->setColWidth(1, 495);
    g->setColWidth(2, 1395);
    const QStringList heads{QStringLiteral("SAMPLE ID"), QStringLiteral("SAMPLE DATE"), QStringLiteral("SAMPLE TIME")};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            g->setTextMatrix(r, c, c == 0 ? heads.value(r) : QString());
    g->setTextMatrix(0, 2, QStringLiteral("Ref Ranges"));
    g->setTextMatrix(2, 1, QStringLiteral("S/T"));
    for (int c = 0; c < columns; ++c) {
        const CumulativeSample& s = grid.samples[c];
        const int col = 3 + c;
        g->setColWidth(col, 1095);
        g->setTextMatrix(0, col, QString::number(s.sampleId));
        g->setTextMatrix(1, col, s.sampleDate.isValid() ? Format(s.sampleDate.date(), QStringLiteral("dd/mm/yy"))
                                                         : s.runFallback);
        g->setTextMatrix(2, col, s.sampleDate.isValid() ? Format(s.sampleDate.time(), QStringLiteral("hh:mm"))
                                                         : QString());
        g->setTextMatrix(3, col, QString());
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
            g->setCellToolTip(gr, col, IsNumeric(cell.text) ? QString() : cell.text);
        }
    }
}

QString frmFullParaImm::exportTitle() const
{
    return QStringLiteral("Immunology Paraprotein History\rPatient Name: ") + lblName->text() + QStringLiteral("\r\r");
}

void frmFullParaImm::printReport()
{
    LinePrinter& p = Printer();
    p.useDefault();
    const int site = patient().site;
    p.setFontSize(14);
    p.tab(5);
    p.printLine(QStringLiteral("Cumulative Report from Immunology Department ") +
                initial2upper(HospName[size_t(qBound(0, site, 2))]) + QStringLiteral("  Phone : ") + IMMPHONE());
    p.printLine();
    p.setFontSize(12);
    p.tab(20);
    p.print(QStringLiteral("Name : ") + lblName->text());
    p.tab(60);
    p.printLine(QStringLiteral("Dob  : ") + lblDoB->text());
    p.printLine();
    p.printLine();
    p.setFontSize(8);
    for (int r = 0; r < g->rows(); ++r) {
        if (r == 2)
            continue;
        for (int c = 0; c < qMin(8, g->cols()); ++c) {
            if (c == 1)
                continue;
            p.tab(qMax(1, 15 * c));
            p.print(g->textMatrix(r, c));
        }
        p.endLine();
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
