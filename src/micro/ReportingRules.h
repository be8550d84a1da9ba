#pragma once
// The rules that decide which antibiotics of a culture are reported: the
// patient categories that forbid an antibiotic (child, pregnant, out-patient),
// the automatic report of a result that matches its panel, the limit of 23
// reported antibiotics per isolate, the oxacillin / MRSA link and the
// gentamicin reminder for baby wards. Widget-free: they work on the rows of
// an isolate's antibiotic grid (AbRow).
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace qv::micro {

// The report mark of an antibiotic: ticked, crossed or not decided.
enum class ReportMark { None, Tick, Cross };

// One row of an isolate's antibiotic grid.
struct AbRow {
    QString name;
    QString rsi;      // "S", "R", "I" or empty
    QString cpo;      // "C", "P", "O" (excluded for the patient) or empty
    QString result;
    QString dateTime; // "dd/MM/yy hh:mm"
    QString user;
    ReportMark report = ReportMark::None;
    // The panel row's values (primary-panel rows only; empty on the others).
    QString autoReport, autoReportIf, autoPriority, listOrder;
    bool forced = false;    // added by hand from the pick list
    bool secondary = false; // added from the secondary panel
};
using AbRows = QList<AbRow>;

// The patient categories that can forbid an antibiotic.
struct PatientCategories {
    bool child = false;
    bool pregnant = false;
    bool outPatient = false; // no test for it yet: always false
};

// The most antibiotics reported for one isolate.
inline constexpr int MaxReported = 23;

// A child: the date of birth is a date and this year minus the year of birth
// is below 15 (calendar years). An empty or unreadable date: an adult.
bool IsChild(const QString& dob, const QDate& today = QDate::currentDate());

// The sample has a comment (any discipline) reading exactly
// "CYSTIC FIBROSIS PATIENT". A failed read counts as no (logged).
bool IsCystic(qint64 sampleId);

// The exclusion of an antibiotic for the patient: "C", "P" or "O", the first
// that applies, or empty. A permission forbids when it holds a value other
// than 1; an empty permission never forbids.
QString ExclusionFlag(const PatientCategories& patient, const QVariant& allowIfChild,
                      const QVariant& allowIfPregnant, const QVariant& allowIfOutPatient);

// The row is reported automatically: undecided, not excluded for the
// patient, its panel allows it and its result is the one that triggers the
// report. An excluded row ("C", "P", "O") is reported only when the user
// answers its question Yes.
bool AutoReportAB(const AbRow& row);
// The automatic report would hold but for the row's exclusion: the screen
// asks the exclusion's question before ticking it.
bool AutoReportAwaitsQuestion(const AbRow& row);

// "Set all R" and "Report all" of the culture tab, and "Report all" of the
// blood-culture screen.
enum class BlockReport { SetAllResistant, ReportAll, ReportEveryRow };
// Applies the block to every named row ("Set all R": the result "R" and a
// tick; "Report all": a tick where there is a result, a cross elsewhere;
// the blood-culture "Report all": a tick), except that an excluded row it
// would newly tick gets a cross. Answers the indexes of those excluded rows,
// for one question before they are ticked.
QList<int> ApplyBlockReport(AbRows& rows, BlockReport block);

// The limit at save, for a grid of at least two rows: more than 23 ticks
// cross the ticked rows of highest priority (rows without one last) down to
// 23; fewer fill up to 23 with undecided rows that meet the automatic report,
// lowest priority first. A crossed row and an excluded one are never ticked
// here. Unless exactly 23 were ticked the rows end up in
// list order (rows without one first). True when more than 23 were ticked,
// for the caller to tell the user.
bool ApplyReportLimit(AbRows& rows);

// The organism after the result of an antibiotic was stepped: "R" for
// oxacillin on "Staphylococcus aureus" gives the MRSA name, anything else
// on the MRSA name gives it back; any other organism stays.
QString OxacillinLink(const QString& newRsi, const QString& antibiotic, const QString& organism);

// The gentamicin reminder before a culture is validated: true when the ward
// is a baby ward and no grid that has antibiotics reports "Gentamicin".
bool GentamicinReminderDue(const QString& ward, const QList<AbRows>& grids);
// The reminder's question.
QString GentamicinQuestion(const QString& ward);

// The question before an excluded antibiotic is reported.
QString ExcludedReportQuestion(const QString& flag, const QString& antibiotic);
// One question for several excluded rows: their names with the exclusion
// they share, "Report A, B on a Child?", or each exclusion's names in turn.
QString ExcludedReportQuestion(const AbRows& rows, const QList<int>& which);
// The name of a report mark set by hand in a grid, as a failure to record it
// is told: "Report Gentamicin", "Do not report Gentamicin".
QString ReportCaption(const QString& antibiotic, bool report);

} // namespace qv::micro
