/*
 * Reads and saves two manual entry grids for a day: haematology tests held as columns of a
 * sample's HaemResults row, and immunology tests flagged for haematology, held as rows of
 * ImmResults. The first grid is driven by kTests, from its SQL and headings to the checking and
 * saving of answers. The second takes its columns from readHaemImmTests, lists the requests for
 * them and, on saving, stores valid results and removes the requests. Each save is one
 * transaction, in which a sample or result validated since the list was read is left alone and can
 * be reported to the caller.
 */
#include "review/ManualHaem.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/basShared.h"
#include "results/PrintQueue.h"
#include "results/ResultSupport.h"
#include "results/basImmunology.h"
#include <QHash>
#include <QSet>

namespace qv::review {

namespace ManualHaemFile {

// The seven manual tests in column order: result column, request flag, and
// how many characters of a typed result are kept (0: the bench does not type it).
struct ManualTest {
    const char* heading;
    const char* result;
    const char* flag;
    int stored;
};
// A test's position is its grid column less AsotFirstTest. Headings, cells and SQL follow this
// order by themselves, but the switch in checkAsotAnswer uses the positions as numbers and must be
// changed with it.
constexpr ManualTest kTests[] = {
    {"ESR", "ESR", "cESR", 5},
    // The reticulocyte count is RetA, as the haematology tab and ordering read it.
    {"Retic", "RetA", "cRetics", 5},
    {"IM", "MonoSpot", "cMonospot", 1},
    {"Asot", "tASOt", "cASot", 1},
    {"Sickledex", "Sickledex", "cSickledex", 0},
    {"Malaria", "Malaria", "cMalaria", 0},
    {"RF", "RA", "cRA", 0},
};

// Null for the patient columns before the tests and for columns past the last one, so callers must
// test the result. Column AsotFirstTest + 1 gives Retic.
const ManualTest* testOf(int column)
{
    const int i = column - AsotFirstTest;
    return i >= 0 && i < int(std::size(kTests)) ? &kTests[i] : nullptr;
}

// A null flag counts as not requested. The alias H must be HaemResults in the statement that uses
// this.
QString requested(const ManualTest& t)
{
    return QStringLiteral("COALESCE(H.%1, 0) = 1").arg(QLatin1String(t.flag));
}

// A "?" counts as missing as well as a null or blank: checkAsotAnswer accepts it for ESR and
// Retic, and the sample then stays on the incomplete list.
QString missing(const ManualTest& t)
{
    return QStringLiteral("(%1 AND (H.%2 IS NULL OR TRIM(H.%2) IN ('', '?')))")
        .arg(requested(t), QLatin1String(t.result));
}

// One matching test is enough to list a sample. The text brings its own leading AND, to follow an
// existing condition, and the brackets keep its ORs from undoing the date limits before it. The
// full view adds nothing.
QString viewCondition(AsotView view)
{
    QStringList any;
    for (const ManualTest& t : kTests)
        any << (view == AsotView::Incomplete ? missing(t) : requested(t));
    switch (view) {
    case AsotView::All: return {};
    case AsotView::Incomplete:
    case AsotView::Ordered: return QStringLiteral(" AND (%1)").arg(any.join(QStringLiteral(" OR ")));
    }
    return {};
}

// The whole text must parse, with a point as the decimal sign in every locale: "4.5" is a number,
// while "4,5", "12mm" and an empty text are not.
bool isNumber(const QString& s)
{
    bool ok = false;
    s.toDouble(&ok);
    return ok;
}

} // namespace ManualHaemFile

using namespace ManualHaemFile;

QStringList asotHeadings()
{
    QStringList h{QStringLiteral("Specimen"), QStringLiteral("Chart"), QStringLiteral("Name")};
    for (const ManualTest& t : kTests)
        h << QString::fromLatin1(t.heading);
    return h;
}

bool asotColumnTakesInput(int column)
{
    const ManualTest* t = testOf(column);
    // Tests with a kept length of 0 (Sickledex, Malaria, RF) are shown but take no typing, and
    // neither do the patient columns.
    return t && t->stored > 0;
}

QList<AsotRow> readAsotGrid(const QDate& day, AsotView view)
{
    QStringList columns;
    for (const ManualTest& t : kTests)
        columns << QStringLiteral("H.%1, H.%2").arg(QLatin1String(t.result), QLatin1String(t.flag));
    // A sample needs both a Demographics and a HaemResults row to be listed. The day runs from its
    // midnight up to, but not including, the next, so a RunDate carrying a time such as 23:59
    // still belongs to it.
    const QString sql = QStringLiteral("SELECT H.SampleID, D.Chart, D.PatName, %1 "
                                       "FROM Demographics D JOIN HaemResults H ON H.SampleID = D.SampleID "
                                       "WHERE D.RunDate >= ? AND D.RunDate < ?%2 ORDER BY H.SampleID")
                            .arg(columns.join(QStringLiteral(", ")), viewCondition(view));
    QList<AsotRow> out;
    db::forEach(db::Cnxn(0), sql, {QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))},
                [&](const db::Row& r) {
                    AsotRow row;
                    row.SampleID = r[QStringLiteral("SampleID")].toLongLong();
                    row.Chart = r[QStringLiteral("Chart")].trimmed();
                    row.PatName = r[QStringLiteral("PatName")].toString();
                    for (const ManualTest& t : kTests) {
                        // The raw value is kept for every test, even one not requested, beside the
                        // text shown for it.
                        row.stored << r[QString::fromLatin1(t.result)].value();
                        const QString value = r[QString::fromLatin1(t.result)].trimmed();
                        // A test that was not requested shows blank even when a result is stored.
                        // A requested one shows its result, or "X" while there is none: cESR 1
                        // with a null ESR shows "X", cESR 0 with ESR "12" shows blank.
                        if (!r[QString::fromLatin1(t.flag)].toBool())
                            row.tests << QString();
                        else
                            row.tests << (value.isEmpty() ? QStringLiteral("X") : value);
                    }
                    out << row;
                    return true;
                });
    return out;
}

