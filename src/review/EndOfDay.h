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
#include <QVariant>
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
    // Each listed result as read, by its code (trimmed): what a block
    // validation holds it to.
    QHash<QString, QVariant> shown;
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

// Validates the result rows of each sample in the department: `Valid` = 1 and
// `Operator` = userCode. Samples in the given order, each
// committed at once, so a failure leaves the samples before it validated and
// raises. A sample text that is no sample number (an empty list's blank row) is
// passed over without a statement.
// What is validated is what was listed: only the sample's listed results are
// validated (one of another test or day, or stored in a blank cell since, was
// never shown and stays as it is); a sample one of whose listed results no
// longer holds the value shown is not validated at all (its number is
// answered), and a result validated at another workstation since keeps who
// validated it.
QStringList blockValidate(EodDept dept, const QList<EodRow>& listed, const QString& userCode);
// How far a block validation went, filled as it goes, so that a failure
// part-way can be told: the samples validated and those refused as changed,
// in order, and how many of the rows given were reached (the failing one not
// counted).
struct EodBlockRun {
    QStringList validated;
    QStringList changed;
    int reached = 0;
};
void blockValidate(EodDept dept, const QList<EodRow>& listed, const QString& userCode, EodBlockRun& run);
// The same for samples named by number alone: every result of each, whatever
// its date or test, as stored now.
void blockValidate(EodDept dept, const QStringList& sampleIds, const QString& userCode);
// The refusal of the samples a block validation passed over; with
// `listReadAgain` the screen shows the list as stored after it.
QString blockChangedText(const QStringList& samples, bool listReadAgain = false);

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

// Writes fields at character columns (1 = the left edge) on one line: a field
// whose column the text before it has reached starts one blank after that
// text instead, so no field is cut or run into the next and a row stays one
// line (the fields after it move right with it).
class ColumnLine {
public:
    void at(int column, const QString& text);
    QString line() const { return m_line; }
    QStringList lines() const { return {m_line}; }

private:
    QString m_line;
};

// The printed cells of one grid row (row 0 the heading): the sample, name,
// date of birth, the ward's code ("Ward" on the heading), the clinician's
// code ("Clin"), then every cell from the sixth column on.
QStringList listingCells(const QStringList& cells, bool heading, const ListingCodes& codes);
// The listing's columns for its printed rows: sample at 1, name at 10, date
// of birth at 30, ward at 41, clinician at 48, then the cells from the sixth
// on from 54, each five characters wide and a blank; a column moves right
// where a longer text of the column before it needs the room (a nine-digit
// sample, a long name, a result of more than five characters).
QList<int> listingColumns(const QList<QStringList>& printedRows);
// The one printed line of a row's printed cells at the listing's columns.
QString listingLine(const QStringList& printedCells, const QList<int>& columns);
// One row alone on the listing's columns for it (a list of one row).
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
