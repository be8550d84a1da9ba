#pragma once
// Export of a grid to a spreadsheet file, opened with the desktop's default
// program: the title lines merged across the grid's columns, bold and centred,
// then the grid, every cell as text, the heading row bold, the columns as wide
// as their texts.
#include <QString>

class QWidget;

namespace qv {

class FlexGrid;

// Title: lines each ended by a line break (carriage return, line feed or
// both); text after the last line break is not written. The screen's label
// lblExcelInfo, when it has one, shows "Exporting..." meanwhile, or "Error n"
// for a second after a failure, which is also shown in a box and logged.
// Returns the file written (empty on failure).
QString ExportGridToExcel(FlexGrid* grid, QWidget* screen, const QString& Title);

// Where exports are written (the user's documents folder unless set).
QString exportFolder();
void setExportFolder(const QString& folder);

} // namespace qv
