#pragma once
// Small rules shared by the result records, the dictionaries and the
// interpretation rules: sample numbers typed as text, department prefixes,
// the patient's age for the age bands of the test definitions, and limits as
// the frozen range tables keep them.
#include "frame/core/DefIndex.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QList>
#include <QVariant>
#include <optional>

namespace qv::results {

// A sample number given as text ("123", " 00123 "): its whole number, or nothing
// when the text (blanks around it aside) is not made of digits.
std::optional<qint64> sampleNumber(const QString& text);
// Why a save refuses a text that sampleNumber() does not read as a number.
QString NotASampleNumber(const QString& text);


// The chemistry departments, by the prefix of their table names.
enum class Chemistry { Bio, Imm, End, Bga };
// "Bio", "Imm", "End" or "Bga" in any letter case; raises qv::Error for any other text.
Chemistry chemistry(const QString& discipline);
// The prefix as the table names spell it ("Bio", "Imm", "End", "Bga").
QString prefix(Chemistry d);

// What the age bands of the test definitions are looked up with.
struct Patient {
    bool found = false;        // the sample has a Demographics row
    bool dobKnown = false;     // the row holds a date of birth
    QString sexInitial;        // first letter of the trimmed, upper-cased sex ("" when none)
    int ageDays = 9125;        // age in whole days at the run date; 9125 when unknown
};

// The age in days from a date of birth to the day of analysis: calendar days, a
// result run on the day of birth counts as one day old. Without a run date the
// sample date stands in, then today.
int ageInDays(const QDate& dob, const QDate& runDate, const QDate& sampleDate = {},
              const QDate& today = QDate::currentDate());

// The patient context of a sample from its Demographics row on the given connection.
Patient patientOf(db::Connection& c, qint64 sampleId, const QDate& today = QDate::currentDate());
// The same from a Demographics row already read (DoB, Sex, RunDate, SampleDate).
Patient patientOfRow(const db::Row& r, const QDate& today = QDate::currentDate());

// A limit as the frozen range tables hold it: seven significant digits, the
// precision of the single-precision columns the ranges were always kept in.
// Equal limits give equal values, and the value reads back unchanged from
// either engine, so an index row is found again by equality.


// The single-precision value a result is compared in.
inline float single(double v) { return static_cast<float>(v); }

// A dictionary look-up on the working site: the first column of the first row,
// trimmed (NULL as ""), or `miss` when no row matches. A failure is logged under
// the module and procedure and gives `miss`.
QString firstText(const QString& module, const QString& procedure, const QString& sql, const db::Params& params,
                  const QString& miss);

// The same dictionary look-up for every key of a list, read in one statement
// whatever the list's length: for each key the wanted column of the first row
// one of whose `byColumns` holds it, a row marked in use before any other, as
// the look-up of that key by itself gives it (trimmed, NULL as "", `miss` when
// no row matches). Keys compare as the text columns do, without regard to
// case. Table and column names come from fixed lists in code.
class DefinitionTexts {
public:
    DefinitionTexts(const QString& module, const QString& procedure, const QString& table,
                    const QStringList& byColumns, const QString& wanted, const QStringList& keys, const QString& miss);
    QString text(const QString& key) const;

private:
    qsizetype m_by = 0;
    QString m_miss;
    QList<QList<QVariant>> m_rows; // the by columns, the wanted column, InUse
};

// True for a text that reads as true: "True" in any case or a non-zero number.
bool truthText(const QString& text);

// A validation refused (db::ChangedElsewhere) because the row's validation
// column no longer holds what was read: when the row is validated now, raised
// again as a lock taken, so the user reads that the sample was validated at
// another workstation; any other refusal raised as it was. One read, on the
// refusal road only.
[[noreturn]] void raiseValidationRefusal(db::Connection& c, const db::ChangedElsewhere& refused,
                                         const QString& validColumn = QStringLiteral("Valid"));

// Inside a transaction on c: waits while another workstation's transaction holds
// the same department, sample and test code, and holds them until this
// transaction ends, so that of two workstations storing the first result of a
// code at once the second sees the first's row. On PostgreSQL a
// transaction-scoped advisory lock of the three (the code without regard to
// case, as the tables compare it); SQLite's write transaction (BEGIN IMMEDIATE)
// already admits one writer at a time.
void holdResultCode(db::Connection& c, Chemistry dept, qint64 sampleId, const QString& code);

// Inside a transaction on c that changes several rows of one sample in a results
// or repeats table (validation, frozen ranges): waits while another
// workstation's transaction does the same to that sample's rows of the table and
// holds them until this transaction ends. Two such changes of one sample then
// follow each other instead of locking the rows in different orders, which on
// PostgreSQL ended one of them as a deadlock. SQLite needs nothing (one writer).
void holdSampleRows(db::Connection& c, const QString& table, qint64 sampleId);

// Whether the sample's results in `table` (a results table named by the
// program, never by input) are validated: every one, at least one being
// stored (`every`), or any one.
bool sampleResultsValid(db::Connection& c, const QString& table, qint64 sampleId, bool every);

} // namespace qv::results
