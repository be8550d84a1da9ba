/*
 * Builds the history of referred results as a grid with one row per analyte and one column per
 * sample. extSamples finds the samples, addExtAnalytes gathers the distinct analyte names, and
 * fillExtResults writes the cells. The trimmed name is the key between the last two, which both
 * read through resultsOf. Cells get text and a chart number, with no flag or range.
 */
#include "history/CumulativeExt.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include <QHash>

namespace qv::history {

QList<CumulativeSample> extSamples(const CumulativeKey& p, int limit)
{
    const PatientMatch m = patientMatch(p);
    // EXISTS yields a sample once however many results it has. Undated samples come last, and the
    // sample id settles equal dates so that a limit cuts at a stable place.
    QString sql = QStringLiteral("SELECT D.SampleID, D.SampleDate, D.RunDate FROM Demographics D WHERE ") + m.sql +
                  QStringLiteral(" AND EXISTS (SELECT 1 FROM ExtResults R WHERE R.SampleID = D.SampleID) "
                                 "ORDER BY D.SampleDate DESC NULLS LAST, D.SampleID DESC");
    db::Params values = m.values;
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT ?");
        // The limit's placeholder ends the statement, so its value goes after those of the patient
        // match.
        values << limit;
    }
    QList<CumulativeSample> out;
    for (const db::Row& r : db::rows(p.site, sql, values)) {
        CumulativeSample s;
        s.sampleId = r[QStringLiteral("SampleID")].toLongLong();
        s.sampleDate = r[QStringLiteral("SampleDate")].toDateTime();
        const QDate run = r[QStringLiteral("RunDate")].toDate();
        // Only the day is known, so the time is set to midnight; without a run date the field
        // stays unset.
        if (run.isValid())
            s.runDateTime = QDateTime(run, QTime(0, 0));
        out << s;
    }
    return out;
}

namespace cumulativeext {

// Each sample's referred results in their list order, a few hundred samples a read.
QHash<qint64, QList<db::Row>> resultsOf(const QList<CumulativeSample>& samples, int site)
{
    QHash<qint64, QList<db::Row>> out;
    constexpr qsizetype perRead = 500;
    for (qsizetype first = 0; first < samples.size(); first += perRead) {
        db::Params ids;
        for (qsizetype i = first; i < qMin(samples.size(), first + perRead); ++i)
            ids.append(samples[i].sampleId);
        for (const db::Row& r : db::rows(site,
                                         QStringLiteral("SELECT SampleID, Analyte, Result FROM ExtResults "
                                                        "WHERE SampleID IN (%1) ORDER BY SampleID, OrderList, Analyte")
                                             .arg(db::marks(ids.size())),
                                         ids))
            out[r[QStringLiteral("SampleID")].toLongLong()].append(r);
    }
    return out;
}

} // namespace cumulativeext

void addExtAnalytes(QStringList& analytes, const QList<CumulativeSample>& samples, int site)
{
    const QHash<qint64, QList<db::Row>> results = cumulativeext::resultsOf(samples, site);
    for (const CumulativeSample& s : samples)
        for (const db::Row& r : results.value(s.sampleId)) {
            const QString a = r[QStringLiteral("Analyte")].trimmed();
            // Names compare exactly, case included, and those already listed keep their place.
            if (!analytes.contains(a))
                analytes << a;
        }
}

QString extResultText(const QString& result)
{
    if (result.trimmed().isEmpty())
        return QStringLiteral("Out Standing");
    if (!IsNumeric(result))
        return result;
    // Two decimals at least, but never fewer than the referral laboratory
    // returned: "0.003" rounded to "0.00" would read as nought.
    const QString t = result.trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    // "0.003" is returned as it stands, while "7" becomes "7.00". Text with an exponent is
    // formatted instead, since what follows its point is not all decimals: "1.234e2" becomes
    // "123.40".
    if (point >= 0 && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive) && t.size() - point - 1 > 2)
        return t;
    return Format(CDbl(result), QStringLiteral("0.00"));
}

// grid.samples must be filled before the call, since it sets the number of cells in each row.
void fillExtResults(CumulativeGrid& grid, const CumulativeKey& p, const QStringList& analytes)
{
    const int columns = int(grid.samples.size());
    grid.rows.clear();
    for (const QString& a : analytes) {
        CumulativeRow row;
        row.shortName = a;
        row.cells.resize(columns);
        grid.rows << row;
    }
    const QHash<qint64, QList<db::Row>> results = cumulativeext::resultsOf(grid.samples, p.site);
    for (int c = 0; c < columns; ++c)
        for (const db::Row& r : results.value(grid.samples[c].sampleId)) {
            const int i = int(analytes.indexOf(r[QStringLiteral("Analyte")].trimmed()));
            if (i < 0)
                continue;
            // If a sample holds an analyte twice, the later one in list order overwrites the
            // earlier.
            CumulativeCell& cell = grid.rows[i].cells[c];
            cell.text = extResultText(r[QStringLiteral("Result")].toString());
            cell.number = chartNumber(cell.text);
            // Set for an empty result too, so a test still awaited differs from one the sample
            // never had.
            cell.isSet = true;
        }
}

} // namespace qv::history
