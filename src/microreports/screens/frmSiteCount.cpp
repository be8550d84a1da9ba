/*
 * Counts microbiology samples per site between two dates and lists them in a two-column grid.
 * Nothing is read until Start is pressed; the constructor only proposes a period. cmdStart_Click
 * clears the earlier result before it reads MicroSiteCounts, so that a failed read does not leave
 * old counts beside new dates.
 */
#include "microreports/screens/frmSiteCount.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "microreports/MicroSiteStatistics.h"
#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace frmsitecount {

const QString kModule = QStringLiteral("frmSiteCount");
const QString Heading = QStringLiteral("<Site                                                    |<Samples          ");

} // namespace frmsitecount

frmSiteCount::frmSiteCount(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane"));
    dtStart = DatePickerBox(QStringLiteral("dtStart"));
    dtStop = DatePickerBox(QStringLiteral("dtStop"));
    g = named(new FlexGrid, QStringLiteral("g"));
    g->setFixedCols(0);
    g->setFormatString(frmsitecount::Heading);
    cmdStart = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("cmdStart"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdStart, cmdCancel})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);

    auto* dates = new QHBoxLayout;
    dates->addWidget(dtStart);
    dates->addWidget(new QLabel(QStringLiteral("to")));
    dates->addWidget(dtStop);
    dates->addWidget(cmdStart);
    dates->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(dates);
    v->addWidget(g, 1);
    v->addLayout(buttons);
    resize(620, 560);

    const QDate today = Clock::now().date();
    // Today less thirty days: on 31 March the period opens at 1 March.
    dtStart->setDate(today.addDays(-30));
    dtStop->setDate(today);

    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    Set_Font(this, FONT());
}

void frmSiteCount::cmdStart_Click()
{
    // Two rows are the heading and one blank row. The heading is set again after clear() so that
    // the columns have their captions.
    g->setRows(2);
    g->clear();
    g->setFormatString(frmsitecount::Heading);
    // Override cursors are stacked, so this call needs the one restoreOverrideCursor at the end.
    // The return for an empty list leaves only the lambda, and the cursor is still restored.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    readOrTell(frmsitecount::kModule, QStringLiteral("cmdStart_Click"), QStringLiteral("The site counts"), [&] {
        const QList<SiteCountRow> sites = MicroSiteCounts(dtStart->date(), dtStop->date());
        if (sites.isEmpty()) {
            // Without any site the blank row stands for the samples without one: none.
            g->setTextMatrix(1, 1, QStringLiteral("0"));
            return;
        }
        // One row more than there are sites, for the heading: four sites need five rows, and
        // sites[0] goes to row 1.
        g->setRows(int(sites.size()) + 1);
        for (int r = 0; r < sites.size(); ++r) {
            g->setTextMatrix(r + 1, 0, sites[r].Site);
            g->setTextMatrix(r + 1, 1, QString::number(sites[r].Samples));
        }
    });
    QApplication::restoreOverrideCursor();
}

} // namespace qv

#include "moc_frmSiteCount.cpp"
