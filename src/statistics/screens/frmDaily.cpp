/*
 * Lists the samples of one discipline for a day and a window of time, and prints the list as it
 * stands in the grid. Choosing a discipline or pressing Start runs FillG, which clears the grid,
 * refuses a window it cannot use, and then reads and totals the rows. m_listed and m_listedDay
 * carry the result over to the printout, which goes by them and the grid's text. The time boxes
 * are also checked as the focus leaves them, through eventFilter.
 */
#include "statistics/screens/frmDaily.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "statistics/screens/StatisticsControls.h"
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace frmdaily {
const QString kModule = QStringLiteral("frmDaily");
// Sizes the parallel tables below. An index into them is cast to WorkDiscipline, so a discipline
// added to the enum needs its place in the same order in all of them and this count raised.
constexpr int DisciplineCount = 11;
constexpr int TestsColumn = 6;
constexpr int TestsWidth = 2500;
const QString BadTime = QStringLiteral("Please Enter a Valid Time");
const QString FromAfterTo = QStringLiteral("Start Time should less than End Time");

QLineEdit* timeBox(const QString& name, const QString& value)
{
    auto* box = named(new QLineEdit, name);
    box->setFont(QFont(QStringLiteral("Courier New")));
    // The mask asks for six digits but does not know hours: 25:00:00 can be typed, which is why
    // the text still goes through WorkListTime before use.
    box->setInputMask(QStringLiteral("99:99:99"));
    box->setText(value);
    WideEnoughFor(box, QStringLiteral("00:00:00"));
    return box;
}
} // namespace frmdaily

using statistics::WorkDiscipline;

frmDaily::frmDaily(QWidget* parent) : Screen(parent)
{
    auto* disciplines = new QGroupBox(QStringLiteral("Discipline"));
    auto* dl = new QGridLayout(disciplines);
    const char* names[frmdaily::DisciplineCount] = {"optBio", "optHaem",  "optCoag", "optExt",   "optEnd",  "optImm",
                                                    "optBG",  "optHisto", "optCyto", "optMicro", "optSemen"};
    // Addresses of the members, as the buttons themselves are made in the loop below; entry i goes
    // with names[i] and WorkDiscipline(i).
    QRadioButton** buttons[frmdaily::DisciplineCount] = {&optBio, &optHaem,  &optCoag, &optExt,   &optEnd,  &optImm,
                                                         &optBG,  &optHisto, &optCyto, &optMicro, &optSemen};
    for (int i = 0; i < frmdaily::DisciplineCount; ++i) {
        *buttons[i] = named(new QRadioButton(statistics::WorkDisciplineCaption(WorkDiscipline(i))),
                            QLatin1String(names[i]));
        // Six to a column: optImm (5) ends the first at row 5, optBG (6) opens the second at row
        // 0, and optSemen (10) stands there at row 4.
        dl->addWidget(*buttons[i], i % 6, i / 6);
        connect(*buttons[i], &QRadioButton::clicked, this, [this] { discipline_Click(); });
    }
    optEnd->setEnabled(DEPTEND());
    optImm->setEnabled(DEPTIMM());
    optBG->setEnabled(DEPTBGA());
    optSemen->setEnabled(DEPTSEMEN());
    optHisto->setEnabled(DEPTHISTO());
    optCyto->setEnabled(DEPTCYTO());
    optMicro->setEnabled(false);

    dt = statistics::datePicker(QStringLiteral("dt"));
    tFromTime = frmdaily::timeBox(QStringLiteral("tFromTime"), QStringLiteral("00:00:00"));
    tToTime = frmdaily::timeBox(QStringLiteral("tToTime"), QStringLiteral("23:59:59"));
    for (QLineEdit* box : {tFromTime, tToTime})
        box->installEventFilter(this);
    auto* when = new QGridLayout;
    when->addWidget(new QLabel(QStringLiteral("Date")), 0, 0);
    when->addWidget(dt, 0, 1, 1, 2);
    when->addWidget(new QLabel(QStringLiteral("Time")), 1, 0);
    when->addWidget(new QLabel(QStringLiteral("From")), 1, 1);
    when->addWidget(tFromTime, 1, 2);
    when->addWidget(new QLabel(QStringLiteral("To")), 2, 1);
    when->addWidget(tToTime, 2, 2);

    cmdRefresh = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("cmdRefresh"));
    bprint = named(new QPushButton(QStringLiteral("&Print")), QStringLiteral("bprint"));
    bcancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bcancel"));
    for (QPushButton* b : {cmdRefresh, bprint, bcancel})
        b->setAutoDefault(false);
    setCancelButton(bcancel);

    auto* top = new QHBoxLayout;
    top->addWidget(disciplines);
    top->addLayout(when);
    auto* side = new QVBoxLayout;
    side->addWidget(cmdRefresh);
    side->addStretch();
    side->addWidget(bprint);
    side->addWidget(bcancel);
    top->addLayout(side);
    top->addStretch();

    g = named(new FlexGrid, QStringLiteral("g"));
    g->setCols(7);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Sample ID    |<Name                        |<Chart       |<G.P.                "
                                      "|<Ward                |<Clinician           |<Tests"));
    g->setColWidth(frmdaily::TestsColumn, frmdaily::TestsWidth);
    lblTotal = named(new QLabel, QStringLiteral("lblTotal"));

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(g, 1);
    v->addWidget(lblTotal);
    resize(1200, 680);

    connect(cmdRefresh, &QPushButton::clicked, this, [this] { FillG(); });
    connect(bprint, &QPushButton::clicked, this, [this] { bprint_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });

    SetFormCaption();
}

