/*
 * Shows the bench work list of one date as pieces or as stains, lets the user mark rows as
 * correct, and stores or prints them. FillG reads the rows into m_rows and notes their date and
 * view in m_filled and m_view; grid row i + 1 shows m_rows[i]. Clicks change m_rows first and then
 * the cell, storeMarks saves from m_rows, and printing takes its rows from there too. A change of
 * date or view goes through refill, which lets the leave guard ask about marks not yet stored
 * before FillG replaces them.
 */
#include "histology/screens/frmHistoWork.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/basText.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/ControlUtils.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmhistowork {
const QString kModule = QStringLiteral("frmHistoWork");
} // namespace frmhistowork
const QColor Cyan(0, 255, 255);
namespace frmhistowork {
const QColor Yellow(255, 255, 0);
} // namespace frmhistowork
constexpr double PageBreakTwips = 16000;

} // namespace

frmHistoWork::frmHistoWork(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Histology Work List"));
    opt[0] = named(new QRadioButton(QStringLiteral("Pieces")), QStringLiteral("opt_0"));
    opt[1] = named(new QRadioButton(QStringLiteral("Stain")), QStringLiteral("opt_1"));
    opt[0]->setChecked(true);
    dtRunDate = named(new TypedDateBox, QStringLiteral("dtRunDate"));
    dtRunDate->setCalendarPopup(true);
    dtRunDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtRunDate->setDate(Clock::now().date());
    grdHist = named(new FlexGrid, QStringLiteral("grdHist"));
    grdHist->setCols(7);
    grdHist->setFixedCols(0);
    grdHist->setFormatString(QStringLiteral("<Sample No      |<Specimen             |<Blocks |<Pieces   |^Correct |<Sampleid |<tYPE"));
    // The last two columns are hidden; they carry each row's stored number and type.
    grdHist->setColWidth(5, 0);
    grdHist->setColWidth(6, 0);
    cmdUpdate = named(new QPushButton(QStringLiteral("Update")), QStringLiteral("cmdUpdate"));
    bPrint = named(new QPushButton(QStringLiteral("Print")), QStringLiteral("bPrint"));
    bCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bCancel"));
    for (QPushButton* b : {cmdUpdate, bPrint, bCancel})
        b->setAutoDefault(false);
    setCancelButton(bCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(dtRunDate);
    top->addWidget(opt[0]);
    top->addWidget(opt[1]);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(bPrint);
    buttons->addWidget(bCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(grdHist, 1);
    v->addLayout(buttons);
    resize(760, 560);

    // Every change of the date refills the list, so a printout's title and rows agree.
    connect(dtRunDate, &QDateEdit::dateChanged, this, [this] { refill(); });
    for (QRadioButton* o : opt)
        connect(o, &QRadioButton::clicked, this, [this] { refill(); });
    connect(grdHist, &FlexGrid::clicked, this, [this] { grdHist_Click(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
    // Marks clicked and not stored are asked about before the list they
    // belong to goes (another date, the other view, Exit, Escape, the close box).
    leaveGuard().watch(
        QStringLiteral("The Correct marks"), [this] { return marksChanged(); },
        [this] {
            // Gives up the marks: a changed row goes back to "Y" or "N" according to
            // loadedChecked, in m_rows and in its cell. Rows that were not changed are left alone.
            for (int i = 0; i < m_rows.size(); ++i)
                if (BenchMarkChanged(m_rows[i])) {
                    m_rows[i].correct = m_rows[i].loadedChecked ? QStringLiteral("Y") : QStringLiteral("N");
                    grdHist->setTextMatrix(i + 1, 4, m_rows[i].correct);
                }
        },
        [this] { return storeMarks(); });
    leaveGuard().setQuestion(QStringLiteral("The Correct marks have not been stored.\nStore them now?"));
    // Called directly and not through refill, since no earlier list exists whose marks could be
    // lost.
    FillG();
}

bool frmHistoWork::marksChanged() const
{
    for (const BenchRow& r : m_rows)
        if (BenchMarkChanged(r))
            return true;
    return false;
}

void frmHistoWork::refill()
{
    const BenchView asked = opt[0]->isChecked() ? BenchView::Pieces : BenchView::Stain;
    // Clicking the option already chosen, or coming back to the same date, neither asks nor reads
    // again, so marks not yet stored stay as they are.
    if (dtRunDate->date() == m_filled && asked == m_view)
        return;
    if (!leaveGuard().mayLeave()) {
        // The list on show stays, and with it the date and view it was filled for.
        const QSignalBlocker date(dtRunDate);
        // The blocker keeps this from calling refill a second time through dateChanged. The option
        // below needs none, because setChecked does not emit clicked.
        dtRunDate->setDate(m_filled);
        opt[m_view == BenchView::Pieces ? 0 : 1]->setChecked(true);
        return;
    }
    FillG();
}

void frmHistoWork::FillG()
{
    trap(frmhistowork::kModule, QStringLiteral("FillG"), [&] {
        // Date and view are noted with the rows they belong to; refill, storeMarks and the
        // printouts use these and not the controls, which may already show something else.
        m_view = opt[0]->isChecked() ? BenchView::Pieces : BenchView::Stain;
        m_filled = dtRunDate->date();
        m_rows = BenchWorkRows(m_filled, m_view);
        const bool pieces = m_view == BenchView::Pieces;
        // Going down to the heading row first drops the old rows before the new number is set.
        grdHist->setRows(1);
        grdHist->setTextMatrix(0, 3, pieces ? QStringLiteral("Pieces") : QStringLiteral("Stain"));
        grdHist->setColWidth(3, pieces ? 1000 : 2500);
        grdHist->setRows(int(m_rows.size()) + 1);
        for (int i = 0; i < m_rows.size(); ++i) {
            const BenchRow& r = m_rows[i];
            const int g = i + 1;
            // The order is that of the grid's columns; the mark has to stay at index 4, which the
            // click, the discard and the save all write to. A stored number of 0 is shown as
            // blank.
            const QStringList cells{r.caseCell, r.specimenCell, r.blockCell, r.detailCell, r.correct,
                                    r.stored ? QString::number(r.stored) : QString(), r.type};
            for (int c = 0; c < cells.size(); ++c) {
                grdHist->setTextMatrix(g, c, cells[c]);
                // Colour and tip are cleared for every cell, so that only the rules below decide
                // what is marked in this list.
                grdHist->setCellBackColor(g, c, QColor());
                grdHist->setCellToolTip(g, c, QString());
            }
            // The first row of a group is coloured over its first two cells in the pieces view and
            // its first three in the stain view.
            if (r.groupStart)
                for (int c = 0; c < (pieces ? 2 : 3); ++c)
                    grdHist->setCellBackColor(g, c, Cyan);
            if (pieces && !r.comment.isEmpty()) {
                grdHist->setCellBackColor(g, 3, frmhistowork::Yellow);
                grdHist->setCellToolTip(g, 3, r.comment);
            }
        }
    });
}

void frmHistoWork::grdHist_Click()
{
    const int g = grdHist->row();
    // Row 0 is the heading, so grid row 1 is m_rows[0]; anything outside the list is ignored
    // before it is used as an index.
    if (g < 1 || g > m_rows.size())
        return;
    if (grdHist->col() == 4) {
        BenchRow& r = m_rows[g - 1];
        // The mark changes in memory and on screen only. It counts as changed against
        // loadedChecked until storeMarks saves it.
        r.correct = NextCorrectMark(r.correct);
        grdHist->setTextMatrix(g, 4, r.correct);
    }
    cmdUpdate->setEnabled(true);
}

void frmHistoWork::cmdUpdate_Click()
{
    storeMarks();
}

// Returns whether the marks were stored, which the leave guard uses as well as the Update button.
// One of the steps handed to SaveOrTell reads the list afresh for the same date and view and lays
// the marks changed here over it: a row clicked here keeps its mark, a row not clicked takes the
// fresh one. Rows are matched by stored number, year, specimen and block.
bool frmHistoWork::storeMarks()
{
    const bool stored = SaveOrTell(
        frmhistowork::kModule, QStringLiteral("cmdUpdate_Click"), QStringLiteral("work list"), QString(),
        [&] { UpdateBenchChecks(m_rows); },
        [&] {
            // The marks stored elsewhere under the ones clicked here.
            QList<BenchRow> fresh = BenchWorkRows(m_filled, m_view);
            for (BenchRow& f : fresh)
                for (const BenchRow& r : std::as_const(m_rows))
                    if (BenchMarkChanged(r) && r.stored == f.stored && r.year == f.year && r.specimen == f.specimen
                        && r.block == f.block)
                        f.correct = r.correct;
            m_rows = fresh;
            for (int i = 0; i < m_rows.size(); ++i)
                grdHist->setTextMatrix(i + 1, 4, m_rows[i].correct);
        },
        {}, QStringLiteral("The marks could not be stored; none was changed."));
    // After a failure loadedChecked keeps its old values, so the marks still count as changed.
    // After success it takes the new ones: a row read as "N" and stored as "Y" would go back to
    // "Y" if a later click were given up.
    if (!stored)
        return false;
    // The list is not read again: the marks on show are the ones stored now.
    for (BenchRow& r : m_rows)
        if (r.stored != 0)
            r.loadedChecked = r.correct.trimmed() == QLatin1String("Y");
    cmdUpdate->setEnabled(false);
    return true;
}

void frmHistoWork::bPrint_Click()
{
    trap(frmhistowork::kModule, QStringLiteral("bPrint_Click"), [&] {
        // The page heading refers to this printout's own texts: a printout
        // that stops half-way is thrown away with it.
        try {
            // The view the rows were read for decides the layout.
            if (m_view == BenchView::Pieces)
                Print_Piece();
            else
                Print_Stain();
        } catch (...) {
            // The document is dropped before the error goes on to the trap, while the exception is
            // still being handled.
            Printer().killDoc();
            throw;
        }
    });
}

// The first four headings come from the grid, so the fourth reads "Pieces" or "Stain" as FillG set
// it. The array must hold exactly five positions, because columns + 5 is taken as its end.
void frmHistoWork::printHeading(const int columns[5])
{
    QStringList texts;
    for (int c = 0; c <= 3; ++c)
        texts << grdHist->textMatrix(0, c);
    texts << QStringLiteral("Checked");
    Printer().printRow(QList<int>(columns, columns + 5), texts, LinePrinter::Cells::Heading);
}

// The title, the date and the column headings open every page.
void frmHistoWork::printPageTop(const QString& title, const int columns[5])
{
    LinePrinter& p = Printer();
    p.setFontBold(false);
    p.setFontSize(16);
    p.tab(15);
    p.printLine(title + Format(m_filled) + QStringLiteral("."));
    p.printLine();
    p.setFontSize(10);
    printHeading(columns);
}

void frmHistoWork::Print_Piece()
{
    static const int heading[5] = {1, 17, 67, 77, 90};
    const QString title = QStringLiteral("Histology Work List for ");
    LinePrinter& p = Printer().newDocument();
    p.setFontSize(16);
    const double big = p.textHeight();
    printPageTop(title, heading);
    const double line = p.textHeight();
    // The end (an empty line and "End of Worklist" in the large type, then the
    // page's number) goes on the page of the last row.
    const double closing = 2 * big + line;
    int page = 1;
    const auto endPage = [&] {
        p.setFontBold(false);
        p.setFontSize(10);
        p.printLine(QStringLiteral("Page ") + QString::number(page++));
    };
    p.setPageHeading([&] { printPageTop(title, heading); });
    QString caseLabel;
    bool pageTop = true;
    for (qsizetype k = 0; k < m_rows.size(); ++k) {
        const BenchRow& r = m_rows[k];
        // A page ends with its number, so a row goes on only where the number
        // still fits under it.
        const bool full = p.currentY() >= PageBreakTwips || p.currentY() + 2 * line > p.scaleHeight() ||
                          (k + 1 == m_rows.size() && p.currentY() + line + closing > p.scaleHeight());
        if (k > 0 && full) {
            endPage();
            p.newPage();
            printPageTop(title, heading);
            pageTop = true;
        }
        if (!r.caseCell.isEmpty())
            caseLabel = r.caseCell;
        if (r.blockCell.isEmpty()) {
            p.printLine();
        } else {
            // The blocks at the top of a page carry their case's label.
            p.print(r.caseCell.isEmpty() && pageTop ? caseLabel : r.caseCell);
            if (r.specimenCell.contains(QLatin1String("Block"))) {
                p.tab(47);
                p.print(ProperCase(r.specimenCell));
                p.tab(67);
                p.print(r.blockCell);
            } else {
                p.setFontBold(true);
                p.tab(16);
                p.print(ProperCase(r.specimenCell));
                p.tab(61);
                p.print(r.blockCell);
                p.setFontBold(false);
            }
            p.tab(77);
            p.print(r.detailCell);
            if (!r.detailCell.isEmpty()) {
                p.tab(93);
                p.print(QStringLiteral("___"));
            }
            p.endLine();
        }
        pageTop = false;
    }
    p.setFontSize(16);
    if (p.currentY() + closing > p.scaleHeight()) {
        endPage();
        p.newPage();
        printPageTop(title, heading);
        p.setFontSize(16);
    }
    p.printLine();
    p.tab(25);
    p.printLine(QStringLiteral("End of Worklist"));
    endPage();
    p.endDoc();
}

void frmHistoWork::Print_Stain()
{
    // "Checked" over the marks at column 82, where "Stain" leaves it room.
    static const int heading[5] = {1, 12, 62, 72, 82};
    const QString title = QStringLiteral("Histology Pieces Work List for ");
    LinePrinter& p = Printer().newDocument();
    printPageTop(title, heading);
    const double line = p.textHeight();
    p.setPageHeading([&] { printPageTop(title, heading); });
    QString caseLabel;
    bool pageTop = true;
    for (qsizetype k = 0; k < m_rows.size(); ++k) {
        const BenchRow& r = m_rows[k];
        // The last row keeps the end's two lines under it.
        const bool full = p.currentY() >= PageBreakTwips || p.currentY() + line > p.scaleHeight() ||
                          (k + 1 == m_rows.size() && p.currentY() + 3 * line > p.scaleHeight());
        if (k > 0 && full) {
            p.newPage();
            printPageTop(title, heading);
            pageTop = true;
        }
        if (!r.caseCell.isEmpty())
            caseLabel = r.caseCell;
        // The stains at the top of a page carry their case's number.
        p.print(r.caseCell.isEmpty() && pageTop && !r.blockCell.isEmpty() ? caseLabel : r.caseCell);
        p.tab(12);
        p.print(r.specimenCell);
        p.tab(62);
        p.print(r.blockCell);
        p.tab(72);
        p.print(r.detailCell);
        p.tab(82);
        p.printLine(QStringLiteral("___"));
        pageTop = false;
    }
    p.printLine();
    p.tab(10);
    p.printLine(QStringLiteral("End of Worklist"));
    p.endDoc();
}

} // namespace qv

#include "moc_frmHistoWork.cpp"
