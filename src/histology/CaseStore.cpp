/*
 * Loads the rows of a histology or cytology case, checks what was typed, saves the changes and
 * serves the code look-ups of the text boxes. SaveCase is the centre: it tests the validation
 * marks first, then writes demographics, bench work, reports, comments and the recent-case entry
 * inside one transaction. Edits carry the values loaded earlier, and a row that no longer matches
 * them raises db::ChangedElsewhere, which leaves SaveCase before its commit. The text functions at
 * the end change nothing in the database; they return new text, and where needed a caret, for the
 * caller to put in place.
 */
#include "histology/CaseStore.h"
#include "db/GuardedWrite.h"
#include "db/Soundex.h"
#include "db/Sql.h"
#include "db/TextAsTyped.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/Observations.h"
#include "frame/core/TextWidths.h"
#include "frame/core/UserStore.h"
#include "frame/core/basShared.h"
#include "frame/core/basText.h"
#include "results/ChemistryView.h"
#include "results/DemographicsStore.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace qv {

namespace {

// A null column becomes an invalid QDateTime, the form in which the report structs say "not
// validated"; dateOrNull is the way back.
QDateTime dateTimeOf(const db::Field& f)
{
    return f.isNull() ? QDateTime() : f.toDateTime();
}

// An invalid date is bound as a database null, so a recent-case entry without a time survives
// being deleted and inserted again.
QVariant dateOrNull(const QDateTime& d)
{
    return d.isValid() ? QVariant(d) : db::nullDateTime();
}

// Gives the time without saying whether it was valid, so callers ask ClassifyTime first.
QTime typedTime(const QString& text)
{
    return ReadTimeBox(text.trimmed()).time;
}

// A refusal of a report's write in the words the case screen uses: its
// validation stamps are its "Validation".
[[noreturn]] void refuseReport(const db::ChangedElsewhere& e)
{
    QStringList names;
    for (const QString& col : e.columns())
        names.append(col.compare(QLatin1String("ValidDate"), Qt::CaseInsensitive) == 0
                             || col.compare(QLatin1String("UserName"), Qt::CaseInsensitive) == 0
                         ? QStringLiteral("Validation")
                         : col);
    // ValidDate and UserName both turn into "Validation": a refusal over historeport, ValidDate
    // and UserName is shown as historeport and Validation, not with the word twice.
    names.removeDuplicates();
    RefuseAs(e, names);
}

// The report of a department, over what was loaded; its validation stamps
// held as loaded unless the save sets them.
void writeReport(db::Connection& c, const db::RowEdit& loadedEdit)
{
    // An edit without changes is left alone, so SaveCase can call this for a report the user did
    // not touch.
    if (!loadedEdit.changed())
        return;
    try {
        db::writeEdit(c, loadedEdit);
    } catch (const db::ChangedElsewhere& e) {
        // The report, or its validation, changed at another workstation.
        refuseReport(e);
    }
}

// A report is closed by its case's validation mark (and the demographic
// comment by the details' Valid): refused, before it is written, when the
// mark was set as read or is set now. The save that changes the mark (a
// validation or un-validation) is the road through it.
void holdCaseLock(db::Connection& c, const CaseSave& s, const QString& mark, bool lockedAsRead)
{
    // A save that changes the mark passes unchecked; without this way out a validated case could
    // not be un-validated.
    if (s.demographics.change(mark))
        return;
    const db::Values key{{QStringLiteral("SampleID"), s.stored}};
    // A mark read as set refuses at once. One read as clear may have been set since, so it is
    // looked up again; a case without a Demographics row counts as open.
    bool locked = lockedAsRead;
    if (!locked) {
        const QList<db::Row> rs = db::rows(
            c, QStringLiteral("SELECT %1 FROM Demographics WHERE SampleID = ? AND HYear = ?").arg(mark),
            {s.stored, s.year});
        locked = !rs.isEmpty() && db::lockValueSet(rs.first()[mark].value());
    }
    // The mark is given both as the changed column and as the lock taken, so a handler can tell a
    // validated case from an ordinary clash of edits.
    if (locked)
        throw db::ChangedElsewhere(QStringLiteral("Demographics"), key, {mark}, QString(), __LINE__, {mark});
}

// Whether the save's write of a report carries its case's mark itself: a
// stored report changed while the save leaves the mark as it is and the mark
// was not set as read (that one is refused without a statement).
bool reportCarriesMark(const CaseSave& s, const db::RowEdit& report, const QString& mark, bool lockedAsRead)
{
    // The report must already be stored, since a conditional UPDATE has no row to work on
    // otherwise. A save that changes the mark is left out too: SaveCase writes Demographics first,
    // so the update would meet the mark this very save had just set and refuse itself.
    return report.changed() && report.existed && report.locksAsLoaded().isEmpty() && !lockedAsRead
           && !s.demographics.change(mark);
}

// A stored report written over the one loaded only while its case's mark is
// still clear: the mark is part of the update's condition (as a result's
// validation is of its own update), and read only when the update found no
// row, to tell a case validated meanwhile from a report changed meanwhile.
void writeReportUnderMark(db::Connection& c, const CaseSave& s, const db::RowEdit& e, const QString& mark)
{
    // The statement grows as SET changed columns, WHERE key, AND columns as loaded, AND mark
    // clear. Parameters are bound by position, so every piece of text with a question mark must
    // append its value at the same moment.
    QString sql = QStringLiteral("UPDATE %1 SET ").arg(e.table);
    db::Params params;
    for (qsizetype i = 0; i < e.changes.size(); ++i) {
        sql += (i ? QStringLiteral(", ") : QString()) + db::ident(e.changes[i].column) + QStringLiteral(" = ?");
        params.append(e.changes[i].now);
    }
    sql += QStringLiteral(" WHERE ");
    bool first = true;
    for (const auto& [column, value] : e.key) {
        sql += (first ? QString() : QStringLiteral(" AND ")) + db::ident(column) + QStringLiteral(" = ?");
        params.append(value);
        first = false;
    }
    QStringList held;
    // Adds the condition that a column still holds its loaded value. A column may be named among
    // the changes, the unchanged and the locks; the first mention counts and later ones are
    // skipped, whatever their letter case.
    const auto hold = [&](const QString& column, const QVariant& loaded) {
        if (held.contains(column, Qt::CaseInsensitive))
            return;
        held.append(column);
        sql += QStringLiteral(" AND ");
        db::appendSameAsLoaded(c.dialect(), column, loaded, sql, params);
    };
    // Changed columns are compared with what was loaded, not with the new value, so another
    // workstation's edit of the same column makes the update find no row.
    for (const db::ColumnChange& ch : e.changes)
        hold(ch.column, ch.loaded);
    for (const auto& [column, loaded] : e.unchanged)
        hold(column, loaded);
    for (const auto& [column, loaded] : e.lock)
        hold(column, loaded);
    // COALESCE makes a null mark count as clear, and a case without a Demographics row passes as
    // well. Testing the mark inside the update leaves no gap between looking and writing.
    sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM Demographics WHERE SampleID = ? AND HYear = ? "
                          "AND COALESCE(%1, 0) <> 0)")
               .arg(db::ident(mark));
    // These two fill the last question marks, those of the subquery, and so must come after all
    // held values.
    params << s.stored << s.year;
    // One row written means that key, loaded values and mark all agreed. With none written, the
    // steps below only find out which refusal to raise; each of them ends in an exception or falls
    // through to the next.
    if (db::exec(c, sql, params) > 0)
        return;
    // Validated meanwhile: refused as such.
    holdCaseLock(c, s, mark, false);
    // Else the report or its stamps changed at another workstation.
    try {
        // Compares the stored row with the loaded one and raises with the columns that differ,
        // which refuseReport then puts into the screen's words.
        db::checkAsLoaded(c, e);
    } catch (const db::ChangedElsewhere& refused) {
        refuseReport(refused);
    }
    // Reached when neither check found a cause, for instance because the other change was undone
    // in between. Nothing was written, so the save must still fail rather than return as if
    // stored.
    throw db::ChangedElsewhere(e.table, e.key, e.columns(), sql, __LINE__);
}

