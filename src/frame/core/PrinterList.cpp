/*
 * Holds the printer mappings as an editable list and works out what must be written back to the
 * printers table. Loading keeps two further copies: the trimmed rows, for undoing edits, and the
 * raw database values by upper-cased mapping, for finding differences. Saving and rereading both
 * rely on that comparison, so an unchanged list yields no edits.
 */
#include "frame/core/PrinterList.h"
#include "db/Transaction.h"
#include <QStringList>

namespace qv {

namespace printerlist {

QString upper(const QString& s)
{
    return s.trimmed().toUpper();
}

} // namespace printerlist

void PrinterList::read()
{
    load(db::rows(0, QStringLiteral("SELECT MappedTo, PrinterName FROM printers ORDER BY MappedTo")));
}

void PrinterList::load(const QList<db::Row>& rows)
{
    m_rows.clear();
    m_read.clear();
    for (const db::Row& r : rows) {
        const QString mapped = r[QStringLiteral("MappedTo")].trimmed();
        m_rows.append({mapped, r[QStringLiteral("PrinterName")].trimmed()});
        // The values stay as read, blanks and case included, because edits() hands them on as the
        // row's key and old value.
        m_read.insert(printerlist::upper(mapped),
                      {r[QStringLiteral("MappedTo")].value(), r[QStringLiteral("PrinterName")].value()});
    }
    m_loaded = m_rows;
}

void PrinterList::setPrinter(int i, const QString& printer)
{
    if (i >= 0 && i < m_rows.size())
        m_rows[i].PrinterName = printer;
}

void PrinterList::add(const QString& mappedTo, const QString& printer)
{
    m_rows.append({mappedTo, printer});
}

void PrinterList::revert()
{
    m_rows = m_loaded;
}

void PrinterList::rereadKeepingChanges()
{
    // The edits must be taken before read(), which replaces both the rows and the values they are
    // compared with.
    const QList<db::RowEdit> mine = edits();
    read();
    for (const db::RowEdit& e : mine) {
        const QString mapped = printerlist::upper(e.key.first().second.toString());
        const QString printer = e.changes.first().now.toString();
        bool found = false;
        for (PrinterMapping& m : m_rows)
            if (printerlist::upper(m.MappedTo) == mapped) {
                m.PrinterName = printer;
                found = true;
            }
        // A mapping no longer in the table comes back as a new row, so the user's change is kept
        // and edits() reports it as an insert.
        if (!found)
            add(mapped, printer);
    }
}

QList<db::RowEdit> PrinterList::edits() const
{
    QStringList order;
    QHash<QString, QString> printerOf;
    for (const PrinterMapping& m : m_rows) {
        const QString mapped = printerlist::upper(m.MappedTo);
        if (mapped.isEmpty())
            continue; // the empty row of an empty list is no mapping
        if (!printerOf.contains(mapped))
            order.append(mapped);
        // When a mapping occurs twice, the later printer wins but the first one's place in the
        // order stays.
        printerOf.insert(mapped, printerlist::upper(m.PrinterName));
    }
    QList<db::RowEdit> out;
    for (const QString& mapped : order) {
        const QString now = printerOf.value(mapped);
        const auto was = m_read.constFind(mapped);
        // A mapping that was not read becomes a new row, with a null old value.
        if (was == m_read.cend()) {
            db::RowEdit e{QStringLiteral("printers"), {{QStringLiteral("MappedTo"), mapped}}};
            e.existed = false;
            e.set(QStringLiteral("PrinterName"), QVariant(), now);
            out.append(e);
            continue;
        }
        // Both sides are trimmed and upper-cased, so "hp1 " read and "HP1" now count as equal and
        // nothing is written.
        if (printerlist::upper(was->printerName.toString()) == now)
            continue;
        db::RowEdit e{QStringLiteral("printers"), {{QStringLiteral("MappedTo"), was->mappedTo}}};
        e.set(QStringLiteral("PrinterName"), was->printerName, now);
        out.append(e);
    }
    return out;
}

QStringList LaboratoryPrinters()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT PrinterName FROM InstalledPrinters WHERE Location = ? "
                                                       "ORDER BY PrinterName"),
                                     {QStringLiteral("Lab")}))
        out.append(r[QStringLiteral("PrinterName")].toString());
    return out;
}

void SavePrinterList(const PrinterList& list)
{
    const QList<db::RowEdit> edits = list.edits();
    db::saveEdits(db::Cnxn(0), edits);
}

} // namespace qv
