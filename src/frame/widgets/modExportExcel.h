#pragma once
// Export of a grid to a spreadsheet file, opened with the desktop's default
// program: the title lines merged across the grid's columns, bold and centred,
// then the grid, every cell as text, the heading row bold, the columns as wide
// as their texts.
#include <QList>
#include <QString>
#include <utility>

class QWidget;

namespace qv {

class FlexGrid;

// Title: lines each ended by a line break (carriage return, line feed or
// both); text after the last line break is not written. The screen's label
// lblExcelInfo, when it has one, shows "Exporting..." meanwhile, or "Error n"
// for a second after a failure, which is also shown in a box and logged.
// Returns the file written (empty on failure).
QString ExportGridToExcel(FlexGrid* grid, QWidget* screen, const QString& Title);

// What a screen may ask of the export beyond the plain form above.
struct ExportOptions {
    bool skipHidden = false;      // rows of height 0 and columns of width 0 are not written
    double titlePoints = 0;       // the title lines' font size; 0 the sheet's own
    bool titleBorder = false;     // a thick border round each title line
    bool cellBorders = false;     // a thin border round each grid cell
    bool headingWrap = false;     // the heading row's texts wrapped
    bool landscape = false;
    int zoom = 0;                 // per cent; 0 the sheet's own
    double sideMargins = -1;      // left and right margins in inches; below 0 the sheet's own
    QList<std::pair<int, double>> columnWidths = {}; // sheet column (from 1) -> width in characters, after the fit
    // Each cell's own back and text colours, where the screen set them, go to
    // the sheet with it: a grid whose colour says something (a result over
    // its limit, an abnormal result) is not read from the file without it.
    bool cellColours = false;
};
QString ExportGridToExcel(FlexGrid* grid, QWidget* screen, const QString& Title, const ExportOptions& options);
// The layout the laboratory asked for of its search and collection lists: only
// what is on show, the title 16 points with a thick border, every cell with a
// thin one, the heading row wrapped, landscape at 60 per cent with side
// margins of a quarter inch, and sheet columns 14 and 15 fifty wide.
ExportOptions SearchListLayout();

// Where exports are written (the user's documents folder unless set).
QString exportFolder();
void setExportFolder(const QString& folder);

} // namespace qv
