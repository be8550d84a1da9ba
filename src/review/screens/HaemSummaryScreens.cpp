/*
 * Lists one day's haematology samples in a grid and runs validating, viewing and printing from the
 * rows selected there. The base class builds the controls and the steps common to both screens,
 * and the two subclasses supply the reading, the block actions and the printed lines. Both FillG
 * methods clear the grid, read the day into rows and m_listing, note the day in m_listed and pass
 * the rows to showRows. Validation and un-validation then hand the selected sample numbers on
 * together with m_listing, so they depend on a list having been read first. Column 0 holds the
 * sample number on both screens, and an empty cell there marks a row that stands for no sample.
 */
#include "review/screens/HaemSummaryScreens.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/UserStore.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/basBoxes.h"
#include "review/EndOfDay.h"
#include "review/ReviewDoors.h"
#include "review/screens/DailySummaryPrint.h"
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

using namespace review;

namespace HaemSummaryScreensFile {

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), QLatin1String(name));
}

// The answer comes back as iMsg gives it; callers compare it with vbYes and take anything else as
// a refusal.
long ask(const QString& question)
{
    return iMsg(question, vbYesNo + vbQuestion, QStringLiteral("Quorvane"));
}

// Keeps the order and length of `rows`: a blank grid row gives an empty string in its place
// instead of being skipped.
QStringList samplesOf(const FlexGrid* g, const QList<int>& rows)
{
    QStringList out;
    for (int r : rows)
        out << g->textMatrix(r, 0).trimmed();
    return out;
}

} // namespace HaemSummaryScreensFile

namespace hss = HaemSummaryScreensFile;

// The button and date lambdas call virtual methods of the subclass. That works because they run on
// later signals, when the whole object exists; calling FillG directly in here would not reach the
// subclass.
HaemSummaryScreen::HaemSummaryScreen(const QString& module, const QString& caption, const QStringList& headings,
                                     QWidget* parent)
    : Screen(parent), m_module(module)
{
    setWindowTitle(caption);
    auto* top = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Run Date"), this));
    dtRunDate = named(new TypedDateBox(this), QStringLiteral("dtRunDate"));
    dtRunDate->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    dtRunDate->setCalendarPopup(true);
    choices->addWidget(dtRunDate);

    fraSort = named(new QGroupBox(QStringLiteral("Sort By"), this), QStringLiteral("fraSort"));
    auto* sortRow = new QHBoxLayout(fraSort);
    const QStringList sorts{QStringLiteral("Run #"), QStringLiteral("Name"), QStringLiteral("Clinician"),
                            QStringLiteral("Chart")};
    // The index k doubles as the SummarySort value, as sortChosen and oSort_Click cast it straight
    // back. The captions must therefore stay in the enum's order.
    for (int k = 0; k < 4; ++k) {
        oSort[k] = named(new QRadioButton(sorts[k], fraSort), QStringLiteral("oSort_%1").arg(k));
        sortRow->addWidget(oSort[k]);
        connect(oSort[k], &QRadioButton::clicked, this, [this, k] { oSort_Click(k); });
    }
    // setChecked does not emit clicked, so oSort_Click does not run here, where g has yet to be
    // created.
    oSort[0]->setChecked(true);
    choices->addWidget(fraSort);
    choices->addStretch();
    top->addLayout(choices);

    g = named(new FlexGrid(this), QStringLiteral("g"));
    g->setFixedCols(0);
    g->setCols(int(headings.size()));
    // Row 0 carries the headings, so samples start at row 1; viewedRow and listEmpty count on
    // this.
    for (int c = 0; c < g->cols(); ++c)
        g->setTextMatrix(0, c, headings[c]);
    top->addWidget(g, 1);

    // Kept as a member because the film screen puts two more buttons into this row.
    m_buttons = new QHBoxLayout;
    bValidate = hss::button(this, "bValidate", QStringLiteral("Validate Selected Rows"));
    bview = hss::button(this, "bview", QStringLiteral("&View Results"));
    bPrint = hss::button(this, "bPrint", QStringLiteral("&Print"));
    bexit = hss::button(this, "bexit", QStringLiteral("E&xit"));
    m_buttons->addWidget(bValidate);
    m_buttons->addWidget(bview);
    m_buttons->addWidget(bPrint);
    m_buttons->addStretch();
    m_buttons->addWidget(bexit);
    top->addLayout(m_buttons);
    setCancelButton(bexit);
    resize(1200, 700);

    onCalendarChoice(dtRunDate, this, [this] { FillG(); });
    connect(bValidate, &QPushButton::clicked, this, [this] { bValidate_Click(); });
    connect(bview, &QPushButton::clicked, this, [this] { bview_Click(); });
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
    connect(bexit, &QPushButton::clicked, this, [this] { unload(); });
}

