/*
 * Counts a department's cases per source for one site and a range of dates. Choosing a site or a
 * kind of source makes FillList1 read the matching names into the hidden List1; Start makes FillG
 * pass those names, with the site and dates, to the count and write the result to the grid. List1
 * therefore has to be filled for the current choice before FillG runs. The two screens at the end
 * differ only in department, caption, object name and whether GPs are offered.
 */
#include "histology/screens/frmHistoStats.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Installation.h"
#include "frame/core/SiteRoles.h"
#include "frame/core/basShared.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/modExportExcel.h"
#include "frame/widgets/ControlUtils.h"
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The laboratory's three sites by their roles; the fourth button is "Other".
const char* const Roles[3] = {"Velmoor", "Brenlow", "Dranwick"};

} // namespace

// Only builds and connects the controls. The setChecked calls emit no clicked signal, so List1
// stays empty until Form_Activate fills it.
CaseCountScreen::CaseCountScreen(CaseDept dept, const QString& caption, bool withGps, QWidget* parent)
    : Screen(parent), m_dept(dept)
{
    setWindowTitle(caption);
    // Radio buttons exclude one another within the same parent. The two boxes keep the choice of
    // site apart from the choice of source, so one of each can be checked.
    auto* sites = new QGroupBox;
    auto* sl = new QVBoxLayout(sites);
    for (int i = 0; i < 4; ++i) {
        h[i] = named(new QRadioButton(i < 3 ? SiteNameForRole(QLatin1String(Roles[i])) : QStringLiteral("Other")),
                     QStringLiteral("h_%1").arg(i));
        sl->addWidget(h[i]);
        connect(h[i], &QRadioButton::clicked, this, [this] { FillList1(); });
    }
    h[0]->setChecked(true);
    auto* sources = new QGroupBox;
    auto* srl = new QVBoxLayout(sources);
    QStringList names{QStringLiteral("Wards"), QStringLiteral("Clinicians")};
    // The list s has two or three buttons depending on this, so s[2] may be read only after its
    // size is tested, as source() does.
    if (withGps)
        names << QStringLiteral("Gp");
    for (int i = 0; i < names.size(); ++i) {
        s.append(named(new QRadioButton(names[i]), QStringLiteral("s_%1").arg(i)));
        srl->addWidget(s.last());
        connect(s.last(), &QRadioButton::clicked, this, [this] { FillList1(); });
    }
    s[0]->setChecked(true);
    List1 = named(new QListWidget, QStringLiteral("List1"));
    // The list is working storage for the names that FillG counts, so it is kept out of sight.
    List1->hide();
    const QDate today = Clock::now().date();
    // The range starts at the last week: opened on the 15th, it runs from the 8th to the 15th.
    calFrom = named(new TypedDateBox(today.addDays(-7)), QStringLiteral("calFrom"));
    calTo = named(new TypedDateBox(today), QStringLiteral("calTo"));
    for (QDateEdit* d : {calFrom, calTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    g = named(new FlexGrid, QStringLiteral("g"));
    g->setCols(2);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Source|>Tests     "));
    g->setColWidth(0, 2000);
    bStart = named(new QPushButton(QStringLiteral("&Start")), QStringLiteral("bStart"));
    cmdExcel = named(new QPushButton(QStringLiteral("Export to Excel")), QStringLiteral("cmdExcel"));
    bCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bCancel"));
    for (QPushButton* b : {bStart, cmdExcel, bCancel})
        b->setAutoDefault(false);
    setCancelButton(bCancel);
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting...")), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();

    auto* side = new QVBoxLayout;
    side->addWidget(sites);
    side->addWidget(sources);
    side->addWidget(calFrom);
    side->addWidget(calTo);
    side->addWidget(bStart);
    side->addStretch();
    side->addWidget(lblExcelInfo);
    side->addWidget(cmdExcel);
    side->addWidget(bCancel);
    auto* hl = new QHBoxLayout(this);
    hl->addWidget(g, 1);
    hl->addLayout(side);
    hl->addWidget(List1);
    resize(520, 480);

    connect(bStart, &QPushButton::clicked, this, [this] { FillG(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// The index is shared by h, siteHospital and siteCode: 0 to 2 are entries of Roles, 3 is "Other".
// With no button checked it falls back to 0.
int CaseCountScreen::site() const
{
    for (int i = 0; i < 4; ++i)
        if (h[i]->isChecked())
            return i;
    return 0;
}

QString CaseCountScreen::siteHospital(int i) const
{
    // Roles has three entries, so index 3 must not reach it and gets its fixed name instead.
    return i < 3 ? SiteNameForRole(QLatin1String(Roles[i])) : QStringLiteral("Other");
}

// Installation setting "SiteCode" + role; without it, the code of the site's
// hospital in the hospital list.
QString CaseCountScreen::siteCode(int i) const
{
    if (i >= 3)
        return QStringLiteral("O");
    // For button 0 the setting read is "SiteCodeVelmoor". It is trimmed first, so a setting of
    // blanks counts as unset and the hospital list decides.
    const QString set = InstallationSetting(QStringLiteral("SiteCode") + QLatin1String(Roles[i])).trimmed();
    return set.isEmpty() ? ListCodeFor(QStringLiteral("HO"), siteHospital(i)) : set;
}

CountSource CaseCountScreen::source() const
{
    if (s[0]->isChecked())
        return CountSource::Wards;
    // Without a GP button any choice but "Wards" reads clinicians.
    return s.size() > 2 && s[2]->isChecked() ? CountSource::GPs : CountSource::Clinicians;
}

// Makes the first fill of List1, and fills it again for the current choice whenever it is called.
void CaseCountScreen::Form_Activate()
{
    g->setColWidth(0, 2000);
    FillList1();
}

// Replaces the names only. The counts already in the grid stay until FillG runs.
void CaseCountScreen::FillList1()
{
    trap(objectName(), QStringLiteral("FillList1"), [&] {
        List1->clear();
        List1->addItems(SourceNames(source(), siteCode(site())));
    });
}

void CaseCountScreen::FillG()
{
    // Leaves the heading and one blank row, so the counts of an earlier run are gone before the
    // new ones are read.
    g->setRows(2);
    g->setTextMatrix(1, 0, QString());
    g->setTextMatrix(1, 1, QString());
    trap(objectName(), QStringLiteral("FillG"), [&] {
        QStringList sources;
        for (int i = 0; i < List1->count(); ++i)
            sources.append(List1->item(i)->text());
        // The names come from List1, but the site and the kind of source are read from the
        // buttons; the two agree because every click on a button refills the list.
        const SourceCounts c =
            CountCasesBySource(m_dept, source(), sources, siteHospital(site()), calFrom->date(), calTo->date());
        for (const SourceCount& r : c.rows)
            g->addItem(QStringList{r.source, QString::number(r.count)});
        g->addItem(QString());
        g->addItem(QStringLiteral("Total Above\t") + QString::number(c.totalAbove));
        // The second total and the blank row above it appear only when that total is not zero.
        if (c.totalRecords != 0) {
            g->addItem(QString());
            g->addItem(QStringLiteral("Total Records\t") + QString::number(c.totalRecords));
        }
        // Takes out the blank row that stood in for the data. With two sources and one total the
        // grid has six rows, heading included, and five afterwards, the first source then in row
        // 1.
        if (g->rows() > 2 && g->textMatrix(1, 0).isEmpty())
            g->removeItem(1);
    });
}

// Exports the counts of the last Start, as FillG alone writes the rows below the heading.
void CaseCountScreen::cmdExcel_Click()
{
    trap(objectName(), QStringLiteral("cmdExcel_Click"), [&] { ExportGridToExcel(g, this, QString()); });
}

// The object name is set after the base constructor has run. That is early enough, because the
// base reads objectName() each time it calls trap and its constructor makes no such call.
frmHistoStats::frmHistoStats(QWidget* parent)
    : CaseCountScreen(CaseDept::Histology, QStringLiteral("Quorvane - Histology - Statistics"), true, parent)
{
    setObjectName(QStringLiteral("frmHistoStats"));
}

// Passes false for the GP button, so s has two entries here and source() gives wards or
// clinicians.
frmCytoStats::frmCytoStats(QWidget* parent)
    : CaseCountScreen(CaseDept::Cytology, QStringLiteral("Quorvane 6 - Cytology - Totals"), false, parent)
{
    setObjectName(QStringLiteral("frmCytoStats"));
}

} // namespace qv

#include "moc_frmHistoStats.cpp"
