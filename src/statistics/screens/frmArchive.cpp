/*
 * Shows one sample's rows from a table and from the table's "Arc" copy in two grids. Choosing an
 * option just sets m_table; the reading waits for Start, or Enter in the sample box, which empties
 * both grids, checks the number and fills them from a single ReadArchive call. Both grids have the
 * same number of columns from the start, which lets the scrolling of one be copied to the other by
 * column number. The department buttons leave the grids alone and hand the sample text to
 * frmAudit.
 */
#include "statistics/screens/frmArchive.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "results/ResultSupport.h"
#include "statistics/AuditTrail.h"
#include "statistics/screens/frmAudit.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

namespace frmarchive {
const QString kModule = QStringLiteral("frmArchive");
constexpr int ColumnTwips = 1000;
// The widest table's columns (of a table or its archive copy) and the first one.
int gridColumns()
{
    // Taken over all the options, so that a later choice of table needs no change to the grids'
    // column count. If the widest table declares 20 columns and its copy 23, the result is 24: the
    // extra one is the fixed column that holds the row's label.
    qsizetype most = 0;
    for (int i = 0; i < statistics::ArchiveOptionCount; ++i) {
        const QString t = statistics::ArchiveOptionTable(i);
        if (!t.isEmpty())
            most = std::max({most, statistics::DeclaredColumns(t).size(),
                             statistics::DeclaredColumns(QStringLiteral("Arc") + t).size()});
    }
    return int(most) + 1;
}
} // namespace frmarchive

frmArchive::frmArchive(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Archive"));
    lblSampleId = named(new QLabel(QStringLiteral("Sample Id")), QStringLiteral("lblSampleId"));
    txtSampleId = named(new QLineEdit, QStringLiteral("txtSampleId"));
    WideEnoughFor(txtSampleId, QStringLiteral("9999999999"));
    cmdStart = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("cmdStart"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));

    auto* options = named(new QGroupBox(QStringLiteral("Options")), QStringLiteral("fraOptions"));
    auto* ol = new QGridLayout(options);
    // Each side counts its own rows, since the option index has gaps and mixes both kinds; used as
    // the row number it would leave holes in the layout.
    int current = 0, repeats = 0;
    ol->addWidget(new QLabel(QStringLiteral("Repeats")), 0, 1);
    for (int i = 0; i < statistics::ArchiveOptionCount; ++i) {
        const QString caption = statistics::ArchiveOptionCaption(i);
        if (caption.isEmpty())
            continue;
        optCh[size_t(i)] = named(new QRadioButton(caption), QStringLiteral("optCh_%1").arg(i));
        if (statistics::ArchiveOptionIsRepeat(i))
            ol->addWidget(optCh[size_t(i)], 1 + repeats++, 1);
        else
            ol->addWidget(optCh[size_t(i)], 1 + current++, 0);
        connect(optCh[size_t(i)], &QRadioButton::clicked, this, [this, i] { optCh_Click(i); });
    }
    // Checking a button from code sends no clicked signal, so optCh_Click does not run and the
    // table has to be set here as well. Option 0 must keep a caption: without one it has no button
    // and this pointer is null.
    optCh[0]->setChecked(true);
    m_table = statistics::ArchiveOptionTable(0);

    cmdBiochemistry = named(new QPushButton(QStringLiteral("&Biochemistry")), QStringLiteral("cmdBiochemistry"));
    cmdEndocrinology = named(new QPushButton(QStringLiteral("&Endocrinology")), QStringLiteral("cmdEndocrinology"));
    cmdImmunology = named(new QPushButton(QStringLiteral("&Immunology")), QStringLiteral("cmdImmunology"));
    for (QPushButton* b : {cmdStart, cmdCancel, cmdBiochemistry, cmdEndocrinology, cmdImmunology})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);

    grdArchive = named(new FlexGrid, QStringLiteral("grdArchive"));
    grdArc = named(new FlexGrid, QStringLiteral("grdArc"));
    const int columns = frmarchive::gridColumns();
    for (FlexGrid* g : {grdArchive, grdArc}) {
        g->setCols(columns);
        g->setRows(2);
        g->setFixedRows(1);
        g->setFixedCols(1);
        // Width 0 hides a column until fillGrid gives it a title, so a narrow table shows no empty
        // columns at its right.
        for (int c = 1; c < columns; ++c)
            g->setColWidth(c, 0);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(lblSampleId);
    top->addWidget(txtSampleId);
    top->addWidget(cmdStart);
    top->addStretch(1);
    auto* depts = new QVBoxLayout;
    depts->addWidget(cmdBiochemistry);
    depts->addWidget(cmdEndocrinology);
    depts->addWidget(cmdImmunology);
    depts->addStretch(1);
    depts->addWidget(cmdCancel);
    auto* choices = new QHBoxLayout;
    choices->addWidget(options);
    choices->addLayout(depts);
    choices->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(choices);
    v->addWidget(grdArchive, 1);
    v->addWidget(grdArc, 1);
    resize(1000, 700);

    // Either grid scrolled sideways takes the other to the same first column.
    auto follow = [this](FlexGrid* from, FlexGrid* to) {
        connect(from, &FlexGrid::scrolled, this, [this, from, to] {
            // Moving the other grid can make it report a scroll of its own, which would come
            // straight back here. The flag stops that round, and equal positions need no move.
            if (m_scrolling || to->leftCol() == from->leftCol())
                return;
            m_scrolling = true;
            to->setLeftCol(from->leftCol());
            m_scrolling = false;
        });
    };
    follow(grdArchive, grdArc);
    follow(grdArc, grdArchive);

    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    // A number typed or scanned and Enter: the sample is read as by Start.
    enterPresses(txtSampleId, cmdStart);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(cmdBiochemistry, &QPushButton::clicked, this, [this] { openAudit(QStringLiteral("BioResults")); });
    connect(cmdEndocrinology, &QPushButton::clicked, this, [this] { openAudit(QStringLiteral("EndResults")); });
    connect(cmdImmunology, &QPushButton::clicked, this, [this] { openAudit(QStringLiteral("ImmResults")); });
}