// A screen can be activated many times, so m_loaded lets the set-up run once. It is set before the
// trapped block, which means a failed set-up is not tried again at the next activation.
void HaemSummaryScreen::Form_Activate()
{
    if (m_loaded)
        return;
    m_loaded = true;
    trap(m_module, QStringLiteral("Form_Load"), [&] {
        // Putting today's date in the box would otherwise emit its change signals; with them
        // blocked, the set-up cannot pass for a date picked by the user.
        const QSignalBlocker quiet(dtRunDate);
        dtRunDate->setDate(Clock::now().date());
        Set_Font(this, FONT());
    });
}

// Casts the checked button's index to the enum, and falls back to run number when no button is
// checked.
SummarySort HaemSummaryScreen::sortChosen() const
{
    for (int k = 0; k < 4; ++k)
        if (oSort[k]->isChecked())
            return SummarySort(k);
    return SummarySort::RunNumber;
}

void HaemSummaryScreen::oSort_Click(int index)
{
    // The chosen sample stays highlighted wherever the sort puts it: the
    // validation and the view then take what the user sees.
    trap(m_module, QStringLiteral("oSort_Click"),
         [&] { g->sortByColumn(haemSortColumn(SummarySort(index)), GridSort::GenericAscending); });
}

// Adds to whatever the grid holds, so the caller clears it first. The fixing and widening come
// after the rows are in, because both work on the grid's finished contents.
void HaemSummaryScreen::showRows(const QList<QStringList>& rows)
{
    for (const QStringList& cells : rows)
        g->addItem(cells);
    FixG(g);
    WidenCutColumns(g);
    // The sort works on the current column, so the column is set before it. Taking it from
    // sortChosen keeps the user's Sort By choice when the list is read again.
    g->setRow(1);
    g->setCol(haemSortColumn(sortChosen()));
    g->sort(GridSort::GenericAscending);
}

// Returns grid row numbers; samplesOf turns them into sample numbers. Rows beyond the end of the
// grid are dropped, so the result can be empty and callers test for that.
QList<int> HaemSummaryScreen::block() const
{
    QList<int> rows;
    for (int r : blockRows(g->row(), g->rowSel()))
        if (r < g->rows())
            rows << r;
    return rows;
}

// A list with one sample also has two rows, heading included, so the row count alone is not
// enough: column 0 of row 1 must be blank as well.
bool HaemSummaryScreen::listEmpty() const
{
    return g->rows() <= 2 && g->textMatrix(1, 0).trimmed().isEmpty();
}

// Expects at least one row, since an empty list would get the question about all selected rows;
// both callers check first. A No to the first question skips the second. One row whose first cell
// reads 1234 asks "Validate Lab # 1234?".
bool HaemSummaryScreen::confirmValidation(const QList<int>& rows) const
{
    const QString question = rows.size() == 1
                                 ? QStringLiteral("Validate Lab # ") + g->textMatrix(rows.first(), 0).trimmed() +
                                       QStringLiteral("?")
                                 : QStringLiteral("Validate all SELECTED rows?");
    // Either question answered No (the choice Enter makes) validates nothing,
    // and the user is told so rather than left to guess.
    if (hss::ask(question) != vbYes || hss::ask(QStringLiteral("Validate all demographics for SELECTED rows?")) != vbYes) {
        iMsg(QStringLiteral("Nothing validated."), vbOKOnly + vbInformation, QStringLiteral("Quorvane"));
        return false;
    }
    return true;
}

