/*
 * Lists the samples of one specimen site in a grid and opens the microbiology report for the
 * patient behind a clicked lab number. The first activation fills the grid from MicroSiteHistory
 * through FillG and LocalFillG, so StrSite has to be set before then. m_samples and the grid rows
 * run in the same order, and sampleAt turns a row back into its sample by position alone; sorting
 * or inserting rows in one without the other would open the wrong patient's report.
 */
#include "history/screens/frmPatHistoryMicro.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/Openers.h"
#include "history/SearchDoors.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace history;

namespace {

namespace frmpathistorymicro {
const QString kModule = QStringLiteral("frmPatHistoryMicro");
} // namespace frmpathistorymicro
constexpr int kLabNumberCol = 3;

} // namespace

frmPatHistoryMicro::frmPatHistoryMicro(QWidget* parent) : Screen(parent)
{
    setObjectName(frmpathistorymicro::kModule);
    setWindowTitle(QStringLiteral("Quorvane - Search"));

    g = new FlexGrid;
    g->setObjectName(QStringLiteral("g"));
    g->setCols(4);
    g->setFixedCols(0);
    g->setRows(2);
    g->setFormatString(QStringLiteral("<Sample Date|<Type|<Results|<Lab Number"));
    const int widths[] = {1900, 1900, 5200, 1400};
    for (int c = 0; c < 4; ++c)
        g->setColWidth(c, widths[c]);
    bCancel = new QPushButton(QStringLiteral("Exit"));
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setAutoDefault(false);
    setCancelButton(bCancel);
    lblInfo = new QLabel(QStringLiteral("Click Lab Number to view report"));
    lblInfo->setObjectName(QStringLiteral("lblInfo"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblInfo);
    bottom->addStretch();
    bottom->addWidget(bCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(g, 1);
    main->addLayout(bottom);
    resize(800, 500);

    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
}

void frmPatHistoryMicro::Form_Activate()
{
    // The list is built once, when the screen first shows with its site set.
    if (!m_loaded) {
        // Set before FillG, so that a further activation during the fill does not start a second
        // one.
        m_loaded = true;
        FillG();
    }
    trap(frmpathistorymicro::kModule, QStringLiteral("Form_Activate"), [&] { Set_Font(this, FONT()); });
}

void frmPatHistoryMicro::FillG()
{
    trap(frmpathistorymicro::kModule, QStringLiteral("FillG"), [&] {
        ClearFGrid(g);
        LocalFillG();
        // New rows go in below the empty row 1, which is removed once there is a sample: three
        // samples make five rows, then four. With none, the heading and the empty row stay.
        if (g->rows() > 2) {
            g->removeItem(1);
            g->setRow(1);
            g->setCol(0);
            g->setRowSel(1);
            g->setColSel(g->cols() - 1);
            g->setHighlight(true);
        }
        g->setVisible(true);
    });
}

void frmPatHistoryMicro::LocalFillG()
{
    // Cleared outside the trap, so a failed lookup leaves no samples of an earlier fill for
    // sampleAt to find.
    m_samples.clear();
    trap(frmpathistorymicro::kModule, QStringLiteral("LocalFillG"), [&] {
        m_samples = MicroSiteHistory(StrSite, MicroSiteLookbackDays(), Clock::now().date());
        for (const MicroSiteSample& s : m_samples)
            g->addItem(QStringList{s.sampleDate, s.site, s.organisms, QString::number(s.sampleID)});
    });
}

const MicroSiteSample* frmPatHistoryMicro::sampleAt(int gridRow) const
{
    // Row 1 is the first sample once the empty row is gone; while it is
    // there no sample was found.
    const int index = gridRow - 1;
    // The lab number text tells a sample's row from the empty one. The pointer returned holds
    // until LocalFillG next replaces m_samples.
    if (gridRow < 1 || index >= m_samples.size() || g->textMatrix(gridRow, kLabNumberCol).isEmpty())
        return nullptr;
    return &m_samples[index];
}

void frmPatHistoryMicro::g_Click()
{
    trap(frmpathistorymicro::kModule, QStringLiteral("g_Click"), [&] {
        // mouseRow is what tells a click on the heading; row() gives the grid's current row, which
        // need not be the one clicked there.
        if (g->mouseRow() == 0 || g->col() != kLabNumberCol)
            return;
        const MicroSiteSample* s = sampleAt(g->row());
        if (!s)
            return;
        // The patient is looked up at the click; when none is found for the sample, nothing opens.
        const std::optional<MicroSitePatient> p = MicroSitePatientOf(s->sampleID);
        if (!p)
            return;
        callOpener(SearchDoors::microReport, SearchPatient{p->chart, p->name, p->dob, p->sex});
    });
}

} // namespace qv

#include "moc_frmPatHistoryMicro.cpp"
