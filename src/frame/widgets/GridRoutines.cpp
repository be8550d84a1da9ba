/*
 * Fills a grid between a clear that hides it and a closing step that shows it, and fits column
 * widths, takes typed keys and reconciles option rows with stored values. Between the two steps
 * one empty data row stands at the top, because a grid cannot lose its last data row; new rows are
 * appended after it. In option grids the text of column 1 is what the user sees and its cell data
 * is the value as last read, so a difference between them means typing not yet saved.
 */
#include "frame/widgets/GridRoutines.h"
#include "frame/core/RetakeRows.h"
#include "frame/core/ErrorTrap.h"
#include <QEvent>
#include <QFontMetrics>
#include <QTimer>
#include <algorithm>

namespace qv {

void ClearFGrid(FlexGrid* g)
{
    trap(QStringLiteral("basLibrary"), QStringLiteral("ClearFGrid"), [&] {
        // The new row must be added before the old one is removed, since removing the last data
        // row raises an error. Swapping the rows also drops the old row's colours and data, which
        // cutting the row count alone would leave.
        g->setRows(g->fixedRows() + 1);
        g->addItem(QString());
        g->removeItem(g->fixedRows());
        g->setVisible(false);
    });
}

void FixG(FlexGrid* g)
{
    trap(QStringLiteral("basLibrary"), QStringLiteral("FixG"), [&] {
        g->setVisible(true);
        if (g->rows() > g->fixedRows() + 1 && g->cols() > 0 && g->textMatrix(g->fixedRows(), 0).isEmpty())
            g->removeItem(g->fixedRows());
    });
}

QString NoneFound()
{
    return QStringLiteral("None Found");
}

void ShowNoneFound(FlexGrid* g)
{
    trap(QStringLiteral("basLibrary"), QStringLiteral("ShowNoneFound"), [&] {
        if (g->rows() <= g->fixedRows())
            g->setRows(g->fixedRows() + 1);
        // The search stops at the last column even if that one is hidden; its width of 0 is then
        // below the need, so the widening below brings it into view.
        int col = g->fixedCols();
        while (col < g->cols() - 1 && g->colHidden(col))
            ++col;
        if (col < g->cols()) {
            g->setTextMatrix(g->fixedRows(), col, NoneFound());
            // Said whole, not cut to a narrow first column ("None Founc").
            const int need = (g->fontMetrics().horizontalAdvance(NoneFound()) + 10) * FlexGrid::TwipsPerPixel;
            if (g->colWidth(col) < need)
                g->setColWidth(col, need);
        }
        g->setVisible(true);
    });
}

void FixGridColWidth(FlexGrid* g, QWidget* screen)
{
    trap(QStringLiteral("basLibrary"), QStringLiteral("FixGridColWidth"), [&] {
        const QFontMetrics fm(screen ? screen->font() : g->font());
        for (int c = 0; c < g->cols(); ++c) {
            if (g->colWidth(c) <= 0)
                continue;
            for (int r = 0; r < g->rows(); ++r) {
                // Pixels become twips before the margin is added: a text 40 pixels wide needs 40 *
                // 15 + 100 = 700 twips.
                const int w = fm.horizontalAdvance(g->textMatrix(r, c)) * FlexGrid::TwipsPerPixel + 100;
                if (w > g->colWidth(c))
                    g->setColWidth(c, w);
            }
        }
    });
}

namespace {
namespace gridroutines {

// Measures a grid again when it is next shown (its tab chosen, its fill
// ended), once.
constexpr const char* kWaiting = "qvWidenWhenShown";

class WidenWhenShown : public QObject {
public:
    explicit WidenWhenShown(FlexGrid* g) : QObject(g), m_grid(g)
    {
        // The property lets one waiter at most stand on a grid, however often the widening is
        // asked for while it is hidden. The grid is the waiter's parent, so a grid destroyed
        // unseen takes it along.
        g->setProperty(kWaiting, true);
        g->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            FlexGrid* g = m_grid;
            // Deletion is deferred because this object's own handler is still running. The filter
            // comes off and the property is cleared before measuring, so that a later call on a
            // hidden grid can install a new waiter.
            deleteLater();
            g->removeEventFilter(this);
            g->setProperty(kWaiting, false);
            // Laid out by now: a grid on a tab has its page's width.
            WidenCutColumns(g);
        }
        return false;
    }

private:
    FlexGrid* m_grid;
};

} // namespace gridroutines
} // namespace