// Only rows with a sample number are counted: a block of three rows with one blank is told as "2
// rows validated.".
void HaemSummaryScreen::tellValidated(const QList<int>& rows) const
{
    // An empty list's blank row validates nothing, so nothing is told as done.
    QList<int> samples;
    for (int r : rows)
        if (!g->textMatrix(r, 0).trimmed().isEmpty())
            samples << r;
    if (samples.isEmpty())
        return;
    iMsg(samples.size() == 1 ? QStringLiteral("Lab # %1 validated.").arg(g->textMatrix(samples.first(), 0).trimmed())
                             : QStringLiteral("%1 rows validated.").arg(samples.size()),
         vbOKOnly + vbInformation, QStringLiteral("Quorvane"));
}

// The sample numbers are copied out of the grid before the run starts, so a FillG during it cannot
// shift them. The action gets a list of one sample per call, which lets the run stop between
// samples and tell which were done.
bool HaemSummaryScreen::eachAsListed(const QString& procedure, const QString& caption, const QString& word,
                                     const QList<int>& rows, const std::function<void(const QStringList&)>& action)
{
    return eachOrTell(m_module, procedure, caption, QStringLiteral("haematology results"), hss::samplesOf(g, rows), word,
                      [&](const QString& sample) { action({sample}); }, [this] { FillG(); });
}

// The larger of the two rows is taken because a selection may be dragged upwards: current row 7
// with selection end 3 still gives 7. The heading, a blank row or a row past the end gives -1.
int HaemSummaryScreen::viewedRow() const
{
    const int last = std::max(g->row(), g->rowSel());
    if (last < 1 || last >= g->rows() || g->textMatrix(last, 0).trimmed().isEmpty())
        return -1;
    return last;
}

void HaemSummaryScreen::bPrint_Click()
{
    trap(m_module, QStringLiteral("bPrint_Click"), [&] {
        // The blood count screen prints an empty list; the film screen overrides printsEmptyList
        // and stops here.
        if (!printsEmptyList() && listEmpty())
            return;
        DailySummaryLayout layout;
        layout.siteLine = HospName[0];
        // The date box may have moved on since the list was read, so the title takes the day the
        // rows belong to. The box's date serves only while no list has been read.
        layout.title = haemSummaryTitle(m_listed.isValid() ? m_listed : dtRunDate->date());
        layout.sortedBy = sortedByText(sortChosen());
        // The summary's row runs past a portrait page at size 10.
        layout.orientation = LinePrinter::Landscape;
        layout.printRow = printLinesOf([this](const QStringList& cells) { return printedLines(cells); });
        printDailySummary(g, layout);
    });
}

// ---- the day's blood counts

frmHaemSummary::frmHaemSummary(QWidget* parent)
    : HaemSummaryScreen(QStringLiteral("frmHaemSummary"), QStringLiteral("Quorvane 6 - Haematology Daily Summary"),
                        haemSummaryHeadings(), parent)
{
    enableForOpener(bview, ReviewDoors::haemHistory);
}

// The day is taken from the box once, so the rows, m_listing and m_listed all refer to the same
// date. m_listed changes only after the read has returned, so a read that fails does not claim the
// new day.
void frmHaemSummary::FillG()
{
    trap(m_module, QStringLiteral("FillG"), [&] {
        ClearFGrid(g);
        const QDate day = dtRunDate->date();
        m_listing.clear();
        const QList<QStringList> rows = readHaemSummary(day, &m_listing);
        m_listed = day;
        showRows(rows);
    });
}

void frmHaemSummary::bValidate_Click()
{
    trap(m_module, QStringLiteral("bValidate_Click"), [&] {
        const QList<int> rows = block();
        if (rows.isEmpty() || !confirmValidation(rows))
            return;
        // False means the user has already been told of a refusal or failure, so no message of
        // success may follow.
        if (!eachAsListed(QStringLiteral("bValidate_Click"), bValidate->text(), QStringLiteral("validated"), rows,
                          [&](const QStringList& sample) {
                validateHaemSummary(sample, m_listing, UserName, UserCode);
            }))
            return;
        tellValidated(rows);
    });
}

