/*
 * Stores a sample's order in the request tables of the departments and reads earlier orders and
 * comments back for the screen. The loaders turn request rows into list entries; for biochemistry,
 * endocrinology and immunology they also note the key of each row matched, and the savers delete
 * by those keys before inserting the new choice. SaveOrder drives the department savers inside one
 * transaction, first with failures raised straight through, then, if that try fails, with each
 * department able to fail alone. Test names become codes on the way in, and a name without a code
 * is reported in the outcome while the rest are stored.
 */
#include "orders/OrderStore.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/CommentEdits.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/Observations.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/basText.h"
#include "results/basBiochemistry.h"
#include "results/basCoagulation.h"
#include "results/basEndocrinology.h"
#include "results/basImmunology.h"
#include <algorithm>

namespace qv::orders {

namespace {

const QString kModule = QStringLiteral("frmNewOrder");
// The code that stands for "no such test". BioDefinitions::code returns it for a name it did not
// find, and isUnknown turns it, like a blank code, into a reported test instead of a stored row.
const QString kUnknown = QStringLiteral("???");

QDate today()
{
    return Clock::now().date();
}

// Request times are kept to the minute, as the analyser programs read them.
QDateTime requestTime()
{
    // The clock is read once, so date and time come from the same instant even at midnight.
    // Seconds are dropped: 14:37:52 is stored as 14:37:00.
    const QDateTime t = Clock::now();
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

bool isUnknown(const QString& code)
{
    return code.trimmed().isEmpty() || code.trimmed() == kUnknown;
}

// Runs one department's writes in one transaction; a failure is logged under
// the department's saver and leaves its rows as they were. Joined to the
// caller's transaction, a failure raises.
bool saveDepartment(const QString& procedure, OrderPart part, const std::function<void()>& writes)
{
    // No trap and no transaction here: an exception leaves the saver and reaches SaveOrder, which
    // gives up the whole first try. A joined saver therefore returns true or raises, and does not
    // return false.
    if (part == OrderPart::Joined) {
        writes();
        return true;
    }
    bool ok = false;
    trap(kModule, procedure, [&] {
        db::Transaction tx;
        writes();
        tx.commit();
        // Set after the commit, so a commit that fails also counts as a failed department.
        ok = true;
    });
    return ok;
}

// The sample's Demographics row: created with these columns when missing, else
// only Urgent changes.
void stampUrgent(const OrderSelection& s, bool withFaxedAndRooH)
{
    db::Values v{{QStringLiteral("SampleID"), s.sample},
                 {QStringLiteral("RunDate"), today()},
                 {QStringLiteral("Urgent"), s.urgent ? 1 : 0}};
    // These two columns matter just for a row created here. The update list of the upsert names
    // Urgent alone, so an existing row keeps its Faxed, RooH and RunDate.
    if (withFaxedAndRooH)
        v << qMakePair(QStringLiteral("Faxed"), QVariant(0)) << qMakePair(QStringLiteral("RooH"), QVariant(0));
    db::upsert(db::Cnxn(0), QStringLiteral("Demographics"), {QStringLiteral("SampleID")}, v, {QStringLiteral("Urgent")});
}

// The codes from the option rows whose Description starts with GlucoseCode, trimmed and in upper
// case because writeBiochemistry compares them with a code brought to the same form.
QStringList glucoseCodes()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Contents FROM Options WHERE Description LIKE ? ESCAPE '\\'"),
                                     {db::likeStarts(QStringLiteral("GlucoseCode"))}))
        out << r["Contents"].toString().trimmed().toUpper();
    return out;
}

// Removes the rows the screen had loaded and that are still not programmed. A row that selected no
// list entry, or that was added after loading, has no key in the set and stays; so does one that
// has been programmed meanwhile.
void deleteShown(const QString& table, qint64 sample, const QSet<QString>& shown)
{
    // Table names come from the fixed list of the callers.
    for (const QString& key : shown) {
        // The key has the form ShownRequests::key builds, so "GLU|S" gives the code "GLU" and the
        // type "S". A row stored without a sample type has the key "GLU|" and is found through the
        // COALESCE in the statement.
        const QString code = key.section(QLatin1Char('|'), 0, 0);
        const QString type = key.section(QLatin1Char('|'), 1);
        db::exec(0, QStringLiteral("DELETE FROM %1 WHERE SampleID = ? AND Programmed = 0 AND Code = ? "
                                   "AND COALESCE(SampleType, '') = ?")
                        .arg(table),
                 {sample, code, type});
    }
}

// One request on its way to BioRequestWriter. A valid gBottle also decides whether hospital is
// written: without it the row goes in with neither column.
struct BioRow {
    QString code, sampleType, analyser, hospital;
    QVariant gBottle; // invalid: not written
};

// A stored text as the database compares it: text columns ignore case.
QString folded(const QString& text)
{
    return text.toCaseFolded();
}

