/*
 * Gives the batch and log-in screens their shared grid handling and messages. The grid helpers
 * paint ticks and coloured results, tell a filled grid from an empty one and refill a list in
 * place; FixBatchGrid and ExportBatchGrid both go by HasBatchRows for emptiness. The Tell
 * functions put the outcome of a save into words, and SaveBatchOrTell wraps a save so that its
 * refusal can name a sample. Nothing is kept between calls: the state lives in the grid or in what
 * the caller passes.
 */
#include "microbatch/screens/BatchScreenKit.h"
#include "db/GuardedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Screen.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace qv {

BatchWindow WindowOf(const QDateEdit* dtStart, const QDateEdit* dtEnd)
{
    return BatchWindow{dtStart->date(), dtEnd->date()};
}

void SetTicked(FlexGrid* g, int row, int col, bool ticked)
{
    g->setCellPicture(row, col, ticked ? GridPicture::SquareTick : GridPicture::SquareCross);
}

bool IsTicked(const FlexGrid* g, int row, int col)
{
    // Any other picture, or none, reads as not ticked.
    return g->cellPicture(row, col) == GridPicture::SquareTick;
}

void PaintColoured(FlexGrid* g, int row, int col, const ColouredCell& cell)
{
    g->setTextMatrix(row, col, cell.text);
    // Invalid colours clear what an earlier result left in the cell.
    if (!cell.coloured) {
        g->setCellForeColor(row, col, QColor());
        g->setCellBackColor(row, col, QColor());
        return;
    }
    g->setCellForeColor(row, col, cell.fore.toQColor());
    // Only the back colour treats 0 as none; a fore colour of 0 is painted as a colour.
    g->setCellBackColor(row, col, cell.back.value() == 0 ? QColor() : cell.back.toQColor());
}

bool HasBatchRows(const FlexGrid* g)
{
    // With one fixed row, two rows and an empty first cell give false, while three rows give true
    // whatever they hold.
    return g->rows() > g->fixedRows() && !(g->rows() == g->fixedRows() + 1 && g->textMatrix(g->fixedRows(), 0).isEmpty());
}

void FixBatchGrid(FlexGrid* g)
{
    FixG(g);
    if (!HasBatchRows(g))
        g->setRows(g->fixedRows());
}

void ExportBatchGrid(FlexGrid* g, QWidget* screen, const QString& section, BatchSelection selection)
{
    if (!HasBatchRows(g)) {
        iMsg(QStringLiteral("Nothing to export"), vbOKOnly + vbInformation);
        return;
    }
    // A result keeps the colour it was stored with.
    ExportGridToExcel(g, screen, BatchExportTitle(section, selection), ExportOptions{.cellColours = true});
}

bool AcceptLogInRange(const LogInRange& range)
{
    // A refusal ends the check before the count is looked at; a range of exactly LogInAskAbove
    // numbers passes without a question.
    if (!range.refusal.isEmpty()) {
        iMsg(range.refusal, vbOKOnly + (range.exclamation ? vbExclamation : 0));
        return false;
    }
    if (range.count() > LogInAskAbove)
        return iMsg(QStringLiteral("Save %1 Numbers?").arg(range.count()), vbYesNo + vbQuestion) == vbYes;
    return true;
}

QString BatchNotSavedText()
{
    return QStringLiteral("The batch was not saved: nothing of it was written. Your entries are kept.");
}

bool SaveBatchOrTell(const QString& module, const QString& procedure, const QString& what,
                     const std::function<void()>& save, const std::function<void()>& refresh)
{
    // Empty until a refusal arrives: the lambda fills it by reference while the save is being run.
    QString sample;
    return SaveOrTell(
        module, procedure, what, sample,
        [&] {
            try {
                save();
            } catch (const db::ChangedElsewhere& e) {
                // The key holds the stored number, so MicroOffset is taken off to give the number
                // the user knows; without a SampleID column in the key the text stays empty.
                for (const auto& [column, value] : e.key())
                    if (column.compare(QLatin1String("SampleID"), Qt::CaseInsensitive) == 0)
                        sample = QString::number(value.toLongLong() - MicroOffset());
                // Passed on, as a lambda that returned here would look like a completed save.
                throw;
            }
        },
        refresh, {}, BatchNotSavedText());
}