void frmHaemSummary::bview_Click()
{
    trap(m_module, QStringLiteral("bview_Click"), [&] {
        const int row = viewedRow();
        if (row < 0)
            return;
        // Column 3 goes first and column 2 second, taken by position; a change in the order of the
        // columns has to be followed here.
        callOpener(ReviewDoors::haemHistory, g->textMatrix(row, 3), g->textMatrix(row, 2));
    });
}

QStringList frmHaemSummary::printedLines(const QStringList& cells) const
{
    return haemSummaryLines(cells);
}

// ---- the day's blood films

frmHaemBSummary::frmHaemBSummary(QWidget* parent)
    : HaemSummaryScreen(QStringLiteral("frmHaemBSummary"),
                        QStringLiteral("Quorvane 6 - Haematology Blood Film Daily Summary"), filmSummaryHeadings(),
                        parent)
{
    fraView = named(new QGroupBox(this), QStringLiteral("fraView"));
    auto* viewRow = new QHBoxLayout(fraView);
    const QStringList views{QStringLiteral("Valid, not Printed"), QStringLiteral("Valid (Printed or Not Printed)"),
                            QStringLiteral("All (Valid, Not Valid, Printed and Not Printed)"),
                            QStringLiteral("Not Valid")};
    // As with Sort By, k is the FilmView value: viewChosen and v_Click cast it back, so the
    // captions must follow the enum.
    for (int k = 0; k < 4; ++k) {
        v[k] = named(new QRadioButton(views[k], fraView), QStringLiteral("v_%1").arg(k));
        viewRow->addWidget(v[k]);
        connect(v[k], &QRadioButton::clicked, this, [this, k] { v_Click(k); });
    }
    // No clicked signal comes from setChecked, so v_Click does not run here, before cmdPrintUn
    // exists.
    v[int(FilmView::All)]->setChecked(true);
    // The cast holds because the base constructor gives the screen a QVBoxLayout. Position 1 falls
    // between the row of choices and the grid.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, fraView);

    cmdUnValidate = hss::button(this, "cmdUnValidate", QStringLiteral("Unvalidate Selected Rows"));
    cmdPrintUn = hss::button(this, "cmdPrintUn", QStringLiteral("&Print Unvalidated"));
    // The base row starts with Validate, View, Print. Inserting at 1 and then at 2 gives Validate,
    // Unvalidate, Print Unvalidated, View, Print.
    m_buttons->insertWidget(1, cmdUnValidate);
    m_buttons->insertWidget(2, cmdPrintUn);
    g->setToolTip(QStringLiteral("Haematology Results"));
    enableForOpener(bview, ReviewDoors::editSample);

    connect(cmdUnValidate, &QPushButton::clicked, this, [this] { cmdUnValidate_Click(); });
    connect(cmdPrintUn, &QPushButton::clicked, this, [this] { cmdPrintUn_Click(); });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
}

FilmView frmHaemBSummary::viewChosen() const
{
    for (int k = 0; k < 4; ++k)
        if (v[k]->isChecked())
            return FilmView(k);
    return FilmView::All;
}

void frmHaemBSummary::FillG()
{
    trap(m_module, QStringLiteral("FillG"), [&] {
        ClearFGrid(g);
        const QDate day = dtRunDate->date();
        m_listing.clear();
        const QList<QStringList> rows = readFilmSummary(day, viewChosen(), &m_listing);
        m_listed = day;
        showRows(rows);
        // Over a long comment the tool tip shows it whole.
        for (int r = 1; r < g->rows(); ++r) {
            const QString comment = g->textMatrix(r, FilmCommentColumn);
            if (!comment.trimmed().isEmpty())
                g->setCellToolTip(r, FilmCommentColumn, comment);
        }
    });
}

