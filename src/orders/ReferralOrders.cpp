/*
 * Places orders for tests sent to outside laboratories, takes in their results and lists what is
 * still awaited. PlaceReferralOrder finds the definition behind each row's name, writes an
 * electronic request where the laboratory is linked, and adds a row to ExtResults. That table is
 * the shared state: the batch and outstanding lists read it, and SaveBatchResults fills in its
 * results. LoadReferralReport stands apart and gathers a returned report from the tables
 * QuillonResults and EResults. Where several definitions share a name, the lowest EntryNum decides
 * throughout, so a test resolves alike when it is ordered and when it is listed.
 */
#include "orders/ReferralOrders.h"
#include "db/Connection.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "results/PrintQueue.h"
#include "results/basExternals.h"
#include <QHash>

namespace qv::orders {

namespace {

bool isAll(const QString& department)
{
    return department.trimmed().compare(AllDepartments, Qt::CaseInsensitive) == 0;
}

// The caller's department must be the whole word, in either case, whereas the SQL condition below
// goes by the first five letters of the stored one.
bool isMicro(const QString& department)
{
    return department.trimmed().toUpper() == QLatin1String("MICRO");
}

// "Micro" and "Microbiology" both satisfy this. For a null Department the condition is null, and
// so is its negation, so such a row is left out by a query using either form.
const QString kMicroDepartment = QStringLiteral("upper(substr(Department, 1, 5)) = 'MICRO'");

namespace referralorders {
// Returns the first column only, so a query passed here should select just the one it wants. A
// null arrives as an empty text.
QStringList column(const QString& sql, const db::Params& params = {})
{
    QStringList out;
    for (const db::Row& r : db::rows(0, sql, params))
        out << r[0].toString();
    return out;
}
} // namespace referralorders

ReferralDefinition definitionOf(const db::Row& r)
{
    return {r["AnalyteName"].toString().trimmed(), r["SampleType"].toString(), r["SendTo"].toString(),
            r["Department"].toString(),            r["Comment"].toString(),    r["QlnCode"].toString(),
            r["BiomnisCode"].toString()};
}

// definitionOf reads these columns by name, so a column it starts to use must be added here as
// well. The names carry no table alias, which works as long as the outer query reads from a single
// table.
const QString kDefinitionColumns =
    QStringLiteral("AnalyteName, SampleType, SendTo, Department, Comment, QlnCode, BiomnisCode");

// A laboratory is linked when a row of the list type has its name and a code.
bool linked(const QString& listType, const QString& laboratory)
{
    // The laboratory's name is trimmed and upper-cased before the comparison. A list row with an
    // empty code does not count, so clearing the code is enough to switch a link off.
    return db::exists(0, QStringLiteral("SELECT 1 FROM Lists WHERE ListType = ? AND Text = ? AND Code IS NOT NULL "
                                        "AND Code <> ''"),
                      {listType, laboratory.trimmed().toUpper()});
}

QString orderer()
{
    return UserCode + QStringLiteral("^") + UserName;
}

} // namespace

// A microbiology caller gets only the microbiology departments, without the entry for all of them.
// Any other caller gets that entry first and then the rest, so the two groups never see each
// other's departments.
QStringList ReferralDepartments(const QString& callerDepartment)
{
    if (isMicro(callerDepartment))
        return referralorders::column(QStringLiteral("SELECT DISTINCT Department FROM ExternalDefinitions WHERE %1 "
                                     "ORDER BY Department")
                          .arg(kMicroDepartment));
    QStringList out{AllDepartments};
    out << referralorders::column(QStringLiteral("SELECT DISTINCT Department FROM ExternalDefinitions WHERE Department IS NOT NULL "
                                 "AND NOT (%1) ORDER BY Department")
                      .arg(kMicroDepartment));
    return out;
}

QStringList ReferralTestNames(const QString& department)
{
    const QStringList names =
        isAll(department)
            ? referralorders::column(QStringLiteral("SELECT AnalyteName FROM ExternalDefinitions WHERE InUse = 1 ORDER BY AnalyteName"))
            : referralorders::column(QStringLiteral("SELECT AnalyteName FROM ExternalDefinitions WHERE InUse = 1 AND Department = ? "
                                    "ORDER BY AnalyteName"),
                     {department});
    QStringList out;
    // Definitions with a blank name are dropped here, since they would show as empty lines that
    // could not be ordered.
    for (const QString& n : names)
        if (!n.trimmed().isEmpty())
            out << n.trimmed();
    return out;
}

QStringList ReferralPanels(const QString& department)
{
    // "All" still leaves the microbiology panels out, in keeping with the department list in which
    // that entry is offered.
    if (isAll(department))
        return referralorders::column(QStringLiteral("SELECT DISTINCT PanelName FROM ExtPanels WHERE NOT (%1) ORDER BY PanelName")
                          .arg(kMicroDepartment));
    return referralorders::column(QStringLiteral("SELECT DISTINCT PanelName FROM ExtPanels WHERE Department = ? ORDER BY PanelName"),
                  {department});
}

// With inUseOnly false, a test withdrawn since it was chosen is still found, which
// PlaceReferralOrder relies on. The name is compared as given, without trimming.
std::optional<ReferralDefinition> FindReferralDefinition(const QString& name, bool inUseOnly)
{
    const QList<db::Row> r =
        db::rows(0,
                 QStringLiteral("SELECT %1 FROM ExternalDefinitions WHERE AnalyteName = ? %2 ORDER BY EntryNum LIMIT 1")
                     .arg(kDefinitionColumns, inUseOnly ? QStringLiteral("AND InUse = 1") : QString()),
                 {name});
    if (r.isEmpty())
        return std::nullopt;
    return definitionOf(r.first());
}

// The department filter and the in-use test sit inside the MIN, so they apply before the first
// definition is picked. If a member has definitions 4 (not in use), 7 and 9, number 7 is returned.
// A member with no definition that qualifies drops out of the panel without notice.
QList<ReferralDefinition> ReferralPanelTests(const QString& panel, const QString& department)
{
    // The first definition in use of each member name.
    const QString sql = QStringLiteral(
        "SELECT %1 FROM ExternalDefinitions d WHERE d.EntryNum IN ("
        "SELECT MIN(x.EntryNum) FROM ExtPanels p JOIN ExternalDefinitions x ON x.AnalyteName = p.TestName "
        "WHERE p.PanelName = ? AND x.InUse = 1 %2 GROUP BY x.AnalyteName) ORDER BY d.AnalyteName");
    QList<ReferralDefinition> out;
    const QList<db::Row> rows =
        isAll(department) ? db::rows(0, sql.arg(kDefinitionColumns, QString()), {panel})
                          : db::rows(0, sql.arg(kDefinitionColumns, QStringLiteral("AND x.Department = ?")),
                                     {panel, department});
    for (const db::Row& r : rows)
        out << definitionOf(r);
    return out;
}

QList<ReferralRow> SavedReferrals(qint64 sampleId)
{
    // PlaceReferralOrder numbers its rows from 1, so a row with a null OrderList, taken as 0,
    // comes before them.
    QList<ReferralRow> out;
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("SELECT Analyte, SendTo, Department FROM ExtResults "
                                                    "WHERE SampleID = ? ORDER BY COALESCE(OrderList, 0), Analyte"),
                                     {sampleId}))
        out << ReferralRow{r["Analyte"].toString(), QString(), r["SendTo"].toString(), r["Department"].toString()};
    return out;
}

