#pragma once
// The requesting sources a sample names, per hospital: GPs (table GPs),
// clinicians (Clinicians) and wards (Wards). Samples store a source's Text;
// the entry screens offer the in-use ones in ListOrder. Each list editor keeps
// its rows as grid cells (SourceListGrid) until the user saves; the save
// writes every row of the grid in one transaction, ListOrder = the row's
// place, so a failure stores nothing.
//
// Print suppression (DisablePrinting): a row per department, code and Type
// ("GP" or "WARD") says that the department's reports are not printed for that
// GP or ward. The table has no hospital column. The printing program reads it.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

// One grid row: its cells in column order.
using SourceRow = QStringList;
// Told the place (1, 2, ...) of each row as it is written.
using SaveProgress = std::function<void(int place)>;

// ---- the grid of a source list, without its widget ----

class SourceListGrid {
public:
    SourceListGrid(int columns, int codeColumn) : m_columns(columns), m_codeColumn(codeColumn) {}

    int columns() const { return m_columns; }
    int codeColumn() const { return m_codeColumn; }

    // The rows read from the table; an empty list is one blank row.
    void load(const QList<SourceRow>& rows);
    const QList<SourceRow>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    const SourceRow& at(int i) const { return m_rows.at(i); }
    QString cell(int r, int c) const;

    // A cell changed in place (an input box's answer).
    void setCell(int r, int c, const QString& text);
    // A toggle cell: `from` becomes `to`, anything else `otherwise`.
    void toggle(int r, int c, const QString& from, const QString& to, const QString& otherwise);
    // Appends a row (padded to the grid's width); the blank row of an empty
    // list (first cell empty) goes.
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
    // Takes a row out for editing; an only row leaves one blank row.
    SourceRow takeOut(int i);
    // Sorts the rows by a column: descending at the first sort after loading,
    // then ascending and descending in turn.
    void sortBy(int col);

    // True from the first edit that "Save" would store until the next load.
    bool changed() const { return m_changed; }
    void setChanged(bool on) { m_changed = on; }

private:
    SourceRow blankRow() const { return SourceRow(m_columns); }

    int m_columns;
    int m_codeColumn;
    QList<SourceRow> m_rows;
    int m_marked = -1;
    bool m_changed = false;
    bool m_nextDescending = true;
};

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
QList<SourceRow> LoadGPs(const QString& hospitalCode);
// Names and addresses go through initial2upper; rows without a code are
// passed over (the list screen names them to the user).
void SaveGPs(const QString& hospitalCode, const QList<SourceRow>& rows, const SaveProgress& progress = {});
bool GPCodeExists(const QString& code, const QString& hospitalCode);

// ---- clinicians: In Use, Code, Title, Fore Name, Surname, Clinician, Ward ----

namespace clin {
enum Column { InUse, Code, Title, ForeName, SurName, Name, Ward, Columns };
}
QString ComposeClinicianName(const QString& title, const QString& foreName, const QString& surName);
QList<SourceRow> LoadClinicians(const QString& hospitalCode);
void SaveClinicians(const QString& hospitalCode, const QList<SourceRow>& rows, const SaveProgress& progress = {});

// ---- wards: In Use, Code, Text, FAX, Printer Address, GP Printing, Ward Rule
// for UWam, Uwam Rule for Pregnenecy ----

namespace ward {
enum Column { InUse, Code, Name, Fax, PrinterAddress, Printing, WardRule, PregnancyRule, Columns };
}
// A null ward rule reads as set, a null pregnancy rule as not set.
QList<SourceRow> LoadWards(const QString& hospitalCode);
void SaveWards(const QString& hospitalCode, const QList<SourceRow>& rows, const SaveProgress& progress = {});
// The trimmed names of the hospital's wards, in or out of use.
QStringList WardNames(const QString& hospitalCode);

// ---- print suppression ----

// "Haematology", "Biochemistry", ... "Semen Analysis", in the order of the list.
const QStringList& PrintingDepartments();
// The departments suppressed for the code of that type ("GP" or "WARD").
QStringList SuppressedDepartments(const QString& code, const QString& type);
// One row for each ticked department, none for the others, of that code and
// type only; one transaction.
void SaveSuppressedDepartments(const QString& code, const QString& name, const QString& type,
                               const QStringList& ticked);

// True when an option's text reads true: "True" or a number other than 0.
bool SourceOptionTrue(const QString& contents);

} // namespace qv
