#include "results/DemographicsStore.h"
#include "db/Soundex.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"

namespace qv {

namespace demographicsstore {

QDateTime dateTimeOf(const db::Field& f)
{
    return f.isNull() ? QDateTime() : f.toDateTime();
}

QVariant dateOrNull(const QDateTime& d)
{
    return d.isValid() ? QVariant(d) : db::nullDateTime();
}

} // namespace demographicsstore

using demographicsstore::dateTimeOf;

std::optional<DemographicsRecord> LoadDemographicsRecord(qint64 sampleId)
{
    const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = ?"), {sampleId});
    if (rs.isEmpty())
        return std::nullopt;
    const db::Row& r = rs.first();
    DemographicsRecord d;
    d.SampleID = r["SampleID"].toLongLong();
    d.Chart = r["Chart"].trimmed();
    d.AandE = r["AandE"].trimmed();
    d.PatName = r["PatName"].trimmed();
    d.DoB = dateTimeOf(r["DoB"]);
    d.Age = r["Age"].trimmed();
    d.Sex = r["Sex"].trimmed();
    d.Addr0 = r["Addr0"].toString();
    d.Addr1 = r["Addr1"].toString();
    d.Ward = r["Ward"].trimmed();
    d.Clinician = r["Clinician"].trimmed();
    d.GP = r["GP"].trimmed();
    d.ClDetails = r["ClDetails"].trimmed();
    d.Hospital = r["Hospital"].trimmed();
    d.Category = r["Category"].trimmed();
    d.SampleDate = dateTimeOf(r["SampleDate"]);
    d.RecDate = dateTimeOf(r["RecDate"]);
    d.RunDate = dateTimeOf(r["RunDate"]);
    if (!r["RooH"].isEmpty())
        d.RooH = r["RooH"].toBool();
    d.Fasting = r["Fasting"].toBool();
    d.Urgent = r["Urgent"].toInt();
    d.Valid = r["Valid"].toInt() != 0;
    d.UserName = r["UserName"].trimmed();
    d.HYear = r["HYear"].trimmed();
    return d;
}

namespace demographicsstore {

// What the entry screen writes, in the insert's order: one list for the write
// and for the check against another workstation's save, so that no column the
// screen writes can be left out of the check. A null value marks the two
// creation times, which take the server's time.
QList<QPair<QString, QVariant>> writtenColumns(const DemographicsEntry& e, const QString& user)
{
    return {
        {QStringLiteral("SampleID"), e.SampleID},
        {QStringLiteral("PatName"), e.PatName},
        {QStringLiteral("PatSound"), db::nameSound(e.PatName)},
        {QStringLiteral("Age"), e.Age},
        {QStringLiteral("Sex"), e.Sex},
        {QStringLiteral("RunDate"), e.RunDate.isValid() ? QVariant(e.RunDate) : db::nullDateTime()},
        {QStringLiteral("DoB"), e.DoB.isValid() ? QVariant(e.DoB) : db::nullDateTime()},
        {QStringLiteral("Addr0"), e.Addr0},
        {QStringLiteral("Addr1"), e.Addr1},
        {QStringLiteral("Ward"), e.Ward.left(DemographicsSourceWidth)},
        {QStringLiteral("Clinician"), e.Clinician.left(DemographicsSourceWidth)},
        {QStringLiteral("GP"), e.GP.left(DemographicsSourceWidth)},
        {QStringLiteral("SampleDate"), dateOrNull(e.SampleDate)},
        {QStringLiteral("ClDetails"), e.ClDetails},
        {QStringLiteral("Hospital"), e.Hospital},
        {QStringLiteral("RooH"), e.RooH},
        {QStringLiteral("FAXed"), 0},
        {QStringLiteral("Fasting"), e.Fasting},
        {QStringLiteral("DateTimeDemographics"), QVariant()},
        {QStringLiteral("AandE"), e.AandE},
        {QStringLiteral("Chart"), e.Chart},
        {QStringLiteral("Category"), e.Category},
        {QStringLiteral("RecDate"), dateOrNull(e.RecDate)},
        {QStringLiteral("UserName"), user},
        {QStringLiteral("Urgent"), e.Urgent},
        {QStringLiteral("RecordDateTime"), QVariant()},
        {QStringLiteral("Operator"), user},
    };
}

// Written by the insert only: an existing row keeps them.
bool insertOnly(const QString& column)
{
    static const QStringList names{QStringLiteral("SampleID"), QStringLiteral("FAXed"),
                                   QStringLiteral("DateTimeDemographics"), QStringLiteral("RecordDateTime"),
                                   QStringLiteral("Operator")};
    return names.contains(column);
}

// The columns a save compares with what the screen read: every column it
// changes on an existing row, except who saved or validated last.
const QStringList& guardedColumns()
{
    static const QStringList names = [] {
        QStringList out;
        for (const auto& [name, value] : writtenColumns({}, {}))
            // The sound follows the name: the name's own check covers it.
            if (!insertOnly(name) && name != QLatin1String("UserName") && name != QLatin1String("PatSound"))
                out.append(name);
        return out;
    }();
    return names;
}

DemographicsStamp readStamp(db::Connection& c, qint64 sampleId, bool hold)
{
    const QString sql = QStringLiteral("SELECT ") + guardedColumns().join(QStringLiteral(", "))
                        + QStringLiteral(" FROM Demographics WHERE SampleID = ?") + (hold ? c.dialect().rowLock() : QString());
    const QList<db::Row> rs = db::rows(c, sql, {sampleId});
    DemographicsStamp s;
    if (rs.isEmpty())
        return s;
    s.exists = true;
    s.values = rs.first().values();
    return s;
}

[[noreturn]] void changedElsewhere(qint64 sampleId)
{
    throw db::ConcurrencyError(
        QStringLiteral("The details of sample %1 were changed by another workstation since they were read.").arg(sampleId),
        QString(), 0);
}

} // namespace demographicsstore

DemographicsStamp ReadDemographicsStamp(qint64 sampleId)
{
    return demographicsstore::readStamp(db::Cnxn(0), sampleId, false);
}

void SaveDemographicsRecord(const DemographicsEntry& e, const QString& user, const DemographicsStamp* loaded)
{
    using namespace demographicsstore;
    db::Connection& c = db::Cnxn(0);
    db::Transaction tx(c);
    if (loaded && loaded->exists && readStamp(c, e.SampleID, true) != *loaded)
        changedElsewhere(e.SampleID);
    const QString now = c.dialect().now();
    QStringList cols, marks, sets;
    db::Params params;
    for (const auto& [name, value] : writtenColumns(e, user)) {
        cols.append(name);
        if (name == QLatin1String("DateTimeDemographics") || name == QLatin1String("RecordDateTime")) {
            marks.append(now);
        } else {
            marks.append(QStringLiteral("?"));
            params.append(value);
        }
        if (!insertOnly(name))
            sets.append(name + QStringLiteral(" = excluded.") + name);
    }
    const QString insert = QStringLiteral("INSERT INTO Demographics (") + cols.join(QStringLiteral(", "))
                           + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(") ");
    if (loaded && !loaded->exists) {
        // The screen read no row: its save is the sample's first. Should another
        // workstation have stored a first save meanwhile (its insert still open, or
        // committed), this one adds nothing and is told, as for a changed row.
        if (db::exec(c, insert + QStringLiteral("ON CONFLICT (SampleID) DO NOTHING"), params) == 0)
            changedElsewhere(e.SampleID);
    } else {
        db::exec(c, insert + QStringLiteral("ON CONFLICT (SampleID) DO UPDATE SET ") + sets.join(QStringLiteral(", ")),
                 params);
    }
    tx.commit();
}

bool SetDemographicsValid(qint64 sampleId, bool valid, const QString& user)
{
    return db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = ?, UserName = ? WHERE SampleID = ?"),
                    {valid ? 1 : 0, user, sampleId})
           > 0;
}

