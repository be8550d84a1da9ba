#include "histology/HistoRegisters.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "definitions/CodeLists.h"
#include "frame/core/Format.h"
#include <QHash>
#include <QSet>
#include <algorithm>

namespace qv {

namespace {

QString dayText(const db::Field& f)
{
    const QDateTime d = f.toDateTime();
    return d.isValid() ? Format(d.date(), QStringLiteral("dd/mmm/yyyy")) : QString();
}

// Demographics joined to the department's report rows; the table name comes
// from the fixed pair of CaseReportTable.
QString casesJoin(CaseDept d)
{
    return QStringLiteral(" FROM Demographics d JOIN %1 r ON r.SampleID = d.SampleID ").arg(CaseReportTable(d));
}

} // namespace

void SaveHistoList(const QString& listType, const QList<CodeListItem>& rows)
{
    db::Transaction t(0);
    for (int i = 0; i < rows.size(); ++i) {
        const CodeListItem& r = rows[i];
        if (r.Code.trimmed().isEmpty())
            continue;
        // A retired entry stays retired: only new rows are put in use.
        const qint64 changed = db::exec(
            0, QStringLiteral("UPDATE Lists SET Text = ?, ListOrder = ? WHERE ListType = ? AND Code = ?"),
            {r.Text, i + 1, listType, r.Code});
        if (changed == 0)
            db::insert(db::Cnxn(0), QStringLiteral("Lists"),
                       {{QStringLiteral("ListType"), listType},
                        {QStringLiteral("Code"), r.Code},
                        {QStringLiteral("Text"), r.Text},
                        {QStringLiteral("ListOrder"), i + 1},
                        {QStringLiteral("InUse"), 1}});
    }
    t.commit();
}

QStringList CaseYears(CaseDept d)
{
    QStringList out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DISTINCT Hyear FROM %1 ORDER BY Hyear DESC")
                                            .arg(CaseReportTable(d))))
        out.append(r["Hyear"].trimmed());
    return out;
}

QList<YearlyCase> YearlyCases(CaseDept d, const QString& year)
{
    QList<YearlyCase> out;
    const int y = year.trimmed().toInt();
    if (y <= 0)
        return out;
    // The year's cases of both departments are read from the cases index alone
    // (it holds every column the register shows), then matched to the
    // department's own rows. Read first on their own: a server's planner cannot
    // tell how few of the year's samples carry a case year, and would otherwise
    // walk every sample for them. The index's own condition (COALESCE) lets
    // either engine take the index; the plain comparison beside it, which
    // means the same, is the one the server can count from its statistics
    // of the column (most samples have no case year), where it took the
    // COALESCE for true of nearly every sample and read the whole table.
    // The date of birth and the sample's time come as the stored text: the
    // server's driver would make a local date and time of each (two a case,
    // some 30,000 for a year), which cost the register more than the server's
    // own part of the read; the text is read as a day and a wall-clock time
    // as the stored texts of the local database are.
    db::Connection& conn = db::Cnxn(0);
    db::forEach(conn,
                QStringLiteral("WITH c AS MATERIALIZED (SELECT SampleID, RunDate, PatName, DoB, Chart, SampleDate "
                               "FROM Demographics WHERE COALESCE(HYear, '') <> '' AND HYear <> '' AND RunDate >= ? AND RunDate < ?) "
                               "SELECT c.SampleID, r.Hyear, c.PatName, %2, c.Chart, %3 "
                               "FROM c JOIN %1 r ON r.SampleID = c.SampleID "
                               "ORDER BY c.RunDate DESC, c.SampleID DESC")
                    .arg(CaseReportTable(d), conn.dialect().castText(QStringLiteral("c.DoB")),
                         conn.dialect().castText(QStringLiteral("c.SampleDate"))),
                {QDate(y, 1, 1).startOfDay(), QDate(y + 1, 1, 1).startOfDay()}, [&](const db::Row& r) {
                    // The columns by their place in the statement above.
                    YearlyCase c;
                    c.caseNumber = CaseNumberOf(r[0].toLongLong(), r[1].trimmed(), d);
                    c.name = r[2].toString();
                    c.dob = r[3].toDate();
                    c.chart = r[4].toString();
                    c.sampleDate = r[5].toDateTime();
                    out.append(std::move(c));
                    return true;
                });
    return out;
}

QList<NcriCase> NcriCases(const QDate& from, const QDate& to)
{
    QList<NcriCase> out;
    for (CaseDept d : {CaseDept::Histology, CaseDept::Cytology}) {
        const QString report = d == CaseDept::Histology ? QStringLiteral("historeport") : QStringLiteral("cytoreport");
        for (const db::Row& r :
             db::rows(0, QStringLiteral("SELECT d.SampleID, r.Hyear, d.PatName, d.DoB, d.Sex, d.Addr0, d.Hospital, "
                                        "d.Chart, d.GP, d.Clinician, d.SampleDate, r.%1 AS Report")
                                 .arg(report) +
                             casesJoin(d) +
                             QStringLiteral("WHERE r.ncri <> 0 AND d.SampleDate >= ? AND d.SampleDate < ? "
                                            "ORDER BY d.SampleDate, d.SampleID"),
                      {from.startOfDay(), to.addDays(1).startOfDay()})) {
            NcriCase c;
            const QString year = r["Hyear"].trimmed();
            c.label = CaseLabelSlashed(year, CaseNumberOf(r["SampleID"].toLongLong(), year, d), d);
            c.name = r["PatName"].trimmed();
            c.dob = dayText(r["DoB"]);
            c.sex = r["Sex"].toString();
            c.address = r["Addr0"].toString();
            c.hospital = r["Hospital"].toString();
            c.chart = r["Chart"].toString();
            c.gp = r["GP"].toString();
            c.clinician = r["Clinician"].toString();
            c.sampleDate = dayText(r["SampleDate"]);
            c.report = r["Report"].trimmed();
            out.append(c);
        }
    }
    return out;
}

