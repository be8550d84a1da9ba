/*
 * Lists the samples of one discipline and period that are in the chosen state, and acts on that
 * list. FillG reads them into m_listed and the grid together; it runs on a discipline click, on
 * Start and after samples are queued, while a state click just checks that the state is allowed.
 * The printed list takes its rows from the grid, in the order they are sorted, but queueing works
 * from m_listed, so sorting has no effect on what is sent. A click on a sample number closes this
 * screen and opens that sample.
 */
#include "statistics/screens/frmNotValidatedPrinted.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basText.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "statistics/screens/OutstandingSideScreens.h"
#include "statistics/screens/StatisticsControls.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmnotvalidatedprinted {
const QString kModule = QStringLiteral("frmNotValidatedPrinted");
constexpr int DisciplineCount = 7;
const QString Rule = QString(107, QLatin1Char('-'));
} // namespace frmnotvalidatedprinted

using statistics::ListDiscipline;
using statistics::ListState;

frmNotValidatedPrinted::frmNotValidatedPrinted(QWidget* parent) : Screen(parent)
{
    auto* disciplines = new QGroupBox(QStringLiteral("Discipline"));
    auto* dl = new QVBoxLayout(disciplines);
    const char* names[frmnotvalidatedprinted::DisciplineCount] = {"optBio", "optHaem", "optCoag", "optExt",
                                                                  "optEnd", "optImm",  "optBG"};
    // These pointers and the array in disciplineButton share one order, that of ListDiscipline,
    // because the index is cast to it. If the pointers were reordered here alone, a button
    // captioned for one discipline would be read back as another.
    QRadioButton** buttons[frmnotvalidatedprinted::DisciplineCount] = {&optBio, &optHaem, &optCoag, &optExt,
                                                                       &optEnd, &optImm,  &optBG};
    for (int i = 0; i < frmnotvalidatedprinted::DisciplineCount; ++i) {
        const auto d = ListDiscipline(i);
        *buttons[i] = named(new QRadioButton(statistics::ListDisciplineCaption(d)), QLatin1String(names[i]));
        dl->addWidget(*buttons[i]);
        // The clicked signal comes from a user's choice and not from setChecked, so the default
        // set after the loop starts no read.
        connect(*buttons[i], &QRadioButton::clicked, this, [this, d] { discipline_Click(d); });
    }
    optBio->setChecked(true);

    // Radio buttons exclude each other within one parent, so the states need a box of their own;
    // in the same box, choosing a state would uncheck the discipline.
    auto* states = new QGroupBox;
    auto* sl = new QVBoxLayout(states);
    optNotValidated = named(new QRadioButton(QStringLiteral("Not validated")), QStringLiteral("optNotValidated"));
    optNotPrinted = named(new QRadioButton(QStringLiteral("Not Printed")), QStringLiteral("optNotPrinted"));
    optNotValidatedPrinted = named(new QRadioButton(QStringLiteral("Neither validated nor printed")),
                                   QStringLiteral("optNotValidatedPrinted"));
    for (QRadioButton* b : {optNotValidated, optNotPrinted, optNotValidatedPrinted})
        sl->addWidget(b);
    optNotValidated->setChecked(true);
    // "Not validated" needs no check of its own: it is the state that both refusals fall back to.
    for (QRadioButton* b : {optNotPrinted, optNotValidatedPrinted})
        connect(b, &QRadioButton::clicked, this, [this] { state_Click(); });

    auto* dates = new QGridLayout;
    dtFrom = statistics::datePicker(QStringLiteral("dtFrom"));
    dtTo = statistics::datePicker(QStringLiteral("dtTo"));
    dates->addWidget(new QLabel(QStringLiteral("From")), 0, 0);
    dates->addWidget(dtFrom, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("To")), 1, 0);
    dates->addWidget(dtTo, 1, 1);

    cmdRefresh = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("cmdRefresh"));
    bprint = named(new QPushButton(QStringLiteral("&Print List")), QStringLiteral("bprint"));
    cmdPrintSamples = named(new QPushButton(QStringLiteral("&Print Samples")), QStringLiteral("cmdPrintSamples"));
    bcancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bcancel"));
    for (QPushButton* b : {cmdRefresh, bprint, cmdPrintSamples, bcancel})
        b->setAutoDefault(false);
    setCancelButton(bcancel);

    auto* left = new QVBoxLayout;
    left->addWidget(disciplines);
    left->addWidget(states);
    left->addLayout(dates);
    left->addWidget(cmdRefresh);
    left->addStretch();
    left->addWidget(bprint);
    left->addWidget(cmdPrintSamples);
    left->addWidget(bcancel);

    g = named(new FlexGrid, QStringLiteral("g"));
    // Six columns, to match the six cells bprint_Click reads from each row.
    g->setCols(6);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Sample ID     |<Patient Name                      |<Chart        "
                                      "|<G.P.                  |<Ward                  |<Clinician             "));
    lblTotal = named(new QLabel, QStringLiteral("lblTotal"));
    lblClick = named(new QLabel(QStringLiteral("Please click on the sample id to view details")),
                     QStringLiteral("lblClick"));
    auto* right = new QVBoxLayout;
    right->addWidget(g, 1);
    auto* under = new QHBoxLayout;
    under->addWidget(lblClick);
    under->addStretch();
    under->addWidget(lblTotal);
    right->addLayout(under);

    auto* h = new QHBoxLayout(this);
    h->addLayout(left);
    h->addLayout(right, 1);
    resize(1180, 620);

    connect(cmdRefresh, &QPushButton::clicked, this, [this] { FillG(); });
    connect(bprint, &QPushButton::clicked, this, [this] { bprint_Click(); });
    connect(cmdPrintSamples, &QPushButton::clicked, this, [this] { cmdPrintSamples_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });

    // The caption names the checked discipline, so the buttons have to exist first.
    SetFormCaption();
}

