/*
 * Writes a grid into a new xlsx file and opens it on the desktop. ExportGridToExcel picks an
 * unused name in exportFolder and builds the workbook in order: formats, title rows, grid rows,
 * column widths, page settings. Closing the workbook saves it, and only then is the file opened
 * and reported. check turns the library's error codes into ExportError, whose handler closes the
 * workbook, removes the file, and logs and shows the error. The folder given to setExportFolder is
 * shared by all exports of the running program.
 */
#include "frame/widgets/modExportExcel.h"
#include "frame/core/Clock.h"
#include "frame/widgets/Desktop.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/PrivateFiles.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QStandardPaths>
#include <xlsxwriter.h>

namespace qv {

namespace {

// Empty means that no folder was set, and exportFolder then works one out at each call without
// storing it here.
QString g_folder;

struct ExportError {
    int number;
    QString description;
};

// Throws on a library error, with the name of the step in front of the library's own text, so the
// calls below need no error branches of their own.
void check(lxw_error e, const char* what)
{
    if (e != LXW_NO_ERROR)
        throw ExportError{int(e), QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLatin1(lxw_strerror(e)))};
}

QString newFileName()
{
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = QStringLiteral("Quorvane export %1.xlsx").arg(stamp);
    // A second export within the same second gets " (2)" after the stamp, the next one " (3)", so
    // an existing file is not overwritten.
    for (int k = 2; QFile::exists(QDir(exportFolder()).filePath(name)); ++k)
        name = QStringLiteral("Quorvane export %1 (%2).xlsx").arg(stamp).arg(k);
    return QDir(exportFolder()).filePath(name);
}

} // namespace

QString exportFolder()
{
    QString folder = g_folder;
    if (folder.isEmpty()) {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The home folder stands in when the system names no documents folder.
        folder = docs.isEmpty() ? QDir::homePath() : docs;
    }
    // A new account has no documents folder until something makes it: made
    // its owner's only. One that is there is the user's and keeps its
    // permissions. A failure shows when the file cannot be made in it.
    if (!QFileInfo(folder).isDir())
        PreparePrivateFolder(folder);
    return folder;
}

void setExportFolder(const QString& folder) { g_folder = folder; }

QString ExportGridToExcel(FlexGrid* grid, QWidget* screen, const QString& Title)
{
    return ExportGridToExcel(grid, screen, Title, ExportOptions{});
}

ExportOptions SearchListLayout()
{
    ExportOptions o;
    o.skipHidden = true;
    o.titlePoints = 16;
    o.titleBorder = true;
    o.cellBorders = true;
    o.headingWrap = true;
    o.landscape = true;
    o.zoom = 60;
    o.sideMargins = 0.25;
    // These are columns of the sheet counted from 1, after hidden grid columns have been left out,
    // so 14 is the fourteenth column written and not grid column 14.
    o.columnWidths = {{14, 50}, {15, 50}};
    return o;
}