// Without a readable date the result is invalid whatever the time says, and PlaceReferralOrder
// then stores a null.
QDateTime ReferralSampleDateTime(const QString& sampleDate, const QString& sampleTime)
{
    const QString d = sampleDate.trimmed();
    const QDate date = IsDate(d) ? CDate(d).date() : QDate();
    if (!date.isValid())
        return {};
    QTime time;
    const QString t = sampleTime.trimmed();
    // The first pattern that fits is kept: "9:05" is read by the first and "9:05:40" by the
    // second. Other ways of writing a time are left to the general conversion below.
    for (const char* pattern : {"H:mm", "H:mm:ss"})
        if (!time.isValid())
            time = QTime::fromString(t, QLatin1String(pattern));
    if (!time.isValid() && IsDate(t))
        time = CDate(t).time();
    // Seconds are dropped, so "9:05:40" becomes 09:05. A blank or unreadable time becomes 00:01,
    // which keeps it distinct from a time entered as 0:00.
    return QDateTime(date, time.isValid() ? QTime(time.hour(), time.minute()) : QTime(0, 1));
}

// Works in two passes inside one transaction: first the electronic requests, then the ExtResults
// rows. Placing the same order again is harmless to what is stored, because each insert skips a
// row that already exists.
void PlaceReferralOrder(const ReferralOrder& o)
{
    const QDateTime sampleTime = ReferralSampleDateTime(o.sampleDate, o.sampleTime);
    const QVariant sampleTimeValue = sampleTime.isValid() ? QVariant(sampleTime) : db::nullDateTime();
    const bool printForm = int(Val(GetOptionSetting(QStringLiteral("ExtPrintRequests"), QStringLiteral("0")))) == 1;
    db::Transaction tx;
    for (const ReferralRow& row : o.rows) {
        const std::optional<ReferralDefinition> d = FindReferralDefinition(row.name, false);
        // A name without any definition is passed over here and again in the second pass, so it
        // leaves neither a request nor a result row.
        if (!d)
            continue;
        // The first kind of link wins: a laboratory on both lists gets its request here only. This
        // table allows one request for each sample and test name.
        if (linked(QStringLiteral("QlnEnableLabs"), row.sendTo)) {
            db::exec(0,
                     QStringLiteral("INSERT INTO QuillonRequests (SampleID, TestCode, TestName, SampleDateTime, "
                                    "ClinDetails, Orderer, Dept, SpecimenSource, Status) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Requested') "
                                    "ON CONFLICT (SampleID, TestName) DO NOTHING"),
                     {o.sampleId, d->qlnCode, row.name, sampleTimeValue, o.clinDetails, orderer(), d->department,
                      row.sampleType});
        } else if (linked(QStringLiteral("BiomnisEnableLabs"), row.sendTo) && !d->biomnisCode.trimmed().isEmpty()) {
            // Here a request is unique by sample and test code, so two tests sharing a code
            // produce one request. That is also why a blank code is kept out by the condition
            // above. The sample type comes from the definition, not from the row as in the other
            // table.
            db::exec(0,
                     QStringLiteral("INSERT INTO BiomnisRequests (SampleID, TestCode, TestName, SampleType, "
                                    "SampleDateTime, Department, RequestedBy, SendTo, Status) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'OutStanding') "
                                    "ON CONFLICT (SampleID, TestCode) DO NOTHING"),
                     {QString::number(o.sampleId), d->biomnisCode.trimmed(), row.name, d->sampleType,
                      sampleTimeValue, d->department, orderer(), row.sendTo});
        }
    }
    // This is SQL text placed into the statement through arg, not a value to bind.
    const QString now = db::Cnxn(0).dialect().now();
    for (int i = 0; i < o.rows.size(); ++i) {
        const ReferralRow& row = o.rows[i];
        const std::optional<ReferralDefinition> d = FindReferralDefinition(row.name, false);
        if (!d)
            continue;
        // Laboratory, units and department are copied from the first definition of the name, and a
        // row already there keeps its result and its place. The place is the position in the
        // order, so with the second of three rows skipped, the others get 1 and 3.
        db::exec(0,
                 QStringLiteral("INSERT INTO ExtResults (SampleID, Analyte, SendTo, Units, SentDate, HealthLink, "
                                "OrderList, UserName, Valid, Department) "
                                "SELECT CAST(? AS BIGINT), CAST(? AS TEXT), SendTo, Units, %1, 0, CAST(? AS INTEGER), "
                                "CAST(? AS TEXT), 0, Department FROM ExternalDefinitions "
                                "WHERE AnalyteName = ? ORDER BY EntryNum LIMIT 1 "
                                "ON CONFLICT (SampleID, Analyte) DO NOTHING")
                     .arg(now),
                 {o.sampleId, row.name, i + 1, UserName, row.name});
    }
    // Queued before the commit, so an exception raised while queueing also leaves the order
    // unstored.
    if (printForm) {
        PrintRequest r;
        r.SampleID = o.sampleId;
        r.Department = PrintLetter::External;
        r.Initiator = UserName;
        r.Ward = o.ward;
        r.Clinician = o.clinician;
        r.GP = o.gp;
        r.UsePrinter = QString();
        r.time = PrintTime::Workstation;
        QueuePrintRequest(r, PrintReuse::PrintRow);
    }
    tx.commit();
}