// The definitions of the chosen biochemistry tests, read at once: per name as
// the list shows it the code that CodeForLongName (or CodeForShortName) gives,
// and per code the analyser and hospital of BioAnalyserIDForCode and
// GetHospitalName; rows in use before the others.
class BioDefinitions {
public:
    // Reads all definitions in one query and fills both maps from it. The inner select finds the
    // codes of the chosen names; the outer one fetches the other rows of those codes too, so
    // analyser and hospital can come from a row in use that carries a different name. Without
    // names there is no query and the maps stay empty.
    BioDefinitions(bool longNames, const QStringList& names)
    {
        if (names.isEmpty())
            return;
        const db::Params params(names.cbegin(), names.cend());
        const QString column = longNames ? QStringLiteral("LongName") : QStringLiteral("ShortName");
        // Every row of the codes the names have; rows in use are taken first.
        QList<db::Row> found = db::rows(0,
                                        QStringLiteral("SELECT Code, %1 AS Name, Analyser, Hospital, InUse "
                                                       "FROM BioTestDefinitions WHERE Code IN "
                                                       "(SELECT Code FROM BioTestDefinitions WHERE %1 IN (%2))")
                                            .arg(column, db::marks(names.size())),
                                        params);
        // The maps keep the first row they meet, so this order decides which definition wins. If a
        // name stands on a row with InUse 0 and code A, then on one with InUse 1 and code B, the
        // name gives B. The partition is stable, so rows of equal standing keep the order they
        // were read in.
        std::stable_partition(found.begin(), found.end(), [](const db::Row& r) { return r["InUse"].toLongLong() == 1; });
        for (const db::Row& r : found) {
            const QString name = folded(r["Name"].toString());
            if (!m_codes.contains(name))
                m_codes.insert(name, r["Code"].trimmed());
            const QString code = folded(r["Code"].toString());
            // Filled apart from the name map: the first row of a code supplies both analyser and
            // hospital, so the pair belongs to one definition row.
            if (!m_byCode.contains(code))
                m_byCode.insert(code, {r["Analyser"].trimmed(), r["Hospital"].toString()});
        }
    }

    QString code(const QString& name) const { return m_codes.value(db::boundKey(name), kUnknown); }
    QString analyser(const QString& code) const { return m_byCode.value(folded(code)).first; }
    QString hospital(const QString& code) const { return m_byCode.value(folded(code)).second; }

private:
    QHash<QString, QString> m_codes;
    QHash<QString, std::pair<QString, QString>> m_byCode;
};

// The sample's new biochemistry requests, written together. A row of a test and
// sample type still waiting for the analyser (one the screen did not show, or
// one chosen twice) is not written twice.
class BioRequestWriter {
public:
    // Collects the sample's rows whose Programmed is 0. A null Programmed does not count as
    // waiting. The set is a snapshot, so rows to be replaced must be deleted before the writer is
    // made, or their tests would be taken as still ordered.
    explicit BioRequestWriter(qint64 sample) : m_sample(sample)
    {
        // Read by sample alone: asked for Programmed = 0 as well, SQLite takes
        // the index of that flag (all the waiting rows) instead of the sample's.
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code, SampleType, Programmed FROM BioRequests "
                                                           "WHERE SampleID = ?"),
                                         {sample}))
            if (!r["Programmed"].isNull() && r["Programmed"].toLongLong() == 0)
                m_waiting.insert(key(r["Code"].toString(), r["SampleType"].toString()));
    }

    // Queues a request without touching the database; write() stores the queue. The key is made
    // here with db::boundKey and for stored rows with folded(), and the two must come out alike
    // for a stored request to be recognised.
    void add(const BioRow& r)
    {
        const QString k = db::boundKey(r.code) + QLatin1Char('|') + db::boundKey(r.sampleType);
        if (m_waiting.contains(k))
            return;
        // Entered at once, so a second request for the same code and sample type within this order
        // is dropped too. The first one added wins, with its analyser and bottle mark.
        m_waiting.insert(k);
        const QDateTime at = requestTime();
        // The two queues have rows of different width, eight values with a bottle mark and six
        // without. Their order must follow the column lists in write(), since the values are
        // matched by position.
        if (r.gBottle.isValid())
            m_withBottle << db::Params{m_sample, r.code, at, r.sampleType, 0, r.analyser, r.gBottle, r.hospital};
        else
            m_plain << db::Params{m_sample, r.code, at, r.sampleType, 0, r.analyser};
    }

    // Stores both queues, then empties them so that a second call would not insert the same rows
    // again. GBottle and Hospital come after the six common columns, as add() appends them.
    void write()
    {
        const QStringList plain{QStringLiteral("SampleID"),   QStringLiteral("Code"),       QStringLiteral("DateTime"),
                                QStringLiteral("SampleType"), QStringLiteral("Programmed"), QStringLiteral("AnalyserID")};
        db::insertRows(db::Cnxn(0), QStringLiteral("BioRequests"),
                       plain + QStringList{QStringLiteral("GBottle"), QStringLiteral("Hospital")}, m_withBottle);
        db::insertRows(db::Cnxn(0), QStringLiteral("BioRequests"), plain, m_plain);
        m_withBottle.clear();
        m_plain.clear();
    }

private:
    // A stored row without a sample type counts as the empty one.
    static QString key(const QString& code, const QString& sampleType)
    {
        // Joins code and type the way the database compares them, so stored "GLU" with "S" and
        // "glu" with "s" give the same key.
        return folded(code) + QLatin1Char('|') + folded(sampleType);
    }

    qint64 m_sample;
    // Keys of the stored waiting rows, joined by those of the requests queued since.
    QSet<QString> m_waiting;
    QList<db::Params> m_withBottle, m_plain;
};

// A sample without a Demographics row yet (a new sample ordered before its
// details are typed) is registered with an empty chart, name and date of
// birth and the sex "U".
void writeRemisolPatient(const OrderSelection& s)
{
    const QList<db::Row> found =
        db::rows(0, QStringLiteral("SELECT Chart, PatName, DoB, Sex FROM Demographics WHERE SampleID = ?"), {s.sample});
    QString chart, name, sex = QStringLiteral("U");
    QDateTime dob;
    if (!found.isEmpty()) {
        const db::Row& d = found.first();
        chart = d["Chart"].toString();
        name = d["PatName"].toString();
        sex = d["Sex"].toString();
        dob = d["DoB"].toDateTime();
    }
    // A sample already registered keeps the details of its first registration, because a conflict
    // does nothing. An invalid date of birth is stored as a null date.
    db::exec(0,
             QStringLiteral("INSERT INTO RemisolPatientDetails (SampleID, Chart, PatName, Dob, sex, username) "
                            "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (SampleID) DO NOTHING"),
             {s.sample, chart, name, dob.isValid() ? QVariant(dob) : db::nullDateTime(), sex, UserName});
}

