#pragma once
// The requesting sources a sample names, per hospital: GPs (table GPs),
// clinicians (Clinicians) and wards (Wards). Samples store a source's Text;
// the entry screens offer the in-use ones in ListOrder. Each list editor keeps
// its rows as grid cells (SourceListGrid) until the user saves, with each row
// as it was loaded; the save writes only the rows changed since, each only
// its changed columns over the values loaded, in one transaction, so a failure
// or a row changed or deleted at another workstation meanwhile stores
// nothing. ListOrder is written only when the user put the rows in another
// order; a row added goes below the stored ones.
//
// Print suppression (DisablePrinting): a row per department, code and Type
// ("GP" or "WARD") says that the department's reports are not printed for that
// GP or ward. The table has no hospital column. The printing program reads it.
#include "db/GuardedWrite.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qv {

// One grid row: its cells in column order.
using SourceRow = QStringList;
// Told the place (1, 2, ...) of each row as it is written.
using SaveProgress = std::function<void(int place)>;
// A row's columns as read from its table (column -> value as read).
using StoredSource = QHash<QString, QVariant>;

// How a list's grid is stored: the table, and for each grid column that is
// stored, its table column and the value a cell stores (a word turned into
// 1 or 0, a name proper-cased). The code column is the key with HospitalCode.
struct SourceTable {
    struct Column {
        int cell;
        QString column;
        std::function<QVariant(const QString& cell)> store;
    };
    QString table;
    QList<Column> columns;
};
const SourceTable& GPTable();
const SourceTable& ClinicianTable();
const SourceTable& WardTable();

// ---- the grid of a source list, without its widget ----

class SourceListGrid {
public:
    SourceListGrid(int columns, int codeColumn) : m_columns(columns), m_codeColumn(codeColumn) {}

    int columns() const { return m_columns; }
    int codeColumn() const { return m_codeColumn; }

    // The rows read from the table, each with its stored values (`stored`
    // in the same order; empty for rows with nothing stored behind them); an
    // empty list is one blank row.
    void load(const QList<SourceRow>& rows, const QList<StoredSource>& stored = {});
    const QList<SourceRow>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    const SourceRow& at(int i) const { return m_rows.at(i); }
    QString cell(int r, int c) const;

    // A cell changed in place (an input box's answer).
    void setCell(int r, int c, const QString& text);
    // A toggle cell: `from` becomes `to`, anything else `otherwise`.
    void toggle(int r, int c, const QString& from, const QString& to, const QString& otherwise);
    // Appends a row (padded to the grid's width); the blank row of an empty
    // list (first cell empty) goes. The row taken out last, added back with
    // its code, is that stored row again, not a new one.
    void append(const SourceRow& row);
    // The row with the code in the code column, from the top; -1 when none.
    int find(const QString& code) const;

    // The rows that a save passes over for want of a code, by index. A row
    // holding nothing but the words of wordColumns (toggles, "Click To View")
    // is the blank row of an empty list and is not counted.
    QList<int> codelessRows(const QList<int>& wordColumns) const;

    // Marks the row (the yellow of the row clicked last); -1 clears it.
    void mark(int i);
    int marked() const { return m_marked; }
    // Moves a row one place; its new index, or -1 at the top / bottom.
    int moveUp(int i);
    int moveDown(int i);
    // Takes a row out for editing; an only row leaves one blank row. The
    // stored row stays as it is: taking out alone is nothing to save.
    SourceRow takeOut(int i);
    // Sorts the rows by a column: descending at the first sort after loading,
    // then ascending and descending in turn. The sorted order is saved.
    void sortBy(int col);

    // Whether Save has anything to store: a cell differs from what was
    // loaded, a row was added, or the stored rows stand in another order; a
    // row without a code holding more than the words of `wordColumns` (which
    // Save cannot store) counts too. Computed, never marked.
    bool changed() const;
    void setWordColumns(const QList<int>& columns) { m_wordColumns = columns; }
    // The rows Save cannot store for want of a code, changed or added here, by index.
    QList<int> unsavedRows() const;
    // The rows given up: back as loaded.
    void revert();