// Bench work has no per-column edit, so the whole stored work is read again and compared with the
// loaded one before it is replaced.
void writeWork(qint64 stored, const QString& year, const HistoWorkEdit& w)
{
    if (w.now == w.loaded)
        return;
    // Replaced as a whole: only while the stored work is the one loaded.
    if (!(LoadHistoWork(stored, year) == w.loaded))
        throw db::ChangedElsewhere(QStringLiteral("HistoSpecimen"),
                                   {{QStringLiteral("SampleID"), stored}, {QStringLiteral("HYear"), year}},
                                   {QStringLiteral("Histology Work")}, QString(), 0);
    // SaveHistoWork gets a copy, so the edit held by the caller stays as it was handed over.
    HistoWork now = w.now;
    SaveHistoWork(stored, year, now, Clock::now().date());
}

} // namespace

std::optional<CaseDemographicsRow> LoadCaseDemographics(qint64 stored)
{
    // Found by number alone. HYear is returned as stored and is not compared with any case year
    // here.
    const std::optional<DemographicsRecord> r = LoadDemographicsRecord(stored);
    if (!r)
        return std::nullopt;
    CaseDemographicsRow d;
    d.HYear = r->HYear;
    d.Chart = r->Chart;
    d.PatName = r->PatName;
    d.Age = r->Age;
    d.Sex = r->Sex;
    d.DoB = r->DoB;
    d.Addr0 = r->Addr0.trimmed();
    d.Addr1 = r->Addr1.trimmed();
    d.Ward = r->Ward;
    d.Clinician = r->Clinician;
    d.GP = r->GP;
    d.ClDetails = r->ClDetails;
    d.Hospital = r->Hospital;
    d.SampleDate = r->SampleDate;
    d.RecDate = r->RecDate;
    d.RunDate = r->RunDate;
    d.RooH = r->RooH;
    d.Valid = r->Valid;
    return d;
}

