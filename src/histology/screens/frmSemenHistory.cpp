/*
 * Shows the semen analyses found for one patient name, one grid row per sample. The opener sets
 * the name before the screen is activated; Form_Activate then completes the headings and calls
 * FillG, which searches by m_name. When that name is blank, FillG takes over the name handed back
 * by the search, so a later fill looks for that patient.
 */
#include "histology/screens/frmSemenHistory.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "histology/SemenReport.h"
#include "frame/widgets/ControlUtils.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmsemenhistory {
const QString kModule = QStringLiteral("frmSemenHistory");
} // namespace frmsemenhistory

} // namespace

frmSemenHistory::frmSemenHistory(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Semen Analysis History"));
    lblName = named(new QLabel, QStringLiteral("lblName"));
    lblChart = named(new QLabel, QStringLiteral("lblChart"));
    grdHistory = named(new FlexGrid, QStringLiteral("grdHistory"));
    grdHistory->setCols(10);
    grdHistory->setFormatString(QStringLiteral(
        "<Sample ID |<Sample Date/Time |^Count                    |^Volume   |^Consistency |^Progressive |^Progressive "
        "|^Non Motile |^Motility |^Morphology                  "));
    bCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bCancel"));
    bCancel->setAutoDefault(false);
    setCancelButton(bCancel);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Name")));
    head->addWidget(lblName, 1);
    head->addWidget(new QLabel(QStringLiteral("Chart")));
    head->addWidget(lblChart);
    auto* v = new QVBoxLayout(this);
    v->addLayout(head);
    v->addWidget(grdHistory, 1);
    v->addWidget(bCancel, 0, Qt::AlignRight);
    resize(900, 420);
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// Runs the search again on each activation, since nothing here remembers an earlier fill. Columns
// 5 and 6 share one short caption in the format string, so their distinguishing headings are
// written straight into the cells.
void frmSemenHistory::Form_Activate()
{
    grdHistory->setTextMatrix(0, 5, QStringLiteral("Motile Progressive"));
    grdHistory->setTextMatrix(0, 6, QStringLiteral("Motile Non Progressive"));
    FillG();
}

// Keeps the searched name and the label together; assigning m_name alone would leave the label
// showing another name.
void frmSemenHistory::setName(const QString& name)
{
    m_name = name;
    lblName->setText(name);
}

void frmSemenHistory::FillG()
{
    // Leaves the heading and one blank row, which is what stays on show when the search finds
    // nothing or fails.
    grdHistory->setRows(2);
    for (int c = 0; c < 10; ++c)
        grdHistory->setTextMatrix(1, c, QString());
    trap(frmsemenhistory::kModule, QStringLiteral("FillG"), [&] {
        QString first;
        const QList<SemenHistoryRow> rows = SemenHistory(m_name, &first);
        if (rows.isEmpty())
            return;
        // Reached only when rows were found, so a blank name is never replaced after an empty
        // search. A name that was given is kept as the opener wrote it.
        if (m_name.trimmed().isEmpty())
            setName(first);
        grdHistory->setRows(int(rows.size()) + 1);
        for (int i = 0; i < rows.size(); ++i) {
            const SemenHistoryRow& h = rows[i];
            // The ten cells follow the heading order, with the four motility values in columns 5
            // to 8. A value added here needs a column in the constructor and in both loops.
            const QStringList cells{h.number,        h.sampleDate,    h.count,         h.volume,        h.consistency,
                                    h.motility[0],   h.motility[1],   h.motility[2],   h.motility[3],   h.morphology};
            for (int c = 0; c < 10; ++c)
                grdHistory->setTextMatrix(i + 1, c, cells[c]);
        }
    });
}

} // namespace qv

#include "moc_frmSemenHistory.cpp"