bool asotSampleEditable(qint64 SampleID)
{
    // False both for a validated sample and for one without a HaemResults row; a null `Valid`
    // counts as not validated.
    return db::exists(0, QStringLiteral("SELECT 1 FROM HaemResults WHERE SampleID = ? AND COALESCE(Valid, 0) <> 1"),
                      {SampleID});
}

QString asotTooLong(int column, const QString& value)
{
    const ManualTest* t = testOf(column);
    if (!t)
        return {};
    // The typed value is put in last, so a "%2" within it is not taken for a place marker.
    return QStringLiteral("%1 holds at most %2 characters: %3 was not entered.")
        .arg(QLatin1String(t->heading))
        .arg(t->stored)
        .arg(value);
}

AsotAnswer checkAsotAnswer(int column, const QString& answer, bool cancelled)
{
    const ManualTest* t = testOf(column);
    // Upper case lets "p" pass as "P". A cancelled box ends in the same refusal as a wrong answer,
    // since both accepting branches test for it.
    const QString value = cancelled ? QString() : answer.trimmed().toUpper();
    if (!t)
        return {};
    // The numbers are positions in kTests: ESR and Retic take a number or "?", IM and Asot one of
    // three letters, and the others get a default answer.
    switch (column - AsotFirstTest) {
    case 0:
    case 1:
        // Both tests keep five characters, the point included: "12.55" is accepted, "123.45" is
        // refused as too long.
        if (!cancelled && (value == QStringLiteral("?") || isNumber(value))) {
            // The result column holds a few characters: a longer number is
            // refused here rather than stored cut short as another number.
            if (value.size() > t->stored)
                return {false, {}, asotTooLong(column, value)};
            return {true, value, {}};
        }
        return {false, {}, QStringLiteral("Result must be numeric!")};
    case 2:
    case 3:
        if (!cancelled && (value == QStringLiteral("P") || value == QStringLiteral("N") || value == QStringLiteral("I")))
            return {true, value, {}};
        return {false, {}, QStringLiteral("Incorrect Result. Resullt either P,N or I")};
    default:
        return {};
    }
}