TimeBoxState ClassifyTime(const QString& text)
{
    // Emptiness is tested before validity, so an untouched box is reported as None and not as a
    // typing error.
    const TypedTime t = ReadTimeBox(text.trimmed());
    if (t.empty)
        return TimeBoxState::None;
    return t.invalid() ? TimeBoxState::Invalid : TimeBoxState::Valid;
}

// 5 March with "14:30" gives 5 March 14:30; with an empty or invalid time it gives the start of 5
// March. No sample date gives an invalid result, whatever time was typed.
QDateTime CaseSampleDateTime(const CaseDemographics& e)
{
    if (!e.SampleDate.isValid())
        return {};
    if (ClassifyTime(e.SampleTime) == TimeBoxState::Valid)
        return QDateTime(e.SampleDate, typedTime(e.SampleTime));
    // startOfDay gives the first moment that exists on that day, which matters where a clock
    // change skips midnight.
    return e.SampleDate.startOfDay();
}

QDateTime CaseRecDateTime(const CaseDemographics& e, const QDateTime& now)
{
    if (ClassifyTime(e.RecTime) == TimeBoxState::Valid) {
        // Keeps a received time from landing on a day before the sample: sample 5 March, received
        // 4 March at "09:15" gives 5 March 09:15, while received 6 March stays 6 March. Without a
        // sample date the received date is used as it is.
        const QDate day = (e.SampleDate.isValid() && e.RecDate > e.SampleDate) || !e.SampleDate.isValid()
                              ? e.RecDate
                              : e.SampleDate;
        if (!day.isValid())
            return {};
        return QDateTime(day, typedTime(e.RecTime));
    }
    if (!e.RecDate.isValid())
        return {};
    // Without a valid typed time the received date is kept even when it lies before the sample
    // date; 10:42:37 now is stored as 10:42:00.
    return QDateTime(e.RecDate, QTime(now.time().hour(), now.time().minute()));
}

