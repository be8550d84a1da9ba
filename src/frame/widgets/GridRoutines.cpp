#include "frame/widgets/GridRoutines.h"
#include "frame/core/ErrorTrap.h"
#include <QFontMetrics>

namespace qv {

void ClearFGrid(FlexGrid* g)
{
    trap(QStringLiteral("basLibrary"), QStringLiteral("ClearFGrid"), [&] {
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

void FixGridColWidth(FlexGrid* g, QWidget* screen)
{
    trap(QStringLiteral("basLibrary"), QStringLiteral("FixGridColWidth"), [&] {
        const QFontMetrics fm(screen ? screen->font() : g->font());
        for (int c = 0; c < g->cols(); ++c) {
            if (g->colWidth(c) <= 0)
                continue;
            for (int r = 0; r < g->rows(); ++r) {
                const int w = fm.horizontalAdvance(g->textMatrix(r, c)) * FlexGrid::TwipsPerPixel + 100;
                if (w > g->colWidth(c))
                    g->setColWidth(c, w);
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
            return;
        }
        g->setTextMatrix(r, c, t);
        changed = true;
    });
    return changed;
}

} // namespace qv
