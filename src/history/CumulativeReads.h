#pragma once
// What the reads of the cumulative histories share (used only inside this
// folder): day bounds, the range columns of a sex, the limits of a definition
// row, the sample list of a read and the samples run in a period.
#include "db/Sql.h"
#include "history/Cumulative.h"
#include <functional>

namespace qv::history {

inline QDateTime dayStart(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

// An empty field is no limit.
inline std::optional<double> limitOf(const db::Field& f)
{
    if (f.isEmpty())
        return std::nullopt;
    return f.toDouble();
}

// A definition row's Low, High, PlausibleLow and PlausibleHigh.
inline Limits limitsOf(const db::Row& r)
{
    Limits l;
    l.low = limitOf(r[QStringLiteral("Low")]);
    l.high = limitOf(r[QStringLiteral("High")]);
    l.plausibleLow = limitOf(r[QStringLiteral("PlausibleLow")]);
    l.plausibleHigh = limitOf(r[QStringLiteral("PlausibleHigh")]);
    return l;
}

// The range columns of a sex letter: the male or female pair, else female
// low to male high. Column names come only from here, never from a label.
struct SexColumns {
    QLatin1String low;
    QLatin1String high;
};
inline SexColumns sexColumns(QChar sex)
{
    if (sex == QLatin1Char('M'))
        return {QLatin1String("MaleLow"), QLatin1String("MaleHigh")};
    if (sex == QLatin1Char('F'))
        return {QLatin1String("FemaleLow"), QLatin1String("FemaleHigh")};
    return {QLatin1String("FemaleLow"), QLatin1String("MaleHigh")};
}

// Runs a sample list read, newest `limit` only when limit > 0 (the read ends
// where a LIMIT may follow). Each row gives SampleID and SampleDate, and
// RunDateTime and Sex where the read selects them; `more` reads the rest.
inline QList<CumulativeSample> readSamples(int site, QString sql, db::Params values, int limit,
                                           const std::function<void(CumulativeSample&, const db::Row&)>& more = {})
{
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        values << limit;
    }
    QList<CumulativeSample> out;
    for (const db::Row& r : db::rows(site, sql, values)) {
        CumulativeSample s;
        s.sampleId = r[QStringLiteral("SampleID")].toLongLong();
        s.sampleDate = r[QStringLiteral("SampleDate")].toDateTime();
        if (r.has(QStringLiteral("RunDateTime")))
            s.runDateTime = r[QStringLiteral("RunDateTime")].toDateTime();
        if (r.has(QStringLiteral("Sex")))
            s.sex = r[QStringLiteral("Sex")].toString();
        if (more)
            more(s, r);
        out << s;
    }
    return out;
}

// The departments whose history lists the samples run in a period: the
// results table and its run-time column. Table names come only from here.
enum class RunDepartment { Coagulation, Haematology };

struct RunTable {
    QLatin1String results;
    QLatin1String runTime;
};
inline RunTable runTableOf(RunDepartment d)
{
    if (d == RunDepartment::Coagulation)
        return {QLatin1String("CoagResults"), QLatin1String("RunTime")};
    return {QLatin1String("HaemResults"), QLatin1String("RunDateTime")};
}

// The newest `limit` (0: all) samples of the patient with results in the
// department whose run date lies from `from` to the whole `to` day, newest
// sample date first; each with its earliest result run time, and with its run
// date and sex when `withRunDay` (the grid judges its flags by them).
inline QList<CumulativeSample> samplesRunBetween(const CumulativeKey& p, RunDepartment department, const QDate& from,
                                                 const QDate& to, int limit, bool withRunDay = false)
{
    const RunTable t = runTableOf(department);
    const PatientMatch m = patientMatch(p);
    const QString sql = QStringLiteral("SELECT D.SampleID, D.SampleDate, %3(SELECT MIN(Q.%1) FROM %2 Q "
                                       "WHERE Q.SampleID = D.SampleID) AS RunDateTime FROM Demographics D WHERE ")
                            .arg(t.runTime, t.results,
                                 withRunDay ? QStringLiteral("D.RunDate AS RunDay, D.Sex, ") : QString()) +
                        m.sql +
                        QStringLiteral(" AND D.RunDate >= ? AND D.RunDate < ? "
                                       "AND EXISTS (SELECT 1 FROM %1 R WHERE R.SampleID = D.SampleID) "
                                       "ORDER BY D.SampleDate DESC NULLS LAST, D.SampleID DESC")
                            .arg(t.results);
    db::Params values = m.values;
    values << dayStart(from) << dayStart(to.addDays(1));
    if (!withRunDay)
        return readSamples(p.site, sql, values, limit);
    return readSamples(p.site, sql, values, limit,
                       [](CumulativeSample& s, const db::Row& r) { s.runDay = r[QStringLiteral("RunDay")].toDate(); });
}

// A read over many samples, a few hundred a statement: `sql` holds %1 where
// the marks of the samples' numbers go; `before` and `after` are bound on
// either side of them.
inline QList<db::Row> rowsOfSamples(int site, const QString& sql, const QList<qint64>& ids,
                                    const db::Params& before = {}, const db::Params& after = {})
{
    QList<db::Row> out;
    constexpr qsizetype perRead = 500;
    for (qsizetype first = 0; first < ids.size(); first += perRead) {
        db::Params values = before;
        const QList<qint64> part = ids.mid(first, perRead);
        for (qint64 id : part)
            values.append(id);
        values += after;
        out += db::rows(site, sql.arg(db::marks(part.size())), values);
    }
    return out;
}

// The definition rows of the codes whose band holds the age, by print
// priority: `columns` of `table`, both from the callers' fixed texts.
inline QList<db::Row> definitionsInBand(int site, const QString& table, const QString& columns, const QStringList& codes,
                                        int ageDays)
{
    if (codes.isEmpty())
        return {};
    db::Params values;
    for (const QString& code : codes)
        values.append(code);
    values << ageDays << ageDays;
    return db::rows(site, QStringLiteral("SELECT Code, %1 FROM %2 WHERE Code IN (%3) AND AgeFromDays <= ? "
                                         "AND AgeToDays >= ? ORDER BY PrintPriority")
                              .arg(columns, table, db::marks(codes.size())),
                    values);
}

// Gives every test row one empty cell per sample column; the number of columns.
inline int blankCells(CumulativeGrid& grid)
{
    const int columns = int(grid.samples.size());
    for (CumulativeRow& row : grid.rows)
        row.cells = QVector<CumulativeCell>(columns);
    return columns;
}

inline bool isSecretary(const QString& group)
{
    return group.trimmed().toUpper() == QLatin1String("SECRETARYS");
}

// The high and low colours of a result interpretation ("High", "Low "); any
// other paints black on white.
inline void colourByInterpretation(CumulativeCell& cell, const QString& interp, const HighLowColours& colours)
{
    cell.ownColours = true;
    if (interp == QLatin1String("High")) {
        cell.back = colours.highBack;
        cell.fore = colours.highFore;
    } else if (interp == QLatin1String("Low ")) {
        cell.back = colours.lowBack;
        cell.fore = colours.lowFore;
    } else {
        cell.back = QColor(255, 255, 255);
        cell.fore = QColor(0, 0, 0);
    }
}

} // namespace qv::history