QString CaseDemographicsRefusal(const QString& caseNumberText, const CaseDemographics& e)
{
    if (caseNumberText.trimmed().isEmpty())
        return QStringLiteral("Must have Lab Number.");
    // A case without a patient name skips the ward and GP checks but still has its dates checked.
    if (!e.PatName.trimmed().isEmpty()) {
        if (e.Ward.trimmed().isEmpty())
            return QStringLiteral("Must have Ward entry.");
        if (e.Ward.trimmed().compare(QLatin1String("GP"), Qt::CaseInsensitive) == 0 && e.GP.trimmed().isEmpty())
            return QStringLiteral("Must have GP entry.");
    }
    return DateOrderRefusal(e.SampleDate, e.RecDate, e.RunDate);
}

std::optional<HistoReport> LoadHistoReport(qint64 stored, const QString& year)
{
    const QList<db::Row> rs =
        db::rows(0, QStringLiteral("SELECT * FROM HistoResults WHERE SampleID = ? AND Hyear = ?"), {stored, year});
    if (rs.isEmpty())
        return std::nullopt;
    const db::Row& r = rs.first();
    HistoReport h;
    h.histocomment = r["histocomment"].toString();
    // The order of these names is the order of the specimens, so index 0 fills A and index 5 fills
    // F. They must stay in step with the array size in the header.
    const char* natures[] = {"NatureOfSpecimen",  "natureofspecimenB", "natureofspecimenC",
                             "natureofspecimenD", "natureofspecimene", "natureofspecimenf"};
    for (int i = 0; i < 6; ++i)
        h.nature[size_t(i)] = r[QLatin1String(natures[i])].toString();
    h.historeport = r["historeport"].toString();
    h.ncri = r["ncri"].toInt() != 0;
    h.ValidDate = dateTimeOf(r["ValidDate"]);
    h.UserName = r["UserName"].toString();
    return h;
}

std::optional<CytoReport> LoadCytoReport(qint64 stored, const QString& year)
{
    const QList<db::Row> rs =
        db::rows(0, QStringLiteral("SELECT * FROM CytoResults WHERE SampleID = ? AND Hyear = ?"), {stored, year});
    if (rs.isEmpty())
        return std::nullopt;
    const db::Row& r = rs.first();
    CytoReport c;
    c.cytocomment = r["cytocomment"].toString();
    const char* natures[] = {"NatureOfSpecimen", "natureofspecimenB", "natureofspecimenC", "natureofspecimenD"};
    for (int i = 0; i < 4; ++i)
        c.nature[size_t(i)] = r[QLatin1String(natures[i])].toString();
    c.cytoreport = r["cytoreport"].toString();
    // Unlike the histology report, a null here leaves the value unset, so the screen can tell it
    // from a stored 0.
    if (!r["ncri"].isNull())
        c.ncri = r["ncri"].toInt() != 0;
    c.ValidDate = dateTimeOf(r["ValidDate"]);
    c.UserName = r["UserName"].toString();
    return c;
}

// A case with no row for this number and year comes back with both marks clear, the same answer as
// an unvalidated one.
CaseValidity LoadCaseValidity(qint64 stored, const QString& year)
{
    CaseValidity v;
    const QList<db::Row> rs = db::rows(
        0, QStringLiteral("SELECT histovalid, cytovalid FROM Demographics WHERE SampleID = ? AND HYear = ?"),
        {stored, year});
    if (!rs.isEmpty()) {
        v.histovalid = rs.first()["histovalid"].toBool();
        v.cytovalid = rs.first()["cytovalid"].toBool();
    }
    return v;
}