void ClearDemographicsUrgent(qint64 sampleId)
{
    db::exec(0, QStringLiteral("UPDATE Demographics SET Urgent = 0 WHERE SampleID = ?"), {sampleId});
}

QString DateOrderRefusal(const QDate& sampleDate, const QDate& recDate, const QDate& runDate)
{
    if (runDate < sampleDate)
        return QStringLiteral("Sample Date After Run Date. Please Amend!");
    if (runDate < recDate)
        return QStringLiteral("Rec. Date After Run Date. Please Amend!");
    if (recDate < sampleDate)
        return QStringLiteral("Sample Date After Rec. Date. Please Amend!");
    return {};
}

TypedTime ReadTimeBox(const QString& shown)
{
    TypedTime t;
    for (const QChar c : shown)
        if (c.isDigit())
            t.empty = false;
    if (t.empty)
        return t;
    const auto digit = [&](int i) { return shown.at(i).isDigit() ? shown.at(i).digitValue() : -1; };
    if (shown.size() != 5 || shown.at(2) != QLatin1Char(':'))
        return t;
    const int h1 = digit(0), h2 = digit(1), m1 = digit(3), m2 = digit(4);
    if (h1 < 0 || h2 < 0 || m1 < 0 || m2 < 0)
        return t;
    t.time = QTime(h1 * 10 + h2, m1 * 10 + m2);
    return t;
}

} // namespace qv
