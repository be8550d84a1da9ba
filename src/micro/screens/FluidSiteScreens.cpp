/*
 * Two small screens built in code, each refilled from storage instead of keeping its own copy of
 * the data. The first shows two lists of specimen sites, and its arrow buttons move the chosen
 * site across: the change is written first, and both lists are read again once the write has gone
 * through. The second counts samples per site between two dates; activating it or changing either
 * date runs the same fill, and the grid it leaves is what the export button hands on. Reads run
 * inside a trap and writes through writeOrTell, so an error ends there and not in the button
 * handler.
 */
#include "micro/screens/FluidSiteScreens.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/modExportExcel.h"
#include "micro/FluidResults.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace micro;

namespace FluidSiteScreensFile {
QPushButton* pushButton(const QString& name, const QString& caption, const QString& tip = {})
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // In a dialog Qt lets Enter press an auto-default button, so this is turned off to make a
    // click or a deliberate key press necessary.
    b->setAutoDefault(false);
    b->setToolTip(tip);
    return b;
}
// Both headings in one string, split at the bar. Their order, site and then samples, has to match
// the string list FillSites adds for each row.
const QString GridFormat =
    QStringLiteral("<Site                                                   |<Samples        ");
} // namespace FluidSiteScreensFile

frmMicroFluidSites::frmMicroFluidSites(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmMicroFluidSites"));
    setWindowTitle(QStringLiteral("Quorvane"));
    auto* grid = new QGridLayout(this);
    lstKnown = new QListWidget;
    lstKnown->setObjectName(QStringLiteral("lstKnown"));
    lstFluid = new QListWidget;
    lstFluid->setObjectName(QStringLiteral("lstFluid"));
    cmdAdd = FluidSiteScreensFile::pushButton(QStringLiteral("cmdAdd"), QStringLiteral(">"),
                                              QStringLiteral("Add to Fluid List"));
    cmdRemove = FluidSiteScreensFile::pushButton(QStringLiteral("cmdRemove"), QStringLiteral("<"),
                                                 QStringLiteral("Remove from Fluid List"));
    cmdCancel =
        FluidSiteScreensFile::pushButton(QStringLiteral("cmdCancel"), QStringLiteral("Exit"), QStringLiteral("Exit"));
    grid->addWidget(new QLabel(QStringLiteral("Known Sites")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Sites regarded as 'Fluid'")), 0, 2);
    grid->addWidget(lstKnown, 1, 0, 3, 1);
    grid->addWidget(cmdAdd, 1, 1);
    grid->addWidget(cmdRemove, 2, 1);
    grid->addWidget(lstFluid, 1, 2, 3, 1);
    grid->addWidget(cmdCancel, 4, 2);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    // The lists are first filled here, after the widgets exist; later fills follow a successful
    // add or remove.
    FillFluidSiteLists();
}

void frmMicroFluidSites::FillFluidSiteLists()
{
    // Clearing the lists also drops the selection, so after a move the arrows do nothing until a
    // site is chosen again.
    trap(QStringLiteral("frmMicroFluidSites"), QStringLiteral("FillFluidSiteLists"), [&] {
        lstKnown->clear();
        lstFluid->clear();
        lstFluid->addItems(FluidSites());
        lstKnown->addItems(KnownNonFluidSites());
    });
}

void frmMicroFluidSites::cmdAdd_Click()
{
    // A QListWidget allows a single selected item unless told otherwise, so first() below is the
    // whole selection.
    const QList<QListWidgetItem*> chosen = lstKnown->selectedItems();
    if (chosen.isEmpty())
        return;
    // A change that fails is told (the buttons' captions are arrows: their
    // tips name them), and the lists, unchanged, stay as stored.
    if (!writeOrTell(QStringLiteral("frmMicroFluidSites"), QStringLiteral("cmdAdd_Click"), cmdAdd->toolTip(),
                     [&] { AddFluidSite(chosen.first()->text()); }))
        return;
    FillFluidSiteLists();
}

void frmMicroFluidSites::cmdRemove_Click()
{
    const QList<QListWidgetItem*> chosen = lstFluid->selectedItems();
    if (chosen.isEmpty())
        return;
    // The mirror of cmdAdd_Click: the site text goes to storage, and the lists change only through
    // the refill that follows success.
    if (!writeOrTell(QStringLiteral("frmMicroFluidSites"), QStringLiteral("cmdRemove_Click"), cmdRemove->toolTip(),
                     [&] { RemoveFluidSite(chosen.first()->text()); }))
        return;
    FillFluidSiteLists();
}

frmMicroGeneral::frmMicroGeneral(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmMicroGeneral"));
    setWindowTitle(QStringLiteral("Quorvane"));
    auto* top = new QVBoxLayout(this);
    auto* dates = new QHBoxLayout;
    dtFrom = DatePickerBox(QStringLiteral("dtFrom"));
    dtTo = DatePickerBox(QStringLiteral("dtTo"));
    dates->addWidget(new QLabel(QStringLiteral("Between Dates")));
    dates->addWidget(dtFrom);
    dates->addWidget(dtTo);
    top->addLayout(dates);
    g = new FlexGrid;
    g->setObjectName(QStringLiteral("g"));
    g->setCols(2);
    g->setRows(2);
    g->setFixedRows(1);
    g->setFormatString(FluidSiteScreensFile::GridFormat);
    top->addWidget(g, 1);
    auto* buttons = new QHBoxLayout;
    lblExcelInfo = new QLabel;
    lblExcelInfo->setObjectName(QStringLiteral("lblExcelInfo"));
    cmdXL = FluidSiteScreensFile::pushButton(QStringLiteral("cmdXL"), QStringLiteral("Export to Excel"));
    cmdCancel = FluidSiteScreensFile::pushButton(QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    buttons->addWidget(cmdXL);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    const QDate today = Clock::now().date();
    // The dates are set before dateChanged is connected; the other way round, the constructor
    // could already run FillSites for each date. The first fill comes from Form_Activate.
    dtFrom->setDate(today.addDays(-7));
    dtTo->setDate(today);
    connect(dtFrom, &QDateEdit::dateChanged, this, [this] { FillSites(); });
    connect(dtTo, &QDateEdit::dateChanged, this, [this] { FillSites(); });
    connect(cmdXL, &QPushButton::clicked, this, [this] { ExportGridToExcel(g, this, QString()); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmMicroGeneral::Form_Activate()
{
    FillSites();
}

void frmMicroGeneral::FillSites()
{
    trap(QStringLiteral("frmMicroGeneral"), QStringLiteral("FillSites"), [&] {
        // Back to one heading row and one blank row, so rows of the previous date range do not
        // stay.
        g->setRows(2);
        g->clear();
        g->setFormatString(FluidSiteScreensFile::GridFormat);
        for (const auto& [site, n] : SamplesPerSite(dtFrom->date(), dtTo->date()))
            g->addItem(QStringList{site, QString::number(n)});
        // addItem puts the sites below the blank row 1, which is then dropped. With three sites
        // the grid has 2 + 3 = 5 rows and ends with 4, the heading and three sites. With none, the
        // blank row stays below the heading.
        if (g->rows() > 2)
            g->removeItem(1);
    });
}

} // namespace qv

#include "moc_FluidSiteScreens.cpp"