CaseValidity CaseValidityOf(const std::optional<db::Row>& demographics, qint64 stored, const QString& year)
{
    // The number decides whether the row handed in can be used at all, the year whether its marks
    // belong to this case. A row of the right number with year "2023", asked for "2024", gives two
    // clear marks without a query.
    if (!demographics || (*demographics)["SampleID"].toLongLong() != stored)
        return LoadCaseValidity(stored, year);
    CaseValidity v;
    // As the read's "HYear = ?" matches: the year exactly as stored.
    if ((*demographics)["HYear"].toString() == year) {
        v.histovalid = (*demographics)["histovalid"].toBool();
        v.cytovalid = (*demographics)["cytovalid"].toBool();
    }
    return v;
}

CaseComments LoadCaseComments(qint64 stored)
{
    CaseComments c;
    const auto obs = Observations::Load(double(stored), {QStringLiteral("Demographic"), QStringLiteral("Histology"),
                                                         QStringLiteral("Cytology")});
    if (!obs)
        return c;
    for (const Observation& ob : *obs) {
        // Trimming and upper case let the discipline match however it is padded or written. If two
        // rows share a discipline, the later one replaces the earlier text.
        const QString word = ob.Discipline.trimmed().toUpper();
        const QString text = Split_Comm(ob.Comment);
        if (word == QLatin1String("HISTOLOGY"))
            c.histology = text;
        else if (word == QLatin1String("CYTOLOGY"))
            c.cytology = text;
        else if (word == QLatin1String("DEMOGRAPHIC"))
            c.demographic = text;
    }
    return c;
}

std::optional<db::Row> LoadCaseReportRow(CaseDept d, qint64 stored, const QString& year)
{
    // A table name cannot be a bound parameter, so it is put into the text from the department;
    // number and year are bound.
    const QList<db::Row> rs = db::rows(
        0, QStringLiteral("SELECT * FROM %1 WHERE SampleID = ? AND Hyear = ?").arg(CaseReportTable(d)), {stored, year});
    if (rs.isEmpty())
        return std::nullopt;
    return rs.first();
}

CaseRows LoadCaseRows(qint64 stored)
{
    // The report member stays empty here; LoadCaseReportRow reads that row, as it needs the
    // department and year too.
    CaseRows r;
    const QList<db::Row> demo = db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {stored});
    if (!demo.isEmpty())
        r.demographics = demo.first();
    r.comments = LoadCommentRows(stored, {QStringLiteral("Demographic"), QStringLiteral("Histology"),
                                          QStringLiteral("Cytology")});
    return r;
}