    // The writes a save makes to `t` for the hospital: each stored row with
    // a changed cell, only its changed columns over their values as read;
    // ListOrder (the row's place) only on rows whose place the user changed
    // by moving or sorting; each row added, to be inserted while still
    // absent, below the stored rows. Rows without a code are not written.
    QList<db::RowEdit> edits(const SourceTable& t, const QString& hospitalCode) const;
    // After the edits were stored: the rows as they stand are the rows loaded.
    void saved(const QList<db::RowEdit>& written);
    // After a save refused because another workstation changed the list
    // meanwhile: the rows as stored now (`rows` and `stored`, as the list's
    // load reads them) become the rows loaded, and the user's changes go back
    // on top (RetakeRows): a cell the user changed keeps its typing, every
    // other cell shows the stored value; a row changed here and deleted
    // elsewhere stays, to be stored again; an untouched row deleted elsewhere
    // leaves; a code added here and stored there first stands for that row,
    // as typed; rows stored meanwhile join; the user's order is kept when
    // they moved or sorted the rows, a row added back stays at the end; the
    // row taken out for editing, added back, takes the values stored now in
    // the cells it brings back as they were loaded. A second Save then writes
    // the typing knowingly.
    void retake(const QList<SourceRow>& rows, const QList<StoredSource>& stored);

private:
    struct Loaded {
        SourceRow cells;
        StoredSource stored;
    };
    SourceRow blankRow() const { return SourceRow(m_columns); }
    bool reordered() const;
    bool unsavable(int i) const;

    int m_columns;
    int m_codeColumn;
    QList<SourceRow> m_rows;
    // Per grid row: the index of its row in m_loaded, -1 for a row added.
    QList<int> m_origin;
    QList<Loaded> m_loaded;
    // Rows taken out and added back: they go to the end without counting as a move.
    QList<int> m_readded;
    int m_takenOut = -1;
    // The row taken out as it was loaded when taken out, where another
    // workstation changed it since (a refused save took the list again): a
    // cell added back as it was then takes the value stored now.
    std::optional<SourceRow> m_takenOutAsLoaded;
    QList<int> m_wordColumns;
    int m_marked = -1;
    bool m_nextDescending = true;
};

// Writes a grid's edits (SourceListGrid::edits) in one transaction; raises
// db::ChangedElsewhere, storing nothing, when a row was changed or deleted at
// another workstation meanwhile or a code added here was stored there first.
void SaveSourceEdits(const QList<db::RowEdit>& edits, const SaveProgress& progress = {});

// ---- GPs: Code, In Use, GP Name, Addr, Addr, Title, ForeName, SurName,
// Phone, FAX, Practice, C/F, Healthlink, MC Number, GP Printing ----

namespace gp {
enum Column {
    Code, InUse, Name, Addr0, Addr1, Title, ForeName, SurName, Phone, Fax, Practice, Compiled, HealthLink,
    MCNumber, Printing, Columns
};
}
// Title, forename and surname, one blank between each (an empty part keeps its blank).
QString ComposeGPName(const QString& title, const QString& foreName, const QString& surName);
QList<SourceRow> LoadGPs(const QString& hospitalCode, QList<StoredSource>* stored = nullptr);
// Names and addresses typed are stored through initial2upper (GPTable).
bool GPCodeExists(const QString& code, const QString& hospitalCode);

// ---- clinicians: In Use, Code, Title, Fore Name, Surname, Clinician, Ward ----

namespace clin {
enum Column { InUse, Code, Title, ForeName, SurName, Name, Ward, Columns };
}
QString ComposeClinicianName(const QString& title, const QString& foreName, const QString& surName);
QList<SourceRow> LoadClinicians(const QString& hospitalCode, QList<StoredSource>* stored = nullptr);

// ---- wards: In Use, Code, Text, FAX, Printer Address, GP Printing, Ward Rule
// for UWam, Uwam Rule for Pregnenecy ----

namespace ward {
enum Column { InUse, Code, Name, Fax, PrinterAddress, Printing, WardRule, PregnancyRule, Columns };
}
// A null ward rule reads as set, a null pregnancy rule as not set.
QList<SourceRow> LoadWards(const QString& hospitalCode, QList<StoredSource>* stored = nullptr);
// The trimmed names of the hospital's wards, in or out of use.
QStringList WardNames(const QString& hospitalCode);

// ---- print suppression ----

// "Haematology", "Biochemistry", ... "Semen Analysis", in the order of the list.
const QStringList& PrintingDepartments();
// The departments suppressed for the code of that type ("GP" or "WARD").
QStringList SuppressedDepartments(const QString& code, const QString& type);
// One row for each ticked department, none for the others, of that code and
// type only; one transaction. Given the departments ticked as the list was
// read (`asLoaded`), only the departments whose tick changed since are
// written: another workstation's tick on the others stays.
void SaveSuppressedDepartments(const QString& code, const QString& name, const QString& type,
                               const QStringList& ticked, const std::optional<QStringList>& asLoaded = std::nullopt);

// True when an option's text reads true: "True" or a number other than 0.
bool SourceOptionTrue(const QString& contents);

} // namespace qv
