/*
 * Lists one test's results over a period, judges each against a range and paints, counts or
 * filters those outside it, for biochemistry or immunology. A refill reads the rows from the
 * database and then judges them. Judging leaves a mark in each remaining row's data, which the
 * filter and the printed list reuse instead of judging again. The two limit boxes carry the range
 * in force, so they must be filled before a refill. The raw result and the patient's own range
 * travel as cell data behind the shown text, and the period is kept from the last refill for the
 * printouts.
 */
#include "review/screens/AbnormalsScreens.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <limits>

namespace qv {

using namespace review;

namespace AbnormalsScreensFile {

// Fill colour of a result over its range. The static is converted on first use, and later calls
// return a reference to the same object.
const QColor& overColour()
{
    static const QColor c = StoredColour::fromValue(qint32(0x8080FF)).toQColor();
    return c;
}

const QColor& underColour()
{
    static const QColor c = StoredColour::fromValue(qint32(0xFFFF80)).toQColor();
    return c;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    return named(new QPushButton(caption, parent), name);
}

QDateEdit* datePicker(QWidget* parent, const char* name)
{
    auto* d = named(new TypedDateBox(parent), QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Prints the lines as one document. Courier New gives every character the same width, so columns
// spaced with blanks stay aligned on paper; a proportional font would break them.
void print(const QStringList& lines)
{
    LinePrinter& p = Printer().newDocument();
    p.setFontName(QStringLiteral("Courier New"));
    p.setFontSize(12);
    for (const QString& line : lines)
        p.printLine(line);
    p.endDoc();
}

} // namespace AbnormalsScreensFile

// Builds the widgets and connects them but reads no data; the dates and the test names wait for
// the first activation. The department and the names passed in are what set the two screens apart
// here.
AbnormalsScreen::AbnormalsScreen(AbnDept dept, const Names& names, QWidget* parent) : Screen(parent), m_dept(dept)
{
    setWindowTitle(names.caption);
    auto* top = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    grid = named(new FlexGrid(this), names.grid);
    grid->setFixedCols(0);
    grid->setCols(4);
    // "Range" shows the limits each result is judged against.
    grid->setFormatString(QStringLiteral("^Date         |^Run #         |^Result        |^Range             "));
    left->addWidget(grid, 1);
    PB = named(new QProgressBar(this), QStringLiteral("PB"));
    PB->hide();
    left->addWidget(PB);
    top->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    lAnalyte = named(new QComboBox(this), QStringLiteral("lAnalyte"));
    lAnalyte->setMinimumContentsLength(24);
    right->addWidget(lAnalyte);

    auto* between = named(new QGroupBox(QStringLiteral("Between Dates"), this), QStringLiteral("fraDates"));
    auto* betweenRow = new QHBoxLayout(between);
    calFrom = AbnormalsScreensFile::datePicker(this, "calFrom");
    calTo = AbnormalsScreensFile::datePicker(this, "calTo");
    betweenRow->addWidget(calFrom);
    betweenRow->addWidget(calTo);
    right->addWidget(between);

    auto* view = new QHBoxLayout;
    o[0] = named(new QRadioButton(QStringLiteral("All"), this), QStringLiteral("o_0"));
    o[1] = named(new QRadioButton(QStringLiteral("Only Abnormals"), this), QStringLiteral("o_1"));
    o[0]->setChecked(true);
    view->addWidget(o[0]);
    view->addWidget(o[1]);
    right->addLayout(view);

    // Two frames of three rows (male, female, both): a range button, then the
    // low and the high label of the range it stands for.
    const QStringList sexes{QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Both")};
    // All twelve labels are made before the frames, because lowLabelOf and highLabelOf choose
    // which of them each button's row takes.
    for (int i = 0; i < 12; ++i)
        l[i] = named(new QLabel(this), QStringLiteral("l_%1").arg(i));
    for (int frame = 0; frame < 2; ++frame) {
        auto* box = new QGroupBox(frame == 0 ? QStringLiteral("Normal Ranges") : QStringLiteral("Flag Ranges"), this);
        auto* g = new QGridLayout(box);
        g->addWidget(new QLabel(QStringLiteral("Low"), box), 0, 1);
        g->addWidget(new QLabel(QStringLiteral("High"), box), 0, 2);
        for (int k = 0; k < 3; ++k) {
            // Buttons 0 to 2 are the normal ranges and 3 to 5 the flag ranges: frame 1 with k = 2
            // gives button 5, "Both" of the flag ranges. CalcOutsideRange relies on this order
            // when it tests for 3 or more.
            const int i = frame * 3 + k;
            // The object name joins the screen's own prefix and the index, for example "cmdSort_2"
            // on one screen and "b_2" on the other.
            rangeButtons[i] = AbnormalsScreensFile::button(this, QStringLiteral("%1_%2").arg(names.rangeButton).arg(i), sexes[k]);
            // The buttons are in no exclusive group, so the pressed one can also be released,
            // leaving none in force; rangeButton_Click keeps at most one down.
            rangeButtons[i]->setCheckable(true);
            g->addWidget(rangeButtons[i], k + 1, 0);
            g->addWidget(l[lowLabelOf(i)], k + 1, 1);
            g->addWidget(l[highLabelOf(i)], k + 1, 2);
        }
        right->addWidget(box);
    }

    auto* range = new QGridLayout;
    range->addWidget(new QLabel(QStringLiteral("De-Select Range"), this), 0, 0, 1, 2);
    tLow = named(new QLineEdit(this), QStringLiteral("tLow"));
    tHigh = named(new QLineEdit(this), QStringLiteral("tHigh"));
    range->addWidget(tLow, 1, 0);
    range->addWidget(tHigh, 1, 1);
    range->addWidget(new QLabel(QStringLiteral("Over Range"), this), 2, 0);
    lOver = named(new QLabel(this), QStringLiteral("lOver"));
    range->addWidget(lOver, 2, 1);
    range->addWidget(new QLabel(QStringLiteral("Under Range"), this), 3, 0);
    lUnder = named(new QLabel(this), QStringLiteral("lUnder"));
    range->addWidget(lUnder, 3, 1);
    right->addLayout(range);

    recalc = AbnormalsScreensFile::button(this, names.recalc, names.recalcCaption);
    bPrintList = AbnormalsScreensFile::button(this, QStringLiteral("bPrintList"), QStringLiteral("Print List"));
    bPrintReports = AbnormalsScreensFile::button(this, QStringLiteral("bPrintReports"), QStringLiteral("Print Reports"));
    bCancel = AbnormalsScreensFile::button(this, QStringLiteral("bCancel"), QStringLiteral("Exit"));
    right->addWidget(recalc);
    right->addWidget(bPrintList);
    right->addWidget(bPrintReports);
    right->addStretch();
    right->addWidget(bCancel);
    top->addLayout(right);
    setCancelButton(bCancel);
    resize(900, 680);

    // The signals activated and clicked come from the user's action, not from setCurrentIndex or
    // setChecked, so the code can set these controls without starting a refill.
    connect(lAnalyte, &QComboBox::activated, this, [this] { lAnalyte_Click(); });
    onCalendarChoice(calFrom, this, [this] { FillG(); });
    onCalendarChoice(calTo, this, [this] { FillG(); });
    connect(recalc, &QPushButton::clicked, this, [this] { FillG(); });
    // "All" needs a full refill because filtered rows are gone from the grid, while "Only
    // Abnormals" can drop rows from the list as it stands.
    connect(o[0], &QRadioButton::clicked, this, [this] { FillG(); });
    connect(o[1], &QRadioButton::clicked, this, [this] { RemoveNormals(); });
    for (int i = 0; i < 6; ++i)
        connect(rangeButtons[i], &QPushButton::clicked, this, [this, i] { rangeButton_Click(i); });
    connect(grid, &FlexGrid::clicked, this, [this] { grid_Click(); });
    connect(bPrintList, &QPushButton::clicked, this, [this] { bPrintList_Click(); });
    connect(bPrintReports, &QPushButton::clicked, this, [this] { bPrintReports_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

QString AbnormalsScreen::module() const
{
    return m_dept == AbnDept::Biochemistry ? QStringLiteral("frmAbnormals") : QStringLiteral("frmImmAbnormals");
}

// Fills the screen on the first activation only; later ones return at once, so the chosen dates,
// test and range survive leaving the window and coming back. The flag is set before the loading,
// so a load that fails is not repeated.
void AbnormalsScreen::Form_Activate()
{
    if (m_loaded)
        return;
    m_loaded = true;
    trap(module(), QStringLiteral("Form_Load"), [&] {
        const QDate today = Clock::now().date();
        calFrom->setDate(today.addMonths(-1));
        calTo->setDate(today);
        Set_Font(this, FONT());
        lAnalyte->clear();
        lAnalyte->addItems(abnormalTestNames(m_dept));
        // Adding items to an empty combo box selects the first one, so the selection is taken off
        // again. The screen then opens with no test chosen, and FillG stops at an empty name.
        lAnalyte->setCurrentIndex(-1);
        // The list opens judged against the test's normal range for both
        // sexes, as the range labels show it; with no range pressed the empty
        // boxes would read 0 to 0 and mark every result over.
        rangeButtons[BothNormal]->setChecked(true);
        // The boxes take typing only while no range button is pressed; until then they show the
        // pressed button's limits.
        tLow->setEnabled(false);
        tHigh->setEnabled(false);
    });
}

// Row 0 holds the headings, so one row means no data. Two rows with a blank date are the empty
// data row the grid keeps, which also counts as nothing listed.
bool AbnormalsScreen::listIsEmpty() const
{
    return grid->rows() <= 1 || (grid->rows() == 2 && grid->textMatrix(1, 0).isEmpty());
}

// Shows the chosen test's range texts, copies the pressed button's pair into the limit boxes and
// refills. The copy has to come first, since FillG ends by judging the rows against those boxes.
// With no button pressed, the limits already in the boxes stay in force.
void AbnormalsScreen::lAnalyte_Click()
{
    trap(module(), QStringLiteral("lAnalyte_Click"), [&] {
        if (const auto test = readAbnormalTest(m_dept, lAnalyte->currentText())) {
            m_ranges = test->labels;
            for (int i = 0; i < 12; ++i)
                l[i]->setText(m_ranges.value(i));
            for (int i = 0; i < 6; ++i)
                if (rangeButtons[i]->isChecked()) {
                    tLow->setText(m_ranges.value(lowLabelOf(i)));
                    tHigh->setText(m_ranges.value(highLabelOf(i)));
                }
        }
        FillG();
    });
}

// Start of the period on show. Once a list has been filled this is the date it was read with, so a
// date box changed since then does not alter the heading of a printout; before that it is the
// box's own date.
QDate AbnormalsScreen::listedFrom() const
{
    return m_listedFrom.isValid() ? m_listedFrom : calFrom->date();
}

QDate AbnormalsScreen::listedTo() const
{
    return m_listedTo.isValid() ? m_listedTo : calTo->date();
}

// Reads the chosen test's results again and rebuilds the list. The old rows and counts go first,
// so an empty name or a test without a code leaves no earlier results on show. The rows are added
// unjudged; CalcOutsideRange at the end fills the range column, the colours and the counts.
void AbnormalsScreen::FillG()
{
    trap(module(), QStringLiteral("FillG"), [&] {
        ClearFGrid(grid);
        m_over = m_under = 0;
        // The period is fixed here and used for the read below, so the printouts name the dates
        // the rows were selected by.
        m_listedFrom = calFrom->date();
        m_listedTo = calTo->date();
        const QString name = lAnalyte->currentText();
        if (name.isEmpty())
            return;
        const auto test = readAbnormalTest(m_dept, name);
        if (test && !test->code.isEmpty()) {
            const QList<AbnRow> rows = readAbnormalResults(m_dept, test->code, test->dp, m_listedFrom, m_listedTo);
            PB->setMaximum(int(rows.size()));
            PB->setValue(0);
            PB->setVisible(!rows.isEmpty());
            // Limits the progress bar to about a hundred updates: 250 rows give a step of 3, and
            // fewer than 100 give a step of 1.
            const int step = int(rows.size() / 100) + 1;
            for (int r = 0; r < rows.size(); ++r) {
                grid->addItem(QStringList{rows[r].date, rows[r].sampleId, rows[r].result});
                // The stored result goes behind the shown one, because the cell's text may be
                // rounded and the judging needs the real value.
                grid->setCellData(grid->rows() - 1, 2, rows[r].stored);
                if (const auto& own = rows[r].own)
                    grid->setCellData(grid->rows() - 1, 3, QVariantList{own->low, own->high, own->flagLow, own->flagHigh});
                if (r % step == 0)
                    PB->setValue(r);
            }
            PB->hide();
        }
        // The judging runs last, when all rows are in place, as it may remove some of them.
        FixG(grid);
        WidenCutColumns(grid);
        CalcOutsideRange();
    });
}

// Takes one result off the list. With more than two rows the row itself goes; otherwise it is
// blanked, including its colour, hidden data and mark, so that listIsEmpty recognises the list as
// empty.
void AbnormalsScreen::removeListedRow(int row)
{
    if (grid->rows() > 2) {
        grid->removeItem(row);
        return;
    }
    // The grid keeps one data row: the last listed result leaves it blank.
    for (int c = 0; c < grid->cols(); ++c) {
        grid->setTextMatrix(row, c, QString());
        grid->setCellBackColor(row, c, QColor());
        grid->setCellData(row, c, QVariant());
    }
    grid->setRowData(row, QVariant());
}

// Judges every listed row against the range that applies to it, then stores the mark, paints the
// result and counts it. With "Only Abnormals" chosen, rows within range are removed in the same
// pass; they were never counted, so the totals are unaffected.
void AbnormalsScreen::CalcOutsideRange()
{
    trap(module(), QStringLiteral("CalcOutsideRange"), [&] {
        m_over = m_under = 0;
        if (!listIsEmpty()) {
            // A limit that is no number limits nothing on its side.
            const double low = limitValue(tLow->text()).value_or(-std::numeric_limits<double>::infinity());
            const double high = limitValue(tHigh->text()).value_or(std::numeric_limits<double>::infinity());
            // Stays -1 when no button is pressed, which makes the typed limits the ones in force.
            int pressed = -1;
            for (int i = 0; i < 6; ++i)
                if (rangeButtons[i]->isChecked())
                    pressed = i;
            const bool onlyAbnormals = o[1]->isChecked();
            grid->hide();
            // Runs from the bottom up, because removing a row moves the later ones up; going down,
            // the row after a removed one would be skipped.
            for (int r = grid->rows() - 1; r >= 1; --r) {
                AbnRow row;
                const QVariantList own = grid->cellData(r, 3).toList();
                // Only a row read with the patient's own range carries these four numbers, in the
                // order low, high, flag low, flag high; other rows leave row.own unset.
                if (own.size() == 4)
                    row.own = PatientRange{own[0].toDouble(), own[1].toDouble(), own[2].toDouble(), own[3].toDouble()};
                // The two flags say whether a button is pressed and whether it is a flag range:
                // button 2 gives true and false, button 4 true and true, none false and false.
                const AppliedRange applied = appliedRange(row, pressed >= 0, pressed >= 3, low, high);
                grid->setTextMatrix(r, 3, appliedRangeText(applied));
                // The stored result is judged, not the cell: 0.4 shown at no
                // decimals is an empty cell but still under a low limit of 1.
                const QVariant stored = grid->cellData(r, 2);
                const RangeMark mark = markOutsideRange(stored.isValid() ? stored.toString() : grid->textMatrix(r, 2),
                                                        applied.low, applied.high);
                // The mark is kept as a number in the row data, where RemoveNormals and
                // bPrintList_Click read it back.
                grid->setRowData(r, int(mark));
                if (mark == RangeMark::Over) {
                    grid->setCellBackColor(r, 2, AbnormalsScreensFile::overColour());
                    ++m_over;
                } else if (mark == RangeMark::Under) {
                    grid->setCellBackColor(r, 2, AbnormalsScreensFile::underColour());
                    ++m_under;
                } else if (onlyAbnormals) {
                    removeListedRow(r);
                } else {
                    // Clears any colour left by an earlier pass over the same rows.
                    grid->setCellBackColor(r, 2, QColor());
                }
            }
            grid->show();
        }
        lOver->setText(QString::number(m_over));
        lUnder->setText(QString::number(m_under));
    });
}

// Drops the rows not marked over or under, using the marks already stored, so nothing is read or
// judged again. A row without a mark counts as normal and goes too.
void AbnormalsScreen::RemoveNormals()
{
    trap(module(), QStringLiteral("RemoveNormals"), [&] {
        if (listIsEmpty())
            return;
        for (int r = grid->rows() - 1; r >= 1; --r) {
            const QVariant mark = grid->rowData(r);
            if (!mark.isValid() || !isAbnormal(RangeMark(mark.toInt())))
                removeListedRow(r);
        }
    });
}

// Handles a range button after Qt has already toggled it, so an unchecked button here is one the
// user has just released. Releasing opens the boxes for typing and leaves the list alone until it
// is refilled. Pressing releases the others, locks the boxes, loads the button's limits and
// refills.
void AbnormalsScreen::rangeButton_Click(int index)
{
    trap(module(), QStringLiteral("cmdSort_Click"), [&] {
        if (!rangeButtons[index]->isChecked()) {
            tLow->setEnabled(true);
            tHigh->setEnabled(true);
            tLow->selectAll();
            tLow->setFocus();
            return;
        }
        // One range is in force at a time: pressing a button releases the others.
        for (int i = 0; i < 6; ++i)
            if (i != index)
                rangeButtons[i]->setChecked(false);
        tLow->setEnabled(false);
        tHigh->setEnabled(false);
        // Before a test is chosen m_ranges is empty, and value() then gives empty texts instead of
        // failing.
        tLow->setText(m_ranges.value(lowLabelOf(index)));
        tHigh->setText(m_ranges.value(highLabelOf(index)));
        FillG();
    });
}

// Shows the patient behind the clicked result. The heading row is refused, and a blank row stops
// at the sample number, which does not convert.
void AbnormalsScreen::grid_Click()
{
    trap(module(), QStringLiteral("grid_Click"), [&] {
        // Falls back to the grid's current row when the mouse is over none.
        const int row = grid->mouseRow() >= 0 ? grid->mouseRow() : grid->row();
        if (row < 1 || row >= grid->rows())
            return;
        bool ok = false;
        const qint64 sample = grid->textMatrix(row, 1).trimmed().toLongLong(&ok);
        if (!ok)
            return;
        if (const auto patient = readAbnormalPatient(sample))
            iMsg(abnPatientMessage(*patient), vbInformation);
    });
}

void AbnormalsScreen::bPrintList_Click()
{
    trap(module(), QStringLiteral("bPrintList_Click"), [&] {
        if (listIsEmpty())
            return;
        // Each result with the range it was judged against and the mark the
        // screen paints it with.
        QList<QStringList> rows;
        // Starts at row 0 so that the headings are printed as the first line; they get no mark
        // word.
        for (int r = 0; r < grid->rows(); ++r) {
            const QVariant mark = grid->rowData(r);
            rows << QStringList{grid->textMatrix(r, 0), grid->textMatrix(r, 1), grid->textMatrix(r, 2),
                                grid->textMatrix(r, 3).trimmed(),
                                r > 0 && mark.isValid() ? rangeMarkWord(RangeMark(mark.toInt())) : QString()};
        }
        AbnormalsScreensFile::print(abnListLines(lAnalyte->currentText(), listedFrom(), listedTo(), rows));
    });
}

// Biochemistry prints a summary with the counts over and under range, even for an empty list.
// Immunology prints nothing here but queues reports for the samples still listed, so with "Only
// Abnormals" the filtered-out ones are left out.
void AbnormalsScreen::bPrintReports_Click()
{
    trap(module(), QStringLiteral("bPrintReports_Click"), [&] {
        if (m_dept == AbnDept::Biochemistry) {
            AbnormalsScreensFile::print(abnSummaryLines(lAnalyte->currentText(), listedFrom(), listedTo(), m_over, m_under));
            return;
        }
        if (listIsEmpty())
            return;
        QList<qint64> samples;
        for (int r = 1; r < grid->rows(); ++r)
            samples << grid->textMatrix(r, 1).trimmed().toLongLong();
        // A question is asked only when immPrintQuestion returns one for this number of samples;
        // any answer but Yes queues nothing.
        if (const auto question = immPrintQuestion(int(samples.size())))
            if (iMsg(*question, vbYesNo + vbQuestion) != vbYes)
                return;
        writeOrTell(module(), QStringLiteral("bPrintReports_Click"), bPrintReports->text(),
                    [&] { queueImmunologyReports(samples); });
    });
}

// The names are matched by position: caption, grid, range button prefix, recalculate button and
// its caption.
frmAbnormals::frmAbnormals(QWidget* parent)
    : AbnormalsScreen(AbnDept::Biochemistry,
                      {QStringLiteral("Quorvane - Biochemistry Abnormals"), QStringLiteral("grdAbn"),
                       QStringLiteral("cmdSort"), QStringLiteral("cmdRecalc"), QStringLiteral("Recalculate")},
                      parent)
{
}

frmImmAbnormals::frmImmAbnormals(QWidget* parent)
    : AbnormalsScreen(AbnDept::Immunology,
                      {QStringLiteral("Quorvane - Immunology Abnormals"), QStringLiteral("g"), QStringLiteral("b"),
                       QStringLiteral("bRecalc"), QStringLiteral("Start")},
                      parent)
{
}

} // namespace qv

#include "moc_AbnormalsScreens.cpp"