// ---------------------------------------------------------------- batch

QList<BatchRow> ReferralBatch()
{
    // The inner join leaves out samples without demographics. The limit of 50 counts tests, not
    // samples, so the last sample may appear with only some of its tests; once results are saved,
    // those rows drop out and the next read moves on.
    QList<BatchRow> out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT ExtResults.SampleID, d.PatName, d.Chart, ExtResults.Analyte, "
                                    "ExtResults.SendTo FROM ExtResults JOIN Demographics d "
                                    "ON d.SampleID = ExtResults.SampleID WHERE COALESCE(Result, '') = '' "
                                    "ORDER BY ExtResults.SampleID, ExtResults.OrderList, ExtResults.Analyte LIMIT 50")))
        out << BatchRow{r["SampleID"].toLongLong(), r["PatName"].toString(), r["Chart"].toString(),
                        r["Analyte"].toString(), r["SendTo"].toString()};
    return out;
}

void SaveBatchResults(const QList<BatchResult>& results)
{
    const QDateTime now = Clock::now();
    const QDateTime saved(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    db::Transaction tx;
    for (const BatchResult& b : results) {
        // An empty box means nothing was entered, so it is skipped and cannot clear a stored
        // result.
        if (b.result.trimmed().isEmpty())
            continue;
        // The batch lists tests without a result: a result stored meanwhile
        // at another workstation (or the test taken off) is never written over.
        const QString sql = QStringLiteral("UPDATE ExtResults SET Result = ?, Date = ?, UserName = ?, SaveTime = ? "
                                           "WHERE SampleID = ? AND Analyte = ? AND COALESCE(Result, '') = ?");
        // The previous text must be the result as it was read, with a null given as an empty text
        // to match the COALESCE. No row updated means the result changed or the row is gone. The
        // exception leaves before the commit, so results earlier in the list are not stored
        // either.
        if (db::exec(db::Cnxn(0), sql, {b.result, now.date(), UserName, saved, b.sampleId, b.analyte, b.previous}) == 0)
            throw db::ChangedElsewhere(QStringLiteral("ExtResults"),
                                       {{QStringLiteral("SampleID"), b.sampleId}, {QStringLiteral("Analyte"), b.analyte}},
                                       {QStringLiteral("Result")}, sql, __LINE__);
    }
    tx.commit();
}

// ---------------------------------------------------------------- outstanding

namespace {
namespace referralorders {
// The names a list of referred tests shows, read once for the whole list
// rather than once a row; of several definitions the lowest EntryNum serves,
// as for one test.
struct DefinitionNames {
    // Keyed as the tables compare the texts (db::boundKey): a referral whose
    // analyte is written "zinc" finds the definition "Zinc".
    QHash<QString, QString> nameOfGeneralCode; // a General definition's QlnCode: its name
    QHash<QString, QString> sendToOfName;      // a name: the laboratory it is sent to
};
DefinitionNames definitionNames()
{
    DefinitionNames n;
    // Reading in EntryNum order and inserting only unknown keys is what makes the lowest number
    // win. Whether a definition is in use is not asked, so a test withdrawn after it was sent
    // still finds its laboratory.
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT QlnCode, Department, AnalyteName, SendTo "
                                                       "FROM ExternalDefinitions ORDER BY EntryNum"))) {
        const QString code = db::boundKey(r["QlnCode"].toString());
        // A null code is skipped, as it would otherwise be filed under the key of an empty text.
        // Codes count only from the General department, while the laboratories below are taken
        // from every department.
        if (!r["QlnCode"].isNull() && db::boundKey(r["Department"].toString()) == db::boundKey(QStringLiteral("General"))
            && !n.nameOfGeneralCode.contains(code))
            n.nameOfGeneralCode.insert(code, r["AnalyteName"].toString().trimmed());
        const QString name = db::boundKey(r["AnalyteName"].toString());
        if (!r["AnalyteName"].isNull() && !n.sendToOfName.contains(name))
            n.sendToOfName.insert(name, r["SendTo"].toString().trimmed());
    }
    return n;
}
} // namespace referralorders
} // namespace