QRadioButton* frmDaily::button(WorkDiscipline d) const
{
    QRadioButton* const buttons[frmdaily::DisciplineCount] = {optBio, optHaem,  optCoag, optExt,   optEnd,  optImm,
                                                              optBG,  optHisto, optCyto, optMicro, optSemen};
    return buttons[int(d)];
}

// No default is assumed: with no button checked the result is empty, and FillG refuses to list.
std::optional<WorkDiscipline> frmDaily::discipline() const
{
    for (int i = 0; i < frmdaily::DisciplineCount; ++i)
        if (button(WorkDiscipline(i))->isChecked())
            return WorkDiscipline(i);
    return std::nullopt;
}

void frmDaily::SetFormCaption()
{
    if (const auto d = discipline())
        setWindowTitle(statistics::WorkListCaption(*d));
    else
        setWindowTitle(QStringLiteral("Quorvane - Daily Report"));
}

void frmDaily::discipline_Click()
{
    SetFormCaption();
    FillG();
    // Set after FillG, and also when FillG refused the time window. A width of 0 hides the tests
    // on screen for Haematology; bprint_Click reads the seven columns whatever their width.
    g->setColWidth(frmdaily::TestsColumn,
                   discipline() == WorkDiscipline::Haematology ? 0 : frmdaily::TestsWidth);
}

void frmDaily::FillG()
{
    ClearFGrid(g);
    // The refusals below return before FixG is reached, so each shows the grid itself.
    const auto d = discipline();
    if (!d) {
        g->show();
        iMsg(QStringLiteral("No Discipline Choosen!"));
        return;
    }
    // A list that fails to fill leaves no count or day of the list before it.
    m_listed = 0;
    lblTotal->clear();
    const QTime from = statistics::WorkListTime(tFromTime->text());
    const QTime to = statistics::WorkListTime(tToTime->text());
    // A window of time that is none would list nothing, as if no work were
    // outstanding: it is refused in the words its boxes use (referred tests
    // go by the whole day, whatever the boxes hold).
    if (*d != WorkDiscipline::External) {
        // Validity is asked first, as an invalid time has no place in a comparison. 25:00:00 in
        // either box gives BadTime, 10:00:00 to 09:00:00 gives FromAfterTo, and 09:00:00 to
        // 09:00:00 passes.
        const QString why = !from.isValid() || !to.isValid() ? frmdaily::BadTime
                            : from > to                      ? frmdaily::FromAfterTo
                                                             : QString();
        if (!why.isEmpty()) {
            g->show();
            iMsg(why);
            return;
        }
    }
    // Copied once the window is accepted, and the read goes by the copy: the printout then names
    // the day that was listed even if dt is changed afterwards.
    m_listedDay = dt->date();
    trap(frmdaily::kModule, QStringLiteral("FillG"), [&] {
        const QList<statistics::WorkListRow> rows = statistics::ReadWorkList(*d, m_listedDay, from, to);
        for (const statistics::WorkListRow& r : rows)
            g->addItem(r.cells());
        FixG(g);
        // Counted last: if the read or the filling breaks off, m_listed stays 0 and bprint_Click
        // finds nothing to print.
        m_listed = int(rows.size());
        lblTotal->setText(m_listed > 0 ? QStringLiteral("Total samples : ") + QString::number(m_listed) : QString());
    });
}

