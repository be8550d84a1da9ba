#include "micro/Sensitivities.h"
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/Format.h"

namespace qv::micro {

namespace SensitivitiesFile {

const QString Generic = QStringLiteral("Generic");

QString shownTime(const db::Field& f)
{
    const QDateTime t = f.toDateTime();
    return t.isValid() ? Format(t, QStringLiteral("dd/mm/yy hh:mm")) : QString();
}

ReportMark markOf(const db::Field& f)
{
    if (f.isNull() || f.trimmed().isEmpty())
        return ReportMark::None;
    return f.toBool() ? ReportMark::Tick : ReportMark::Cross;
}

QVariant storedMark(ReportMark m)
{
    switch (m) {
    case ReportMark::Tick: return 1;
    case ReportMark::Cross: return 0;
    case ReportMark::None: break;
    }
    return db::nullInt();
}

// The stored result columns of a row.
void fillStored(AbRow& r, const db::Row& s)
{
    r.rsi = s[QStringLiteral("RSI")].toString();
    r.cpo = s[QStringLiteral("CPOFlag")].toString();
    r.result = s[QStringLiteral("Result")].toString();
    r.dateTime = shownTime(s[QStringLiteral("RunDateTime")]);
    r.user = s[QStringLiteral("UserName")].toString();
}

// The primary rows of a group's panel as the site reports it.
QList<db::Row> primaryRows(const QList<db::Row>& panel)
{
    QList<db::Row> out;
    for (const db::Row& r : panel)
        if (db::boundKey(r[QStringLiteral("PriSec")].toString()) == QLatin1String("p"))
            out.append(r);
    return out;
}

bool inGrid(const AbRows& grid, const QString& name)
{
    const QString n = name.trimmed();
    return std::any_of(grid.begin(), grid.end(), [&](const AbRow& r) { return r.name.trimmed() == n; });
}

// The isolates' stored results, in one read:
// - plain: those neither forced nor secondary, by isolate, each isolate's in
//   code order. ABName: the dictionary's name of the code (null when the code
//   has none), ABOrder its list order; IsCurrent: 1 when the result was stored
//   for the isolate's present organism or one of its present group, as the
//   report decides whether a result off the panel is its own.
// - flagged: those marked forced or secondary (a row marked both ways is
//   both; IsForced, IsSecondary), each with every dictionary name of its code
//   (once with a null ABName without one: read, as a delete holds every row of
//   the isolate, but not shown), by isolate, then in antibiotic list order
//   (ListedBefore), then by code.
// One statement of the two parts (the culture tab's load sends it on every
// sample shown), the part in its last column.
struct StoredResults {
    QHash<int, QList<db::Row>> plain;
    QList<db::Row> flagged;
};

StoredResults storedResults(qint64 sampleId, const QList<int>& isolates)
{
    db::Params params{sampleId};
    for (int n : isolates)
        params << n;
    params << sampleId;
    for (int n : isolates)
        params << n;
    const QString in = db::marks(isolates.size());
    StoredResults out;
    for (const db::Row& r :
         db::rows(0,
                  QStringLiteral("SELECT s.IsolateNumber, s.Antibiotic, s.AntibioticCode, s.RSI, s.CPOFlag, s.Result, "
                                 "s.RunDateTime, s.UserName, s.Report, s.Organism, s.Forced, s.Secondary, s.Valid, "
                                 "(SELECT MIN(a.AntibioticName) FROM Antibiotics a WHERE a.Code = s.AntibioticCode) "
                                 "AS ABName, (SELECT MIN(a.ListOrder) FROM Antibiotics a WHERE a.Code = s.AntibioticCode) "
                                 "AS ABOrder, CASE WHEN EXISTS (SELECT 1 FROM Isolates i WHERE i.SampleID = s.SampleID "
                                 "AND i.IsolateNumber = s.IsolateNumber AND (TRIM(i.OrganismName) = TRIM(s.Organism) "
                                 "OR EXISTS (SELECT 1 FROM Organisms o WHERE o.Name = s.Organism "
                                 "AND o.GroupName = i.OrganismGroup))) THEN 1 ELSE 0 END AS IsCurrent, "
                                 "0 AS IsForced, 0 AS IsSecondary, 0 AS Part "
                                 "FROM Sensitivities s WHERE s.SampleID = ? AND s.IsolateNumber IN (%1) "
                                 "AND COALESCE(s.Forced, 0) = 0 AND COALESCE(s.Secondary, 0) = 0 "
                                 "UNION ALL "
                                 "SELECT s.IsolateNumber, s.Antibiotic, s.AntibioticCode, s.RSI, s.CPOFlag, s.Result, "
                                 "s.RunDateTime, s.UserName, s.Report, s.Organism, s.Forced, s.Secondary, s.Valid, "
                                 "a.AntibioticName, a.ListOrder, 0, "
                                 "CASE WHEN s.Forced = 1 THEN 1 ELSE 0 END, CASE WHEN s.Secondary = 1 THEN 1 ELSE 0 END, 1 "
                                 "FROM Sensitivities s LEFT JOIN Antibiotics a ON a.Code = s.AntibioticCode "
                                 "WHERE s.SampleID = ? AND s.IsolateNumber IN (%1) AND (s.Forced = 1 OR s.Secondary = 1) "
                                 "ORDER BY Part, IsolateNumber, AntibioticCode")
                      .arg(in),
                  params)) {
        if (r[18].toInt() == 0)
            out.plain[r[0].toInt()].append(r);
        else
            out.flagged.append(r);
    }
    std::stable_sort(out.flagged.begin(), out.flagged.end(), [](const db::Row& a, const db::Row& b) {
        const int ia = a[0].toInt();
        const int ib = b[0].toInt();
        if (ia != ib)
            return ia < ib;
        return ListedBefore(a[QStringLiteral("ABOrder")], a[QStringLiteral("ABName")].trimmed(),
                            b[QStringLiteral("ABOrder")], b[QStringLiteral("ABName")].trimmed());
    });
    return out;
}

// A panel's rows each with the isolate's stored results of its antibiotic
// (matched by name, as the database compares), as a join of the two would
// give them: in list order and name, then code; a row without a result once.
// Rows of one list order and name are a run: each result of the name is given
// with every row of the run before the next result.
void eachPanelRow(const QList<db::Row>& panel, const QList<db::Row>& results,
                  const std::function<void(const db::Row& panelRow, const db::Row* result)>& each)
{
    auto nameOf = [](const db::Row& r, int col) {
        return r[col].isNull() ? std::optional<QString>() : std::optional<QString>(db::boundKey(r[col].toString()));
    };
    // Each name folded once, not once for every row it is compared with.
    std::vector<std::optional<QString>> panelNames, resultNames;
    panelNames.reserve(size_t(panel.size()));
    for (const db::Row& p : panel)
        panelNames.push_back(nameOf(p, 3));
    resultNames.reserve(size_t(results.size()));
    for (const db::Row& s : results)
        resultNames.push_back(nameOf(s, 1));
    for (qsizetype i = 0; i < panel.size();) {
        const std::optional<QString>& name = panelNames[size_t(i)];
        const db::Field& order = panel[i][4];
        qsizetype end = i + 1;
        while (end < panel.size() && panelNames[size_t(end)] == name && panel[end][4].isNull() == order.isNull() &&
               (order.isNull() || panel[end][4].toLongLong() == order.toLongLong()))
            ++end;
        QList<const db::Row*> matched;
        if (name)
            for (qsizetype k = 0; k < results.size(); ++k)
                if (resultNames[size_t(k)] == name)
                    matched << &results[k];
        if (matched.isEmpty())
            for (qsizetype k = i; k < end; ++k)
                each(panel[k], nullptr);
        for (const db::Row* s : matched)
            for (qsizetype k = i; k < end; ++k)
                each(panel[k], s);
        i = end;
    }
}

// The columns a grid save writes, as read from a stored row.
const QStringList SavedColumns{QStringLiteral("Antibiotic"), QStringLiteral("RSI"),       QStringLiteral("CPOFlag"),
                               QStringLiteral("Result"),     QStringLiteral("Organism"),  QStringLiteral("Secondary"),
                               QStringLiteral("Forced"),     QStringLiteral("Report")};

// What a stored row read holds: the columns a grid save writes and the
// row's validation, which closes it: a delete holds every one as read.
const QStringList ReadColumns = SavedColumns + QStringList{QStringLiteral("Valid")};

LoadedValues readValues(const db::Row& r)
{
    LoadedValues v;
    for (const QString& column : ReadColumns)
        v.insert(column, r[column].value());
    return v;
}

// The isolate's rows as stored now, every column a row read holds, held
// until the transaction ends where the server locks rows.
QList<db::Row> storedNow(db::Connection& c, qint64 sampleId, int isolate)
{
    return db::rows(c,
                    QStringLiteral("SELECT AntibioticCode, %1 FROM Sensitivities WHERE SampleID = ? AND "
                                   "IsolateNumber = ?")
                            .arg(ReadColumns.join(QStringLiteral(", "))) +
                        c.dialect().rowLock(),
                    {sampleId, isolate});
}

// Raises db::ChangedElsewhere unless the stored row is the row read (by
// its key): a validation taken since in the validation's own refusal, any
// other column by name (a blank read matches a blank stored, empty or null;
// texts as the save trims them). A row read without its validation (one this
// workstation added) was stored unvalidated.
void refuseUnlessAsRead(qint64 sampleId, int isolate, const db::Row& now, const LoadedValues& read)
{
    const db::Values key{{QStringLiteral("SampleID"), sampleId},
                         {QStringLiteral("IsolateNumber"), isolate},
                         {QStringLiteral("AntibioticCode"), now[0].value()}};
    const QString valid = QStringLiteral("Valid");
    const bool validNow = db::lockValueSet(now[valid].value());
    const bool validRead = db::lockValueSet(read.value(valid));
    if (validNow && !validRead)
        throw db::ChangedElsewhere(QStringLiteral("Sensitivities"), key, {valid}, QString(), __LINE__, {valid});
    QStringList changed;
    for (const QString& column : SavedColumns)
        if (read.contains(column) && db::Field(read.value(column)).trimmed() != now[column].trimmed())
            changed << column;
    if (validRead != validNow)
        changed << valid;
    if (!changed.isEmpty())
        throw db::ChangedElsewhere(QStringLiteral("Sensitivities"), key, changed, QString(), __LINE__);
}

// Checks the isolate's rows read (`keys`, their keys in `read`; every row of
// the isolate when wholeIsolate) against the rows stored now, held until the
// transaction ends: each must hold every column as read, its validation
// included, and with wholeIsolate the isolate must have no row added since;
// otherwise db::ChangedElsewhere. A key without a row read is passed over.
// Answers the codes of the rows checked, as stored. One statement.
db::Params checkAsRead(db::Connection& c, qint64 sampleId, int isolate, const QHash<QString, LoadedValues>& read,
                       const QStringList& keys, bool wholeIsolate)
{
    QSet<QString> asked;
    for (const QString& k : keys)
        if (read.contains(k))
            asked.insert(k);
    if (wholeIsolate)
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            asked.insert(it.key());
    db::Params codes;
    if (asked.isEmpty() && !wholeIsolate)
        return codes;
    const db::Values isolateKey{{QStringLiteral("SampleID"), sampleId}, {QStringLiteral("IsolateNumber"), isolate}};
    QSet<QString> found;
    for (const db::Row& r : storedNow(c, sampleId, isolate)) {
        const QString key = db::boundKey(r[0].toString());
        if (!asked.contains(key)) {
            if (!wholeIsolate)
                continue;
            // Added at another workstation since the grid was read: not shown, so not given up.
            const QString valid = QStringLiteral("Valid");
            const QStringList taken = db::lockValueSet(r[valid].value()) ? QStringList{valid} : QStringList();
            throw db::ChangedElsewhere(QStringLiteral("Sensitivities"),
                                       isolateKey + db::Values{{QStringLiteral("AntibioticCode"), r[0].value()}}, taken,
                                       QString(), __LINE__, taken);
        }
        refuseUnlessAsRead(sampleId, isolate, r, read.value(key));
        found.insert(key);
        codes << r[0].value();
    }
    if (found.size() != asked.size())
        throw db::ChangedElsewhere(QStringLiteral("Sensitivities"), isolateKey, {}, QString(), __LINE__);
    return codes;
}

// Deletes the rows checkAsRead finds as read, or nothing. Part of the
// caller's transaction; two statements whatever the number of rows.
void deleteAsRead(db::Connection& c, qint64 sampleId, int isolate, const QHash<QString, LoadedValues>& read,
                  const QStringList& keys, bool wholeIsolate)
{
    const db::Params codes = checkAsRead(c, sampleId, isolate, read, keys, wholeIsolate);
    if (codes.isEmpty())
        return;
    // The rows are held since they were read; a row stored between the read
    // and the delete (on a server that locks only the rows read) makes the
    // count differ and refuses the lot.
    const qint64 deleted =
        wholeIsolate
            ? db::exec(c, QStringLiteral("DELETE FROM Sensitivities WHERE SampleID = ? AND IsolateNumber = ?"),
                       {sampleId, isolate})
            : db::exec(c,
                       QStringLiteral("DELETE FROM Sensitivities WHERE SampleID = ? AND IsolateNumber = ? AND "
                                      "AntibioticCode IN (%1)")
                           .arg(db::marks(codes.size())),
                       db::Params{sampleId, isolate} + codes);
    if (deleted != codes.size())
        throw db::ChangedElsewhere(QStringLiteral("Sensitivities"),
                                   {{QStringLiteral("SampleID"), sampleId}, {QStringLiteral("IsolateNumber"), isolate}},
                                   {}, QString(), __LINE__);
}

// The code of every antibiotic of the grid in one read, as AntibioticCodeFor
// answers each: the trimmed code, "???" for a name without one.
std::function<QString(const QString&)> codesOf(const AbRows& grid)
{
    return [codes = AntibioticCodesOf({&grid})](const QString& name) {
        const QString code = codes.value(db::boundKey(name));
        return code.isEmpty() ? QStringLiteral("???") : code;
    };
}

} // namespace SensitivitiesFile

QHash<QString, QList<db::Row>> SitePanels(const QStringList& groups, const QString& site)
{
    QStringList distinct;
    QSet<QString> keys;
    for (const QString& g : groups)
        if (!keys.contains(db::boundKey(g))) {
            keys.insert(db::boundKey(g));
            distinct << g.trimmed();
        }
    QHash<QString, QList<db::Row>> out;
    if (distinct.isEmpty())
        return out;
    db::Params params;
    for (const QString& g : distinct)
        params << g;
    params << site << SensitivitiesFile::Generic;
    // One read of both sites' rows of the groups: a read per isolate, each
    // joined with its results, cost the server more to plan at every load
    // than to run.
    const QList<db::Row> rows = db::rows(
        0,
        QStringLiteral("SELECT d.Site, COALESCE(d.OrganismGroup, '') AS OrganismGroup, d.PriSec, d.AntibioticName, "
                       "d.ListOrder, COALESCE(d.AutoReport, 0) AS AutoReport, COALESCE(d.AutoReportIf, '') AS "
                       "AutoReportIf, COALESCE(d.AutoPriority, 0) AS AutoPriority, a.AllowIfChild, a.AllowIfPregnant, "
                       "a.AllowIfOutPatient, a.ListOrder AS AntibioticOrder, "
                       "CASE WHEN a.AntibioticName IS NULL THEN 0 ELSE 1 END AS Known "
                       "FROM ABDefinitions d LEFT JOIN Antibiotics a ON a.AntibioticName = d.AntibioticName "
                       "WHERE (d.OrganismGroup IN (%1)%2) AND (d.Site = ? OR d.Site = ?) "
                       "ORDER BY d.ListOrder, d.AntibioticName")
            .arg(db::marks(distinct.size()),
                 keys.contains(QString()) ? QStringLiteral(" OR d.OrganismGroup IS NULL") : QString()),
        params);
    const QString siteKey = db::boundKey(site);
    QSet<QString> siteHas;
    for (const db::Row& r : rows)
        if (db::boundKey(r[0].toString()) == siteKey)
            siteHas.insert(db::boundKey(r[1].toString()));
    for (const db::Row& r : rows) {
        const QString group = db::boundKey(r[1].toString());
        const bool own = db::boundKey(r[0].toString()) == siteKey;
        if (own == siteHas.contains(group))
            out[group].append(r);
    }
    return out;
}

QString AntibioticCodeFor(const QString& name)
{
    const QString code =
        db::scalar(0, QStringLiteral("SELECT Code FROM Antibiotics WHERE AntibioticName = ?"), {name}).trimmed();
    return code.isEmpty() ? QStringLiteral("???") : code;
}

QString AntibioticNameFor(const QString& code)
{
    const auto r = db::rows(0, QStringLiteral("SELECT AntibioticName FROM Antibiotics WHERE Code = ?"), {code});
    return r.isEmpty() ? code : r.first()[0].trimmed();
}

QString AntibioticRerportNameFor(const QString& code)
{
    const auto r = db::rows(0, QStringLiteral("SELECT ReportName FROM Antibiotics WHERE Code = ?"), {code});
    return r.isEmpty() ? code : r.first()[0].trimmed();
}

AbRows PrimaryPanel(const QString& group, const QString& site, const PanelRules& rules,
                    const QStringList& currentAntibiotics)
{
    // An antibiotic missing from the dictionary has no code to store its result under.
    QList<db::Row> panel;
    QSet<QString> listed;
    for (const db::Row& p : SensitivitiesFile::primaryRows(SitePanels({group}, site).value(db::boundKey(group))))
        if (p[QStringLiteral("Known")].toBool() && !listed.contains(db::boundKey(p[QStringLiteral("AntibioticName")].toString()))) {
            listed.insert(db::boundKey(p[QStringLiteral("AntibioticName")].toString()));
            panel << p;
        }
    AbRows grid;
    if (panel.isEmpty())
        return grid;
    for (const db::Row& p : panel) {
        AbRow r;
        r.name = p[QStringLiteral("AntibioticName")].trimmed();
        r.autoReport = p[QStringLiteral("AutoReport")].toString();
        r.autoReportIf = p[QStringLiteral("AutoReportIf")].toString();
        r.autoPriority = p[QStringLiteral("AutoPriority")].toString();
        r.listOrder = p[QStringLiteral("ListOrder")].toString();
        if (rules.exclusion) {
            r.cpo = ExclusionFlag(rules.patient, p[QStringLiteral("AllowIfChild")].value(),
                                  p[QStringLiteral("AllowIfPregnant")].value(),
                                  p[QStringLiteral("AllowIfOutPatient")].value());
            if (!r.cpo.isEmpty())
                r.report = ReportMark::Cross;
        }
        grid << r;
    }
    for (const QString& ab : currentAntibiotics) {
        if (ab == QLatin1String("Antibiotic Not Stated") || ab == QLatin1String("None") || ab.isEmpty())
            continue;
        auto it = std::find_if(grid.begin(), grid.end(), [&](const AbRow& r) { return r.name == ab; });
        if (it != grid.end()) {
            it->report = ReportMark::Tick;
        } else {
            // Kept as a hand-added row: a plain row would stay stored and
            // reported but vanish from the grid at the next load.
            AbRow r;
            r.name = ab;
            r.report = ReportMark::Tick;
            r.forced = true;
            grid << r;
        }
    }
    return grid;
}

void CopyGenericPanel(const QString& site, const QString& group)
{
    CopyGenericPanels(site, {group});
}

void CopyGenericPanels(const QString& site, const QStringList& groups, db::Connection& c)
{
    if (groups.isEmpty())
        return;
    db::Params params{site, SensitivitiesFile::Generic};
    for (const QString& g : groups)
        params << g;
    params << site;
    // A group is copied only while the site has none of its rows: the same
    // group named twice (in any case) is copied once. Two workstations saving
    // the site's first culture at once both find it without rows; the panel's
    // key lets the later copy add nothing.
    db::exec(c,
             QStringLiteral("INSERT INTO ABDefinitions (AntibioticName, OrganismGroup, Site, ListOrder, PriSec, "
                            "AutoReport, AutoReportIf, AutoPriority) SELECT g.AntibioticName, g.OrganismGroup, ?, "
                            "g.ListOrder, g.PriSec, g.AutoReport, g.AutoReportIf, g.AutoPriority FROM ABDefinitions g "
                            "WHERE g.Site = ? AND g.OrganismGroup IN (%1) AND NOT EXISTS (SELECT 1 FROM "
                            "ABDefinitions d WHERE d.Site = ? AND d.OrganismGroup = g.OrganismGroup) "
                            "ON CONFLICT DO NOTHING")
                 .arg(db::marks(groups.size())),
             params);
}

AbRows LoadSensitivities(qint64 sampleId, int isolate, const QString& group, const QString& site,
                         bool autoReport, bool* panelFound)
{
    const IsolateGrid grid = LoadSensitivityGrids(sampleId, {{isolate, group}}, site, autoReport).value(isolate);
    if (panelFound)
        *panelFound = grid.panelFound;
    return grid.rows;
}

QMap<int, IsolateGrid> LoadSensitivityGrids(qint64 sampleId, const QMap<int, QString>& groups, const QString& site,
                                            bool autoReport)
{
    QMap<int, IsolateGrid> grids;
    if (groups.isEmpty())
        return grids;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        grids.insert(it.key(), {});
    const auto panels = SitePanels(groups.values(), site);
    const SensitivitiesFile::StoredResults read = SensitivitiesFile::storedResults(sampleId, groups.keys());
    const QHash<int, QList<db::Row>>& results = read.plain;
    for (auto it = results.cbegin(); it != results.cend(); ++it)
        for (const db::Row& r : it.value()) {
            const QString code = db::boundKey(r[QStringLiteral("AntibioticCode")].toString());
            grids[it.key()].stored.insert(code, SensitivitiesFile::readValues(r));
            if (db::lockValueSet(r[QStringLiteral("Valid")].value()))
                grids[it.key()].validated.insert(code);
        }
    static const db::Field none;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        IsolateGrid& grid = grids[it.key()];
        const QList<db::Row> panel = SensitivitiesFile::primaryRows(panels.value(db::boundKey(it.value())));
        grid.panelFound = !panel.isEmpty();
        const QList<db::Row> stored = results.value(it.key());
        QSet<const db::Row*> onPanel;
        SensitivitiesFile::eachPanelRow(panel, stored, [&](const db::Row& p, const db::Row* s) {
            AbRow r;
            r.name = p[QStringLiteral("AntibioticName")].trimmed();
            if (s) {
                SensitivitiesFile::fillStored(r, *s);
                onPanel.insert(s);
            }
            r.autoReport = p[QStringLiteral("AutoReport")].toString();
            r.autoReportIf = p[QStringLiteral("AutoReportIf")].toString();
            r.autoPriority = p[QStringLiteral("AutoPriority")].toString();
            r.listOrder = p[QStringLiteral("ListOrder")].toString();
            r.report = SensitivitiesFile::markOf(s ? (*s)[QStringLiteral("Report")] : none);
            if (r.report == ReportMark::None && autoReport && AutoReportAB(r))
                r.report = ReportMark::Tick;
            grid.rows << r;
        });
        // A validated result of the isolate's present organism whose
        // antibiotic has left the panel since: the report still prints it, so
        // the grid shows it after the panel (as stored, with no automatic
        // mark). One never validated, or left from an earlier organism, stays
        // off the grid as off the report, and no validation marks it unseen.
        QList<const db::Row*> offPanel;
        for (const db::Row& s : stored) {
            if (onPanel.contains(&s) || !s[QStringLiteral("IsCurrent")].toBool() ||
                s[QStringLiteral("Valid")].toInt() != 1 || s[QStringLiteral("ABName")].isNull() ||
                s[QStringLiteral("Antibiotic")].trimmed().isEmpty())
                continue;
            offPanel << &s;
        }
        // In the order the report prints them.
        std::stable_sort(offPanel.begin(), offPanel.end(), [](const db::Row* a, const db::Row* b) {
            return ListedBefore((*a)[QStringLiteral("ABOrder")], (*a)[QStringLiteral("ABName")].trimmed(),
                                (*b)[QStringLiteral("ABOrder")], (*b)[QStringLiteral("ABName")].trimmed());
        });
        for (const db::Row* s : offPanel) {
            AbRow r;
            r.name = (*s)[QStringLiteral("ABName")].trimmed();
            SensitivitiesFile::fillStored(r, *s);
            r.report = SensitivitiesFile::markOf((*s)[QStringLiteral("Report")]);
            grid.rows << r;
        }
    }
    // After each isolate's panel its forced rows, then its secondary rows.
    QMap<int, AbRows> secondary;
    for (const db::Row& s : read.flagged) {
        const int n = s[QStringLiteral("IsolateNumber")].toInt();
        const QString code = db::boundKey(s[QStringLiteral("AntibioticCode")].toString());
        grids[n].stored.insert(code, SensitivitiesFile::readValues(s));
        if (db::lockValueSet(s[QStringLiteral("Valid")].value()))
            grids[n].validated.insert(code);
        // A code the dictionary no longer has names no antibiotic to show.
        if (s[QStringLiteral("ABName")].isNull())
            continue;
        AbRow r;
        r.name = s[QStringLiteral("ABName")].trimmed();
        SensitivitiesFile::fillStored(r, s);
        r.report = SensitivitiesFile::markOf(s[QStringLiteral("Report")]);
        if (s[QStringLiteral("IsForced")].toBool()) {
            AbRow forced = r;
            forced.forced = true;
            grids[n].rows << forced;
        }
        if (s[QStringLiteral("IsSecondary")].toBool()) {
            r.secondary = true;
            secondary[n] << r;
        }
    }
    for (auto it = secondary.cbegin(); it != secondary.cend(); ++it)
        grids[it.key()].rows << it.value();
    return grids;
}

