#pragma once
// The print-validation log: one PrintValidLog row per microbiology sample
// (stored number) and section letter with its validated and printed state,
// who set each and when. Every change of an existing row first copies it into
// PrintValidLogArc with who changed it and when; the copy and the change are
// written together or not at all. Batch entry, the reports and the
// blood-culture screen use these procedures as the sample screen does.
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace qv {

// What UpdatePrintValidLog does with a state: set it (with the user and the
// time), clear it (no user, no time) or leave it as it is.
inline constexpr int LogClear = 0;
inline constexpr int LogSet = 1;
inline constexpr int LogLeave = 2;

// The letter of a section name (any case): URINE U, CANDS D, FOB F,
// ROTAADENO A, REDSUB R, RSV V, CSF C, CDIFF G, OP O, BLOODCULTURE B,
// HPYLORI Y, SEMEN Z; "" for DEMOGRAPHICS, IDENTIFICATION, FAECES and any
// other name.
QString SectionLetter(const QString& section);

// The letter of a tab of the sample screen (1 U, 4 D, 5 F, 6 A, 7 R, 8 V,
// 9 C, 10 G, 11 O, 12 B, 13 Y); "" for the others.
QString GetMicroSection(int tab);

// Sets the section's row: valid and printed each LogSet, LogClear or any
// other value to leave. A section without a letter writes nothing. Raises
// on a database failure, having written nothing.
void UpdatePrintValidLog(qint64 sampleId, const QString& section, int valid, int printed, const QString& user,
                         const QDateTime& now = QDateTime::currentDateTime());

// The validate button of a section: storeResults stores the section's results
// as shown, then the section's validation is set (validating) or cleared in
// the log, in one transaction, so "validated" never stands over results that
// were not stored. Raises on a failure, having written nothing.
void StoreSectionValidation(qint64 sampleId, const QString& section, bool validating, const QString& user,
                            const std::function<void()>& storeResults);

// A section of a sample as the screen read it: validated in the log (its
// letter) and locked with its lock button (its tab), when it was last shown.
struct SectionAsRead {
    qint64 sample = 0;
    int tab = 0;
    QString letter; // "" for a section with no letter
    bool valid = false;
    bool locked = false;
    // Whether the section's lock closes what the save writes; a comment
    // beside the entries the lock closes (the culture's) is closed only by
    // the section's validation.
    bool lockCloses = true;
};
// What a save does to the section: stores its results, or validates or
// withdraws the validation (storing the results shown).
enum class SectionWrite { Results, Validate, Withdraw };
// Inside a save's transaction, before anything is written: the section's log
// row and lock read again (held to the transaction's end where the server
// locks rows), and the save refused with db::ChangedElsewhere when the
// section is closed to it. Results are never written over a validation or a
// lock ("Valid" or "Lock" as the lock taken), a second save after such a
// refusal included; a validation goes only while the section is not
// validated and not locked since it was read, and a withdrawal only while it
// is still validated.
void CheckSectionAsRead(const SectionAsRead& s, SectionWrite how);
// Stores a section's results in one transaction, checked first against the
// section as read (none: unchecked, a save with nothing to write).
void StoreSectionResults(const std::optional<SectionAsRead>& asRead, const std::function<void()>& store);

// Who validated and who printed the section of the letter, and when (names
// trimmed, empty when not done); nothing without a log row.
struct SectionAudit {
    QString validatedBy, printedBy;
    QDateTime validatedAt, printedAt;
};
std::optional<SectionAudit> LoadSectionAudit(qint64 sampleId, QChar letter);

// The section's Valid (a missing value reads 0); false without a row.
bool ValidStatus4MicroDept(qint64 sampleId, const QString& letter);
// The same for the letter of a tab of the sample screen.
bool IsMicroValid(qint64 sampleId, int tab);

} // namespace qv
