#pragma once
// The fill protocol of the grids and small grid helpers:
//
//   ClearFGrid(g);                 // heading rows and one empty row, hidden
//   for (...) g->addItem(...);     // one row per record
//   FixG(g);                       // shown, the empty row gone when rows came
#include "frame/core/OptionEdits.h"
#include "frame/widgets/FlexGrid.h"
#include <QColor>

namespace qv {

// Leaves the fixed rows and one empty data row, and hides the grid.
void ClearFGrid(FlexGrid* g);
// Shows the grid; when it has more than one data row and column 0 of the first
// data row is empty, removes that row (the one ClearFGrid left).
void FixG(FlexGrid* g);
// What a list that found nothing says: "None Found" in the first shown cell
// of its one empty data row (after ClearFGrid), the grid shown. Every list
// screen says it so; a screen's actions take their rows from its own records,
// never from this text.
QString NoneFound();
void ShowNoneFound(FlexGrid* g);
// Widens every visible column to its widest text (measured in the screen's
// font) plus 100 twips; never narrows a column.
void FixGridColWidth(FlexGrid* g, QWidget* screen);
// Widens the columns whose texts (headings included, the first thousand rows read) are cut, from the
// left, as far as the grid's free width to the right of its last column allows: nothing is cut beside
// empty grid space, and the grid never comes to scroll sideways for it. In a grid that already scrolls
// sideways every cut column is widened to its widest text. Never narrows a column. A grid not shown yet
// is measured once it is.
void WidenCutColumns(FlexGrid* g);
// Paints cells firstCol..lastCol of a row.
void MarkFlexGridRow(FlexGrid* g, int row, int firstCol, int lastCol, const QColor& colour);
// Typing into the current cell: letters (lower case unless Shift), main
// keyboard digits, full stop (either), space, and Backspace. Returns true when
// the cell's text changed. Nothing happens on a fixed row or column.
bool GridCellKeyDown(FlexGrid* g, int key, Qt::KeyboardModifiers mods);
// An option grid (key in column 0, value in column 1, each value cell's data
// the value as read) shown again over the options stored now, after a refused
// save: a value changed here keeps its typing over the value stored now, which
// it is then taken to be over; an option removed elsewhere goes with its row.
void RetakeOptionGrid(FlexGrid* g, const QList<OptionLine>& stored);
// After a save of the option grid's rows `written`: every row of each key
// written (an old list may hold a key twice) shows and is taken to be over
// the value written, so the screen shows what is stored.
void TakeWrittenOptionValues(FlexGrid* g, const QList<int>& written);

} // namespace qv
