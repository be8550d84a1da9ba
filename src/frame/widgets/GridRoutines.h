#pragma once
// The fill protocol of the grids and small grid helpers:
//
//   ClearFGrid(g);                 // heading rows and one empty row, hidden
//   for (...) g->addItem(...);     // one row per record
//   FixG(g);                       // shown, the empty row gone when rows came
#include "frame/widgets/FlexGrid.h"
#include <QColor>

namespace qv {

// Leaves the fixed rows and one empty data row, and hides the grid.
void ClearFGrid(FlexGrid* g);
// Shows the grid; when it has more than one data row and column 0 of the first
// data row is empty, removes that row (the one ClearFGrid left).
void FixG(FlexGrid* g);
// Widens every visible column to its widest text (measured in the screen's
// font) plus 100 twips; never narrows a column.
void FixGridColWidth(FlexGrid* g, QWidget* screen);
// Paints cells firstCol..lastCol of a row.
void MarkFlexGridRow(FlexGrid* g, int row, int firstCol, int lastCol, const QColor& colour);
// Typing into the current cell: letters (lower case unless Shift), main
// keyboard digits, full stop (either), space, and Backspace. Returns true when
// the cell's text changed. Nothing happens on a fixed row or column.
bool GridCellKeyDown(FlexGrid* g, int key, Qt::KeyboardModifiers mods);

} // namespace qv
