#include "microbatch/screens/BatchScreenKit.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include <QDateEdit>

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
    return g->cellPicture(row, col) == GridPicture::SquareTick;
}

void PaintColoured(FlexGrid* g, int row, int col, const ColouredCell& cell)
{
    g->setTextMatrix(row, col, cell.text);
    if (!cell.coloured) {
        g->setCellForeColor(row, col, QColor());
        g->setCellBackColor(row, col, QColor());
        return;
    }
    g->setCellForeColor(row, col, cell.fore.toQColor());
    g->setCellBackColor(row, col, cell.back.value() == 0 ? QColor() : cell.back.toQColor());
}

bool HasBatchRows(const FlexGrid* g)
{
    return g->rows() > g->fixedRows() && !(g->rows() == g->fixedRows() + 1 && g->textMatrix(g->fixedRows(), 0).isEmpty());
}

void ExportBatchGrid(FlexGrid* g, QWidget* screen, const QString& section, BatchSelection selection)
{
    if (!HasBatchRows(g)) {
        iMsg(QStringLiteral("Nothing to export"), vbOKOnly + vbInformation);
        return;
    }
    ExportGridToExcel(g, screen, BatchExportTitle(section, selection));
}

bool AcceptLogInRange(const LogInRange& range)
{
    if (!range.refusal.isEmpty()) {
        iMsg(range.refusal, vbOKOnly + (range.exclamation ? vbExclamation : 0));
        return false;
    }
    if (range.count() > LogInAskAbove)
        return iMsg(QStringLiteral("Save %1 Numbers?").arg(range.count()), vbYesNo + vbQuestion) == vbYes;
    return true;
}

void TellBatchNotSaved()
{
    iMsg(QStringLiteral("The batch was not saved: nothing of it was written. Your entries are kept."),
         vbOKOnly + vbExclamation);
}

} // namespace qv