void SaveCase(const CaseSave& s)
{
    const bool cytology = s.cytology.changed();
    // Leaves before a transaction is opened when there is nothing to do. Bench work counts as soon
    // as it is present; writeWork itself then sees whether it differs.
    if (!s.demographics.changed() && !s.histology.changed() && !cytology && !s.work && s.comments.isEmpty()
        && !s.recordRecent)
        return;
    db::Connection& c = db::Cnxn(0);
    db::Transaction t(0);
    // A department's report, bench work and comment are closed together by its mark.
    const auto comments = [&](const QString& discipline) {
        return std::any_of(s.comments.cbegin(), s.comments.cend(), [&](const CommentEdit& e) {
            return e.discipline.compare(discipline, Qt::CaseInsensitive) == 0;
        });
    };
    // A stored report written carries its mark in its own update (below), and
    // with it the bench work and comment of the same save, all in this
    // transaction; otherwise the mark is read first.
    const QString histoMark = QStringLiteral("histovalid"), cytoMark = QStringLiteral("cytovalid");
    // Decides for each report where its mark is tested: inside the report's own update, or by
    // holdCaseLock before anything is written. Both must be settled before the Demographics write,
    // which may change the marks.
    const bool histoCarried = reportCarriesMark(s, s.histology, histoMark, s.histologyLocked);
    const bool cytoCarried = reportCarriesMark(s, s.cytology, cytoMark, s.cytologyLocked);
    // Work or a comment saved without a report change has no update to carry the mark, so the mark
    // is tested here for them.
    if (!histoCarried && (s.histology.changed() || s.work || comments(QStringLiteral("Histology"))))
        holdCaseLock(c, s, histoMark, s.histologyLocked);
    if (!cytoCarried && (cytology || comments(QStringLiteral("Cytology"))))
        holdCaseLock(c, s, cytoMark, s.cytologyLocked);
    // The demographic comment is closed with the details it stands among.
    if (!s.demographics.lock.isEmpty() && comments(QStringLiteral("Demographic")))
        holdCaseLock(c, s, QStringLiteral("Valid"), !s.demographics.locksAsLoaded().isEmpty());
    if (s.demographics.changed()) {
        // These columns are written beside the edit's own. PatSound is derived from the new name
        // and goes along just when PatName changes, so the two stay in step.
        db::Values stamps{{QStringLiteral("HYear"), s.year}};
        if (const db::ColumnChange* name = s.demographics.change(QStringLiteral("PatName")))
            stamps.append({QStringLiteral("PatSound"), db::nameSound(name->now.toString().trimmed())});
        db::writeEdit(c, s.demographics, stamps);
        // The first time the case's details were stored.
        const QDateTime now = Clock::now();
        // Milliseconds are dropped from the stored time. The condition IS NULL below makes later
        // saves leave the first time standing.
        QDateTime stamp = now;
        stamp.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        db::exec(0, QStringLiteral("UPDATE Demographics SET DateTimeDemographics = ? "
                                   "WHERE SampleID = ? AND DateTimeDemographics IS NULL"),
                 {stamp, s.stored});
    }
    // With a carried mark the work is written before the mark has been tested. That holds because
    // a refusal of the report leaves this function without a commit, which takes the work back as
    // well.
    if (s.work)
        writeWork(s.stored, s.year, *s.work);
    if (histoCarried)
        writeReportUnderMark(c, s, s.histology, histoMark);
    else
        writeReport(c, s.histology);
    if (cytology) {
        // A cytology case always has a Demographics row, if only its number and year.
        db::exec(0, QStringLiteral("INSERT INTO Demographics (SampleID, HYear) VALUES (?, ?) "
                                   "ON CONFLICT (SampleID) DO NOTHING"),
                 {s.stored, s.year});
        if (cytoCarried)
            writeReportUnderMark(c, s, s.cytology, cytoMark);
        else
            writeReport(c, s.cytology);
    }
    // Comments come after the reports, so by now the mark closing a histology or cytology comment
    // has been tested, either up front or by the report's update.
    for (const CommentEdit& e : s.comments)
        WriteComment(c, s.stored, e, s.user);
    // The key is built from the case number without the department's offset. Standing before the
    // commit, the entry is kept just when the case itself is stored.
    if (s.recordRecent)
        RecordRecentCase(CaseKey(s.year, CaseNumberOf(s.stored, s.year, s.dept), s.dept), s.userCode, Clock::now());
    t.commit();
}

QString ValidationRefusal(const QString& group, bool validate)
{
    if (SameGroup(group, QStringLiteral("Users")))
        return QStringLiteral("You are not allowed to change validation status.");
    // Reached by groups other than "Users"; un-validating passes this test because validate is
    // then false.
    if (validate && SameGroup(group, GroupSecretarys))
        return QStringLiteral("You are not allowed to validate results.");
    return {};
}

QStringList ReadRecentCases(const QString& userCode)
{
    // HMRU's SampleID column holds the case key made by CaseKey, not the stored number, hence the
    // text and the trimming.
    QStringList keys;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT SampleID FROM HMRU WHERE UserCode = ? "
                                                       "ORDER BY DateTime DESC LIMIT 10"),
                                     {userCode}))
        keys << r["SampleID"].trimmed();
    return keys;
}

