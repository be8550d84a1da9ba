#include "history/PatientSearch.h"
#include "db/Catalogue.h"
#include "db/Connection.h"
#include "db/Soundex.h"
#include "db/Sql.h"
#include "db/SqlError.h"
#include "db/Transaction.h"
#include "frame/core/CaseNumbers.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/Observations.h"
#include "frame/core/basDates.h"
#include "frame/core/basLibrary.h"
#include "frame/core/basOptions.h"
#include <algorithm>
#include <iterator>
#include <optional>

namespace qv::history {

namespace {

const QString kModule = QStringLiteral("frmPatHistoryNew");

QString dateText(const db::Field& f, const QString& pattern)
{
    return f.isNull() ? QString() : Format(f.toDateTime(), pattern);
}

// A whole day, or a window of whole years either side of it.
void addDayRange(SqlCondition& c, const QString& column, const QDate& day, int years)
{
    c.sql += QStringLiteral(" %1 >= ? AND %1 < ?").arg(column);
    c.params << QDateTime(day.addYears(-years), QTime(0, 0)) << QDateTime(day.addYears(years).addDays(1), QTime(0, 0));
}

std::optional<QDate> typedDate(const QString& text)
{
    if (!IsDate(text))
        return std::nullopt;
    return CDate(text).date();
}

// Apostrophes are dropped from the stored name and read as a blank in the
// typed one, as the laboratory has always searched by sound.
QString typedForSound(const QString& text)
{
    QString typed = text.trimmed();
    typed.replace(QLatin1Char('\''), QLatin1Char(' '));
    return typed;
}

SqlCondition nameCondition(const SearchCriteria& c, const QString& column)
{
    if (c.soundex)
        return {QStringLiteral(" soundex(replace(%1, '''', '')) = soundex(?)").arg(column), {typedForSound(c.text)}};
    SqlCondition n = SearchForIrishNames(c.text, int(c.how));
    return n;
}

// The condition as the site's engine runs it: on the server a name pattern is
// matched on the lower-cased name, which its name index holds (the case-blind
// column's own LIKE cannot use an index there). The same rows either way.
QString onSite(int site, const QString& sql)
{
    QString out = sql;
    out.replace(QStringLiteral("PatName LIKE ? ESCAPE '\\'"), db::Cnxn(site).dialect().likeCaseBlind(QStringLiteral("PatName")));
    return out;
}

// A table the search reads, newest rows first.
struct SearchedTable {
    QString table;
    QString columns;    // those the rows are made of
    QString dateColumn; // newest first: the latest date first, rows without a date last
    QString order;      // the whole order
};

// How many of the newest rows a search by sound reads on SQLite before it turns
// to the name index (below): enough for a common sound to fill a page of rows,
// few enough that a rare one reads no more than the names of its letter.
constexpr int kNewestRowsFirst = 40000;

// The rows of a search of one table on one site, in the table's order, at most
// limit of them.
//
// On SQLite nothing indexes the sound of a name (other programs write these
// tables and could not keep an index on our function), and a search by sound
// following the date order reads the whole table when the sound is rare. There
// it reads the newest rows first, as far as a bound date: those rows lead the
// order, so when they give the rows wanted they are the answer. Otherwise the
// names that can carry the sound are taken through the name index
// (SoundInitialRanges) and only they are sorted. Rows of one date come either
// way as the date index read backwards gives them, the last written first. The
// server reads its index on the sound; with a date of birth, the date's index
// serves.
QList<db::Row> searchRows(int site, const SearchCriteria& c, const SqlCondition& where, const SearchedTable& t,
                          int limit)
{
    if (!(c.soundex && c.searchFor == SearchFor::Name && !db::Cnxn(site).dialect().keepsExpressionIndexes())) {
        QList<QVariant> params = where.params;
        params << limit;
        return db::rows(site,
                        QStringLiteral("SELECT %1 FROM %2 WHERE%3 ORDER BY %4 LIMIT ?")
                            .arg(t.columns, t.table, onSite(site, where.sql), t.order),
                        params);
    }
    // The sound passes over every character that is not a letter, so the stored
    // name's apostrophes need not be taken out first (the server's index holds
    // the expression as written).
    QString cond = where.sql;
    cond.replace(QStringLiteral("soundex(replace(PatName, '''', ''))"), QStringLiteral("soundex(PatName)"));

    // The date of the last of the newest rows; no date (NULL) reads none.
    QList<QVariant> params = where.params;
    params << kNewestRowsFirst - 1 << limit;
    const QList<db::Row> newest = db::rows(
        site,
        QStringLiteral("SELECT %1 FROM %2 WHERE%3 AND %4 >= (SELECT %4 FROM %2 ORDER BY %4 DESC LIMIT 1 OFFSET ?) "
                       "ORDER BY %5, rowid DESC LIMIT ?")
            .arg(t.columns, t.table, cond, t.dateColumn, t.order),
        params);
    if (newest.size() >= limit)
        return newest;

    params.clear();
    QStringList parts;
    for (const SqlCondition& range : SoundInitialRanges(db::soundex(typedForSound(c.text)))) {
        parts << QStringLiteral("SELECT *, rowid AS FoundRow FROM %1 WHERE%2 AND%3").arg(t.table, cond, range.sql);
        params += where.params;
        params += range.params;
    }
    params << limit;
    return db::rows(site,
                    QStringLiteral("WITH found AS MATERIALIZED (%1) SELECT %2 FROM found ORDER BY %3, FoundRow DESC LIMIT ?")
                        .arg(parts.join(QStringLiteral(" UNION ALL ")), t.columns, t.order),
                    params);
}

const QString kSoundOfName = QStringLiteral("soundex(replace(PatName, '''', '')) = soundex(?)");

// Newest first as the samples are listed: the latest sample date first, samples
// without a date last, then the higher number.
bool newerSample(const db::Row& a, const db::Row& b)
{
    const QVariant da = a["SampleDate"], dateB = b["SampleDate"];
    if (da.isNull() != dateB.isNull())
        return dateB.isNull();
    if (!da.isNull() && da.toDateTime() != dateB.toDateTime())
        return da.toDateTime() > dateB.toDateTime();
    return a["SampleID"].toLongLong() > b["SampleID"].toLongLong();
}

// The samples found by the sound of the name where the engine cannot index the
// sound itself (SQLite; the server reads its index on the expression). Our saves
// keep the sound with the name (PatSound, indexed), so those rows are read
// through that index; a stored sound is still checked against the name, so that a name another
// program changed afterwards is found by its own sound only. Rows another program
// wrote carry no stored sound and are searched as before. The two reads are
// merged in the list's order. A site not yet given the column is searched as
// before.
std::optional<QList<db::Row>> storedSoundRows(int site, const SearchCriteria& c, const SqlCondition& where,
                                             const SearchedTable& t, int limit)
{
    if (!c.soundex || !where.sql.contains(kSoundOfName) || db::Cnxn(site).dialect().keepsExpressionIndexes() ||
        !db::columnExists(db::Cnxn(site), t.table, QStringLiteral("PatSound")))
        return std::nullopt;
    db::Params params{db::soundex(typedForSound(c.text))};
    params += where.params;
    params << limit;
    const QList<db::Row> found = db::rows(
        site,
        QStringLiteral("SELECT %1 FROM %2 WHERE PatSound = ? AND%3 ORDER BY %4 LIMIT ?").arg(t.columns, t.table, where.sql, t.order),
        params);
    const SqlCondition unstored{where.sql + QStringLiteral(" AND PatSound IS NULL"), where.params};
    const QList<db::Row> others = searchRows(site, c, unstored, t, limit);
    if (others.isEmpty())
        return found;
    QList<db::Row> merged;
    merged.reserve(qMin(limit, int(found.size() + others.size())));
    std::merge(found.cbegin(), found.cend(), others.cbegin(), others.cend(), std::back_inserter(merged), newerSample);
    if (merged.size() > limit)
        merged.resize(limit);
    return merged;
}

// The samples of one site, newest first.
void searchHistoric(int site, const SearchCriteria& c, const SqlCondition& where, int limit, SearchOutcome& out)
{
    static const SearchedTable samples{
        QStringLiteral("Demographics"),
        QStringLiteral("SampleID, AandE, PatName, Chart, RunDate, SampleDate, GP, HYear, Clinician, Ward, Addr0, Addr1, "
                       "Age, Sex, Hospital, DoB"),
        QStringLiteral("SampleDate"), QStringLiteral("SampleDate DESC NULLS LAST, SampleID DESC")};
    const std::optional<QList<db::Row>> stored = storedSoundRows(site, c, where, samples, limit);
    const QList<db::Row> found = stored ? *stored : searchRows(site, c, where, samples, limit);
    QList<HistoricRow> rows;
    rows.reserve(found.size());
    for (const db::Row& r : found) {
        HistoricRow h;
        h.site = site;
        h.siteName = HospName[size_t(site)];
        h.sampleID = r["SampleID"].toLongLong();
        h.runNumber = QString::number(h.sampleID);
        h.sampleDate = dateText(r["SampleDate"], QStringLiteral("dd/mm/yy"));
        h.aandE = r["AandE"].toString();
        h.storedChart = r["Chart"].toString();
        h.hospital = r["Hospital"].toString();
        h.chart = h.storedChart;
        // Another hospital's numeric chart carries the hospital's initial, so
        // that the same number of two hospitals is not taken for one patient.
        if (!h.chart.trimmed().isEmpty() && h.hospital.compare(HospName[0], Qt::CaseInsensitive) != 0 &&
            h.chart.at(0).isDigit())
            h.chart = h.hospital.left(1) + h.chart;
        h.name = initial2upper(r["PatName"].toString());
        h.dob = dateText(r["DoB"], QStringLiteral("dd/mm/yyyy"));
        h.age = r["Age"].toString();
        if (h.age.trimmed().isEmpty() && !h.dob.isEmpty())
            h.age = CalcOldAge(h.dob, dateText(r["RunDate"], QStringLiteral("dd/mm/yyyy")));
        h.sex = r["Sex"].toString();
        h.addr0 = r["Addr0"].toString();
        h.addr1 = r["Addr1"].toString();
        h.ward = r["Ward"].toString().trimmed();
        h.clinician = initial2upper(r["Clinician"].toString());
        h.gp = r["GP"].toString();
        h.year = r["HYear"].toString().trimmed();
        rows.append(h);
    }
    MarkDepartments(rows);
    out.historic += rows;
}

void searchDownload(int site, const SearchCriteria& c, const SqlCondition& where, int limit, SearchOutcome& out)
{
    static const SearchedTable feed{QStringLiteral("PatientIFs"),
                                    QStringLiteral("Chart, PatName, Dob, Sex, Address0, Address1, Ward, Clinician"),
                                    QStringLiteral("DateTimeAmended"), QStringLiteral("DateTimeAmended DESC NULLS LAST")};
    const QList<db::Row> found = searchRows(site, c, where, feed, limit);
    for (const db::Row& r : found) {
        DownloadRow d;
        d.site = site;
        d.siteName = HospName[size_t(site)];
        d.chart = r["Chart"].toString();
        d.name = initial2upper(r["PatName"].toString());
        d.dob = dateText(r["Dob"], QStringLiteral("dd/mm/yyyy"));
        d.sex = r["Sex"].toString();
        d.addr0 = initial2upper(r["Address0"].toString());
        d.addr1 = initial2upper(r["Address1"].toString());
        d.ward = initial2upper(r["Ward"].toString());
        d.clinician = initial2upper(r["Clinician"].toString());
        out.download.append(d);
    }
}

} // namespace

QString SearchTextRefusal(const QString& text)
{
    if (text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_')) || text == QLatin1String("'"))
        return InvalidCriteriaMessage;
    if (text.trimmed().size() > SearchTextWidth)
        return QStringLiteral("The search text is longer than %1 characters: no patient's details are that long.")
            .arg(SearchTextWidth);
    return {};
}

int RecordsLimit(const QString& records)
{
    // A count that is no number, or none, would find nothing and the entry
    // screen would take the patient for a new one: the screen's own 20 is
    // read instead.
    const double n = Val(records.trimmed());
    if (n < 1)
        return 20;
    return n > 1e9 ? 1000000000 : int(n);
}

QList<SqlCondition> SoundInitialRanges(const QString& sound)
{
    // The sound begins with the first letter A to Z of the name, accents taken
    // off. In the order of the case-blind name column a name lies from "a" up to
    // "{" (the character after "z") exactly when it begins with a letter A to Z
    // in either case, or with one of the two other characters that fold to one
    // (the long s and the kelvin sign, which sound as S and K).
    const QString first = sound.left(1).toLower();
    const QString letters = QStringLiteral("a"), afterLetters = QStringLiteral("{");
    QList<SqlCondition> ranges{{QStringLiteral(" PatName < ?"), {letters}},
                               {QStringLiteral(" PatName >= ?"), {afterLetters}}};
    if (!first.isEmpty() && first >= letters && first < afterLetters)
        ranges.prepend({QStringLiteral(" PatName >= ? AND PatName < ?"), {first, QString(QChar(first.at(0).unicode() + 1))}});
    return ranges;
}

std::optional<SqlCondition> SearchCondition(const SearchCriteria& c)
{
    const QString dobColumn = c.source == SearchSource::Download ? QStringLiteral("Dob") : QStringLiteral("DoB");
    switch (c.searchFor) {
    case SearchFor::Name:
        return nameCondition(c, QStringLiteral("PatName"));
    case SearchFor::Chart:
        return SqlCondition{QStringLiteral(" Chart = ?"), {c.text.trimmed().toUpper()}};
    case SearchFor::DoB: {
        const auto day = typedDate(Convert62Date(c.text.trimmed(), 2));
        if (!day)
            return std::nullopt;
        SqlCondition cond;
        addDayRange(cond, dobColumn, *day, 0);
        return cond;
    }
    case SearchFor::NameDoB: {
        const auto day = typedDate(c.dob.trimmed());
        if (!day)
            return std::nullopt;
        SqlCondition cond = nameCondition(c, QStringLiteral("PatName"));
        cond.sql += QStringLiteral(" AND");
        addDayRange(cond, dobColumn, *day, qMax(0, c.dobWindowYears));
        return cond;
    }
    }
    return std::nullopt;
}

SearchOutcome RunSearch(const SearchCriteria& c)
{
    SearchOutcome out;
    out.refusal = SearchTextRefusal(c.text);
    if (!out.refusal.isEmpty()) {
        out.refusalTitle = QStringLiteral("Quorvane");
        return out;
    }
    const std::optional<SqlCondition> where = SearchCondition(c);
    if (!where) {
        out.refusal = QStringLiteral("Invalid Date");
        out.refusalTitle = QStringLiteral("Date of Birth Search");
        return out;
    }
    const int limit = RecordsLimit(c.records);
    const int lastSite = c.otherSites ? qMin(MaxHospIndex, db::MaxSites - 1) : 0;
    for (int site = 0; site <= lastSite; ++site) {
        if (!db::Cnxn(site).isOpen())
            continue;
        const qsizetype before = out.historic.size() + out.download.size();
        const bool ok = trap(kModule, QStringLiteral("LocalFillG"), [&] {
            if (c.source == SearchSource::Historic)
                searchHistoric(site, c, *where, limit, out);
            else
                searchDownload(site, c, *where, limit, out);
        });
        if (!ok)
            out.failedSites << (HospName[size_t(site)].isEmpty() ? QStringLiteral("site %1").arg(site)
                                                                 : HospName[size_t(site)]);
        if (out.historic.size() + out.download.size() > before)
            out.noPreviousDetails = false;
    }
    return out;
}

namespace {

// What the department marks of one sample are drawn from.
struct SampleFacts {
    QStringList commented;                          // discipline words, case folded
    std::array<bool, DepartmentCount> results{};    // the department's result table holds rows
    bool hasComment(const char* discipline) const
    {
        return commented.contains(QString::fromLatin1(discipline).toCaseFolded());
    }
};

// The disciplines whose comments mark a cell.
const QStringList& markedDisciplines()
{
    static const QStringList disciplines{
        QStringLiteral("MicroGeneral"), QStringLiteral("BloodGas"),    QStringLiteral("Immunology"),
        QStringLiteral("Endocrinology"), QStringLiteral("Biochemistry"), QStringLiteral("Haematology"),
        QStringLiteral("Semen"),         QStringLiteral("Histology"),    QStringLiteral("Cytology"),
        QStringLiteral("Coagulation")};
    return disciplines;
}

const QSet<QString>& foldedDisciplines()
{
    static const QSet<QString> folded = [] {
        QSet<QString> s;
        for (const QString& d : markedDisciplines())
            s.insert(d.toCaseFolded());
        return s;
    }();
    return folded;
}

// The result tables whose rows mark a department red.
struct ResultTable {
    const char* table;
    Department department;
};
constexpr ResultTable kResultTables[] = {{"HaemResults", DeptHaem}, {"BioResults", DeptBio}, {"CoagResults", DeptCoag},
                                         {"EndResults", DeptEnd},   {"ImmResults", DeptImm}, {"BgaResults", DeptBga},
                                         {"ExtResults", DeptExt}};

// Samples are read in groups of at most this many; a group's list of numbers is
// filled up with its last number to a length of a few fixed ones, so that the
// statements kept prepared on the connection stay few.
constexpr qsizetype kGroup = 512;

QList<qint64> paddedGroup(const QList<qint64>& ids, qsizetype from)
{
    QList<qint64> group = ids.mid(from, kGroup);
    qsizetype length = 8;
    while (length < group.size())
        length *= 2;
    while (group.size() < length)
        group.append(group.last());
    return group;
}

// The comments and result tables of the samples of one site, read together.
QHash<qint64, SampleFacts> readFacts(int site, const QList<qint64>& ids)
{
    QHash<qint64, SampleFacts> facts;
    for (qint64 id : ids)
        facts.insert(id, {});
    for (qsizetype from = 0; from < ids.size(); from += kGroup) {
        const QList<qint64> group = paddedGroup(ids, from);
        const QString inList = db::marks(group.size());
        db::Params params;
        for (qint64 id : group)
            params << id;

        // The comments as Observations::Load reads them: a comment that is empty
        // once its leading line breaks are removed is no comment; a read that
        // fails is logged and marks no comment. A sample holds few comments, so
        // all of them are read and the disciplines that mark a cell kept here
        // (the discipline compared without regard to case, as the column does).
        trap(kModule, QStringLiteral("MarkDepartments"), [&] {
            const QString sql = QStringLiteral("SELECT SampleID, Discipline, Comment FROM Observations WHERE SampleID IN (%1)")
                                    .arg(inList);
            db::forEach(db::Cnxn(site), sql, params, [&](const db::Row& r) {
                const QString discipline = r[1].toString().toCaseFolded();
                if (!foldedDisciplines().contains(discipline))
                    return true;
                QString comment = r[2].toString();
                if (!RemoveLeadingCrLf(comment).isEmpty())
                    facts[r[0].toLongLong()].commented << discipline;
                return true;
            });
        });

        // Whether each result table holds rows of each sample: one look into
        // the table's sample index per sample and table, the group's filling
        // passed over. (A union of the tables' samples grouped by sample took
        // SQLite several times as long.)
        QStringList probes;
        for (const ResultTable& t : kResultTables)
            probes << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE SampleID = S.SampleID)").arg(QLatin1String(t.table));
        const QString sql = QStringLiteral("WITH V(SampleID) AS (VALUES %1), S AS (SELECT DISTINCT SampleID FROM V)"
                                           " SELECT S.SampleID, %2 FROM S")
                                .arg(db::marks(group.size(), QStringLiteral("(CAST(? AS BIGINT))")),
                                     probes.join(QStringLiteral(", ")));
        for (const db::Row& r : db::rows(site, sql, params)) {
            SampleFacts& f = facts[r[0].toLongLong()];
            for (size_t k = 0; k < std::size(kResultTables); ++k)
                if (r[int(k) + 1].toBool())
                    f.results[size_t(kResultTables[k].department)] = true;
        }
    }
    return facts;
}

void markRow(HistoricRow& row, const SampleFacts& f)
{
    const int site = row.site;
    const qint64 n = row.sampleID;
    auto& m = row.marks;
    const QString stored = QString::number(n);

    // The number ranges of the departments that keep their own numbering,
    // read from the options of the sample's site.
    const double semen = SEMENOFFSET(site), micro = MICROOFFSET(site);
    const qint64 histo = HISTOOFFSET(site), cyto = CYTOOFFSET(site);

    // An offset of 0 is not set: no number is taken for that department.
    if (DEPTSEMEN() && semen > 0 && double(n) > semen && double(n) < micro) {
        row.runNumber = QString::number(qint64(double(n) - semen));
        m[DeptSemen].red = true;
        m[DeptSemen].comment = f.hasComment("Semen");
    }
    auto caseNumber = [&](qint64 offset, const char* letter) {
        row.samp = stored;
        const qint64 caseNo = n - (offset + 1000 * SwappedYearValue(row.year));
        row.runNumber = row.year + QLatin1Char('/') + QString::number(caseNo) + QLatin1Char('/') + QLatin1String(letter);
    };
    if (DEPTHISTO() && histo > 0 && n > histo && n < cyto) {
        caseNumber(histo, "H");
        m[DeptHisto].red = true;
        m[DeptHisto].comment = f.hasComment("Histology");
    }
    if (DEPTCYTO() && cyto > 0 && n > cyto && n < 49999999) {
        caseNumber(cyto, "C");
        m[DeptCyto].red = true;
        m[DeptCyto].comment = f.hasComment("Cytology");
    }
    // A coagulation comment alone marks the cell red as well.
    if (f.results[DeptCoag] || f.hasComment("Coagulation")) {
        m[DeptCoag].red = true;
        m[DeptCoag].comment = f.hasComment("Coagulation");
    }
    auto general = [&](Department d, bool on, const char* discipline) {
        if (!on)
            return;
        m[d].red = f.results[d];
        m[d].comment = f.hasComment(discipline);
    };
    general(DeptHaem, true, "Haematology");
    general(DeptBio, true, "Biochemistry");
    general(DeptEnd, DEPTEND(), "Endocrinology");
    general(DeptImm, DEPTIMM(), "Immunology");
    general(DeptBga, DEPTBGA(), "BloodGas");
    if (DEPTEXT() && f.results[DeptExt])
        m[DeptExt].red = true;
    // Microbiology numbers lie above the microbiology offset and below the
    // histology range.
    if (micro > 0 && double(n) > micro && (histo <= micro || double(n) < double(histo))) {
        row.samp = stored;
        row.runNumber = QString::number(qint64(double(n) - micro));
        m[DeptMicro].red = true;
        m[DeptMicro].comment = f.hasComment("MicroGeneral");
    }
}

} // namespace

void MarkDepartments(QList<HistoricRow>& rows)
{
    // Each site's comments and results are read once for all its rows.
    QMap<int, QList<qint64>> samplesOfSite;
    QSet<QPair<int, qint64>> seen;
    for (const HistoricRow& row : rows)
        if (!seen.contains({row.site, row.sampleID})) {
            seen.insert({row.site, row.sampleID});
            samplesOfSite[row.site] << row.sampleID;
        }
    QMap<int, QHash<qint64, SampleFacts>> facts;
    for (auto it = samplesOfSite.cbegin(); it != samplesOfSite.cend(); ++it)
        facts.insert(it.key(), readFacts(it.key(), it.value()));
    for (HistoricRow& row : rows)
        markRow(row, facts[row.site].value(row.sampleID));
}

// ---- chart number correction ----

bool MayChangeChart(const QString& memberOf)
{
    return memberOf.compare(QLatin1String("LookUp"), Qt::CaseInsensitive) != 0 &&
           memberOf.compare(QLatin1String("HistoLookUp"), Qt::CaseInsensitive) != 0;
}

namespace {
SqlCondition patientOf(const QString& name, const QDate& dob)
{
    SqlCondition c{QStringLiteral(" PatName = ? AND"), {name.trimmed()}};
    addDayRange(c, QStringLiteral("DoB"), dob, 0);
    return c;
}
} // namespace

int ChartSampleCount(int site, const QString& name, const QDate& dob)
{
    const SqlCondition c = patientOf(name, dob);
    return db::scalar(site, QStringLiteral("SELECT COUNT(*) FROM Demographics WHERE") + c.sql, c.params).toInt();
}

int ChangeChart(int site, const QString& name, const QDate& dob, const QString& newChart)
{
    if (newChart.trimmed().isEmpty() || name.trimmed().isEmpty() || !dob.isValid())
        return 0;
    const SqlCondition c = patientOf(name, dob);
    db::Transaction tx(site);
    QList<QVariant> params{newChart.trimmed()};
    params += c.params;
    const qint64 changed = db::exec(site, QStringLiteral("UPDATE Demographics SET Chart = ? WHERE") + c.sql, params);
    tx.commit();
    return int(changed);
}

// ---- copy into an entry screen ----

CopiedPatient CopyFromHistoric(const HistoricRow& row)
{
    CopiedPatient p;
    p.aandE = row.aandE;
    if (Val(GetOptionSetting(QStringLiteral("EnableiPMSChart"), QStringLiteral("0"))) == 0)
        p.chart = row.storedChart;
    p.name = initial2upper(row.name);
    p.dob = row.dob;
    const QString sex = row.sex.trimmed().toUpper();
    if (sex.isEmpty()) {
        QString name = row.name, found;
        NameLostFocus(name, found);
        if (found == QLatin1String("Male") || found == QLatin1String("Female"))
            p.sex = found;
    } else if (sex == QLatin1String("M")) {
        p.sex = QStringLiteral("Male");
    } else if (sex == QLatin1String("F")) {
        p.sex = QStringLiteral("Female");
    }
    p.addr0 = initial2upper(row.addr0);
    p.addr1 = initial2upper(row.addr1);
    if (DEMOSHOW()) {
        QString ward = initial2upper(row.ward);
        const QString gp = initial2upper(row.gp);
        if (ward.trimmed().isEmpty() && !gp.trimmed().isEmpty())
            ward = QStringLiteral("GP");
        p.ward = ward;
        p.gp = gp;
        p.clinician = initial2upper(row.clinician);
    }
    return p;
}

CopiedPatient CopyFromDownload(const DownloadRow& row)
{
    CopiedPatient p;
    p.chart = row.chart;
    p.name = initial2upper(row.name);
    p.dob = row.dob;
    p.sex = row.sex;
    p.addr0 = initial2upper(row.addr0);
    p.addr1 = initial2upper(row.addr1);
    if (DEMOSHOW()) {
        p.ward = initial2upper(row.ward);
        p.clinician = initial2upper(row.clinician);
    }
    return p;
}

} // namespace qv::history