// Turns the chosen biochemistry names into queued requests; nothing is inserted until SaveBio
// calls write(). Blood tests are taken from the serum or the plasma list according to s.serum, and
// the list not in force is ignored.
void writeBiochemistry(const OrderSelection& s, BioRequestWriter& requests, SaveOutcome& outcome)
{
    // The glucose codes count only when the order is marked for a glucose
    // bottle: an order without that mark does not read the site's options.
    const QStringList glucose = s.glucoseBottle ? glucoseCodes() : QStringList();
    const QStringList& bloodTests = s.serum ? s.serumTests : s.plasmaTests;
    // One read serves all four lists. A name missing from this sum would come out as unknown
    // below, so a new list has to be added here as well as to the add() calls.
    const BioDefinitions defs(s.longNames, bloodTests + s.urineTests + s.csfTests + s.fluidTests);
    auto add = [&](const QStringList& names, const QString& sampleType, bool bottleCounts) {
        for (const QString& name : names) {
            const QString code = defs.code(name);
            // An unknown test is noted and skipped; it does not stop the others or fail the
            // department.
            if (isUnknown(code)) {
                outcome.unknownTests << name;
                continue;
            }
            // Three conditions meet: a blood sample, an order marked for a glucose bottle, and a
            // code among the glucose options. For urine, CSF and fluid the mark is always 0,
            // though still written, since 0 is a valid value.
            const bool bottle = bottleCounts && s.glucoseBottle && glucose.contains(code.trimmed().toUpper());
            requests.add({code, sampleType, defs.analyser(code), defs.hospital(code), QVariant(bottle ? 1 : 0)});
        }
    };
    add(bloodTests, s.serum ? BioST() : QStringLiteral("PL"), true);
    add(s.urineTests, QStringLiteral("U"), false);
    add(s.csfTests, QStringLiteral("C"), false);
    add(s.fluidTests, QStringLiteral("FL"), false);
}

// Replaces the endocrinology requests the screen showed with the present choice from the serum or
// the plasma list. The conflict update leaves Programmed and Hospital as they stand, so a request
// already programmed stays so.
void writeEndocrinology(const OrderSelection& s, SaveOutcome& outcome)
{
    // Must come before the inserts: the new rows also have Programmed 0 and may carry the same
    // keys, so a later delete would take them away again.
    deleteShown(QStringLiteral("EndRequests"), s.sample, s.shown.end);
    const QStringList& names = s.serum ? s.endSerumTests : s.endPlasmaTests;
    for (const QString& name : names) {
        const QString code = s.longNames ? eCodeForLongName(name) : eCodeForShortName(name);
        if (isUnknown(code)) {
            outcome.unknownTests << name;
            continue;
        }
        // A row of the same test and analyser already taken by the analyser is
        // brought up to date (when it is of the definition's site) instead of repeated.
        db::exec(0,
                 QStringLiteral("INSERT INTO EndRequests (SampleID, Code, Programmed, DateTime, SampleType, AnalyserID, "
                                "Hospital) VALUES (?, ?, 0, ?, ?, ?, ?) "
                                "ON CONFLICT (SampleID, Code, AnalyserID) DO UPDATE SET DateTime = excluded.DateTime, "
                                "SampleType = excluded.SampleType "
                                "WHERE EndRequests.Hospital IS NOT DISTINCT FROM excluded.Hospital"),
                 {s.sample, code, requestTime(), s.serum ? QStringLiteral("S") : QStringLiteral("PL"),
                  s.adm ? QStringLiteral("ADM") : eAnylForCode(code), GetHospitalName(code, QStringLiteral("End"))});
    }
}

// Works like writeEndocrinology, with the sample type fixed to "S". On a conflict it refreshes
// method and hospital as well, whatever site the stored row belongs to, and leaves Programmed
// alone.
void writeImmunology(const OrderSelection& s, SaveOutcome& outcome)
{
    deleteShown(QStringLiteral("ImmRequests"), s.sample, s.shown.imm);
    for (const QString& name : s.immTests) {
        const QString code = s.longNames ? iCodeForLongName(name) : ICodeForShortName(name);
        if (isUnknown(code)) {
            outcome.unknownTests << name;
            continue;
        }
        // A code known by name but without a definition row of its own is
        // ordered without an analyser or method rather than not at all.
        const QList<db::Row> defs = db::rows(0, QStringLiteral("SELECT Analyser, Method FROM ImmTestDefinitions WHERE "
                                                               "Code = ? ORDER BY PrintPriority LIMIT 1"),
                                             {code});
        // Analyser and method come from the same definition row, the one that sorts first by
        // PrintPriority when a code has several.
        const QString analyser = defs.isEmpty() ? QString() : defs.first()["Analyser"].toString().trimmed();
        const QString method = defs.isEmpty() ? QString() : defs.first()["Method"].toString();
        db::exec(0,
                 QStringLiteral("INSERT INTO ImmRequests (SampleID, Code, Programmed, DateTime, SampleType, AnalyserID, "
                                "Method, Hospital) VALUES (?, ?, 0, ?, 'S', ?, ?, ?) "
                                "ON CONFLICT (SampleID, Code, AnalyserID) DO UPDATE SET DateTime = excluded.DateTime, "
                                "SampleType = excluded.SampleType, Method = excluded.Method, "
                                "Hospital = excluded.Hospital"),
                 {s.sample, code, requestTime(), analyser, method,
                  GetHospitalName(code, QStringLiteral("Imm"))});
    }
}