bool ListedBefore(const db::Field& orderA, const QString& nameA, const db::Field& orderB, const QString& nameB)
{
    if (orderA.isNull() != orderB.isNull())
        return orderA.isNull();
    if (!orderA.isNull() && orderA.toLongLong() != orderB.toLongLong())
        return orderA.toLongLong() < orderB.toLongLong();
    return nameA.compare(nameB, Qt::CaseInsensitive) < 0;
}

QStringList AntibioticsInListOrder()
{
    QStringList names;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT AntibioticName FROM Antibiotics ORDER BY ListOrder, AntibioticName")))
        names << r[0].trimmed();
    return names;
}

QStringList PickList(const AbRows& grid)
{
    return PickList(grid, AntibioticsInListOrder());
}

QStringList PickList(const AbRows& grid, const QStringList& antibiotics)
{
    QStringList out;
    for (const QString& name : antibiotics)
        if (!name.isEmpty() && !SensitivitiesFile::inGrid(grid, name) && !out.contains(name))
            out << name;
    return out;
}

AbRow PickedRow(qint64 sampleId, int isolate, const QString& name)
{
    AbRow r;
    r.name = name;
    r.forced = true;
    const auto stored =
        db::rows(0,
                 QStringLiteral("SELECT s.RSI, s.CPOFlag, s.Result, s.RunDateTime, s.UserName, s.Report "
                                "FROM Sensitivities s JOIN Antibiotics a ON a.Code = s.AntibioticCode "
                                "WHERE s.SampleID = ? AND s.IsolateNumber = ? AND a.AntibioticName = ?"),
                 {sampleId, isolate, name});
    if (!stored.isEmpty()) {
        SensitivitiesFile::fillStored(r, stored.first());
        r.report = SensitivitiesFile::markOf(stored.first()[QStringLiteral("Report")]);
    }
    return r;
}