QRadioButton* frmNotValidatedPrinted::disciplineButton(ListDiscipline d) const
{
    QRadioButton* const buttons[frmnotvalidatedprinted::DisciplineCount] = {optBio, optHaem, optCoag, optExt,
                                                                            optEnd, optImm,  optBG};
    // The cast is used as an index without a check, so d must be one of the seven disciplines.
    return buttons[int(d)];
}

ListDiscipline frmNotValidatedPrinted::discipline() const
{
    for (int i = 0; i < frmnotvalidatedprinted::DisciplineCount; ++i)
        if (disciplineButton(ListDiscipline(i))->isChecked())
            return ListDiscipline(i);
    return ListDiscipline::Biochemistry;
}

ListState frmNotValidatedPrinted::state() const
{
    if (optNotPrinted->isChecked())
        return ListState::NotPrinted;
    if (optNotValidatedPrinted->isChecked())
        return ListState::NeitherValidatedNorPrinted;
    return ListState::NotValidated;
}

void frmNotValidatedPrinted::SetFormCaption()
{
    setWindowTitle(QStringLiteral("Quorvane - ") + statistics::ListDisciplineCaption(discipline()) +
                   QStringLiteral(" Unvalidated / Not Printed Samples"));
}

void frmNotValidatedPrinted::discipline_Click(ListDiscipline d)
{
    // Referred tests carry no printed flag: only their validation is asked.
    if (!statistics::ListStateAllowed(d, state())) {
        iMsg(QStringLiteral("Only unvalidated samples can be searched for externals"));
        // The state is put back before FillG reads it, so the new discipline is listed as "Not
        // validated" and the refused state is not searched.
        optNotValidated->setChecked(true);
    }
    SetFormCaption();
    FillG();
}

void frmNotValidatedPrinted::state_Click()
{
    // An allowed state leaves the list as it was filled; Start or a discipline click reads it
    // again.
    if (statistics::ListStateAllowed(discipline(), state()))
        return;
    iMsg(QStringLiteral("Only unvalidated samples can be searched for externals"));
    optNotValidated->setChecked(true);
}

void frmNotValidatedPrinted::FillG()
{
    // The old list is cleared before the read, so a read that fails leaves nothing in m_listed,
    // and cmdPrintSamples_Click then has no samples of an earlier choice to send.
    ClearFGrid(g);
    m_listed.clear();
    // The dates are taken once and kept, so the read and the printed heading work from the same
    // period even if the boxes change.
    m_listedPeriod = statistics::periodOf(dtFrom, dtTo);
    lblTotal->clear();
    readOrTell(frmnotvalidatedprinted::kModule, QStringLiteral("FillG"), QStringLiteral("The list of samples"), [&] {
        m_listed = statistics::ReadNotValidatedPrinted(discipline(), state(), m_listedPeriod);
        for (const statistics::ListedSample& s : m_listed)
            g->addItem(s.cells());
        FixG(g);
        WidenCutColumns(g);
        lblTotal->setText(statistics::ListTotalCaption(int(m_listed.size())));
    });
}

