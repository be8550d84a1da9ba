/*
 * Shows the flags of a haematology sample in two interchangeable views: system and morphology
 * lists, or one three-column grid laid over them. The base screen builds the controls and fills
 * both views once, at the first activation, from a listing its subclass supplies. One subclass
 * lists flags by sample and error number, the other by sample, run time and analyser. Whatever
 * opens the screen must therefore set those values before it is first activated.
 */
#include "results/screens/frmHaemErrors.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

HaemFlagScreen::HaemFlagScreen(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane"));
    auto label = [this](const QString& name, const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(name);
        return l;
    };
    lblSystem = label(QStringLiteral("lblSystem"), QStringLiteral("System"));
    lblMorph = label(QStringLiteral("lblMorph"), QStringLiteral("Morphology"));
    lblSystem->hide();
    lblMorph->hide();
    Analyser = label(QStringLiteral("Analyser"), QString());
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->hide();
    gFlags = new FlexGrid(this);
    gFlags->setObjectName(QStringLiteral("gFlags"));
    gFlags->setCols(3);
    gFlags->setFixedCols(0);
    gFlags->setFormatString(QStringLiteral("<Flag                          |<Flag Type        |<Analyser Flag Type "));
    optList = new QRadioButton(QStringLiteral("List View"), this);
    optList->setObjectName(QStringLiteral("optList"));
    optGrid = new QRadioButton(QStringLiteral("Grid View"), this);
    optGrid->setObjectName(QStringLiteral("optGrid"));
    bCancel = new QPushButton(QStringLiteral("Exit"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setAutoDefault(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Analyser, 0, 0, 1, 2);
    grid->addWidget(lblSystem, 1, 0);
    grid->addWidget(lblMorph, 1, 1);
    grid->addWidget(List1, 2, 0);
    grid->addWidget(List2, 2, 1);
    // The grid spans both columns of the lists' row, so switching views only hides or raises it,
    // and the lists beneath stay filled.
    grid->addWidget(gFlags, 2, 0, 1, 2); // laid over the lists
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(optList);
    bottom->addWidget(optGrid);
    bottom->addStretch();
    bottom->addWidget(bCancel);
    grid->addLayout(bottom, 3, 0, 1, 2);
    setCancelButton(bCancel);
    resize(520, 320);

    // The load: the grid empty under its header, the view of the option.
    gFlags->setRows(2);
    gFlags->setFixedRows(1);
    // Dropping from two rows to one, with one fixed, leaves the header alone; rows are appended
    // below it later.
    gFlags->setRows(1);
    // Case and outer spaces do not matter, so " list " opens the lists. An unset option does too,
    // and any other value opens the grid.
    if (GetOptionSetting(QStringLiteral("HaemFlagsDefaultView"), QStringLiteral("LIST")).trimmed().toUpper()
        == QLatin1String("LIST"))
        optList_Click();
    else
        optGrid_Click();
    connect(optList, &QRadioButton::clicked, this, [this] { optList_Click(); });
    connect(optGrid, &QRadioButton::clicked, this, [this] { optGrid_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void HaemFlagScreen::optList_Click()
{
    optList->setChecked(true);
    gFlags->hide();
}

void HaemFlagScreen::optGrid_Click()
{
    optGrid->setChecked(true);
    gFlags->show();
    gFlags->raise();
}

// Filling waits until here because listing() and labelsShown() are the subclass's, which a call
// from the base constructor would not reach.
void HaemFlagScreen::Form_Activate()
{
    if (m_listed)
        return;
    // Set before the fill, so an activation arriving while it runs does not start a second one.
    m_listed = true;
    FillLists();
}

void HaemFlagScreen::FillLists()
{
    trap(objectName(), QStringLiteral("Form_Activate"), [&] {
        List1->clear();
        List2->clear();
        // Keeps the header row and drops the rest.
        gFlags->setRows(1);
        if (labelsShown()) {
            lblSystem->show();
            lblMorph->show();
        }
        const HaemFlagListing l = listing();
        List1->addItems(l.system);
        List2->addItems(l.morphology);
        // The morphology list appears only when it has entries. In grid view the raised grid still
        // covers it, as showing a widget does not change its stacking order.
        if (!l.morphology.isEmpty())
            List2->show();
        for (const QStringList& row : l.grid)
            gFlags->addItem(row);
    });
}

frmHaemErrors::frmHaemErrors(QWidget* parent) : HaemFlagScreen(parent)
{
    setObjectName(QStringLiteral("frmHaemErrors"));
}

HaemFlagListing frmHaemErrors::listing() const
{
    return ListCurrentHaemFlags(qint64(Val(SampleID)), qint64(Val(ErrorNumber)));
}

bool frmHaemErrors::labelsShown() const
{
    return HAEMAN1() == QLatin1String("ADVIA") || HAEMAN1() == QLatin1String("ADVIA60");
}

frmHaemErrorsRep::frmHaemErrorsRep(QWidget* parent) : HaemFlagScreen(parent)
{
    setObjectName(QStringLiteral("frmHaemErrorsRep"));
}

HaemFlagListing frmHaemErrorsRep::listing() const
{
    const QDateTime run = CDate(Datetime);
    return ListRepeatHaemFlags(qint64(Val(SampleID)), run, Analyser->text());
}

bool frmHaemErrorsRep::labelsShown() const
{
    // The analyser label's text picks the name to test: "1" takes HAEMAN1, while "2" or any other
    // value takes HAEMAN2.
    const QString a = Val(Analyser->text()) == 1 ? HAEMAN1() : HAEMAN2();
    return a == QLatin1String("ADVIA") || a == QLatin1String("ADVIA60");
}

} // namespace qv

#include "moc_frmHaemErrors.cpp"
