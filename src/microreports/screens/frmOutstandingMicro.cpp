/*
 * Lists the outstanding faeces and urine requests in a grid, one row to a request. The constructor
 * only builds the layout and reads nothing. Form_Activate calls LoadDetails, which empties the
 * grid and fills it again from OutstandingMicroRequests, so a second activation does not double
 * the rows.
 */
#include "microreports/screens/frmOutstandingMicro.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "microreports/MicroStatistics.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

frmOutstandingMicro::frmOutstandingMicro(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Outstanding Microbiology"));
    grd = named(new FlexGrid, QStringLiteral("grd"));
    grd->setCols(3);
    grd->setFixedCols(0);
    grd->setFormatString(QStringLiteral("<Sample ID   |<Patient Name                  |<Details                                                        "));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    setCancelButton(cmdCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(grd, 1);
    v->addLayout(buttons);
    resize(900, 600);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    Set_Font(this, FONT());
}

void frmOutstandingMicro::Form_Activate()
{
    LoadDetails();
}

void frmOutstandingMicro::LoadDetails()
{
    ClearFGrid(grd);
    trap(QStringLiteral("frmOutstandingMicro"), QStringLiteral("LoadDetails"), [&] {
        // Rows keep the order in which OutstandingMicroRequests returns them. The three strings
        // must stay in step with the heading set in the constructor: sample, patient, details.
        for (const OutstandingMicroRow& r : OutstandingMicroRequests())
            grd->addItem(QStringList{QString::number(r.sampleId), r.patientName, r.details});
    });
    FixG(grd);
}

} // namespace qv

#include "moc_frmOutstandingMicro.cpp"