// The end date is included in full: the query stops before the start of the following day, so a
// test sent at 16:30 on the last day is listed. The left join keeps a referral whose sample has no
// demographics, with the patient's name empty.
QList<OutstandingReferral> OutstandingReferrals(const QDate& from, const QDate& to)
{
    const referralorders::DefinitionNames names = referralorders::definitionNames();
    QList<OutstandingReferral> out;
    for (const db::Row& r :
         db::rows(0,
                  QStringLiteral("SELECT e.SampleID, d.PatName, e.Analyte, e.SentDate FROM ExtResults e "
                                 "LEFT JOIN Demographics d ON d.SampleID = e.SampleID "
                                 "WHERE e.RetDate IS NULL AND e.SentDate >= ? AND e.SentDate < ? "
                                 "ORDER BY e.SentDate, e.SampleID, e.Analyte"),
                  {from, to.addDays(1)})) {
        OutstandingReferral o;
        o.sampleId = r["SampleID"].toLongLong();
        o.patient = r["PatName"].toString();
        o.test = r["Analyte"].toString();
        // An analyte that is a number is taken as a code and replaced by its test name. This has
        // to come before the next step, which looks the laboratory up by name: with "123" defined
        // as "Zinc", the laboratory found is that of "Zinc".
        if (IsNumeric(o.test.trimmed()))
            o.test = names.nameOfGeneralCode.value(db::boundKey(o.test), QStringLiteral("???"));
        o.sentTo = names.sendToOfName.value(db::boundKey(o.test), o.test);
        o.sent = r["SentDate"].toDateTime();
        out << o;
    }
    return out;
}