void frmArchive::optCh_Click(int index)
{
    const QString table = statistics::ArchiveOptionTable(index);
    // An index without a table keeps the earlier choice, so Start still has a table to read.
    if (!table.isEmpty())
        m_table = table;
}

void frmArchive::fillGrid(FlexGrid* g, const statistics::ArchiveGrid& rows, const QString& firstCell)
{
    // Data column c stands in grid column c + 1, behind the label. Titles and widths are set even
    // when there are no rows, so an empty result still shows the table's columns.
    for (int c = 0; c < rows.columns.size() && c + 1 < g->cols(); ++c) {
        g->setTextMatrix(0, c + 1, rows.columns[c]);
        g->setColWidth(c + 1, frmarchive::ColumnTwips);
    }
    for (const QStringList& r : rows.rows) {
        QStringList cells{firstCell};
        // Cells beyond the grid's last column are dropped; the 1 taken off is the label's column.
        // Rows are added to what the grid holds, so the caller has to clear it first.
        cells += r.mid(0, g->cols() - 1);
        g->addItem(cells);
    }
}

void frmArchive::cmdStart_Click()
{
    const QString s = txtSampleId->text();
    // Text that is no number, or zero, empties the box and stops before the grids are touched: the
    // rows of the sample read before stay on show.
    if (!IsNumeric(s) || Val(s) == 0) {
        txtSampleId->clear();
        return;
    }
    // Cleared before the read, so that a failure leaves empty grids and not an earlier sample's
    // rows under the new number. Titles and widths go too, because the table chosen since may have
    // fewer columns and would leave the old ones standing.
    for (FlexGrid* g : {grdArchive, grdArc}) {
        ClearFGrid(g);
        g->setLeftCol(g->fixedCols());
        for (int c = 1; c < g->cols(); ++c) {
            g->setTextMatrix(0, c, QString());
            g->setColWidth(c, 0);
        }
    }
    readOrTell(frmarchive::kModule, QStringLiteral("cmdStart_Click"), QStringLiteral("The sample's audit trail"), [&] {
        // A number that is no whole sample number ("12.7") finds no sample,
        // never the one it would be cut to.
        const std::optional<qint64> sample = results::sampleNumber(s);
        // Both parts are fetched before either grid is filled, so an error in the read leaves
        // neither grid half of a pair. Without a valid number the empty result takes the same
        // path.
        const statistics::ArchiveRows rows = sample ? statistics::ReadArchive(m_table, *sample) : statistics::ArchiveRows();
        fillGrid(grdArchive, rows.current, QStringLiteral("Current"));
        fillGrid(grdArc, rows.archive, QString());
        FixG(grdArchive);
        FixG(grdArc);
    });
}

void frmArchive::openAudit(const QString& table)
{
    trap(frmarchive::kModule, QStringLiteral("openAudit"), [&] {
        auto& f = Screen::instance<frmAudit>();
        // Table and sample are set before the modal call, which returns when the audit screen is
        // closed. The sample goes over as it stands in the box, whichever one Start last read.
        f.setTableName(table);
        f.setSampleID(txtSampleId->text());
        f.showModal();
    });
}

} // namespace qv

#include "moc_frmArchive.cpp"
