#pragma once
// The laboratory's logical printer names and the printers they map to (table
// printers: MappedTo, one row per logical name, and PrinterName), as the
// printer list screen edits them. The list keeps the rows as it read them;
// what changed is computed against them, never marked. A save writes only
// the printer names changed, each over the name read, and adds the logical
// names new to the list only while still absent, all in one transaction
// (SavePrinterList): a mapping changed or deleted at another workstation
// meanwhile, or a logical name stored there first, stores nothing and raises
// db::ChangedElsewhere. Rows are never deleted here.
#include "db/GuardedWrite.h"
#include <QHash>
#include <QList>
#include <QString>

namespace qv {

struct PrinterMapping {
    QString MappedTo;
    QString PrinterName;
};

class PrinterList {
public:
    // Reads every mapping in logical-name order and keeps it as read.
    void read();
    // Takes rows as read (the columns MappedTo and PrinterName).
    void load(const QList<db::Row>& rows);

    // The rows shown: as read (trimmed), then as edited and added.
    const QList<PrinterMapping>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    // A new printer name for a shown row.
    void setPrinter(int i, const QString& printer);
    // A row added below the others (upper-cased and trimmed by the caller).
    void add(const QString& mappedTo, const QString& printer);
    // The rows back as read (the changes given up).
    void revert();
    // After a save refused because another workstation changed the list:
    // the mappings read again, with this list's changes on top of them, so
    // that a second save writes knowingly.
    void rereadKeepingChanges();

    // Whether a save would write anything. Computed, never marked.
    bool changed() const { return !edits().isEmpty(); }
    // The writes a save makes: for each logical name on show (upper case,
    // trimmed; of rows sharing one the lowest prevails), its printer name in
    // upper case, written over the name read when it differs from it, or
    // inserted while still absent when the name was not read.
    QList<db::RowEdit> edits() const;

private:
    struct Read {
        QVariant mappedTo;    // as stored: the key the update finds the row by
        QVariant printerName; // as stored: the value the update writes over
    };
    QList<PrinterMapping> m_rows;
    QList<PrinterMapping> m_loaded;
    QHash<QString, Read> m_read; // logical name, upper case and trimmed
};

// Writes the list's edits (PrinterList::edits) in one transaction.
void SavePrinterList(const PrinterList& list);

// The laboratory's printers a user may force an entry screen's reports to
// (InstalledPrinters rows of location "Lab"), by name.
QStringList LaboratoryPrinters();

} // namespace qv
