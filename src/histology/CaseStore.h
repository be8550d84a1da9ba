#pragma once
// What the histology and cytology case screen reads and writes for a case
// (stored number and case year, CaseNumbers.h): the case's Demographics row
// (with its case year HYear), the report row of HistoResults or CytoResults,
// the case's comments (Observations: "Demographic", "Histology", "Cytology")
// and the validation marks histovalid / cytovalid of Demographics.
//
// A save button's steps (demographics, report, comments, recent case) are one
// CaseSave, written in one transaction: a failure leaves every row as it was.
#include "histology/CaseNumbers.h"
#include "histology/HistoWork.h"
#include "frame/core/CommentEdits.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace qv {

// ---- demographics ----

// The Demographics row of a case as the screen shows it.
struct CaseDemographicsRow {
    QString HYear;
    QString Chart, PatName, Age, Sex; // Sex as stored
    QDateTime DoB;                    // invalid when not given
    QString Addr0, Addr1, Ward, Clinician, GP, ClDetails, Hospital;
    QDateTime SampleDate, RecDate, RunDate; // invalid when not a date
    std::optional<bool> RooH;              // not stored: the screen keeps its choice
    bool Valid = false;
};
std::optional<CaseDemographicsRow> LoadCaseDemographics(qint64 stored);

// A typed time as the demographics saves read it (ReadTimeBox): none (nothing
// typed, or the untouched mask "__:__"), a valid hh:mm, or anything else.
enum class TimeBoxState { None, Valid, Invalid };
TimeBoxState ClassifyTime(const QString& text);

// What the screen stores for a case.
struct CaseDemographics {
    qint64 SampleID = 0;
    QString HYear;
    QString PatName, Age, Sex; // Sex: "M", "F" or ""
    QDate RunDate, DoB;        // DoB invalid: NULL
    QString Addr0, Addr1, Ward, Clinician, GP, ClDetails, Hospital, Chart;
    bool RooH = true;
    QDate SampleDate;
    QString SampleTime; // as typed in the masked box
    QDate RecDate;
    QString RecTime;
};
// The stored sample time: the date, with the typed time when it is valid.
QDateTime CaseSampleDateTime(const CaseDemographics& e);
// The stored received time: with a valid received time, the received date when
// it is after the sample date, else the sample date, with that time; without
// one, the received date with the time now (to the minute).
QDateTime CaseRecDateTime(const CaseDemographics& e, const QDateTime& now);

// The checks of the demographics save, in order: no case number, then (with a
// name) no ward or ward "GP" without a GP, then the order of the dates. The
// message to show, or "" when the details may be stored. The sex question is
// asked by the screen before these.
QString CaseDemographicsRefusal(const QString& caseNumberText, const CaseDemographics& e);

// ---- reports ----

struct HistoReport {
    QString histocomment;
    std::array<QString, 6> nature; // specimens A to F
    QString historeport;
    bool ncri = false;
    QDateTime ValidDate;           // invalid when not validated
    QString UserName;
};
struct CytoReport {
    QString cytocomment;
    std::array<QString, 4> nature; // specimens A to D
    QString cytoreport;
    std::optional<bool> ncri;      // not stored: the tick stays as it was
    QDateTime ValidDate;
    QString UserName;
};
std::optional<HistoReport> LoadHistoReport(qint64 stored, const QString& year);
std::optional<CytoReport> LoadCytoReport(qint64 stored, const QString& year);

// The validation marks of the case's Demographics row (of that number and year).
struct CaseValidity {
    bool histovalid = false;
    bool cytovalid = false;
};
CaseValidity LoadCaseValidity(qint64 stored, const QString& year);
// The same marks from the Demographics row the case's load has just read (by
// SampleID): no statement when the row is that number's. A row of that number
// but another year holds no marks of the case; a row of another number (or
// none) leaves the marks to be read.
CaseValidity CaseValidityOf(const std::optional<db::Row>& demographics, qint64 stored, const QString& year);

// ---- comments ----

struct CaseComments {
    QString demographic, histology, cytology;
};
// Every run of line breaks becomes one; empty comments stay empty.
CaseComments LoadCaseComments(qint64 stored);

// ---- the rows of a case as the screen loads them ----

// Each row as read; none where the case has none.
struct CaseRows {
    std::optional<db::Row> demographics;         // Demographics by SampleID
    std::optional<db::Row> report;               // HistoResults or CytoResults by (SampleID, Hyear)
    QHash<QString, db::Row> comments;            // Observations by discipline in lower case
};
// The demographics and comments of the case (two statements).
CaseRows LoadCaseRows(qint64 stored);
// The report row of the department (one statement).
std::optional<db::Row> LoadCaseReportRow(CaseDept d, qint64 stored, const QString& year);

