#pragma once
// The organisms cultured from a sample (isolates) and their bench
// identification tests. The sample screen shows isolates 1 to 4, the
// blood-culture screens 1 to 6; each reads and writes only its own range.
// Widget-free; reads and writes throw on a database failure.
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qv::micro {

struct IsolateEntry {
    QString group, organism, qualifier;
    bool nonReportable = false;
};

// A row as a screen read it, for a later save over it: column (named as in
// the code) to the value read, NULL kept as NULL.
using LoadedValues = QHash<QString, QVariant>;

// The stored isolates of the sample numbered first..last, by number.
QMap<int, IsolateEntry> LoadIsolates(qint64 sampleId, int first, int last);
// The same rows as read (OrganismGroup, OrganismName, Qualifier, NonReportable,
// Valid).
QMap<int, LoadedValues> LoadIsolateRows(qint64 sampleId, int first, int last);
IsolateEntry IsolateEntryOf(const LoadedValues& row);

// The two entries show the same isolate (texts trimmed; a stored blank
// non-reportable mark reads as not set).
bool SameIsolate(const IsolateEntry& a, const IsolateEntry& b);

// Stores isolate n as shown with the user; an empty group deletes the
// isolate and its sensitivities.
void SaveIsolate(qint64 sampleId, int isolate, const IsolateEntry& entry, const QString& user);

// Deletes the isolate's sensitivities and then the isolate, together.
void DeleteIsolate(qint64 sampleId, int isolate);
// The same while the isolate still holds what was read (`loaded`; none: still
// not stored), its validation included, and no sensitivity of it was validated since it was
// read (`validatedAtLoad`: the antibiotic codes, db::boundKey, validated
// then); db::ChangedElsewhere when it was changed or deleted meanwhile, with
// the validation as the lock taken when one was taken.
void DeleteIsolate(qint64 sampleId, int isolate, const std::optional<LoadedValues>& loaded,
                   const QSet<QString>& validatedAtLoad);

// True when isolate n is stored.
bool IsolateStored(qint64 sampleId, int isolate);

// Renames the stored "Staphylococcus aureus" isolates (first..last) whose
// stored oxacillin result is "R" to "Staphylococcus aureus (MRSA)"; answers
// the renamed isolate numbers.
QList<int> AdjustOrganism(qint64 sampleId, int first, int last);

// The texts of a Lists type, in list order.
QStringList ListTexts(const QString& listType);
// The text of a Lists row of that type whose code is the text; empty when none.
QString ListTextForCode(const QString& listType, const QString& code);
// The organisms of a group: for "Negative Results" those of the site, for
// any other group those of every site; in list order.
QStringList OrganismNames(const QString& group, const QString& site);
// The name of the organism with that code; empty when none.
QString OrganismNameForCode(const QString& code);

// The E. coli O157 comment is due: the option text is set, the organism
// names an E. coli O157 and the comment does not hold the text yet.
bool EColiCommentDue(const QString& optionText, const QString& organism, const QString& comment);

// ---- identification tests

struct IdentEntry {
    QString gram, zn, wetPrep, indole, coagulase, catalase, oxidase, reincubation, notes;
    // At least one of the nine tests holds more than blanks.
    bool saveable() const;
};

// The stored identification tests of isolates first..last, by number.
QMap<int, IdentEntry> LoadIdent(qint64 sampleId, int first, int last);
// Stores the isolate's tests with the user, or deletes the row when none
// holds more than blanks.
void SaveIdent(qint64 sampleId, int isolate, const IdentEntry& entry, const QString& user);
// The stored rows of isolates first..last as read (the nine tests), by number.
QMap<int, LoadedValues> LoadIdentRows(qint64 sampleId, int first, int last);
IdentEntry IdentEntryOf(const LoadedValues& row);

// An isolate's tests as shown, and its row as the screen read it (none: no
// row then).
struct IdentEdit {
    IdentEntry shown;
    std::optional<LoadedValues> loaded;
};
// Stores the tests of every isolate given in one transaction: of a row read,
// only the tests changed, each over the value read, with the user; a row
// whose tests were all emptied is deleted while it still holds what was
// read; a row not read is added (while still absent) when a test holds more
// than blanks. Nothing changed sends nothing. A row changed or deleted at
// another workstation meanwhile raises db::ChangedElsewhere and nothing is
// stored. `written` (when given) receives each isolate's row as now stored.
void SaveIdents(qint64 sampleId, const QMap<int, IdentEdit>& entries, const QString& user,
                QMap<int, std::optional<LoadedValues>>* written = nullptr);
// Who saved the identification tests: the user of the lowest isolate's row; empty without one.
QString IdentSavedBy(qint64 sampleId);

// The next value of a click-cycled box.
QString NextZN(const QString& text);
QString NextIndole(const QString& text);
// Coagulase, catalase, oxidase (tag "Coa", "Cat", "Oxi") and reincubation ("Rei").
QString ClickMe(const QString& text, const QString& tag);

} // namespace qv::micro