void TellBatchNotSaved()
{
    iMsg(BatchNotSavedText(), vbOKOnly + vbExclamation);
}

void TellListNotSaved()
{
    iMsg(QStringLiteral("The changes were not saved: nothing was written. Your entries are kept."),
         vbOKOnly + vbExclamation);
}

void TellKeptAsValidated(const QList<qint64>& stored)
{
    if (stored.isEmpty())
        return;
    QStringList numbers;
    for (const qint64 id : stored)
        numbers << QString::number(id - MicroOffset());
    iMsg(QStringLiteral("Validated or stored at another workstation meanwhile, so not changed here: ") +
             numbers.join(QStringLiteral(", ")),
         vbInformation);
}

void TellLogInSaved(const LogInRange& range, const LogInLeft& left)
{
    // With a count of 5 and one number left, written is 4 and the text starts "4 of 5 Numbers
    // logged in"; with all 5 left it starts "Nothing logged in." and the reasons follow.
    const qint64 written = range.count() - left.count();
    QString told;
    if (left.count() == 0)
        told = range.count() == 1
                   ? QStringLiteral("Number %1 logged in.").arg(range.first)
                   : QStringLiteral("%1 Numbers logged in, %2 to %3.").arg(range.count()).arg(range.first).arg(range.last);
    else if (written == 0)
        told = QStringLiteral("Nothing logged in.");
    else
        told = QStringLiteral("%1 of %2 Numbers logged in, %3 to %4.")
                   .arg(written)
                   .arg(range.count())
                   .arg(range.first)
                   .arg(range.last);
    // "Sample 5 is ... was left as it was." or "Samples 5 and 7 are ... were left as they were."
    const auto sentence = [&](const QStringList& numbers, const QString& what) {
        if (numbers.isEmpty())
            return;
        told += numbers.size() == 1
                    ? QStringLiteral(" Sample %1 is %2 and was left as it was.").arg(numbers.first(), what)
                    : QStringLiteral(" Samples %1 are %2 and were left as they were.").arg(JoinedNames(numbers), what);
    };
    QStringList validated, otherSite;
    for (const qint64 n : left.validated)
        validated << QString::number(n);
    for (const auto& s : left.otherSite)
        otherSite << QStringLiteral("%1 (%2)").arg(s.first).arg(s.second);
    sentence(validated, QStringLiteral("validated"));
    sentence(otherSite, QStringLiteral("of another site"));
    iMsg(told, vbOKOnly + vbInformation);
}

// Both pointers are set here for the caller; the boxes belong to the group box, and that to the
// screen.
QGroupBox* LogInNumbers(QWidget* screen, QLineEdit*& from, QLineEdit*& to)
{
    auto* numbers = new QGroupBox(QStringLiteral("Numbers"), screen);
    auto* grid = new QGridLayout(numbers);
    from = named(new QLineEdit(numbers), QStringLiteral("txtFromNumber"));
    to = named(new QLineEdit(numbers), QStringLiteral("txtToNumber"));
    grid->addWidget(new QLabel(QStringLiteral("Start Number"), numbers), 0, 0);
    grid->addWidget(from, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Stop Number"), numbers), 1, 0);
    grid->addWidget(to, 1, 1);
    // The start number is followed by the stop number, never by a save.
    for (QLineEdit* box : {from, to})
        Screen::enterLeaves(box);
    return numbers;
}

void ShowListRows(FlexGrid* g, const QList<QStringList>& rows, int marked)
{
    const QColor yellow = colourFromStored(vbYellow);
    // Read before the rows are cut, as the cut can move the view.
    const int top = g->topRow();
    // Leaves only the heading row, so entry i lands on grid row i + 1 and a mark of 2 colours row
    // 3.
    g->setRows(1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        g->addItem(rows[i]);
        if (i == marked)
            g->setRowBackColor(g->rows() - 1, yellow);
    }
    // A shorter list may no longer reach the old place: a top row of 12 is not set when 6 rows
    // remain.
    if (top < g->rows())
        g->setTopRow(top);
}

} // namespace qv