// Entries are grouped and their lengths checked before the transaction opens, so one value that is
// too long raises with nothing written. Each sample then gets at most one update holding all its
// changed cells. The samples written are returned; one whose typing changed nothing is neither
// returned nor reported as not saved.
QList<qint64> saveAsotEntries(const QList<AsotEntry>& entries, QList<AsotNotSaved>* notSaved)
{
    // Per sample, the typed columns; the last typing of a cell wins.
    QList<qint64> order;
    // Holds pointers into `entries`, which must therefore stay unchanged until the save is done.
    // `order` keeps the samples in the order first typed, which a hash would lose.
    QHash<qint64, QHash<int, const AsotEntry*>> bySample;
    for (const AsotEntry& e : entries) {
        if (!asotColumnTakesInput(e.column))
            continue;
        const QString value = e.value.trimmed();
        // Never a different number than the one typed.
        if (value.size() > testOf(e.column)->stored)
            fail(asotTooLong(e.column, value));
        if (!bySample.contains(e.SampleID))
            order << e.SampleID;
        bySample[e.SampleID][e.column] = &e;
    }
    QList<qint64> written;
    QList<AsotNotSaved> skipped;
    db::Transaction tx;
    db::Connection& c = tx.connection();
    for (qint64 id : order) {
        // Held before `Valid` is read, so that the state tested below is still the state when the
        // row is written.
        results::holdSampleRows(c, QStringLiteral("HaemResults"), id);
        // A sample validated while the list was open keeps what was validated.
        const QList<db::Row> state = db::rows(
            c, QStringLiteral("SELECT COALESCE(Valid, 0) AS Valid FROM HaemResults WHERE SampleID = ?"), {id});
        if (state.isEmpty()) {
            skipped << AsotNotSaved{id, AsotNotSaved::NoRow};
            continue;
        }
        if (state.first()[0].toInt() == 1) {
            skipped << AsotNotSaved{id, AsotNotSaved::Validated};
            continue;
        }
        // Only the cells typed to another value than the one read, each over it.
        db::RowEdit edit{QStringLiteral("HaemResults"), {{QStringLiteral("SampleID"), id}}};
        const QHash<int, const AsotEntry*>& typed = bySample[id];
        for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
            const QString value = it.value()->value.trimmed();
            // Compared as trimmed text, so "12" over a stored "12 " is no change, and neither is
            // an empty entry over a null.
            if (value == it.value()->loaded.toString().trimmed())
                continue;
            edit.set(QLatin1String(testOf(it.key())->result), it.value()->loaded, value);
        }
        // Left before the archive call, so a sample with nothing to write gets no archive copy.
        if (!edit.changed())
            continue;
        // HaemResults has no audit copy of its own: the archive keeps what the row held.
        ArchiveHaemRow(id);
        // Must stay after the archive call, or the copy would hold the new values instead of the
        // old ones.
        db::writeEdit(c, edit);
        written << id;
    }
    tx.commit();
    // Filled only after the commit: when the save raises, the caller's list is as it was.
    if (notSaved)
        *notSaved = skipped;
    return written;
}

QString haemImmKeptText(const QStringList& kept)
{
    return QStringLiteral("These results were validated at another workstation after the list was read and were not "
                          "saved:\n") +
           kept.join(QLatin1Char('\n'));
}

QString asotNotSavedMessage(const QList<AsotNotSaved>& notSaved)
{
    QStringList lines{QStringLiteral("These samples were not saved:")};
    // Any reason other than Validated is worded as a missing row, so a new reason needs its own
    // words here.
    for (const AsotNotSaved& n : notSaved)
        lines << QString::number(n.SampleID) + QStringLiteral(": ") +
                     (n.why == AsotNotSaved::Validated
                          ? QStringLiteral("validated at another workstation after the list was read")
                          : QStringLiteral("its haematology results are no longer stored"));
    return lines.join(QLatin1Char('\n'));
}