void WidenCutColumns(FlexGrid* g)
{
    // A grid filled before it is shown (or while its fill hides it, or on a
    // tab behind) has no width of its own yet: it is measured once it is shown.
    if (!g->isVisible()) {
        if (!g->property(gridroutines::kWaiting).toBool())
            new gridroutines::WidenWhenShown(g);
        // A grid that is visible again by the next turn of the event loop is measured then. If the
        // waiter has measured it too, the second pass finds nothing more to widen.
        QTimer::singleShot(0, g, [g] {
            if (g->isVisible())
                WidenCutColumns(g);
        });
        return;
    }
    trap(QStringLiteral("basLibrary"), QStringLiteral("WidenCutColumns"), [&] {
        constexpr int tpp = FlexGrid::TwipsPerPixel;
        constexpr int padding = 8; // the cell's margins and a pixel to spare
        // Rounds to the nearest pixel: 1000 twips give 1007 / 15 = 67.
        auto px = [](int twips) { return (twips + tpp / 2) / tpp; };
        int used = 0;
        for (int c = 0; c < g->cols(); ++c)
            used += px(g->colWidth(c));
        int spare = g->viewport()->width() - used;
        // Columns already past the grid's edge scroll sideways: there a
        // column widened to its text hides nothing more.
        const bool scrolls = spare < 0;
        // With no free width and nothing past the edge, any widening would start sideways
        // scrolling.
        if (spare == 0)
            return;
        QFont boldFont = g->font();
        boldFont.setBold(true);
        const QFontMetrics plain(g->font()), bold(boldFont);
        const int rows = std::min(g->rows(), 1000);
        // Free width is handed out from the left until it is gone: with 20 pixels spare, a column
        // wanting 30 gets 20 and the loop ends. In a scrolling grid the spare width is negative
        // and sets no limit.
        for (int c = 0; c < g->cols() && (scrolls || spare > 0); ++c) {
            if (g->colHidden(c))
                continue;
            int widest = 0;
            for (int r = 0; r < rows; ++r) {
                const QString& t = g->cellText(r, c);
                if (t.isEmpty())
                    continue;
                const QFontMetrics& fm = g->cellFontBold(r, c) ? bold : plain;
                widest = std::max(widest, fm.horizontalAdvance(t.trimmed()));
            }
            const int wanted = widest + padding - px(g->colWidth(c));
            const int more = scrolls ? wanted : std::min(wanted, spare);
            // A column wider than its text gives a negative figure here and keeps its width.
            if (more > 0) {
                g->setColWidth(c, (px(g->colWidth(c)) + more) * tpp);
                spare -= more;
            }
        }
    });
}

void MarkFlexGridRow(FlexGrid* g, int row, int firstCol, int lastCol, const QColor& colour)
{
    trap(QStringLiteral("basLibrary"), QStringLiteral("MarkFlexGridRow"),
         [&] { g->setRowBackColor(row, colour, firstCol, lastCol); });
}

bool GridCellKeyDown(FlexGrid* g, int key, Qt::KeyboardModifiers mods)
{
    bool changed = false;
    trap(QStringLiteral("basLibrary"), QStringLiteral("GridCellKeyDown"), [&] {
        const int r = g->row(), c = g->col();
        if (r < g->fixedRows() || c < g->fixedCols())
            return;
        QString t = g->textMatrix(r, c);
        const bool keypad = mods & Qt::KeypadModifier;
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            // Qt's codes for these keys equal the character codes of the capitals and digits, so
            // the key converts directly; without Shift a letter is lowered.
            const QChar ch(key);
            t += (mods & Qt::ShiftModifier) ? ch : ch.toLower();
        } else if (key >= Qt::Key_0 && key <= Qt::Key_9 && !keypad) {
            t += QChar(key);
        } else if (key == Qt::Key_Backspace) {
            if (t.isEmpty())
                return;
            t.chop(1);
        } else if (key == Qt::Key_Period) {
            t += QLatin1Char('.');
        } else if (key == Qt::Key_Space) {
            t += QLatin1Char(' ');
        } else {
            // Digits from the keypad end here too, and the caller is told that nothing changed.
            return;
        }
        g->setTextMatrix(r, c, t);
        changed = true;
    });
    return changed;
}

void RetakeOptionGrid(FlexGrid* g, const QList<OptionLine>& stored)
{
    RetakeInput in;
    QList<int> gridRows; // the grid row of each row handed over
    for (int r = g->fixedRows(); r < g->rows(); ++r) {
        const QString key = g->textMatrix(r, 0);
        if (key.isEmpty())
            continue;
        // The number is the row's place in the list of loaded ids, so it must be taken before the
        // key is appended on the next line.
        in.grid.append({{key, g->textMatrix(r, 1)}, int(in.loadedIds.size())});
        in.loadedIds.append(key);
        gridRows.append(r);
    }
    for (const OptionLine& line : stored) {
        in.storedCells.append({line.key, line.value});
        in.storedIds.append(line.key);
    }
    // Indexes here count the rows handed over, not grid rows: if grid row 2 has no key, index 1
    // means grid row 3.
    in.typed = [&](int i, int c) {
        return c == 1 && g->textMatrix(gridRows[i], 1) != g->cellData(gridRows[i], 1).toString();
    };
    // The comparison reads typed texts and cell data out of the grid, so it has to finish before
    // the grid is cleared.
    const QList<RetakenRow> rows = RetakeRows(in);
    ClearFGrid(g);
    for (const RetakenRow& row : rows) {
        // A value changed here whose option was removed elsewhere has no row
        // a save could write: it goes with its option.
        if (row.stored < 0)
            continue;
        g->addItem(QString());
        const int r = g->rows() - 1;
        g->setTextMatrix(r, 0, row.cells.value(0));
        g->setTextMatrix(r, 1, row.cells.value(1));
        // The data takes the value stored now, even under kept typing: read as 5, typed as 7 and
        // stored now as 6, the cell shows 7 over 6 and still counts as changed.
        g->setCellData(r, 1, in.storedCells[row.stored].value(1));
    }
    FixG(g);
}

void TakeWrittenOptionValues(FlexGrid* g, const QList<int>& written)
{
    for (int r : written) {
        const QString key = g->textMatrix(r, 0).trimmed();
        const QString value = g->textMatrix(r, 1);
        for (int k = g->fixedRows(); k < g->rows(); ++k)
            if (g->textMatrix(k, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                g->setTextMatrix(k, 1, value);
                // With text and data equal, the row no longer counts as typed over.
                g->setCellData(k, 1, value);
            }
    }
}

} // namespace qv