// The comment boxes that changed, each over the comment row it showed.
void writeLoadedComments(qint64 sample, const OrderComments& c)
{
    // Opens no transaction of its own. Both callers hold one, so if the second comment fails, the
    // first is undone with it.
    db::Connection& cn = db::Cnxn(0);
    if (c.bioChanged)
        WriteComment(cn, sample, {QStringLiteral("Biochemistry"), c.bioRow, c.bio, QStringLiteral("Biochemistry Comment")},
                     UserName);
    if (c.endChanged)
        WriteComment(cn, sample,
                     {QStringLiteral("Endocrinology"), c.endRow, c.end, QStringLiteral("Endocrinology Comment")}, UserName);
}

} // namespace

// The form deleteShown takes apart again: trimmed, upper case, joined by a bar, so " glu" with "s"
// becomes "GLU|S". A missing sample type leaves nothing after the bar.
QString ShownRequests::key(const QString& code, const QString& sampleType)
{
    return code.trimmed().toUpper() + QLatin1Char('|') + sampleType.trimmed().toUpper();
}

// Empty when there is nothing to tell. Otherwise it has one line for failed departments, one for
// unknown tests, or both in that order.
QString SaveOutcome::message() const
{
    QStringList lines;
    if (!failedDepartments.isEmpty())
        lines << QStringLiteral("These orders could not be saved; the sample's earlier orders of them are kept: %1.")
                     .arg(failedDepartments.join(QStringLiteral(", ")));
    if (!unknownTests.isEmpty())
        lines << QStringLiteral("These tests have no definition and were not ordered: %1.")
                     .arg(unknownTests.join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}

bool SaveCoag(const OrderSelection& s, SaveOutcome& outcome, OrderPart part)
{
    return saveDepartment(QStringLiteral("SaveCoag"), part, [&] {
        // Clears the sample's requests on this one analyser, programmed or not; those on another
        // analyser stay. A row with a null Analyser counts as the empty name.
        db::exec(0, QStringLiteral("DELETE FROM CoagRequests WHERE SampleID = ? AND COALESCE(Analyser, '') = ?"),
                 {s.sample, s.coagAnalyser});
        for (const QString& name : s.coagTests) {
            const QString code = CoagCodeFor(name);
            if (isUnknown(code)) {
                outcome.unknownTests << name;
                continue;
            }
            db::insert(db::Cnxn(0), QStringLiteral("CoagRequests"),
                       {{QStringLiteral("SampleID"), s.sample},
                        {QStringLiteral("Code"), code},
                        {QStringLiteral("AnalyserID"), s.adm ? QStringLiteral("ADM") : QString()},
                        {QStringLiteral("Units"), CoagUnitsFor(code)},
                        {QStringLiteral("Analyser"), s.coagAnalyser},
                        {QStringLiteral("Programmed"), 0}});
        }
        // Runs even when no test is chosen, so clearing the coagulation order still creates or
        // updates the Demographics row.
        stampUrgent(s, false);
    });
}

// Haematology orders live in two places: HaemRequests holds what goes to the analyser, and the
// c... flags in HaemResults hold the single tests. The request rows are always rebuilt, the flags
// updated in place.
bool SaveHaem(const OrderSelection& s, OrderPart part)
{
    return saveDepartment(QStringLiteral("SaveHaem"), part, [&] {
        const auto& h = s.haem;
        const bool bad = BADRES() && h[Bad];
        // The full blood count is left out on purpose of this sum, as it has no flag in
        // HaemResults. An order of it alone gives anyOrder true and anyFlag false, so no results
        // row is created for it.
        const bool anyFlag = h[Esr] || h[Retics] || h[Monospot] || h[Malaria] || h[Sickledex] || h[Asot] || bad;
        const bool anyOrder = h[Fbc] || anyFlag;
        db::exec(0, QStringLiteral("DELETE FROM HaemRequests WHERE SampleID = ?"), {s.sample});
        if (anyOrder) {
            stampUrgent(s, false);
            // A request row is written when HAEMAN1 names this analyser and a blood count or
            // reticulocytes are chosen. The other tests are carried by their flags alone.
            if (HAEMAN1().trimmed().toUpper() == QLatin1String("ADVIA") && (h[Fbc] || h[Retics])) {
                QString orders, code;
                // Both tests share one row: "B" for both, "F" for the count alone, "R" for
                // reticulocytes alone. LoadKnownHaemOrders relies on these letters and takes "F"
                // and "B" as a blood count ordered.
                if (h[Fbc] && h[Retics]) {
                    orders = QStringLiteral("B");
                    code = QStringLiteral("^^^HAEHGB\\^^^HAENEUTA\\^^^HAERETA");
                } else if (h[Fbc]) {
                    orders = QStringLiteral("F");
                    code = QStringLiteral("^^^HAEHGB\\^^^HAENEUTA");
                } else {
                    orders = QStringLiteral("R");
                    code = QStringLiteral("^^^HAERETA");
                }
                db::insert(db::Cnxn(0), QStringLiteral("HaemRequests"),
                           {{QStringLiteral("SampleID"), s.sample},
                            {QStringLiteral("Anl1"), 0},
                            {QStringLiteral("Anl2"), 0},
                            {QStringLiteral("Orders"), orders},
                            {QStringLiteral("Code"), code},
                            {QStringLiteral("AnalyserID"), s.adm ? QStringLiteral("ADM") : QString()}});
            }
        }
        // The flags need a results row to sit on, as the update below creates none. An existing
        // row is left untouched by the conflict clause.
        if (anyFlag)
            db::exec(0,
                     QStringLiteral("INSERT INTO HaemResults (SampleID, RunDate, RunDateTime, FAXed, Printed, cCoag, "
                                    "Valid) VALUES (?, ?, ?, 0, 0, 0, 0) ON CONFLICT (SampleID) DO NOTHING"),
                     {s.sample, today(), requestTime()});
        // A test whose result is already in keeps its flag, so the outstanding
        // lists and the workload counts still see it ordered.
        const int esr = h[Esr], ret = h[Retics];
        // Each CASE has three outcomes: ticked sets 1, unticked with a result keeps the flag,
        // unticked without one clears it. With ESR unticked, a stored "12" keeps cESR and a stored
        // "?" sets it to 0. The "?" counts as no result for ESR and reticulocytes alone.
        QString sql = QStringLiteral(
            "UPDATE HaemResults SET "
            "cESR = CASE WHEN ? = 1 THEN 1 WHEN COALESCE(ESR, '') NOT IN ('', '?') THEN cESR ELSE 0 END, "
            "cRetics = CASE WHEN ? = 1 THEN 1 WHEN COALESCE(RetA, '') NOT IN ('', '?') THEN cRetics ELSE 0 END, "
            "cMonospot = CASE WHEN ? = 1 THEN 1 WHEN COALESCE(MonoSpot, '') <> '' THEN cMonospot ELSE 0 END, "
            "cMalaria = CASE WHEN ? = 1 THEN 1 WHEN COALESCE(Malaria, '') <> '' THEN cMalaria ELSE 0 END, "
            "cSickledex = CASE WHEN ? = 1 THEN 1 WHEN COALESCE(Sickledex, '') <> '' THEN cSickledex ELSE 0 END, "
            "cASot = CASE WHEN ? = 1 THEN 1 WHEN COALESCE(tASOt, '') <> '' THEN cASot ELSE 0 END");
        db::Params p{esr, ret, int(h[Monospot]), int(h[Malaria]), int(h[Sickledex]), int(h[Asot])};
        // The "?" a missing ESR or reticulocyte result shows is put in or taken
        // out with its tick only when some flag test is ordered; an order of a
        // full blood count alone leaves them as they stand.
        if (anyFlag) {
            // Ticked with an empty result puts in "?", unticked with "?" goes back to empty, and a
            // real result stays. SQL reads the old row throughout one UPDATE, so the flag rules
            // above still judge ESR and RetA by their values before this change.
            sql += QStringLiteral(
                ", ESR = CASE WHEN ? = 1 AND COALESCE(ESR, '') = '' THEN '?' WHEN ? = 0 AND ESR = '?' THEN '' "
                "ELSE ESR END, "
                "RetA = CASE WHEN ? = 1 AND COALESCE(RetA, '') = '' THEN '?' WHEN ? = 0 AND RetA = '?' THEN '' "
                "ELSE RetA END, "
                "RetP = CASE WHEN ? = 1 AND COALESCE(RetP, '') = '' THEN '?' WHEN ? = 0 AND RetP = '?' THEN '' "
                "ELSE RetP END");
            // The marks are filled by position: ESR uses its tick twice, RetA and RetP twice each,
            // which makes six values after the six flags.
            p << esr << esr << ret << ret << ret << ret;
        }
        // Without the option the stored cbad is not touched, rather than cleared.
        if (BADRES()) {
            sql += QStringLiteral(", cbad = ?");
            p << int(bad);
        }
        // Added last because the optional parts extend the SET list; the sample number must
        // likewise be the last value bound.
        sql += QStringLiteral(" WHERE SampleID = ?");
        p << s.sample;
        db::exec(0, sql, p);
    });
}

bool SaveBio(const OrderSelection& s, SaveOutcome& outcome, OrderPart part)
{
    // Unknown names are gathered apart and handed over on success, so a biochemistry order that
    // failed alone is reported as failed without also listing its unknown tests.
    SaveOutcome local;
    const bool ok = saveDepartment(QStringLiteral("SaveBio"), part, [&] {
        if (OptionTruth(GetOptionSetting(QStringLiteral("RemisolInterfaceInUse"), QStringLiteral("0"))))
            writeRemisolPatient(s);
        deleteShown(QStringLiteral("BioRequests"), s.sample, s.shown.bio);
        // Made after deleteShown. Built earlier, it would count the rows about to be deleted as
        // waiting, and a test kept on the screen would be deleted and not written again.
        BioRequestWriter requests(s.sample);
        writeBiochemistry(s, requests, local);
        if (DEPTEND())
            writeEndocrinology(s, local);
        if (DEPTIMM())
            writeImmunology(s, local);
        else {
            // Without immunology the list holds the site's analyser-4
            // biochemistry tests; they are ordered as such whatever the
            // endocrinology switch says.
            const BioDefinitions defs(s.longNames, s.immTests);
            for (const QString& name : s.immTests) {
                const QString code = defs.code(name);
                if (isUnknown(code)) {
                    local.unknownTests << name;
                    continue;
                }
                // The invalid bottle mark sends this row to the queue without GBottle and
                // Hospital. The same writer serves all biochemistry, so a test already queued with
                // type "S" is not ordered a second time.
                requests.add({code, QStringLiteral("S"), QStringLiteral("4"), {}, {}});
            }
        }
        // The single point where the queued rows reach BioRequests, after both the sample type
        // lists and the analyser-4 tests have been added.
        requests.write();
        // Unlike stampUrgent, this also brings Fasting, RunDate and UserName of an existing row up
        // to date.
        db::upsert(db::Cnxn(0), QStringLiteral("Demographics"), {QStringLiteral("SampleID")},
                   {{QStringLiteral("SampleID"), s.sample},
                    {QStringLiteral("Fasting"), s.fasting ? 1 : 0},
                    {QStringLiteral("RunDate"), today()},
                    {QStringLiteral("Urgent"), s.urgent ? 1 : 0},
                    {QStringLiteral("UserName"), UserName}},
                   {QStringLiteral("Fasting"), QStringLiteral("RunDate"), QStringLiteral("Urgent"),
                    QStringLiteral("UserName")});
    });
    if (ok)
        outcome.unknownTests << local.unknownTests;
    return ok;
}

// Replaces all of the sample's panels. The panel name itself is stored as the Code, which is what
// LoadKnownHaeOrders reads back, and no definition is looked up.
bool SaveHae(const OrderSelection& s, OrderPart part)
{
    return saveDepartment(QStringLiteral("SaveHae"), part, [&] {
        db::exec(0, QStringLiteral("DELETE FROM HaeRequests WHERE SampleId = ?"), {s.sample});
        // The time is an SQL expression in the database's own dialect, so it is put into the
        // statement text instead of being bound as a value.
        const QString now = db::Cnxn(0).dialect().now();
        for (const QString& panel : s.haePanels)
            db::exec(0,
                     QStringLiteral("INSERT INTO HaeRequests (SampleId, Code, DateTimeOfRecord, SampleType, Units, "
                                    "UserName, Analyser, Programmed) VALUES (?, ?, %1, 'Blood EDTA', '', ?, 'IPU', 0)")
                         .arg(now),
                     {s.sample, panel, UserName});
        stampUrgent(s, true);
    });
}

// The marks choose the departments to write, and a null comments pointer means no comments.
// Failures come back in the outcome, except a comment changed elsewhere, which the first try
// raises to the caller. The comments have their own sample number, which need not be that of the
// order.
SaveOutcome SaveOrder(const OrderSelection& s, const ChangeMarks& marks, const OrderComments* comments,
                      qint64 commentSample)
{
    // One commit for the whole order. Each department's writes are a part of it
    // that fails alone, so the others still go through; but a savepoint makes
    // SQLite copy aside every page it changes, so the order is first tried with
    // every part straight in the transaction. Only when a part fails is that
    // try given up, with nothing of it kept, and the order stored again with
    // each part in its own savepoint.
    const auto store = [&](OrderPart part, SaveOutcome& outcome) {
        db::Transaction tx;
        // Sets the flag apart from the departments, so an urgent order reaches an existing
        // Demographics row even when no department is marked. It is an update and creates no row.
        if (URGENT() && s.urgent) {
            const auto urgent = [&] {
                db::exec(0, QStringLiteral("UPDATE Demographics SET Urgent = 1 WHERE SampleID = ?"), {s.sample});
            };
            if (part == OrderPart::Joined)
                urgent();
            else
                trap(kModule, QStringLiteral("bsave_Click"), [&] {
                    db::Transaction own;
                    urgent();
                    own.commit();
                });
        }
        // The saver is called only for a marked department. It can return false just in the
        // FailsAlone pass, so the failed list stays empty during the joined try.
        if (marks.coag && !SaveCoag(s, outcome, part))
            outcome.failedDepartments << QStringLiteral("Coagulation");
        if (marks.haem && !SaveHaem(s, part))
            outcome.failedDepartments << QStringLiteral("Haematology");
        if (marks.bio && !SaveBio(s, outcome, part))
            outcome.failedDepartments << QStringLiteral("Biochemistry");
        if (marks.hae && !SaveHae(s, part))
            outcome.failedDepartments << QStringLiteral("Extended Haematology");
        // Loaded comments are written against the rows they were read from; others go through
        // SaveOrderComments. This part has no savepoint in either pass, so an exception here
        // undoes the departments as well.
        if (comments && comments->fromLoad)
            writeLoadedComments(commentSample, *comments);
        else if (comments)
            SaveOrderComments(commentSample, *comments);
        tx.commit();
    };

    SaveOutcome outcome;
    try {
        store(OrderPart::Joined, outcome);
        outcome.unknownTests.removeDuplicates();
        return outcome;
    } catch (const db::ChangedElsewhere&) {
        // A comment changed at another workstation: nothing of the order is
        // stored, and the screen says so.
        throw;
    } catch (const std::exception&) {
        // Drops the names gathered by the abandoned try, so the second pass reports just what it
        // met itself.
        outcome = SaveOutcome();
    }
    const bool committed = trap(kModule, QStringLiteral("bsave_Click"), [&] { store(OrderPart::FailsAlone, outcome); });
    // The outer transaction did not commit, so departments that had gone through are lost too. The
    // list is rebuilt from the marks to name them all, not just those that failed by themselves.
    if (!committed) {
        // Nothing of the order was stored.
        outcome.failedDepartments.clear();
        if (marks.coag)
            outcome.failedDepartments << QStringLiteral("Coagulation");
        if (marks.haem)
            outcome.failedDepartments << QStringLiteral("Haematology");
        if (marks.bio)
            outcome.failedDepartments << QStringLiteral("Biochemistry");
        if (marks.hae)
            outcome.failedDepartments << QStringLiteral("Extended Haematology");
    }
    // The same name can be unknown in more than one list; the message names it once.
    outcome.unknownTests.removeDuplicates();
    return outcome;
}

// ---------------------------------------------------------------- loading

namespace {

// Selects in the list the entries named by the rows' Name; records the rows
// (Code, SampleType) that selected something. True when one did.
bool selectFrom(const QList<db::Row>& rows, const QStringList& list, QStringList& selected, QSet<QString>* shown)
{
    bool any = false;
    for (const db::Row& r : rows) {
        const QString name = r["Name"].toString().trimmed();
        for (const QString& entry : list)
            if (entry.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                // Several rows can lead to the same entry, for instance two requests of one test.
                // The entry is selected once, but the key of each row is recorded below, so saving
                // replaces them all.
                if (!selected.contains(entry))
                    selected << entry;
                if (shown)
                    shown->insert(ShownRequests::key(r["Code"].toString(), r["SampleType"].toString()));
                any = true;
                // The first matching entry takes the row. A row that matches none is not recorded
                // in shown, so deleteShown will leave it in place.
                break;
            }
    }
    return any;
}

} // namespace

// Reads back the sample's biochemistry, immunology and endocrinology orders as entries of the
// given lists, which must use the same kind of name as longNames says, since rows are matched by
// name.
KnownBioOrders LoadKnownBioOrders(qint64 sample, bool longNames, const OrderLists& lists)
{
    KnownBioOrders k;
    trap(kModule, QStringLiteral("FillKnownBioOrders"), [&] {
        const db::Field fasting = db::scalar(0, QStringLiteral("SELECT Fasting FROM Demographics WHERE SampleID = ?"),
                                             {sample});
        k.fasting = !fasting.isNull() && fasting.toInt() != 0;
        const QString name = longNames ? QStringLiteral("d.LongName") : QStringLiteral("d.ShortName");
        auto bioOfType = [&](const QString& type) {
            return db::rows(0,
                            QStringLiteral("SELECT DISTINCT %1 AS Name, r.Code, r.SampleType FROM BioRequests r "
                                           "JOIN BioTestDefinitions d ON d.Code = r.Code "
                                           "WHERE r.SampleID = ? AND r.SampleType = ? AND d.SampleType = ?")
                                .arg(name),
                            {sample, type, type});
        };
        bool any = selectFrom(bioOfType(BioST()), lists.serumTests, k.serum, &k.shown.bio);
        const std::pair<QString, std::pair<const QStringList*, QStringList*>> others[] = {
            {QStringLiteral("PL"), {&lists.plasmaTests, &k.plasma}},
            {QStringLiteral("U"), {&lists.urineTests, &k.urine}},
            {QStringLiteral("FL"), {&lists.fluidTests, &k.fluid}},
            {QStringLiteral("C"), {&lists.csfTests, &k.csf}}};
        // The first sample type that selects an entry ends the search. With serum and urine
        // requests stored, serum is shown; the urine rows are not recorded as shown, so a later
        // save does not delete them.
        for (const auto& [type, target] : others)
            if (!any)
                any = selectFrom(bioOfType(type), *target.first, *target.second, &k.shown.bio);
        // Reached when no sample type selected anything. It looks at the biochemistry requests of
        // any type for entries of the immunology list, which holds the analyser-4 tests when
        // immunology is off.
        if (!any)
            selectFrom(db::rows(0,
                                QStringLiteral("SELECT DISTINCT %1 AS Name, r.Code, r.SampleType FROM BioRequests r "
                                               "JOIN BioTestDefinitions d ON d.Code = r.Code WHERE r.SampleID = ?")
                                    .arg(name),
                                {sample}),
                       lists.immTests, k.imm, &k.shown.bio);
        if (DEPTIMM())
            selectFrom(db::rows(0,
                                QStringLiteral("SELECT DISTINCT %1 AS Name, r.Code, r.SampleType FROM ImmRequests r "
                                               "JOIN ImmTestDefinitions d ON d.Code = r.Code WHERE r.SampleID = ?")
                                    .arg(name),
                                {sample}),
                       lists.immTests, k.imm, &k.shown.imm);
        if (DEPTEND()) {
            // The name column fills %1 at once; the comparison sign is then the remaining mark,
            // filled by each use below. A definition with no sample type falls on the serum side.
            const QString sql = QStringLiteral("SELECT DISTINCT %1 AS Name, r.Code, r.SampleType FROM EndRequests r "
                                               "JOIN EndTestDefinitions d ON d.Code = r.Code "
                                               "WHERE r.SampleID = ? AND COALESCE(d.SampleType, '') %2 'PL'")
                                    .arg(name);
            selectFrom(db::rows(0, sql.arg(QStringLiteral("<>")), {sample}), lists.endSerumTests, k.endSerum,
                       &k.shown.end);
            selectFrom(db::rows(0, sql.arg(QStringLiteral("=")), {sample}), lists.endPlasmaTests, k.endPlasma,
                       &k.shown.end);
        }
    });
    return k;
}

std::array<bool, HaemItemCount> LoadKnownHaemOrders(qint64 sample)
{
    std::array<bool, HaemItemCount> h{};
    trap(kModule, QStringLiteral("FillKnownHaemOrders"), [&] {
        const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT cESR, ESR, cRetics, RetA, cMonospot, MonoSpot, "
                                                             "cMalaria, cSickledex, cASot, tASOt, cbad "
                                                             "FROM HaemResults WHERE SampleID = ?"),
                                           {sample});
        if (!rs.isEmpty()) {
            const db::Row& r = rs.first();
            auto flag = [&](const char* c) { return !r[QLatin1String(c)].isNull() && r[QLatin1String(c)].toInt() != 0; };
            auto missing = [&](const char* c, bool questionToo) {
                const QString v = r[QLatin1String(c)].toString().trimmed();
                return v.isEmpty() || (questionToo && v == QLatin1String("?"));
            };
            // A flag shows as an order while its result is still missing. With cESR set and ESR
            // "12" the box is unticked, and SaveHaem keeps the flag for just that case. Malaria
            // and Sickledex go by the flag alone.
            h[Esr] = flag("cESR") && missing("ESR", true);
            h[Retics] = flag("cRetics") && missing("RetA", true);
            h[Monospot] = flag("cMonospot") && missing("MonoSpot", false);
            h[Malaria] = flag("cMalaria");
            h[Sickledex] = flag("cSickledex");
            h[Asot] = flag("cASot") && missing("tASOt", false);
            h[Bad] = BADRES() && flag("cbad");
        }
        // The blood count is read from the request row, as it has no flag; "R" is not asked for
        // because it stands for reticulocytes alone. This runs even when the sample has no results
        // row.
        h[Fbc] = db::exists(0, QStringLiteral("SELECT 1 FROM HaemRequests WHERE SampleID = ? AND Orders IN ('F', 'B')"),
                            {sample});
    });
    return h;
}