QStringList haemImmFixedHeadings()
{
    return {QStringLiteral("Specimen"), QStringLiteral("Chart"), QStringLiteral("Name"),
            QStringLiteral("Ward"),     QStringLiteral("Gp"),    QStringLiteral("Clinician")};
}

QList<HaemImmTest> readHaemImmTests()
{
    QList<HaemImmTest> out;
    // Several definitions may share a short name. Grouping gives the name one column, placed by
    // its lowest priority: 3 and 7 sort as 3, and a null counts as 0. Equal priorities sort by
    // name.
    const QList<db::Row> names =
        db::rows(0, QStringLiteral("SELECT ShortName, MIN(COALESCE(PrintPriority, 0)) AS Priority "
                                   "FROM ImmTestDefinitions WHERE Haem = 1 AND InUse = 1 "
                                   "GROUP BY ShortName ORDER BY Priority, ShortName"));
    for (const db::Row& r : names) {
        const QString shortName = r[QStringLiteral("ShortName")].trimmed();
        const QString code = ICodeForShortName(shortName);
        // A name that gives no usable code is left out, since requests and results are found by
        // code.
        if (shortName.isEmpty() || code.isEmpty() || code == QStringLiteral("???"))
            continue;
        out << HaemImmTest{shortName, code};
    }
    return out;
}

QList<HaemImmRow> readHaemImmGrid(const QDate& day, const QList<HaemImmTest>& tests)
{
    QList<HaemImmRow> out;
    // Without tests the IN list below would be empty, which is not valid SQL.
    if (tests.isEmpty())
        return out;
    db::Params params{QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))};
    for (const HaemImmTest& t : tests)
        params << t.Code;
    // Validity comes from a subquery because a sample may hold several rows of one code, and a
    // join would then repeat the request. One valid row is enough to count as validated; with no
    // row the value is null and reads as 0.
    const QString sql = QStringLiteral("SELECT R.SampleID, R.Code, D.Chart, D.PatName, D.Ward, D.GP, D.Clinician, "
                                       "(SELECT MAX(COALESCE(I.Valid, 0)) FROM ImmResults I WHERE I.SampleID = "
                                       "R.SampleID AND I.Code = R.Code) AS Valid "
                                       "FROM ImmRequests R JOIN Demographics D ON D.SampleID = R.SampleID "
                                       "WHERE D.RunDate >= ? AND D.RunDate < ? AND R.Code IN (%1) "
                                       "ORDER BY R.SampleID, R.Code")
                            .arg(db::marks(tests.size()));
    db::forEach(db::Cnxn(0), sql, params, [&](const db::Row& r) {
        const qint64 id = r[QStringLiteral("SampleID")].toLongLong();
        // A new row starts when the sample number changes, which gathers a sample's requests into
        // one row only because the statement sorts by sample.
        if (out.isEmpty() || out.last().SampleID != id) {
            HaemImmRow row;
            row.SampleID = id;
            row.Chart = r[QStringLiteral("Chart")].trimmed();
            row.PatName = r[QStringLiteral("PatName")].trimmed();
            row.Ward = r[QStringLiteral("Ward")].trimmed();
            row.GP = r[QStringLiteral("GP")].trimmed();
            row.Clinician = r[QStringLiteral("Clinician")].trimmed();
            out << row;
        }
        out.last().requested << r[QStringLiteral("Code")].trimmed();
        if (r[QStringLiteral("Valid")].toInt() != 0)
            out.last().validated << r[QStringLiteral("Code")].trimmed();
        return true;
    });
    return out;
}

