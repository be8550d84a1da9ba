#include "history/screens/frmFullBga.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/widgets/FlexGrid.h"
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace qv {

using namespace history;

frmFullBga::frmFullBga(QWidget* parent) : CumulativeHistory(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Full Blood Gas History"));
    for (const char* hidden : {"Label4", "Label5"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(hidden)))
            w->hide();
    lblSex->hide();
    lblAandE->hide();
    Frame2->hide();
    cmdExcel->hide();
    dtFrom->hide();
    dtTo->hide();
    cmdRefresh->hide();
    sex = new QLabel(QStringLiteral("Sex"), this);
    sex->setObjectName(QStringLiteral("sex"));
    if (QLayout* l = lblName->parentWidget()->layout())
        l->addWidget(sex);
}

bool frmFullBga::fillSamples(const QString& countText)
{
    const CumulativeKey p = patient();
    const QList<CumulativeSample> samples = bgaSamples(p, resultCountLimit(countText).value_or(0));
    if (samples.isEmpty())
        return false;
    sex->setText(samples.first().sex);
    CumulativeGrid& grid = mutableGrid();
    grid = CumulativeGrid();
    grid.samples = samples;
    for (const CumulativeSample& s : samples)
        for (const auto& entry : bgaEntriesOf(s.sampleId, p.site))
            if (std::none_of(m_entries.begin(), m_entries.end(),
                             [&](const QPair<QString, QString>& e) { return e.first == entry.first; }))
                m_entries << entry;
    return true;
}

void frmFullBga::fillRows(const std::function<void(int, int)>&)
{
    CumulativeGrid& grid = mutableGrid();
    CumulativeKey p = patient();
    p.sex = sex->text();
    const int age = ageToday(p);
    grid.rows.clear();
    for (const auto& [code, letter] : m_entries) {
        const RowDefinition d = bgaRowDefinition(code, letter, age, p.sexLetter(), p.site);
        CumulativeRow row;
        row.code = code;
        row.shortName = d.name;
        row.sampleType = letter;
        row.range = d.range;
        grid.rows << row;
    }
    fillBgaResults(grid, p, UserMemberOf);
}

void frmFullBga::paintGrid()
{
    const CumulativeGrid& grid = this->grid();
    const int columns = int(grid.samples.size());
    g->setFixedRows(0);
    g->setFixedCols(0);
    g->setRows(3 + int(grid.rows.size()));
    g->setCols(3 + columns);
    g->setFixedRows(3);
    g->setFixedCols(3);
    g->setColWidth(0, 1795);
    g->setColWidth(1, 495);
    g->setColWidth(2, 1395);
    const QStringList heads{QStringLiteral("SAMPLE ID"), QStringLiteral("SAMPLE DATE"), QStringLiteral("RUN TIME")};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            g->setTextMatrix(r, c, c == 0 ? heads.value(r) : QString());
    g->setTextMatrix(2, 1, QStringLiteral("S/T"));
    g->setTextMatrix(2, 2, QStringLiteral("Ref Ranges"));
    for (int c = 0; c < columns; ++c) {
        const CumulativeSample& s = grid.samples[c];
        const int col = 3 + c;
        g->setColWidth(col, 1095);
        g->setTextMatrix(0, col, QString::number(s.sampleId));
        g->setTextMatrix(1, col, s.sampleDate.isValid() ? Format(s.sampleDate.date(), QStringLiteral("dd/mm/yy")) : QString());
        g->setTextMatrix(2, col, s.sampleDate.isValid() ? Format(s.sampleDate.time(), QStringLiteral("hh:mm"))
                                                         : s.runFallback);
    }
    for (int r = 0; r < grid.rows.size(); ++r) {
        const CumulativeRow& row = grid.rows[r];
        const int gr = 3 + r;
        g->setTextMatrix(gr, 0, row.shortName);
        g->setTextMatrix(gr, 1, row.sampleType);
        g->setTextMatrix(gr, 2, row.range);
        for (int c = 0; c < columns; ++c) {
            const CumulativeCell& cell = row.cells.value(c);
            const int col = 3 + c;
            g->setTextMatrix(gr, col, cell.text);
            g->setCellBackColor(gr, col, cell.ownColours ? cell.back : QColor());
            g->setCellForeColor(gr, col, cell.ownColours ? cell.fore : QColor());
        }
    }
}

} // namespace qv