// Uses the same sample and analyser condition as the delete in SaveCoag, so the rows shown are the
// ones a save replaces. Sample 0 gives an empty list.
QStringList LoadKnownCoagOrders(qint64 sample, const QString& analyser)
{
    QStringList out;
    trap(kModule, QStringLiteral("FillKnownCoagOrders"), [&] {
        if (sample == 0)
            return;
        QStringList codes;
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code FROM CoagRequests WHERE SampleID = ? "
                                                           "AND COALESCE(Analyser, '') = ?"),
                                         {sample, analyser}))
            codes << r["Code"].toString();
        // The tests' names in one read, however many are requested.
        const CoagCodeFacts facts(codes);
        for (const QString& code : codes)
            out << facts.name(code).trimmed();
    });
    return out;
}

QStringList LoadKnownHaeOrders(qint64 sample)
{
    QStringList out;
    trap(kModule, QStringLiteral("FillKnownHaeOrders"), [&] {
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT Code FROM HaeRequests WHERE SampleId = ?"), {sample}))
            out << r["Code"].toString().trimmed();
    });
    return out;
}

// ---------------------------------------------------------------- comments

OrderComments LoadOrderComments(qint64 sample)
{
    OrderComments c;
    // Set before anything is read, so the save compares with the loaded state even for a sample
    // without comments. A department without a row leaves its bioRow or endRow unset.
    c.fromLoad = true;
    trap(kModule, QStringLiteral("LoadComments"), [&] {
        if (sample == 0)
            return;
        const QHash<QString, db::Row> rows =
            LoadCommentRows(sample, {QStringLiteral("Biochemistry"), QStringLiteral("Endocrinology")});
        // The map's keys are in lower case, although the departments are asked for with a capital.
        // The row is kept whole beside the text, because writeLoadedComments hands it back as the
        // state the box showed.
        if (rows.contains(QStringLiteral("biochemistry"))) {
            c.bioRow = rows.value(QStringLiteral("biochemistry"));
            c.bio = Split_Comm((*c.bioRow)["Comment"].toString());
        }
        if (rows.contains(QStringLiteral("endocrinology"))) {
            c.endRow = rows.value(QStringLiteral("endocrinology"));
            c.end = Split_Comm((*c.endRow)["Comment"].toString());
        }
    });
    return c;
}