AbRows SecondaryPanel(qint64 sampleId, int isolate, const QString& group, const QString& site,
                      const PanelRules& rules, const AbRows& grid)
{
    // The secondary list of the site's panel; a panel without one offers the
    // default secondary list, which also holds the group's rows without a site.
    auto secondaryOf = [](const QList<db::Row>& rows) {
        QList<db::Row> out;
        for (const db::Row& r : rows)
            if (r[QStringLiteral("Known")].toBool() && db::boundKey(r[QStringLiteral("PriSec")].toString()) == QLatin1String("s"))
                out << r;
        return out;
    };
    QList<db::Row> panel = secondaryOf(SitePanels({group}, site).value(db::boundKey(group)));
    if (panel.isEmpty())
        panel = db::rows(0,
                         QStringLiteral("SELECT DISTINCT a.AntibioticName, a.ListOrder AS AntibioticOrder, a.AllowIfChild, "
                                        "a.AllowIfPregnant, a.AllowIfOutPatient FROM ABDefinitions d JOIN Antibiotics a "
                                        "ON a.AntibioticName = d.AntibioticName WHERE d.OrganismGroup = ? AND d.PriSec = 'S' "
                                        "AND (d.Site = ? OR d.Site IS NULL OR d.Site = '')"),
                         {group, SensitivitiesFile::Generic});
    // Offered in the order of the antibiotics' own list.
    std::stable_sort(panel.begin(), panel.end(), [](const db::Row& x, const db::Row& y) {
        const db::Field &a = x[QStringLiteral("AntibioticOrder")], &b = y[QStringLiteral("AntibioticOrder")];
        if (a.isNull() != b.isNull())
            return b.isNull();
        return !a.isNull() && a.toLongLong() < b.toLongLong();
    });
    AbRows out;
    for (const db::Row& p : panel) {
        const QString name = p[QStringLiteral("AntibioticName")].trimmed();
        if (SensitivitiesFile::inGrid(grid, name) || SensitivitiesFile::inGrid(out, name))
            continue;
        AbRow r;
        r.name = name;
        r.secondary = true;
        const auto stored = db::rows(0,
                                     QStringLiteral("SELECT RSI, Result, RunDateTime, UserName FROM Sensitivities "
                                                    "WHERE SampleID = ? AND IsolateNumber = ? AND AntibioticCode = ?"),
                                     {sampleId, isolate, AntibioticCodeFor(name)});
        if (!stored.isEmpty()) {
            r.rsi = stored.first()[QStringLiteral("RSI")].toString();
            r.result = stored.first()[QStringLiteral("Result")].toString();
            r.dateTime = SensitivitiesFile::shownTime(stored.first()[QStringLiteral("RunDateTime")]);
            r.user = stored.first()[QStringLiteral("UserName")].toString();
        }
        if (rules.exclusion)
            r.cpo = ExclusionFlag(rules.patient, p[QStringLiteral("AllowIfChild")].value(),
                                  p[QStringLiteral("AllowIfPregnant")].value(),
                                  p[QStringLiteral("AllowIfOutPatient")].value());
        r.report = ReportMark::Cross;
        out << r;
    }
    return out;
}