QString NcriDetails(const NcriCase& c)
{
    return QStringLiteral("Lab No. : ") + c.label + QStringLiteral("\r\nName : ") + c.name +
           QStringLiteral("   Date of Birth : ") + c.dob + QStringLiteral("\r\nAddr : ") + c.address +
           QStringLiteral("\r\n\r\n\r\n\r\n") + c.report;
}

MissingAudit RunMissingAudit(CaseDept d, const QString& yearText)
{
    MissingAudit a;
    const QString year = yearText.trimmed();
    // The department's own offset: a site whose offsets are not the usual
    // ones would otherwise find no case at all and report nothing missing.
    const qint64 base = CaseOffset(d);
    const qint64 yearPart = YearPart(year);
    const auto caseNumber = [&](qint64 stored) { return stored - base - yearPart; };
    const auto label = [&](qint64 stored) { return CaseLabel(year, caseNumber(stored), d); };
    // Every case of the year with its report row of the same year, if any,
    // in one read.
    const QString sql = d == CaseDept::Histology
                            ? QStringLiteral("SELECT d.SampleID, d.histovalid AS Valid, r.SampleID AS Reported, "
                                             "r.historeport AS Report FROM Demographics d LEFT JOIN HistoResults r "
                                             "ON r.SampleID = d.SampleID AND r.Hyear = ? ")
                            : QStringLiteral("SELECT d.SampleID, d.cytovalid AS Valid, r.SampleID AS Reported, "
                                             "r.cytoreport AS Report FROM Demographics d LEFT JOIN CytoResults r "
                                             "ON r.SampleID = d.SampleID AND r.Hyear = ? ");
    const QList<db::Row> cases =
        db::rows(0, sql + QStringLiteral("WHERE d.HYear = ? AND d.SampleID > ? AND d.SampleID < ? ORDER BY d.SampleID"),
                 {year, year, base, base + 9999999});
    a.total = int(cases.size());
    for (int i = 0; i + 1 < cases.size(); ++i) {
        const qint64 x = cases[i]["SampleID"].toLongLong(), y = cases[i + 1]["SampleID"].toLongLong();
        if (y - x > 1)
            a.lines.append(QStringLiteral("Missing between %1 and %2").arg(caseNumber(x)).arg(caseNumber(y)));
        else if (x == y)
            a.lines.append(QStringLiteral("Erroneous entries: %1 and %2").arg(caseNumber(x)).arg(caseNumber(y)));
    }
    QList<qint64> incomplete;
    for (const db::Row& r : cases) {
        const qint64 stored = r["SampleID"].toLongLong();
        if (r["Reported"].isNull()) {
            a.notValid.append(QString::number(stored));
            continue;
        }
        const bool empty = r["Report"].trimmed().isEmpty();
        if (empty)
            incomplete.append(stored);
        const bool valid = r["Valid"].toInt() != 0;
        // A histology case is listed until it is validated with report text; a
        // cytology case without text is listed only as incomplete.
        const bool listed = d == CaseDept::Histology ? (!valid || empty) : (!valid && !empty);
        if (listed)
            a.notValid.append(label(stored));
    }
    std::sort(incomplete.begin(), incomplete.end());
    for (qint64 s : incomplete)
        a.incomplete.append(label(s));
    return a;
}

QStringList SourceNames(CountSource s, const QString& hospitalCode)
{
    const QString table = s == CountSource::Wards        ? QStringLiteral("Wards")
                          : s == CountSource::Clinicians ? QStringLiteral("Clinicians")
                                                         : QStringLiteral("GPs");
    QStringList out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT Text FROM %1 WHERE HospitalCode = ? ORDER BY Text").arg(table), {hospitalCode}))
        out.append(r["Text"].trimmed());
    return out;
}

SourceCounts CountCasesBySource(CaseDept d, CountSource s, const QStringList& sources, const QString& hospital,
                                const QDate& from, const QDate& to)
{
    SourceCounts out;
    const QString column = s == CountSource::Wards        ? QStringLiteral("Ward")
                           : s == CountSource::Clinicians ? QStringLiteral("Clinician")
                                                          : QStringLiteral("GP");
    // The site's cases counted per source in one read, then matched to the
    // list's names as the database compares them. A name the list holds
    // twice (two codes of one name) is counted once: its cases are already
    // above.
    QHash<QString, qint64> bySource;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT d.%1 AS Source, COUNT(*) AS N").arg(column) + casesJoin(d) +
                         QStringLiteral("WHERE d.RunDate >= ? AND d.RunDate < ? AND d.Hospital = ? GROUP BY d.%1").arg(column),
                  {from.startOfDay(), to.addDays(1).startOfDay(), hospital})) {
        const qint64 n = r["N"].toLongLong();
        out.totalRecords += n;
        if (!r["Source"].isNull())
            bySource[db::boundKey(r["Source"].toString())] += n;
    }
    QSet<QString> listed;
    for (const QString& source : sources) {
        const QString key = db::boundKey(source);
        const qint64 n = bySource.value(key);
        if (n == 0 || listed.contains(key))
            continue;
        listed.insert(key);
        out.rows.append({source, n});
        out.totalAbove += n;
    }
    return out;
}

} // namespace qv