void frmNotValidatedPrinted::g_Click()
{
    trap(frmnotvalidatedprinted::kModule, QStringLiteral("g_Click"), [&] {
        const int row = g->mouseRow();
        const int col = g->mouseCol();
        // A click on the heading row sorts. One flag serves the whole grid, so the direction
        // alternates from click to click whichever column is chosen, beginning with descending.
        if (row == 0 && col >= 0) {
            if (m_listed.isEmpty())
                return;
            g->sortByColumn(col, m_sortAscending ? GridSort::GenericAscending : GridSort::GenericDescending);
            m_sortAscending = !m_sortAscending;
            return;
        }
        if (row < 1 || col != 0)
            return;
        // The number is copied out of the grid here, because the screen is unloaded before the
        // opener receives it.
        const QString sample = g->textMatrix(row, 0).trimmed();
        if (sample.isEmpty())
            return;
        // Without a logon the message is all that happens: the screen stays open with its list.
        if (!loggedOn()) {
            iMsg(QStringLiteral("Please logon to system to view sample"));
            return;
        }
        unload();
        callOpener(OutstandingSideScreens::editAll, sample);
    });
}

void frmNotValidatedPrinted::bprint_Click()
{
    trap(frmnotvalidatedprinted::kModule, QStringLiteral("bprint_Click"), [&] {
        auto& p = Printer().newDocument();
        p.setOrientation(LinePrinter::Landscape);
        // The columns and the rule are laid out by counting characters, so they line up only in a
        // font of fixed width.
        p.setFontName(QStringLiteral("Courier New"));
        p.setFontSize(10);
        p.setFontBold(true);
        QString title = QStringLiteral("Unvalidated / Not Printed Samples List");
        p.printLine(PadText(title, 99, QString(), 1));
        const statistics::Period listed = statistics::shownPeriod(m_listedPeriod, dtFrom, dtTo);
        QString period = QStringLiteral("From ") + Format(listed.from, QStringLiteral("dd/mmm/yyyy")) +
                         QStringLiteral(" to ") + Format(listed.to, QStringLiteral("dd/mmm/yyyy"));
        p.printLine(PadText(period, 99, QString(), 1));
        p.setFontSize(9);
        p.setFontBold(false);
        p.printLine(frmnotvalidatedprinted::Rule);
        QList<QStringList> rows;
        // Row 0, the headings, is collected with the samples, so the widths take account of both.
        // The rows come in the order the grid shows them, sorted or not.
        for (int r = 0; r < g->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < 6; ++c)
                cells << g->textMatrix(r, c);
            rows << cells;
        }
        // The widths come from the whole list before its first line is printed, so that the
        // heading and the samples share the same columns.
        const QList<int> widths = statistics::ListPrintWidths(rows);
        for (int r = 0; r < rows.size(); ++r) {
            p.setFontBold(r == 0);
            p.printLine(statistics::ListPrintLine(rows[r], widths));
            if (r == 0) {
                p.setFontBold(false);
                p.printLine(frmnotvalidatedprinted::Rule);
            }
        }
        p.setFontBold(false);
        p.endDoc();
    });
}

void frmNotValidatedPrinted::cmdPrintSamples_Click()
{
    trap(frmnotvalidatedprinted::kModule, QStringLiteral("cmdPrintSamples_Click"), [&] {
        // Nothing is asked or queued for an empty list, which is also what a failed read leaves
        // behind.
        if (m_listed.isEmpty())
            return;
        const QString n = QString::number(m_listed.size());
        if (iMsg(QStringLiteral("Are you sure you want to send ") + n + QStringLiteral(" samples for printing?"),
                 vbYesNo + vbQuestion, QStringLiteral("Batch Printing")) != vbYes)
            return;
        // The samples sent are those in m_listed, whatever the date boxes or the state say by now.
        // The discipline is read from the buttons and still fits the list, because a discipline
        // click fills it again.
        if (!writeOrTell(frmnotvalidatedprinted::kModule, QStringLiteral("cmdPrintSamples_Click"),
                         cmdPrintSamples->text(),
                         [&] { statistics::QueueListedSamples(discipline(), m_listed, UserName); }))
            return;
        // This is reached after a successful write; a failed one has returned above, with the list
        // left on show.
        iMsg(n + QStringLiteral(" Samples sent for printing"));
        // The list is read again with the dates and state now on the screen, so it can cover a
        // different period from the one just sent.
        FillG();
    });
}

} // namespace qv

#include "moc_frmNotValidatedPrinted.cpp"