void SetAsForced(qint64 sampleId, int isolate, const QString& name, bool report)
{
    db::upsert(db::Cnxn(0), QStringLiteral("ForcedABReport"),
               {QStringLiteral("SampleID"), QStringLiteral("ABName"), QStringLiteral("Index")},
               {{QStringLiteral("SampleID"), sampleId},
                {QStringLiteral("ABName"), name},
                {QStringLiteral("Index"), isolate},
                {QStringLiteral("Report"), report ? 1 : 0}});
}

void DeleteSensitivities(qint64 sampleId, int isolate, const QStringList& names, QHash<QString, LoadedValues>& loaded)
{
    AbRows named;
    for (const QString& name : names) {
        AbRow r;
        r.name = name;
        named << r;
    }
    const auto codeFor = SensitivitiesFile::codesOf(named);
    QStringList keys;
    for (const QString& name : names)
        keys << db::boundKey(codeFor(name));
    db::Connection& c = db::Cnxn(0);
    db::Transaction t(c);
    SensitivitiesFile::deleteAsRead(c, sampleId, isolate, loaded, keys, false);
    t.commit();
    for (const QString& k : keys)
        loaded.remove(k);
}

void DeleteIsolateSensitivities(db::Connection& c, qint64 sampleId, int isolate, QHash<QString, LoadedValues>& loaded)
{
    db::Transaction t(c, db::Nesting::Join);
    SensitivitiesFile::deleteAsRead(c, sampleId, isolate, loaded, {}, true);
    t.commit();
    loaded.clear();
}