bool SaveOrderComments(qint64 sample, const OrderComments& c)
{
    // No sample counts as success, as does a save with no changed box below. For loaded comments a
    // failure is raised and not returned as false.
    if (sample == 0)
        return true;
    if (c.fromLoad) {
        db::Transaction tx;
        writeLoadedComments(sample, c);
        tx.commit();
        return true;
    }
    QList<QPair<QString, QString>> pairs;
    if (c.bioChanged)
        pairs.append({QStringLiteral("Biochemistry"), StoredComment(c.bio)});
    if (c.endChanged)
        pairs.append({QStringLiteral("Endocrinology"), StoredComment(c.end)});
    if (pairs.isEmpty())
        return true;
    // Save gives 0 for success, which is turned into true here.
    return Observations::Save(QString::number(sample), true, pairs) == 0;
}

namespace {

// The tries go through the one expansion of every comment's F2 (a candidate
// with a blank at either end names no code); without a code the last try
// stands for itself.
std::optional<CodeExpansion> expandComment(const QString& listType, const QString& text, int n,
                                           std::initializer_list<CodeTry> tries)
{
    if (auto e = ExpandFirstCode(text, n, tries, [&](const QString& code) { return ListText(listType, code); }))
        return e;
    // The last try's text is replaced by itself, so the text stays the same but the caller still
    // gets an expansion. With a last try of {1, 1} and n = 6, the character at index 5 stands for
    // itself. The list of tries must not be empty.
    const CodeTry& last = *(tries.end() - 1);
    return ReplaceCommentCode(text, n - last.back, last.length, text.mid(n - last.back, last.length));
}

} // namespace

std::optional<CodeExpansion> ExpandBioComment(const QString& text, int n)
{
    // The longest try reaches three characters back from n, so a smaller n would start before the
    // text. An n past the end is refused as well.
    if (text.trimmed().isEmpty() || n < 3 || n > text.size())
        return std::nullopt;
    return expandComment(QStringLiteral("BI"), text, n, {{2, 2}, {3, 3}, {1, 2}});
}

std::optional<CodeExpansion> ExpandEndComment(const QString& text, int n)
{
    // Stricter than the biochemistry check: " AB " has four characters but two when trimmed, so it
    // is refused here and would pass there.
    if (text.trimmed().size() < 3 || n < 3 || n > text.size())
        return std::nullopt;
    return expandComment(QStringLiteral("EN"), text, n, {{3, 4}, {2, 2}, {1, 1}});
}

} // namespace qv::orders