// Unvalidated reports are offered only in the Not Valid view. The list is read again because the
// view is one of the arguments of the read.
void frmHaemBSummary::v_Click(int index)
{
    cmdPrintUn->setVisible(FilmView(index) == FilmView::NotValid);
    FillG();
}

// Sorts on a click in the heading row only. m_ascending starts false, so the first click sorts
// descending and the next ascending; the flag is shared by all columns, so moving to another
// column carries on the alternation.
void frmHaemBSummary::g_Click()
{
    trap(m_module, QStringLiteral("g_Click"), [&] {
        if (g->mouseRow() != 0)
            return;
        // A negative mouse column means no column was hit, and the current one is used instead.
        const int col = g->mouseCol() >= 0 ? g->mouseCol() : g->col();
        g->sortByColumn(col, m_ascending ? GridSort::GenericAscending : GridSort::GenericDescending);
        m_ascending = !m_ascending;
    });
}

void frmHaemBSummary::bValidate_Click()
{
    trap(m_module, QStringLiteral("bValidate_Click"), [&] {
        if (listEmpty())
            return;
        const QList<int> rows = block();
        if (rows.isEmpty() || !confirmValidation(rows))
            return;
        if (!eachAsListed(QStringLiteral("bValidate_Click"), bValidate->text(), QStringLiteral("validated"), rows,
                          [&](const QStringList& sample) { validateFilms(sample, m_listing, UserCode); }))
            return;
        // `rows` are grid positions, so the message has to be made before FillG replaces the rows
        // they point to.
        tellValidated(rows);
        FillG();
    });
}

void frmHaemBSummary::cmdUnValidate_Click()
{
    trap(m_module, QStringLiteral("cmdUnValidate_Click"), [&] {
        if (listEmpty())
            return;
        // The password comes before the block is read and the question asked, so a wrong one ends
        // the action with nothing changed.
        const QString typed = iBOX(QStringLiteral("Password!"), QStringLiteral("Quorvane"), QString(), true);
        if (!VerifyUserPassword(typed)) {
            iMsg(QStringLiteral("Invalid password!"), vbOKOnly, QStringLiteral("Quorvane"));
            return;
        }
        const QList<int> rows = block();
        if (rows.isEmpty())
            return;
        const QString question = rows.size() == 1 ? QStringLiteral("unValidate Lab # ") +
                                                        g->textMatrix(rows.first(), 0).trimmed() + QStringLiteral("?")
                                                  : QStringLiteral("unValidate all SELECTED rows?");
        if (hss::ask(question) != vbYes)
            return;
        if (!eachAsListed(QStringLiteral("cmdUnValidate_Click"), cmdUnValidate->text(), QStringLiteral("unvalidated"), rows,
                          [&](const QStringList& sample) { unvalidateFilms(sample, m_listing, UserCode); }))
            return;
        FillG();
    });
}

void frmHaemBSummary::cmdPrintUn_Click()
{
    trap(m_module, QStringLiteral("cmdPrintUn_Click"), [&] {
        if (listEmpty())
            return;
        QList<UnvalidatedRequest> requests;
        // The request is filled by position from columns 0, 6, 5 and 4, in that order. All
        // requests are collected before the write, which then queues them in one call.
        for (int r : block())
            requests << UnvalidatedRequest{g->textMatrix(r, 0).trimmed(), g->textMatrix(r, 6), g->textMatrix(r, 5),
                                           g->textMatrix(r, 4)};
        writeOrTell(m_module, QStringLiteral("cmdPrintUn_Click"), cmdPrintUn->text(),
                    [&] { queueUnvalidatedReports(requests, UserCode); });
    });
}

void frmHaemBSummary::bview_Click()
{
    trap(m_module, QStringLiteral("bview_Click"), [&] {
        const int row = viewedRow();
        if (row < 0)
            return;
        callOpener(ReviewDoors::editSample, g->textMatrix(row, 0).trimmed());
    });
}

QStringList frmHaemBSummary::printedLines(const QStringList& cells) const
{
    return filmSummaryLines(cells);
}

} // namespace qv

#include "moc_HaemSummaryScreens.cpp"
