#pragma once
// Typed grid cells kept as one text (the state a record compares and paints
// back, EditRecord::bindCustom) and read back whole: each cell is written as
// its length and its text, so a result, name or test stored with a tab or a
// line end stays one cell of its own row. Joining cells with a tab or a line
// end would take such a text for a cell or row boundary and put the typing
// back into the wrong cells, or drop it.
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// Rows of cells as one text: "<cells>;" then "<length>:<text>" for each cell.
inline QString CellsState(const QList<QStringList>& rows)
{
    QString out;
    for (const QStringList& row : rows) {
        out += QString::number(row.size()) + QLatin1Char(';');
        for (const QString& cell : row)
            out += QString::number(cell.size()) + QLatin1Char(':') + cell;
    }
    return out;
}

// The rows of a text CellsState wrote; a text it did not write gives the
// rows read before the first fault (none for an empty text).
inline QList<QStringList> CellsOfState(const QString& state)
{
    QList<QStringList> rows;
    qsizetype at = 0;
    const auto number = [&](QChar end, qsizetype& n) {
        const qsizetype stop = state.indexOf(end, at);
        if (stop < 0)
            return false;
        bool ok = false;
        n = state.mid(at, stop - at).toLongLong(&ok);
        at = stop + 1;
        return ok && n >= 0;
    };
    while (at < state.size()) {
        qsizetype cells = 0;
        if (!number(QLatin1Char(';'), cells))
            break;
        QStringList row;
        for (qsizetype i = 0; i < cells; ++i) {
            qsizetype length = 0;
            if (!number(QLatin1Char(':'), length) || at + length > state.size())
                return rows;
            row.append(state.mid(at, length));
            at += length;
        }
        rows.append(row);
    }
    return rows;
}

} // namespace qv