QString ExportGridToExcel(FlexGrid* grid, QWidget* screen, const QString& Title, const ExportOptions& options)
{
    QLabel* info = screen ? screen->findChild<QLabel*>(QStringLiteral("lblExcelInfo")) : nullptr;
    if (info) {
        info->setText(QStringLiteral("Exporting..."));
        info->setVisible(true);
        // Draws the label at once; the export keeps this thread busy, so an ordinary update would
        // wait until it is over.
        info->repaint();
    }
    // Declared outside the try so that the handlers can still close the workbook and remove the
    // file.
    QString path;
    lxw_workbook* wb = nullptr;
    try {
        path = newFileName();
        // The library writes to the path only when the workbook is closed. Making the file first
        // shows a folder that cannot be written to before any work is done on the grid.
        if (!PreparePrivateFile(path))
            throw ExportError{int(LXW_ERROR_CREATING_XLSX_FILE), QStringLiteral("The file %1 could not be made").arg(path)};
        const QByteArray file = QFile::encodeName(path);
        wb = workbook_new(file.constData());
        if (!wb)
            throw ExportError{int(LXW_ERROR_MEMORY_MALLOC_FAILED), QStringLiteral("The spreadsheet could not be started")};
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* titleFormat = workbook_add_format(wb);
        format_set_bold(titleFormat);
        format_set_align(titleFormat, LXW_ALIGN_CENTER);
        if (options.titlePoints > 0)
            format_set_font_size(titleFormat, options.titlePoints);
        if (options.titleBorder)
            format_set_border(titleFormat, LXW_BORDER_THICK);
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        if (options.headingWrap)
            format_set_text_wrap(bold);
        if (options.cellBorders)
            format_set_border(bold, LXW_BORDER_THIN);
        // Without cell borders this stays null, which the library takes as its default format.
        lxw_format* plain = nullptr;
        if (options.cellBorders) {
            plain = workbook_add_format(wb);
            format_set_border(plain, LXW_BORDER_THIN);
        }
        // A cell in its own colours: the heading's or the plain cells' format
        // with them, one format for each look the grid uses.
        QHash<QString, lxw_format*> coloured;
        const auto formatOf = [&](int r, int c, bool heading) -> lxw_format* {
            lxw_format* base = heading ? bold : plain;
            if (!options.cellColours)
                return base;
            const QColor fore = grid->cellForeColor(r, c), back = grid->cellBackColor(r, c);
            // A cell with neither colour of its own shares the base format and needs no entry in
            // the table.
            if (!fore.isValid() && !back.isValid())
                return base;
            // A plain cell with red text and no back colour has the key "0|#ff0000|". The same
            // colours in the heading give "1|#ff0000|", kept apart because that format is also
            // bold.
            const QString key = QStringLiteral("%1|%2|%3").arg(heading).arg(fore.isValid() ? fore.name() : QString(),
                                                                          back.isValid() ? back.name() : QString());
            if (lxw_format* f = coloured.value(key))
                return f;
            lxw_format* f = workbook_add_format(wb);
            // The new format starts out empty, so it repeats the settings of bold and plain above.
            // A setting added to those has to be added here too, or coloured cells will lack it.
            if (heading) {
                format_set_bold(f);
                if (options.headingWrap)
                    format_set_text_wrap(f);
            }
            if (options.cellBorders)
                format_set_border(f, LXW_BORDER_THIN);
            // Black has its own value: the library reads 0 as no colour.
            const auto sheetColour = [](const QColor& q) {
                // The mask drops the alpha byte: opaque red, ffff0000, becomes ff0000.
                const lxw_color_t rgb = lxw_color_t(q.rgb() & LXW_COLOR_MASK);
                return rgb == LXW_COLOR_UNSET ? lxw_color_t(LXW_COLOR_BLACK) : rgb;
            };
            if (fore.isValid())
                format_set_font_color(f, sheetColour(fore));
            if (back.isValid())
                format_set_bg_color(f, sheetColour(back));
            coloured.insert(key, f);
            return f;
        };

        // The grid's columns and rows that are written, packed without gaps.
        QList<int> shownCols, shownRows;
        for (int c = 0; c < grid->cols(); ++c)
            if (!options.skipHidden || grid->colWidth(c) != 0)
                shownCols.append(c);
        for (int r = 0; r < grid->rows(); ++r)
            if (!options.skipHidden || grid->rowHeight(r) != 0)
                shownRows.append(r);
        const int cols = int(shownCols.size());
        QList<int> widths(qMax(cols, 1), 0);

        // Title lines, each ended by a line break.
        QStringList pieces;
        if (!Title.isEmpty()) {
            // The pair "\r\n" stands first in the pattern so that it counts as one break. "A\nB\n"
            // splits into "A", "B" and an empty rest, which gives two title rows; "A" without a
            // break gives none.
            pieces = Title.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
            pieces.removeLast(); // the text after the last line break
        }
        const int n = int(pieces.size());
        for (int k = 0; k < n; ++k) {
            const QByteArray t = pieces[k].toUtf8();
            // The library refuses to merge a single cell, so a sheet of one column has its title
            // written as an ordinary cell.
            if (cols > 1)
                check(worksheet_merge_range(ws, lxw_row_t(k), 0, lxw_row_t(k), lxw_col_t(cols - 1), t.constData(),
                                            titleFormat),
                      "merge_range");
            else
                check(worksheet_write_string(ws, lxw_row_t(k), 0, t.constData(), titleFormat), "write_string");
        }

        // The grid, every cell as text; the heading row bold.
        for (int i = 0; i < shownRows.size(); ++i) {
            const int r = shownRows[i];
            for (int j = 0; j < cols; ++j) {
                // A heading padded with blanks to widen its column on screen is
                // written without them.
                const QString shown = grid->textMatrix(r, shownCols[j]);
                // Blanks are trimmed in all fixed rows, while the heading format goes to grid row
                // 0 alone. The width below is measured on the trimmed text.
                const QString text = r < grid->fixedRows() ? shown.trimmed() : shown;
                widths[j] = qMax(widths[j], int(text.size()));
                const QByteArray t = text.toUtf8();
                // The n title rows come first: with two title lines, the first grid row goes to
                // sheet row 2, counted from 0. An empty text with a format still gives a blank
                // cell, so its border and colour are kept.
                check(worksheet_write_string(ws, lxw_row_t(i + n), lxw_col_t(j), t.constData(),
                                            formatOf(r, shownCols[j], r == 0)),
                      "write_string");
            }
        }
        // The width is the longest text plus 2, with at least 8 characters counted and 255, the
        // most a sheet column can have, as the limit. Longest texts of 3, 20 and 300 give 10, 22
        // and 255.
        for (int c = 0; c < cols; ++c)
            check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), qMin(255, qMax(widths[c], 8) + 2), nullptr),
                  "set_column");
        // Set after the fit so that these widths replace it. Numbers below 1 are skipped, as they
        // would give a column index below 0.
        for (const auto& [col, width] : options.columnWidths)
            if (col >= 1)
                check(worksheet_set_column(ws, lxw_col_t(col - 1), lxw_col_t(col - 1), width, nullptr), "set_column");
        if (options.landscape)
            worksheet_set_landscape(ws);
        if (options.zoom > 0)
            worksheet_set_zoom(ws, uint16_t(options.zoom));
        // The two values of -1 leave the top and bottom margins at the library's defaults.
        if (options.sideMargins >= 0)
            worksheet_set_margins(ws, options.sideMargins, options.sideMargins, -1, -1);

        const lxw_error closed = workbook_close(wb);
        // workbook_close frees the workbook even when saving fails. The pointer is cleared before
        // check can throw, or the handler would close it a second time.
        wb = nullptr;
        check(closed, "save");
        PreparePrivateFile(path);
        openDocument(path);
        if (info)
            info->setVisible(false);
        // The path on one line: the box would break it at a blank of a folder
        // or of the file's name, and the piece before the break reads as a folder.
        iMsg(QStringLiteral("The spreadsheet is saved as\n") + QDir::toNativeSeparators(path).replace(QLatin1Char(' '), QChar(0x00A0)),
             vbInformation, QStringLiteral("Quorvane"));
        return path;
    } catch (const ExportError& e) {
        // Still set only when the failure came before the save. Closing is what frees the
        // workbook, and it may write a half-filled file, so the file is removed after it.
        if (wb)
            workbook_close(wb);
        QFile::remove(path);
        LogError(QStringLiteral("modExportExcel"), QStringLiteral("ExportGridToExcel"), 0,
                 QStringLiteral("Error %1: %2").arg(e.number).arg(e.description));
        iMsg(QStringLiteral("The export to a spreadsheet failed.\n") + e.description, vbOKOnly, QStringLiteral("Quorvane"));
        if (info) {
            info->setText(QStringLiteral("Error %1").arg(e.number));
            info->setVisible(true);
            info->repaint();
            // Keeps "Error n" on view for a second before the label is hidden.
            Clock::wait(1000);
            info->setVisible(false);
        }
    } catch (const std::exception& e) {
        if (wb)
            workbook_close(wb);
        LogError(QStringLiteral("modExportExcel"), QStringLiteral("ExportGridToExcel"), 0, QString::fromLocal8Bit(e.what()));
        iMsg(QStringLiteral("The export to a spreadsheet failed.\n") + QString::fromLocal8Bit(e.what()), vbOKOnly,
             QStringLiteral("Quorvane"));
        // These exceptions carry no error number, so the label is just hidden.
        if (info)
            info->setVisible(false);
    }
    return {};
}

} // namespace qv