// P or N replaces whatever is in the cell, and any other key is added to its end: "1" and "2" give
// "12", and "p" after that gives "Positive".
QString haemImmKey(const QString& text, const QString& key)
{
    if (key.compare(QStringLiteral("P"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Positive");
    if (key.compare(QStringLiteral("N"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Negative");
    return text + key;
}

int saveHaemImmResults(const QList<HaemImmEntry>& entries, bool print, const QString& printer,
                       const QString& userName, const QString& userCode, QStringList* keptValidated)
{
    const QDateTime now = Clock::now();
    // Cut to whole seconds: 10:15:30.456 is stored as 10:15:30. Results and print requests of one
    // save all carry this same time.
    const QDateTime runTime = now.addMSecs(-now.time().msec());
    const QDateTime runDate(now.date(), QTime(0, 0));
    // Each code's unit is looked up once per save, however many samples have that test.
    QHash<QString, QString> units;
    int stored = 0;
    db::Transaction tx;
    db::Connection& c = tx.connection();
    for (const HaemImmEntry& e : entries) {
        bool any = false;
        for (const auto& [code, typed] : e.results) {
            const QString result = typed.trimmed();
            // A blank cell leaves both the stored result and the request as they are.
            if (result.isEmpty())
                continue;
            if (!units.contains(code))
                units.insert(code, GetImmUnit(code));
            // ImmResults has no unique key: the sample's rows of the code are held
            // so two benches storing the same test follow each other.
            results::holdSampleRows(c, QStringLiteral("ImmResults"), e.SampleID);
            // An overwritten result is sent to the results service again; a
            // result validated at another workstation since the list was
            // read keeps its value and who validated it.
            const qint64 changed = db::exec(
                c,
                QStringLiteral("UPDATE ImmResults SET Result = ?, SampleType = 'S', Valid = 1, Printed = 0, "
                               "HealthLink = 0, RunTime = ?, RunDate = ?, Units = ?, Operator = ? "
                               "WHERE SampleID = ? AND Code = ? AND (COALESCE(Valid, 0) = 0 OR ? = 1)"),
                {result, runTime, runDate, units.value(code), userCode, e.SampleID, code,
                 e.validated.contains(code, Qt::CaseInsensitive) ? 1 : 0});
            // No row updated has two meanings. If the sample has a row of this code, it was
            // validated after listing and is kept: `e.validated` lacks the code, so the last
            // parameter was 0 and only unvalidated rows could match. If there is no row, the
            // result is new and is inserted below. A code listed as validated passes 1 and is
            // overwritten.
            if (changed == 0 &&
                db::exists(c, QStringLiteral("SELECT 1 FROM ImmResults WHERE SampleID = ? AND Code = ?"),
                           {e.SampleID, code})) {
                if (keptValidated)
                    keptValidated->append(QStringLiteral("%1 %2").arg(e.SampleID).arg(code));
                // Skips the delete below as well, so the request of a result that was kept stays
                // on order.
                continue;
            }
            db::exec(c, QStringLiteral("DELETE FROM ImmRequests WHERE SampleID = ? AND Code = ?"), {e.SampleID, code});
            if (changed == 0)
                db::insert(c, QStringLiteral("ImmResults"),
                           {{QStringLiteral("SampleID"), e.SampleID},
                            {QStringLiteral("Code"), code},
                            {QStringLiteral("Result"), result},
                            {QStringLiteral("SampleType"), QStringLiteral("S")},
                            {QStringLiteral("Valid"), 1},
                            {QStringLiteral("Printed"), 0},
                            {QStringLiteral("HealthLink"), 0},
                            {QStringLiteral("RunTime"), runTime},
                            {QStringLiteral("RunDate"), runDate},
                            {QStringLiteral("Units"), units.value(code)},
                            {QStringLiteral("Operator"), userCode}});
            // Counts results, not samples: two tests stored for one sample add 2.
            ++stored;
            any = true;
        }
        // One print request per sample, however many of its results were stored, and none when all
        // its cells were blank or kept.
        if (print && any) {
            PrintRequest request;
            request.SampleID = e.SampleID;
            request.Department = PrintLetter::ImmReal;
            request.Initiator = userName;
            request.Ward = e.Ward;
            request.Clinician = e.Clinician;
            request.GP = e.GP;
            request.UsePrinter = printer;
            request.time = PrintTime::Given;
            request.pTime = runTime;
            QueuePrintRequest(request, PrintReuse::PrintRow);
        }
    }
    tx.commit();
    return stored;
}

} // namespace qv::review