void RecordRecentCase(const QString& key, const QString& userCode, const QDateTime& now)
{
    QDateTime stamp = now;
    stamp.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    db::Transaction t(0);
    // The list must be read before the delete below, as these rows are the source from which it is
    // built again.
    const QList<db::Row> kept = db::rows(0, QStringLiteral("SELECT SampleID, DateTime FROM HMRU WHERE UserCode = ? "
                                                           "ORDER BY DateTime DESC LIMIT 10"),
                                         {userCode});
    bool listed = false;
    for (const db::Row& r : kept)
        listed = listed || r["SampleID"].trimmed().compare(key, Qt::CaseInsensitive) == 0;
    // A listed key just gets a new time, which moves it to the top because readers sort by
    // DateTime.
    if (listed) {
        db::exec(0, QStringLiteral("UPDATE HMRU SET DateTime = ? WHERE SampleID = ? AND UserCode = ?"),
                 {stamp, key, userCode});
    } else {
        // Removes all of the user's rows, including those beyond the ten read, so a list that had
        // grown too long is cut back here.
        db::exec(0, QStringLiteral("DELETE FROM HMRU WHERE UserCode = ?"), {userCode});
        int again = 0;
        for (const db::Row& r : kept) {
            // Nine old entries and the new one make ten. With ten listed, the nine newest go back
            // in and the oldest is dropped; with four listed, all four return and the list holds
            // five.
            if (again == 9)
                break;
            // Blank keys are dropped without being counted, so they do not cost a real entry its
            // place.
            if (r["SampleID"].trimmed().isEmpty())
                continue;
            db::exec(0, QStringLiteral("INSERT INTO HMRU (SampleID, DateTime, UserCode) VALUES (?, ?, ?)"),
                     {r["SampleID"].trimmed(), dateOrNull(dateTimeOf(r["DateTime"])), userCode});
            ++again;
        }
        db::exec(0, QStringLiteral("INSERT INTO HMRU (SampleID, DateTime, UserCode) VALUES (?, ?, ?)"),
                 {key, stamp, userCode});
    }
    t.commit();
}

} // namespace qv