void CheckSensitivitiesAsRead(db::Connection& c, qint64 sampleId, int isolate,
                              const QHash<QString, LoadedValues>& loaded)
{
    SensitivitiesFile::checkAsRead(c, sampleId, isolate, loaded, {}, true);
}

QList<UnshownResult> UnshownResults(const AbRows& grid, const QHash<QString, LoadedValues>& loaded)
{
    QList<UnshownResult> out;
    if (loaded.isEmpty())
        return out;
    const auto codeFor = SensitivitiesFile::codesOf(grid);
    QSet<QString> shown;
    for (const AbRow& r : grid)
        if (!r.name.trimmed().isEmpty())
            shown.insert(db::boundKey(codeFor(r.name)));
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        if (!shown.contains(it.key()))
            out.append({it.key(), it->value(QStringLiteral("Antibiotic")).toString().trimmed()});
    std::sort(out.begin(), out.end(), [](const UnshownResult& a, const UnshownResult& b) {
        return a.antibiotic.compare(b.antibiotic, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QString UnshownResultsQuestion(int isolate, const QString& storedGroup, const QString& newGroup,
                               const QList<UnshownResult>& gone)
{
    QStringList names;
    for (const UnshownResult& u : gone)
        names << (u.antibiotic.isEmpty() ? u.code : u.antibiotic);
    const QString under = storedGroup.trimmed().isEmpty() ? QString()
                                                          : QStringLiteral(" under ") + storedGroup.trimmed();
    const QString panel = newGroup.trimmed().isEmpty() ? QStringLiteral("the new")
                                                       : QStringLiteral("the ") + newGroup.trimmed();
    return QStringLiteral("Isolate %1 has results stored%2 that %3 panel does not show: %4.\r\n"
                          "They will be removed when the culture is saved, so that they are not reported "
                          "under the new organism.\r\n\r\nChange the group?")
        .arg(isolate)
        .arg(under, panel, names.join(QStringLiteral(", ")));
}

void DropUnshownResults(qint64 sampleId, int isolate, const AbRows& grid, QHash<QString, LoadedValues>& loaded)
{
    const QList<UnshownResult> gone = UnshownResults(grid, loaded);
    if (gone.isEmpty())
        return;
    QStringList keys;
    for (const UnshownResult& u : gone)
        keys << u.code;
    db::Connection& c = db::Cnxn(0);
    db::Transaction t(c, db::Nesting::Join);
    SensitivitiesFile::deleteAsRead(c, sampleId, isolate, loaded, keys, false);
    t.commit();
    for (const QString& k : keys)
        loaded.remove(k);
}

QStringList SharedUnknownCodes(const AbRows& grid)
{
    QStringList unknown;
    for (const AbRow& r : grid)
        if (!r.name.trimmed().isEmpty() && AntibioticCodeFor(r.name) == QLatin1String("???"))
            unknown << r.name.trimmed();
    return unknown.size() > 1 ? unknown : QStringList();
}

QHash<QString, LoadedValues> StoredSensitivityRows(qint64 sampleId, int isolate)
{
    QHash<QString, LoadedValues> out;
    for (const db::Row& r : db::rows(0, QStringLiteral("SELECT AntibioticCode, ") +
                                            SensitivitiesFile::ReadColumns.join(QStringLiteral(", ")) +
                                            QStringLiteral(" FROM Sensitivities WHERE SampleID = ? AND IsolateNumber = ?"),
                                     {sampleId, isolate}))
        out.insert(db::boundKey(r[0].toString()), SensitivitiesFile::readValues(r));
    return out;
}

QHash<QString, LoadedValues> SensitivityRowsReadAgain(qint64 sampleId, int isolate,
                                                      const QHash<QString, LoadedValues>& before)
{
    const QString valid = QStringLiteral("Valid");
    QHash<QString, LoadedValues> now = StoredSensitivityRows(sampleId, isolate);
    for (auto it = now.begin(); it != now.end(); ++it) {
        const auto read = before.constFind(it.key());
        const QVariant validRead = read == before.cend() ? QVariant(0) : read->value(valid, QVariant(0));
        if (db::lockValueSet(it->value(valid)) && !db::lockValueSet(validRead))
            it->insert(valid, validRead);
    }
    return now;
}

void SaveSensitivityRows(qint64 sampleId, int isolate, const AbRows& grid, const QString& organism,
                         const QString& user, bool userOnUpdate)
{
    QHash<QString, LoadedValues> stored = StoredSensitivityRows(sampleId, isolate);
    SaveSensitivityRows(sampleId, isolate, grid, organism, user, userOnUpdate, stored);
}

QHash<QString, QString> AntibioticCodesOf(const QList<const AbRows*>& grids)
{
    QHash<QString, QString> codes;
    db::Params names;
    QSet<QString> asked;
    for (const AbRows* grid : grids)
        for (const AbRow& r : *grid)
            if (!r.name.trimmed().isEmpty() && !asked.contains(db::boundKey(r.name))) {
                asked.insert(db::boundKey(r.name));
                names << r.name;
            }
    if (names.isEmpty())
        return codes;
    for (const db::Row& c : db::rows(0, QStringLiteral("SELECT AntibioticName, Code FROM Antibiotics "
                                                       "WHERE AntibioticName IN (%1)")
                                            .arg(db::marks(names.size())),
                                     names)) {
        const QString key = c[0].toString().toCaseFolded();
        if (!codes.contains(key))
            codes.insert(key, c[1].trimmed());
    }
    return codes;
}

void SaveSensitivityRows(qint64 sampleId, int isolate, const AbRows& grid, const QString& organism,
                         const QString& user, bool userOnUpdate, QHash<QString, LoadedValues>& loaded,
                         bool organismChanged, const QHash<QString, QString>* codesRead)
{
    // The codes of every antibiotic of the grid in one read (as AntibioticCodeFor
    // answers each: the trimmed code, "???" for a name without one), unless
    // the caller read them for several grids at once.
    const QHash<QString, QString> codes = codesRead ? *codesRead : AntibioticCodesOf({&grid});
    auto codeFor = [&](const QString& name) {
        const QString code = codes.value(db::boundKey(name));
        return code.isEmpty() ? QStringLiteral("???") : code;
    };
    // Rows of one code (two antibiotics without a code share "???") leave the
    // last row's values, as saving them one after another did.
    QList<QPair<QString, const AbRow*>> rows;
    QHash<QString, qsizetype> rowOfCode;
    for (const AbRow& r : grid) {
        if (r.name.trimmed().isEmpty())
            continue;
        const QString code = codeFor(r.name);
        const QString key = db::boundKey(code);
        if (const auto it = rowOfCode.constFind(key); it != rowOfCode.cend())
            rows[*it].second = &r;
        else {
            rowOfCode.insert(key, rows.size());
            rows.append({code, &r});
        }
    }
    const QDateTime now = Clock::now();
    const QDateTime runDate(now.date(), QTime(0, 0));
    const QDateTime runTime(now.date(), QTime(now.time().hour(), now.time().minute()));
    db::Connection& c = db::Cnxn(0);
    QList<db::RowEdit> added;
    QList<QPair<QString, LoadedValues>> addedRows;
    for (const auto& [code, r] : rows) {
        const QString key = db::boundKey(code);
        const auto read = loaded.constFind(key);
        db::RowEdit e{QStringLiteral("Sensitivities"),
                      {{QStringLiteral("SampleID"), sampleId},
                       {QStringLiteral("IsolateNumber"), isolate},
                       {QStringLiteral("AntibioticCode"), code}}};
        e.existed = read != loaded.cend();
        const LoadedValues before = e.existed ? *read : LoadedValues();
        // A result read unvalidated is not written over a validation taken
        // meanwhile (the blood-culture screen's validation marks isolates
        // this tab shows too); one read validated stays editable, as the
        // section's own lock decides.
        if (const auto valid = before.constFind(QStringLiteral("Valid"));
            valid != before.cend() && !db::lockValueSet(*valid))
            e.lock = {{QStringLiteral("Valid"), *valid}};
        const QList<QPair<QString, QVariant>> shown{{QStringLiteral("Antibiotic"), r->name},
                                                    {QStringLiteral("RSI"), r->rsi},
                                                    {QStringLiteral("CPOFlag"), r->cpo},
                                                    {QStringLiteral("Result"), r->result},
                                                    {QStringLiteral("Organism"), organism},
                                                    {QStringLiteral("Secondary"), r->secondary ? 1 : 0},
                                                    {QStringLiteral("Forced"), r->forced ? 1 : 0},
                                                    {QStringLiteral("Report"), SensitivitiesFile::storedMark(r->report)}};
        // A column is written only when its value differs from the one read:
        // a blank read stays blank where the grid shows it as its empty value
        // (a Forced or Secondary read as 0), so the audit copies record only
        // what the user changed.
        LoadedValues after = before;
        for (const auto& [column, value] : shown) {
            const QVariant was = before.value(column);
            const bool flag = column == QLatin1String("Secondary") || column == QLatin1String("Forced");
            const bool mark = column == QLatin1String("Report");
            const db::Field f(was);
            const bool same = flag   ? f.toInt() == value.toInt()
                              : mark ? f.isNull() == value.isNull() && f.toInt() == value.toInt()
                                     : f.trimmed() == value.toString().trimmed();
            if (same && e.existed)
                continue;
            if (e.existed && !organismChanged && column == QLatin1String("Organism"))
                continue;
            e.set(column, was, value);
            after.insert(column, value);
        }
        // The organism goes with a row changed for another reason.
        if (e.existed && e.changed() && !organismChanged) {
            const db::Field was(before.value(QStringLiteral("Organism")));
            if (was.trimmed() != organism.trimmed()) {
                e.set(QStringLiteral("Organism"), was.value(), organism);
                after.insert(QStringLiteral("Organism"), organism);
            }
        }
        if (!e.existed) {
            // Rows new to the isolate go in together, after the others.
            added.append(e);
            addedRows.append({key, after});
            continue;
        }
        db::writeEdit(c, e, userOnUpdate ? db::Values{{QStringLiteral("UserName"), user}} : db::Values{});
        if (e.changed())
            loaded.insert(key, after);
    }
    db::writeEdits(c, added, {},
                   {{QStringLiteral("RunDate"), runDate},
                    {QStringLiteral("RunDateTime"), runTime},
                    {QStringLiteral("UserName"), user}});
    for (const auto& [key, after] : addedRows)
        loaded.insert(key, after);
}

QString SensitivitiesSavedBy(qint64 sampleId)
{
    return db::scalar(0,
                      QStringLiteral("SELECT UserName FROM Sensitivities WHERE SampleID = ? AND "
                                     "UserName IS NOT NULL AND UserName <> '' ORDER BY IsolateNumber"),
                      {sampleId})
        .toString();
}

void MarkShownSensitivitiesValid(db::Connection& c, qint64 sampleId, const QMap<int, QStringList>& shownCodes,
                                 const QString& authoriser)
{
    db::Params params{authoriser, sampleId};
    QStringList isolates;
    for (auto it = shownCodes.cbegin(); it != shownCodes.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        isolates << QStringLiteral("(IsolateNumber = ? AND AntibioticCode IN (%1))").arg(db::marks(it.value().size()));
        params << it.key();
        for (const QString& code : it.value())
            params << code;
    }
    if (isolates.isEmpty())
        return;
    db::exec(c,
             QStringLiteral("UPDATE Sensitivities SET Valid = 1, AuthoriserCode = ? WHERE SampleID = ? AND (%1)")
                 .arg(isolates.join(QStringLiteral(" OR "))),
             params);
}

void MarkSensitivitiesValid(qint64 sampleId, bool valid, const QString& authoriser)
{
    db::exec(0, QStringLiteral("UPDATE Sensitivities SET Valid = ?, AuthoriserCode = ? WHERE SampleID = ?"),
             {valid ? 1 : 0, valid ? QVariant(authoriser) : QVariant(QString()), sampleId});
}

} // namespace qv::micro