// ---- saving a case ----

// The bench work as loaded and as it stands: written (replaced as a whole)
// when they differ, only while the stored work is still the one loaded.
struct HistoWorkEdit {
    HistoWork loaded, now;
};

// What one button stores for the case on show, in one transaction: only what
// changed, each row over the values this workstation loaded (db::writeEdit);
// a row changed elsewhere meanwhile raises db::ChangedElsewhere and nothing
// of the save is kept.
struct CaseSave {
    CaseDept dept = CaseDept::Histology;
    qint64 stored = 0; // with the department's offset
    QString year;
    // The Demographics row: its changed columns (the validation marks among
    // them when the save validates); a row not yet stored is inserted with
    // every column as shown. The case year, the sound of a changed name and
    // the first demographics time go only onto a row that had a change.
    // Its lock (Valid as read, where the laboratory validates details)
    // closes the row and the demographic comment beside it.
    db::RowEdit demographics;
    // The report rows: changed columns; a report written holds its
    // validation stamps (ValidDate, UserName) as loaded unless it sets them.
    // A cytology report written gives the case a bare Demographics row when
    // it has none.
    db::RowEdit histology, cytology;
    // Each report's validation mark (histovalid, cytovalid on Demographics)
    // as read: a report is written only while its mark is not set, so one
    // validated at another workstation meanwhile is refused as such
    // (db::ChangedElsewhere with the mark among its locks taken), and so is
    // every save of one read validated, until its un-validation (the save
    // that changes the mark itself) opens it.
    bool histologyLocked = false, cytologyLocked = false;
    // The bench work, before the histology report.
    std::optional<HistoWorkEdit> work;
    QList<CommentEdit> comments;
    QString user;
    // The user's recent-case entry (case key and user code).
    bool recordRecent = false;
    QString userCode;
};
// Who may change a report's validation: the refusal to show, or "".
// "Users" may do neither; "Secretarys" may only un-validate.
QString ValidationRefusal(const QString& group, bool validate);

// Writes every step of the save or none; raises when a step failed or a row
// was changed elsewhere. Nothing changed: nothing is sent.
void SaveCase(const CaseSave& s);

// ---- recent cases (HMRU): ten per user ----

// The user's case keys, newest first, at most 10.
QStringList ReadRecentCases(const QString& userCode);
// Records the case key as the user's newest entry: a listed key gets the time
// now; another takes the place of the user's oldest when ten are listed. Other
// users' entries stay. One transaction.
void RecordRecentCase(const QString& key, const QString& userCode, const QDateTime& now);

} // namespace qv

namespace qv {

// ---- look-ups of the demographics boxes ----

// True when the case has copy recipients (SendCopyTo).
bool HasCopyRecipients(qint64 stored);

// The trimmed Text of the in-use ward of the hospital (a name of list "HO")
// whose Text or Code is the typed text; "GP" when there is none (unasked for
// a text longer than SourceWidth).
QString KnownWard(const QString& typed, const QString& hospital);
// The same among the in-use wards of every hospital: the semen screen's
// hospital box serves its GP and clinician look-ups, not the ward's.
QString KnownWardOfAnyHospital(const QString& typed);
// The comment box's F2: the last three, two or one characters before the
// cursor tried as a code of the list (`ExpandFirstCode`: a blank before the
// code stays); the text before the code followed by its text, or nothing when
// no code matches.
std::optional<QString> ExpandListCode(const QString& beforeCursor, const QString& listType);
// The word before the caret: back to a space, a line feed or the start.
QString lastword(const QString& text, int caret);
// A space typed after a phrase code (list "PH", fewer than 5 characters): the
// text with the code replaced by its phrase, the text after the caret kept,
// and the caret after the phrase; nothing when the word is no code.
struct ExpandedText {
    QString text;
    int caret = 0;
};
std::optional<ExpandedText> ExpandPhrase(const QString& text, int caret);
// F2 in a comment box (list "HI" or "CI"): the code before the caret (of
// three, two or one characters) replaced by its comment, what stood after the
// caret kept, and the caret after the comment; nothing when no code matches or
// fewer than three characters stand before the caret.
std::optional<ExpandedText> ExpandCommentCode(const QString& text, int caret, const QString& listType);
// F2 in a demographic comment: the text before the caret as ExpandListCode
// makes it, what stood after the caret kept, and the caret after the comment;
// nothing when no code matches.
std::optional<ExpandedText> ExpandListCodeAtCaret(const QString& text, int caret, const QString& listType);
// Every word that is the text of an entry of the list, as the list spells it;
// the words joined by single blanks.
QString NormaliseListWords(const QString& text, const QString& listType);

} // namespace qv
