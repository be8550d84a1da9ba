/*
 * Runs a one-year audit for one department and shows the outcome in three places: summary lines in
 * a text box, and two single-column lists of case numbers. The constructor builds the controls and
 * ties the year arrows to the year field; everything else happens in bStart_Click. Each start
 * first blanks and hides both lists, runs the audit under trap, and shows the lists again only
 * when the audit came through without an error.
 */
#include "histology/screens/frmMissing.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "histology/HistoRegisters.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/UpDownBuddy.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmmissing {
const QString kModule = QStringLiteral("frmMissing");
} // namespace frmmissing

// With no fixed rows or columns, row 0 is already data, so list index and grid row are the same
// number and no heading has to be skipped.
FlexGrid* listGrid(const QString& name)
{
    auto* g = named(new FlexGrid, name);
    g->setCols(1);
    g->setFixedCols(0);
    g->setFixedRows(0);
    g->setRows(1);
    g->setColWidth(0, 1250);
    return g;
}

// One empty row, then the texts; the empty row goes when texts came.
void fill(FlexGrid* g, const QStringList& texts)
{
    // Cutting back to one row drops the rows of an earlier run, and the row that remains is
    // blanked by hand. With no texts that blank row stays; with three texts the grid gets exactly
    // rows 0 to 2.
    g->setRows(1);
    g->setTextMatrix(0, 0, QString());
    if (texts.isEmpty())
        return;
    g->setRows(int(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        g->setTextMatrix(i, 0, texts[i]);
}

} // namespace

frmMissing::frmMissing(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Search for Missing Records"));
    oDept[0] = named(new QRadioButton(QStringLiteral("Cytology")), QStringLiteral("oDept_0"));
    oDept[1] = named(new QRadioButton(QStringLiteral("Histology")), QStringLiteral("oDept_1"));
    oDept[1]->setChecked(true);
    const int year = Clock::now().date().year();
    tYear = named(new QLineEdit(QString::number(year)), QStringLiteral("tYear"));
    tYear->setMaxLength(4);
    udYear = named(new QSpinBox, QStringLiteral("udYear"));
    udYear->setRange(1990, 2100);
    // Set before valueChanged is connected below, so this does not write to tYear; from then on a
    // change of the spin box replaces the typed text.
    udYear->setValue(year);
    udYear->setMaximumWidth(20);
    bStart = named(new QPushButton(QStringLiteral("&Start")), QStringLiteral("bStart"));
    bCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bCancel"));
    for (QPushButton* b : {bStart, bCancel})
        b->setAutoDefault(false);
    setCancelButton(bCancel);
    tInfo = named(new QPlainTextEdit, QStringLiteral("tInfo"));
    tInfo->setReadOnly(true);
    g = listGrid(QStringLiteral("g"));
    gIncomp = listGrid(QStringLiteral("gIncomp"));
    pb = named(new QProgressBar, QStringLiteral("pb"));
    pb->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(oDept[1]);
    top->addWidget(oDept[0]);
    top->addWidget(tYear);
    top->addWidget(udYear);
    top->addWidget(bStart);
    top->addStretch();
    top->addWidget(bCancel);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Not Valid")), 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Incomplete")), 0, 2);
    lists->addWidget(tInfo, 1, 0);
    lists->addWidget(g, 1, 1);
    lists->addWidget(gIncomp, 1, 2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(lists, 1);
    v->addWidget(pb);
    resize(620, 480);

    connect(udYear, &QSpinBox::valueChanged, this, [this](int y) { tYear->setText(QString::number(y)); });
    ArrowsStepFromTyped(udYear, tYear);
    connect(bStart, &QPushButton::clicked, this, [this] { bStart_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// A grid emptied by fill still has its one blank row, so the result is then a list holding one
// empty string, not an empty list.
QStringList frmMissing::column(const FlexGrid* grid)
{
    QStringList out;
    for (int r = 0; r < grid->rows(); ++r)
        out.append(grid->textMatrix(r, 0));
    return out;
}

void frmMissing::bStart_Click()
{
    tInfo->setPlainText(QStringLiteral("Searching....\n"));
    // The audit runs inside this click handler, so the event loop gets no turn to paint until it
    // is over; the repaint is asked for here to show the text beforehand.
    tInfo->repaint();
    for (FlexGrid* grid : {g, gIncomp}) {
        fill(grid, {});
        grid->setColWidth(0, 1250);
        grid->hide();
    }
    const bool ok = trap(frmmissing::kModule, QStringLiteral("bStart_Click"), [&] {
        const MissingAudit a = RunMissingAudit(oDept[0]->isChecked() ? CaseDept::Cytology : CaseDept::Histology,
                                               tYear->text());
        // With a total of zero the text box keeps the searching line alone. The two lists are
        // filled either way, since they do not depend on the total.
        if (a.total > 0) {
            QString info = tInfo->toPlainText() + QStringLiteral("Total Records found = %1\n").arg(a.total);
            for (const QString& line : a.lines)
                info += line + QLatin1Char('\n');
            tInfo->setPlainText(info);
        }
        fill(g, a.notValid);
        fill(gIncomp, a.incomplete);
    });
    // After a trapped error the grids stay hidden, so blank or half-filled lists cannot be taken
    // for a finished audit.
    if (!ok)
        return;
    g->show();
    gIncomp->show();
    pb->hide();
}

} // namespace qv

#include "moc_frmMissing.cpp"
