#pragma once
// The end-of-day lists of biochemistry, immunology and endocrinology: the
// department's end-of-day tests (definitions with `Eod` set) as columns, one row
// per sample with results of those tests on the day, and block validation of a
// run of listed samples. Reads only BioResults/ImmResults/EndResults, their test
// definitions and Demographics; block validation writes `Valid` and `Operator`
// of the department's result rows and nothing else.
//
// Also the external list: the referred tests (ExtResults) sent on one day.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::review {

enum class EodDept { Biochemistry, Immunology, Endocrinology };

// "Bio", "Imm" or "End": the prefix of the department's tables.
QString eodPrefix(EodDept dept);
// The department's results table ("BioResults", ...), from this fixed list only.
QString eodResultsTable(EodDept dept);
// Columns before the first test column: six with "Gp" on biochemistry, else five.
int eodPatientColumns(EodDept dept);
// The patient columns' headings, "Run #" first.
QStringList eodPatientHeadings(EodDept dept);
// The printout's title before the date ("End of day report for ", ...).
QString eodListingTitle(EodDept dept);

struct EodRow {
    QString sampleId;
    QString name;
    QString dob; // dd/MM/yyyy, empty when not known
    QString ward;
    QString clinician;
    QString gp;
    QStringList results; // one per test column, blank when the sample has none
};

struct EodList {
    QStringList tests; // the test columns' headings (short names), in column order
    QList<EodRow> rows;
    // No test of the department has its end-of-day switch set: nothing was read
    // beyond the definitions ("No Tests Chosen!").
    bool noTests() const { return tests.isEmpty(); }
    // The row's cells in grid order: patient columns, then the test cells.
    QStringList cells(EodDept dept, int row) const;
};

// The list of one day: the department's end-of-day tests and the results of the
// day (biochemistry by `RunTime`, the others by `RunDate`, each over the whole
// day) of the samples that have any, ordered by sample. Biochemistry gives one
// column per short name, filled from the first code of that name only; the other
// two give one column per code, a shared short name heading each of them. A
// result whose sample has no Demographics row is listed with empty patient
// cells. Raises on a database failure.
EodList readEndOfDay(EodDept dept, const QDate& day);

// The grid rows of a block from the current row and the selection's end row:
// every data row from the smaller to the larger, ascending, whichever way the
// selection was dragged (the heading row 0 is never part of it).
QList<int> blockRows(int currentRow, int selectionEndRow);

// Validates every result row of each sample in the department, whatever its date
// or test: `Valid` = 1 and `Operator` = userCode. Samples in the given order, each
// committed at once, so a failure leaves the samples before it validated and
// raises. A sample text that is no sample number (an empty list's blank row) is
// passed over without a statement.
void blockValidate(EodDept dept, const QStringList& sampleIds, const QString& userCode);

// ---- the printed listing ----

// Ward and clinician codes for the listing, read once: a ward text matches the
// first ward (in list order) whose `Text` or `Code` equals it, a clinician text
// the first clinician whose `Text` equals it, both without regard to case or
// outer blanks. Unknown texts give "".
class ListingCodes {
public:
    static ListingCodes read();
    QString wardCode(const QString& wardText) const;
    QString clinicianCode(const QString& clinicianText) const;
    void addWard(const QString& code, const QString& text);
    void addClinician(const QString& code, const QString& text);

private:
    QHash<QString, QString> m_wards;
    QHash<QString, QString> m_clinicians;
};

// A text cut or padded with blanks to exactly `width` characters.
QString fixedWidth(const QString& text, int width);

// Writes fields at character columns (1 = the left edge); a field whose column
// the line has already passed starts a new line at that column.
class ColumnLine {
public:
    void at(int column, const QString& text);
    QStringList lines() const;

private:
    QStringList m_done;
    QString m_line;
};

// The printed lines of one grid row (row 0 the heading): sample at 1, name at 10,
// date of birth at 30, the ward's code at 41 ("Ward" on the heading), the
// clinician's code at 48 ("Clin"), then every cell from the sixth column on,
// five characters each, from 54. One grid row can give two lines when a text
// runs past the next field's column.
QStringList listingLines(const QStringList& cells, bool heading, const ListingCodes& codes);

// ---- the external list ----

struct ExtRow {
    QString sampleId;
    QString patName;
    QString analyte;
    QString gp;
    QString ward;
    QString result;
    QString retDate; // dd/MM/yyyy HH:mm, empty when not returned
    QStringList cells() const;
};

QStringList extHeadings();

// The referred tests sent on the day (00:00:00 up to the next midnight) with
// their sample's Demographics row, ordered by sample. Raises on failure.
QList<ExtRow> readExternalDay(const QDate& day);

// "Total records found: n".
QString extTotalCaption(int count);
// The title of the print and the export: "External End of Day report for "
// and the listed day as dd/mmm/yyyy.
QString extTitle(const QDate& listedDay);
// One printed line of a grid row: sample 10, name 20, test 35, GP 20, ward 18,
// each cut or padded, joined by "|" (result and return date are not printed).
QString extPrintLine(const QStringList& cells);

} // namespace qv::review
