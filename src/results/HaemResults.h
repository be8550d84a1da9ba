#pragma once
// The sample's one wide haematology row (HaemResults) as the entry screen's
// haematology tab reads and writes it, and the rows around it: the patient's
// standing condition (HaemCondition), the repeat runs, the analyser flags, the
// manual differential, the previous sample for delta checks. Without widgets.
#include "frame/core/CommentEdits.h"
#include "results/DemographicsStore.h"
#include "results/ChemistryDelta.h"
#include "results/basHaematology.h"
#include "db/Sql.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <optional>

namespace qv {

// The sample's HaemResults row: every column as text (NULL reads ""), names in any case.
struct HaemRow {
    HaemRowValues values; // lower-cased column name -> text
    QString text(const QString& column) const { return values.value(column.toLower()); }
    bool isNull(const QString& column) const { return nulls.contains(column.toLower()); }
    bool flag(const QString& column) const; // true when the column holds a non-zero number
    QSet<QString> nulls;                    // lower-cased names of the NULL columns
    QDateTime runDateTime;
    db::Row stored;                         // the row as read, for a save over it
};
// The row of a sample (nullopt without one).
std::optional<HaemRow> LoadHaemRow(qint64 sample, int site = 0);

// The patient's previous haematology sample (same patient, lower number,
// sampled before this sample) with its sample date and its row.
struct PreviousHaem {
    qint64 sample = 0;
    QDate sampleDate;
    HaemRow row;
};
std::optional<PreviousHaem> PreviousHaemSample(const DeltaPatient& p);

// ---- what the tab reads besides the row ----
// The first HaemFlags row of the sample holds a flag text.
bool FirstHaemFlagShown(qint64 sample);
bool HaemRepeatsExist(qint64 sample);
// A stored manual differential: nullopt without one, else its prndiff mark.
std::optional<bool> StoredDifferential(qint64 sample);
// The condition stored for a chart, trimmed: nullopt when none is stored (or
// the chart is empty or longer than ChartWidth, which keeps none), "" for a
// row without words. What the tab read is what its save holds.
std::optional<QString> StoredHaemCondition(const QString& chart);
// The same, "" for none.
QString HaemConditionOf(const QString& chart);
// Sets the hyperchromia mark "+" when the row's he is empty (the MCHC rule is the caller's).
void MarkHyperchromia(qint64 sample);
// MCHC above 36 (a number only) calls for the hyperchromia mark.
bool MchcCallsForHyperchromia(const QString& mchc);

// ---- writes ----
// The result columns the tab writes (the text values of the save).
const QStringList& HaemTextColumns();
// The request and mark flags the tab writes.
const QStringList& HaemFlagColumns();

struct HaemSave {
    qint64 sample = 0;
    bool valid = false;
    // The un-validate button: a stored validation is withdrawn. Without it a
    // save that is not a validation never lowers a stored one (another
    // workstation validated the sample after this screen read it).
    bool withdraw = false;
    QString user;      // Operator
    QDate runDate;     // a new row's RunDate
    QDateTime now;     // a new row's RunDateTime
    // Every value of the tab by column (HaemTextColumns), as it is stored;
    // the ticks (HaemFlagColumns) the tab changed, every tick for a row not
    // yet stored.
    QList<QPair<QString, QString>> texts;
    QList<QPair<QString, bool>> flags;
    // The text columns an existing row takes; the others keep what is stored.
    QSet<QString> changed; // lower-cased names
    // The row as the tab read it (none: the sample had no row then).
    std::optional<db::Row> loaded;
    // lWOC / lWIC empty: a peroxidase / basophil white count stored is
    // emptied (a column already empty is not written).
    bool clearWp = false;
    bool clearWb = false;
    QString chart;
    QString condition;     // trimmed; empty keeps the stored one
    // The chart's condition as the tab read it (StoredHaemCondition): nullopt
    // when none was stored. A condition typed is written only over it.
    std::optional<QString> conditionLoaded;
    // The comment boxes changed, each over the comment as read, stored in the
    // same transaction by `userName`: a comment changed at another
    // workstation refuses the whole save.
    QList<CommentEdit> commentEdits;
    // The locks of those comments as their tabs read them (CheckCommentLocks),
    // checked before anything is written.
    QList<CommentLock> commentLocks;
    QString userName;
};
// The archive copy, the row (with the white-count channels) and the
// condition, in one transaction; nothing when nothing changed. The condition
// typed (not empty, other than the one read) is written only while the
// chart's stored condition is the one the tab read (trimmed; none read and
// one stored meanwhile is a change too): the patient's condition changed,
// added or removed at another workstation refuses the whole save. An existing
// row takes only the results changed (`changed`), the ticks and the
// validation that differ from the row read, each over its value read; who
// saved goes only on a row that changed, and the resend marks (HealthLink,
// cCoag) only where they were set. The validation as read is the row's lock
// (db::RowEdit::lock): a row validated at another workstation after it was
// read, or read validated, takes no result (the un-validate button lifts the
// lock and writes nothing else). A validation validates only while every
// value of the tab is as read. A row read absent is added only while still
// absent. Raises on a failure (nothing stored); db::ChangedElsewhere when the
// row or the condition changed, or the row was validated, at another
// workstation after it was read (a validation refused by one made there
// names the lock).
void SaveHaemRow(const HaemSave& s);
// Whether the save writes the condition: one typed, other than the one read,
// on a chart that can keep one.
bool WritesHaemCondition(const HaemSave& s);

// Save Comment: the row is to be sent again (HealthLink 0; a row not yet sent
// is not written).
void MarkHaemForResend(qint64 sample);
// The ESR button, once the save validated the row: the row printed.
void MarkHaemPrinted(qint64 sample);
// The bad-sample question: the sample's haematology requests deleted.
void DeleteHaemRequests(qint64 sample);

} // namespace qv
