/*
 * Lists the samples recorded as bad for one discipline between two dates, with a count at the
 * foot, and exports that list. chosen() gathers the choices on screen, and FillG reads the rows
 * for them and remembers them in m_listed. A change of discipline or date runs
 * showStartWhenChanged, which compares the two and so decides whether Start is offered. The
 * presets only set the two dates; the list itself waits for Start.
 */
#include "review/screens/frmBadRes.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basDates.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/modExportExcel.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

using namespace review;

namespace frmBadResFile {
const QString kModule = QStringLiteral("frmBadRes");

QDateEdit* datePicker(QWidget* parent, const char* name)
{
    auto* d = named(new TypedDateBox(parent), QLatin1String(name));
    // The month shows as a name, as in 05/Mar/2024. optBetween_Click reads its texts in another
    // pattern, which does not matter to this one because the box is handed a QDate.
    d->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}
} // namespace frmBadResFile

frmBadRes::frmBadRes(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Bad Results"));
    auto* top = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;

    auto* discipline = named(new QGroupBox(QStringLiteral("Discipline"), this), QStringLiteral("fraDiscipline"));
    auto* deptGrid = new QGridLayout(discipline);
    // A discipline's place here is cast to BadDept, below and in chosen(), so the order must
    // follow that enum. The buttons fill two columns of three: number 4, Immunology, goes to row
    // 1, column 1.
    const QStringList depts{QStringLiteral("Haematology"),   QStringLiteral("Biochemistry"),
                            QStringLiteral("Coagulation"),   QStringLiteral("Endocrinology"),
                            QStringLiteral("Immunology"),    QStringLiteral("External")};
    for (int i = 0; i < 6; ++i) {
        optDept[i] = named(new QRadioButton(depts[i], discipline), QStringLiteral("optDept_%1").arg(i));
        optDept[i]->setEnabled(hasBadList(BadDept(i)));
        deptGrid->addWidget(optDept[i], i % 3, i / 3);
    }
    optDept[0]->setChecked(true);
    choices->addWidget(discipline);

    auto* between = named(new QGroupBox(QStringLiteral("Between Dates"), this), QStringLiteral("fraDates"));
    auto* periodGrid = new QGridLayout(between);
    dtFrom = frmBadResFile::datePicker(between, "dtFrom");
    dtTo = frmBadResFile::datePicker(between, "dtTo");
    periodGrid->addWidget(dtFrom, 0, 0);
    periodGrid->addWidget(dtTo, 0, 1);
    // A preset's place is the index given to BetweenDates, so the order must match what that
    // function expects. Under the dates they run four to a line: number 5, Year to Date, goes to
    // grid row 2, column 1.
    const QStringList presets{QStringLiteral("Last Week"),         QStringLiteral("Last Month"),
                              QStringLiteral("Last Full Month"),   QStringLiteral("Last Quarter"),
                              QStringLiteral("Last Full Quarter"), QStringLiteral("Year to Date"),
                              QStringLiteral("Today")};
    for (int i = 0; i < 7; ++i) {
        optBetween[i] = named(new QRadioButton(presets[i], between), QStringLiteral("optBetween_%1").arg(i));
        periodGrid->addWidget(optBetween[i], 1 + i / 4, i % 4);
        // Unlike toggled, clicked also comes when the preset is already selected, so a period
        // altered by hand can be set back by clicking it again.
        connect(optBetween[i], &QRadioButton::clicked, this, [this, i] { optBetween_Click(i); });
    }
    connect(dtFrom, &QDateEdit::dateChanged, this, [this] { showStartWhenChanged(); });
    connect(dtTo, &QDateEdit::dateChanged, this, [this] { showStartWhenChanged(); });
    choices->addWidget(between, 1);

    cmdRecalc = named(new QPushButton(QStringLiteral("Start"), this), QStringLiteral("cmdRecalc"));
    choices->addWidget(cmdRecalc);
    top->addLayout(choices);

    grdBad = named(new FlexGrid(this), QStringLiteral("grdBad"));
    grdBad->setFixedCols(0);
    grdBad->setCols(7);
    const QStringList headings = badHeadings();
    const int widths[] = {1200, 2800, 800, 3600, 1800, 1800, 1800};
    // badHeadings must hold at least seven texts. Another column needs a heading, a width and a
    // higher setCols.
    for (int c = 0; c < 7; ++c) {
        grdBad->setTextMatrix(0, c, headings[c]);
        grdBad->setColWidth(c, widths[c]);
    }
    top->addWidget(grdBad, 1);

    auto* buttons = new QHBoxLayout;
    cmdExcel = named(new QPushButton(QStringLiteral("Export to Excel"), this), QStringLiteral("cmdExcel"));
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting..."), this), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();
    cmdCancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdExcel);
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    setCancelButton(cmdCancel);
    resize(1100, 640);

    // Connected after the first discipline was checked and cmdRecalc was made, since
    // showStartWhenChanged uses that button. One change of discipline toggles two buttons, so it
    // runs twice.
    for (QRadioButton* o : optDept)
        connect(o, &QRadioButton::toggled, this, [this] { showStartWhenChanged(); });
    connect(cmdRecalc, &QPushButton::clicked, this, [this] { cmdRecalc_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmBadRes::Form_Activate()
{
    // Only the first activation sets the dates, so a period already chosen is not put back to
    // today by a later one.
    if (m_loaded)
        return;
    m_loaded = true;
    trap(frmBadResFile::kModule, QStringLiteral("Form_Load"), [&] {
        const QDate today = Clock::now().date();
        dtFrom->setDate(today);
        dtTo->setDate(today);
        optDept[0]->setChecked(true);
        showStartWhenChanged();
    });
}

// The discipline buttons share one group box, so Qt keeps them exclusive. With none checked the
// discipline stays at the default of Choice, Haematology.
frmBadRes::Choice frmBadRes::chosen() const
{
    Choice c;
    for (int i = 0; i < 6; ++i)
        if (optDept[i]->isChecked())
            c.dept = BadDept(i);
    c.from = dtFrom->date();
    c.to = dtTo->date();
    return c;
}

void frmBadRes::showStartWhenChanged()
{
    // Before the first list m_listed is empty and Start shows. With 1 to 7 March listed, moving
    // the end to 8 March brings Start back, and returning it to 7 March hides it again.
    cmdRecalc->setVisible(!m_listed || !(*m_listed == chosen()));
}

void frmBadRes::optBetween_Click(int index)
{
    trap(frmBadResFile::kModule, QStringLiteral("optBetween_Click"), [&] {
        QString to;
        // The start comes back as the result and the end through the second argument. An empty
        // start leaves both dates as they are.
        const QString from = BetweenDates(index, to, Clock::now().date());
        if (from.isEmpty())
            return;
        // The pattern wants two-digit days and months: 01/03/2024 is read, while 1/3/2024 gives an
        // invalid date, which QDateEdit does not take over.
        const QString pattern = QStringLiteral("dd/MM/yyyy");
        dtFrom->setDate(QDate::fromString(from, pattern));
        dtTo->setDate(QDate::fromString(to, pattern));
        showStartWhenChanged();
    });
}

void frmBadRes::cmdRecalc_Click()
{
    trap(frmBadResFile::kModule, QStringLiteral("cmdRecalc_Click"), [&] {
        FillG();
        cmdRecalc->hide();
    });
}

void frmBadRes::FillG()
{
    trap(frmBadResFile::kModule, QStringLiteral("FillG"), [&] {
        ClearFGrid(grdBad);
        const Choice c = chosen();
        // Remembered before the early return, so a discipline without a list also counts as shown,
        // with its grid left cleared.
        m_listed = c;
        if (!hasBadList(c.dept))
            return;
        const QList<BadRow> rows = readBadResults(c.dept, c.from, c.to, badCodeOption(c.dept));
        for (const BadRow& r : rows)
            grdBad->addItem(r.cells());
        FixG(grdBad);
        // The count comes from the rows read, not from the grid, which also holds the headings.
        // For 12 rows an empty line is added, then Total with 12.
        if (rows.isEmpty()) {
            ShowNoneFound(grdBad);
        } else {
            grdBad->addItem(QString());
            grdBad->addItem(QStringLiteral("Total\t") + QString::number(rows.size()));
        }
    });
}

void frmBadRes::cmdExcel_Click()
{
    trap(frmBadResFile::kModule, QStringLiteral("cmdExcel_Click"), [&] { ExportGridToExcel(grdBad, this, QString()); });
}

} // namespace qv

#include "moc_frmBadRes.cpp"
