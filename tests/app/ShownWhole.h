#pragma once
// Whether a text a screen shows is shown whole: the room a line edit gives
// its text, and a grid cell's text within the cell and the cell within the
// part of the grid in view.
#include "frame/widgets/FlexGrid.h"
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace apptest {

// The width a line edit gives its text: the style's text area less the
// margins the line edit keeps on either side of its text.
inline int lineEditRoom(const QLineEdit* e)
{
    QStyleOptionFrame o;
    o.initFrom(e);
    o.rect = e->rect();
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    o.midLineWidth = 0;
    o.state |= QStyle::State_Sunken;
    o.features = QStyleOptionFrame::None;
    const QMargins m = e->textMargins();
    return e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).width() - m.left() - m.right() - 4;
}

// What keeps a grid cell's text from being read whole, empty when nothing
// does: the cell out of the grid's view, or its text wider than the cell
// (the grid draws it three pixels in from either side).
inline QString cellCut(const qv::FlexGrid* g, int row, int col)
{
    const QString t = g->cellText(row, col).trimmed();
    const QRect cell = g->cellRect(row, col);
    if (cell.isEmpty() || !g->viewport()->rect().contains(cell))
        return QStringLiteral("\"%1\" lies outside the grid's view (%2,%3 %4x%5 in %6x%7)")
            .arg(t)
            .arg(cell.x())
            .arg(cell.y())
            .arg(cell.width())
            .arg(cell.height())
            .arg(g->viewport()->width())
            .arg(g->viewport()->height());
    QFont f(g->cellFontName(row, col));
    f.setPointSizeF(g->cellFontSize(row, col));
    f.setBold(g->cellFontBold(row, col));
    f.setItalic(g->cellFontItalic(row, col));
    const int needed = QFontMetrics(f).horizontalAdvance(t);
    if (needed > cell.width() - 6)
        return QStringLiteral("\"%1\" needs %2, has %3").arg(t).arg(needed).arg(cell.width() - 6);
    return {};
}

} // namespace apptest