// ---------------------------------------------------------------- returned reports

QString ReportSexText(const QString& sex)
{
    // Only the first letter counts, in either case: "f" and "Female" give the same text. A blank
    // or any other letter falls through to "Not Given".
    const QString s = sex.trimmed().toUpper();
    if (s.startsWith(QLatin1Char('M')))
        return QStringLiteral("Male");
    if (s.startsWith(QLatin1Char('F')))
        return QStringLiteral("Female");
    if (s.startsWith(QLatin1Char('U')))
        return QStringLiteral("Unknown");
    return QStringLiteral("Not Given");
}

ReferralReport LoadReferralReport(qint64 sampleId)
{
    ReferralReport rep;
    const QList<db::Row> d =
        db::rows(0, QStringLiteral("SELECT SampleID, PatName, Dob, Sex FROM Demographics WHERE SampleID = ?"), {sampleId});
    // Without demographics hasPatient is not set here and the patient's fields stay unfilled, but
    // messages and tests are still read, so a report can hold results without a patient.
    if (!d.isEmpty()) {
        rep.hasPatient = true;
        rep.sampleId = QString::number(d.first()["SampleID"].toLongLong());
        rep.name = d.first()["PatName"].toString();
        const QDateTime dob = d.first()["Dob"].toDateTime();
        // A missing or unreadable date of birth is shown as an empty text.
        rep.dob = dob.isValid() ? Format(dob.date(), QStringLiteral("dd/mm/yyyy")) : QString();
        rep.sex = ReportSexText(d.first()["Sex"].toString());
    }
    // Messages are kept one by one, oldest first, so a later message for the same request follows
    // the earlier one and does not replace it.
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("SELECT MessageTime, Request, Result FROM QuillonResults "
                                                    "WHERE SampleID = ? ORDER BY MessageTime"),
                                     {sampleId}))
        rep.messages << ReferralReport::Message{r["MessageTime"].toDateTime(), r["Request"].toString(),
                                                r["Result"].toString()};
    for (const db::Row& r : db::rows(0,
                                     QStringLiteral("SELECT Analyte, Result, Units FROM EResults WHERE SampleID = ? "
                                                    "ORDER BY Analyte"),
                                     {sampleId}))
        rep.tests << ReferralReport::Test{r["Analyte"].toString(), r["Result"].toString(), r["Units"].toString()};
    return rep;
}

} // namespace qv::orders