void frmDaily::g_Click()
{
    trap(frmdaily::kModule, QStringLiteral("g_Click"), [&] {
        const int col = g->mouseCol();
        if (g->mouseRow() != 0 || col < 0 || g->rows() < 2)
            return;
        // The flag starts false, so the first click sorts descending. It is shared by the columns:
        // a click on Name and then on Ward gives Name descending, Ward ascending.
        g->sortByColumn(col, m_sortAscending ? GridSort::GenericAscending : GridSort::GenericDescending);
        m_sortAscending = !m_sortAscending;
    });
}

// Looks at this box alone and leaves the order of the two times to tToTime_Validate and FillG. A
// user moving the window from 08:00:00-12:00:00 to 14:00:00-18:00:00 can so enter the start first.
bool frmDaily::tFromTime_Validate()
{
    if (statistics::WorkListTime(tFromTime->text()).isValid())
        return true;
    iMsg(frmdaily::BadTime);
    return false;
}

bool frmDaily::tToTime_Validate()
{
    if (!statistics::WorkListTime(tToTime->text()).isValid()) {
        iMsg(frmdaily::BadTime);
        return false;
    }
    // Both boxes hold hh:mm:ss, so the texts compare as the times do.
    if (tFromTime->text() > tToTime->text()) {
        iMsg(frmdaily::FromAfterTo);
        return false;
    }
    return true;
}

bool frmDaily::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && (watched == tFromTime || watched == tToTime) && isVisible()) {
        // Leaving the box within the screen, not a box or another window
        // taking the focus for a while.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason)
            return Screen::eventFilter(watched, e);
        auto* box = static_cast<QLineEdit*>(watched);
        const bool ok = box == tFromTime ? tFromTime_Validate() : tToTime_Validate();
        // The focus is still on its way to the next widget here, so it is fetched back once
        // control returns to the event loop. With the box as context, the call is dropped if the
        // box is destroyed first.
        if (!ok)
            QTimer::singleShot(0, box, [box] { box->setFocus(); });
    }
    return Screen::eventFilter(watched, e);
}

void frmDaily::bprint_Click()
{
    trap(frmdaily::kModule, QStringLiteral("bprint_Click"), [&] {
        // The count covers an empty or failed list; row 1 is the first below the heading, and a
        // blank sample ID there also means nothing to print.
        if (m_listed == 0 || g->textMatrix(1, 0).isEmpty()) {
            iMsg(QStringLiteral("Nothing to print"), vbInformation);
            return;
        }
        auto& p = Printer().newDocument();
        p.setOrientation(LinePrinter::Landscape);
        p.setFontSize(12);
        p.printLine();
        p.printLine();
        p.printLine(QStringLiteral("Daily worklist for ") + Format(m_listedDay, QStringLiteral("dd/mmm/yyyy")));
        p.printLine();
        p.setFontSize(8);
        QList<int> columns;
        QList<QStringList> rows;
        for (int r = 0; r < g->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < 7; ++c)
                cells << g->textMatrix(r, c);
            QStringList texts;
            // Rebuilt for each row, so the positions that reach roomFor are those of the last one:
            // WorkListPrintFields has to give the same columns for every row, heading included.
            columns.clear();
            for (const statistics::PrintField& f : statistics::WorkListPrintFields(cells)) {
                columns << f.column;
                texts << f.text;
            }
            rows << texts;
        }
        // A chart or sample longer than its room moves the columns after it
        // for the whole list, so the tests stand under their heading.
        columns = p.roomFor(columns, rows);
        // With ten rows, heading included, r == 8 asks for room for two, so rows 8 and 9 go over
        // the page together. With three or fewer the r > 1 test leaves the request out.
        for (int r = 0; r < rows.size(); ++r) {
            // The last row never stands alone on a page of its own.
            if (r > 1 && r == rows.size() - 2)
                p.keepTogether(2);
            p.printRow(columns, rows[r], r == 0 ? LinePrinter::Cells::Heading : LinePrinter::Cells::Data);
        }
        p.endDoc();
    });
}

} // namespace qv

#include "moc_frmDaily.cpp"
