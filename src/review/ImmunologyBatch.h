#pragma once
// Batch entry on the immunology bench over a run of sample numbers: the
// autoimmune panel (ANA, ASMA, AMA, GPC) of the samples that have one of them
// on order, stored unvalidated with the requests taken off; and the HIV screen,
// one "Neg" or "Pos" per number, stored validated under option HIVCODE.
// Numbers are general-laboratory sample numbers as stored, both ends included.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

namespace qv::review {

// The panel's codes in their column order.
const QStringList& autoimmuneCodes();

struct AutoimmuneCell {
    QString result;      // as stored, blank when there is none
    bool valid = false;  // a validated result, which the batch never changes
    bool requested = false;
    // The result row as listed: whether there was one, and its Result and
    // Valid as read. A save writes over these, never over a row changed since.
    bool hasRow = false;
    QVariant resultRead;
    QVariant validRead;
};

struct AutoimmuneRow {
    qint64 sampleId = 0;
    QString name;        // trimmed; blank without demographics
    std::array<AutoimmuneCell, 4> cells; // in autoimmuneCodes() order
};

// The samples from `from` to `to` with a request of a panel code, by number,
// with their stored panel results. Raises on a database failure.
QList<AutoimmuneRow> autoimmuneRows(qint64 from, qint64 to);

// The trimmed text of the "IR" code list entry of that code, if there is one.
std::optional<QString> immunologyResultText(const QString& code);

struct AutoimmuneEntry {
    qint64 sampleId = 0;
    QString code;
    QString result;
    AutoimmuneCell listed; // the cell as listed (no row by default)
};

struct AutoimmuneSaved {
    int stored = 0;
};

// Stores each entry with a non-blank result in one transaction: its result
// written over the row as listed (unvalidated, unprinted, the user's code as
// operator, sample type "S", the server's date and time), or added while there
// is still none, then its request removed. A result changed, validated, added
// or removed at another workstation since it was listed raises
// db::ChangedElsewhere naming "<sample> <code>", with nothing stored. Raises
// on a database failure, with nothing stored.
AutoimmuneSaved saveAutoimmune(const QList<AutoimmuneEntry>& entries, const QString& userCode);

// The most numbers one HIV batch lists: a mistyped range would otherwise list
// (and store) a row for every number in between.
constexpr qint64 kHivBatchMost = 1000;

// Why the range cannot be listed, or empty when it can: both numbers, the
// first below the second, not more than kHivBatchMost numbers, and a test code
// in option HIVCODE to store under.
QString hivRangeRefusal(const std::optional<qint64>& from, const std::optional<qint64>& to);
// Said when option HIVCODE is empty.
QString hivNoCode();


struct HivRow {
    qint64 sampleId = 0;
    QString chart, name;               // trimmed; blank without demographics
    bool hasDemographics = false;
    std::optional<QString> stored;     // the result already stored under HIVCODE
};

// Every number of the range with its patient and any stored HIV result. The
// range must pass hivRangeRefusal(). Raises on a database failure.
QList<HivRow> hivRows(qint64 from, qint64 to);

struct HivEntry {
    qint64 sampleId = 0;
    QString result; // "Neg" or "Pos"
};

struct HivSaved {
    QList<qint64> stored;
    QList<qint64> noDemographics;    // not a registered sample: nothing stored
};

// Stores the results in one transaction, validated and unprinted, under option
// HIVCODE with today's run date and the user's code as operator. The numbers
// given were listed without a result: one whose result another workstation
// stored since raises db::ChangedElsewhere naming the number, with nothing
// stored. A number without demographics gets none.
// Raises when HIVCODE is empty or on a database failure, with nothing stored.
HivSaved saveHiv(const QList<HivEntry>& entries, const QString& userCode);

} // namespace qv::review