namespace qv {

bool HasCopyRecipients(qint64 stored)
{
    return db::exists(0, QStringLiteral("SELECT 1 FROM SendCopyTo WHERE SampleID = ?"), {stored});
}

QString KnownWard(const QString& typed, const QString& hospital)
{
    if (!FitsWidth(typed, SourceWidth))
        return QStringLiteral("GP");
    // Wards are stored under a hospital code, so the hospital's name is first turned into its code
    // through the list.
    const QString code = ListCodeFor(QStringLiteral("HO"), hospital);
    // The typed text may be one ward's Text and another's Code; sorting by Text makes the choice
    // the same each time.
    const db::Field f = db::scalar(0, QStringLiteral("SELECT Text FROM Wards WHERE (Text = ? OR Code = ?) "
                                                     "AND HospitalCode = ? AND InUse = 1 ORDER BY Text LIMIT 1"),
                                   {typed.trimmed(), typed.trimmed(), code});
    return f.isNull() ? QStringLiteral("GP") : f.trimmed();
}

QString KnownWardOfAnyHospital(const QString& typed)
{
    if (!FitsWidth(typed, SourceWidth))
        return QStringLiteral("GP");
    // Without a hospital, wards of the same code in several hospitals can match; the first by Text
    // is taken.
    const db::Field f = db::scalar(0, QStringLiteral("SELECT Text FROM Wards WHERE (Text = ? OR Code = ?) AND InUse = 1 "
                                                     "ORDER BY Text LIMIT 1"),
                                   {typed.trimmed(), typed.trimmed()});
    return f.isNull() ? QStringLiteral("GP") : f.trimmed();
}

std::optional<QString> ExpandListCode(const QString& beforeCursor, const QString& listType)
{
    // The cursor is passed as the end of the text, so the code tried is what was typed last.
    // Longer codes are listed first, so a three-character code is preferred to a shorter one that
    // forms its ending.
    const auto e = ExpandFirstCode(beforeCursor, int(beforeCursor.size()), {{3, 3}, {2, 2}, {1, 1}},
                                   [&](const QString& code) { return ListText(listType, code); });
    if (!e)
        return std::nullopt;
    return e->text;
}

QString lastword(const QString& text, int caret)
{
    // A caret outside the text is moved to the nearest end. In "seen in clinic" with the caret at
    // 7, the walk back stops at the blank before "in" and returns "in"; right after a blank the
    // result is empty.
    int start = std::clamp(caret, 0, int(text.size()));
    const int end = start;
    while (start > 0 && text.at(start - 1) != QLatin1Char(' ') && text.at(start - 1) != QLatin1Char('\n'))
        --start;
    return text.mid(start, end - start);
}

std::optional<ExpandedText> ExpandPhrase(const QString& text, int caret)
{
    const QString word = lastword(text, caret);
    // Phrase codes have at most four characters, so an empty or longer word is turned away without
    // asking the database.
    if (word.isEmpty() || word.size() >= 5)
        return std::nullopt;
    const QString phrase = ListText(QStringLiteral("PH"), word);
    if (phrase.isEmpty())
        return std::nullopt;
    // For "see ab now" with the caret at 6 and "ab" standing for "abdomen", the part before is
    // "see ", the result "see abdomen now" and the new caret 4 + 7 = 11.
    const QString before = text.left(caret - int(word.size()));
    return ExpandedText{before + phrase + text.mid(caret), int(before.size() + phrase.size())};
}

std::optional<ExpandedText> ExpandListCodeAtCaret(const QString& text, int caret, const QString& listType)
{
    // Clamped once here so that left and mid cut at the same place and no character is lost or
    // doubled.
    caret = std::clamp(caret, 0, int(text.size()));
    const std::optional<QString> before = ExpandListCode(text.left(caret), listType);
    if (!before)
        return std::nullopt;
    // What was typed after the code stays where it was.
    return ExpandedText{*before + text.mid(caret), int(before->size())};
}

std::optional<ExpandedText> ExpandCommentCode(const QString& text, int caret, const QString& listType)
{
    // Two characters before the caret give nothing even if they form a code;
    // ExpandListCodeAtCaret, called directly, has no such minimum.
    if (caret < 3)
        return std::nullopt;
    return ExpandListCodeAtCaret(text, caret, listType);
}

QString NormaliseListWords(const QString& text, const QString& listType)
{
    // Runs of blanks shrink to one when the words are joined again. Only blanks divide words, so
    // two words with just a line break between them are looked up as one and usually stay as
    // typed.
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The list's spelling of every word of the text, read together; a text
    // the list holds in two spellings takes the first in list order.
    QStringList asked;
    QSet<QString> keys;
    for (const QString& w : std::as_const(words)) {
        // Typed words and list texts go through the same boundKey, which is what lets them meet in
        // the hash. A repeated word is asked for once.
        const QString key = db::boundKey(w);
        if (!key.isEmpty() && !keys.contains(key)) {
            keys.insert(key);
            asked.append(w);
        }
    }
    QHash<QString, QString> spelling;
    // Limits how many values one statement binds: 1200 different words are read as 500, 500 and
    // 200.
    constexpr qsizetype chunk = 500;
    for (qsizetype i = 0; i < asked.size(); i += chunk) {
        const QStringList part = asked.mid(i, chunk);
        // The list type fills the first question mark, so it must stand before the words.
        db::Params params{listType};
        for (const QString& w : part)
            params.append(w);
        for (const db::Row& r :
             db::rows(0, QStringLiteral("SELECT Text FROM Lists WHERE ListType = ? AND Text IN (%1) ORDER BY ListOrder, Code")
                             .arg(db::marks(part.size())),
                      params)) {
            const QString key = db::boundKey(r["Text"].toString());
            // Rows arrive in list order, so keeping the first one found for a key settles which of
            // two spellings wins.
            if (!spelling.contains(key))
                spelling.insert(key, r["Text"].trimmed());
        }
    }
    // Words the list does not hold keep their typed spelling, and the order of the words does not
    // change.
    for (QString& w : words)
        if (const auto it = spelling.constFind(db::boundKey(w)); it != spelling.constEnd())
            w = *it;
    return words.join(QLatin1Char(' '));
}

} // namespace qv
