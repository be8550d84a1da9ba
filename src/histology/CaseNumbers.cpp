/*
 * Converts between a case's year, number and department and its stored sample number, and queries
 * the report tables on that basis. StoredCaseNumber and CaseNumberOf are exact inverses only when
 * given the same year and department, since both use CaseOffset and YearPart. The table queries
 * work on stored numbers and turn what they find back into case numbers.
 */
#include "histology/CaseNumbers.h"
#include "db/Sql.h"
#include "frame/core/basOptions.h"
#include "frame/core/modErrorHandler.h"
#include "results/SampleNumber.h"

namespace qv {

QString CaseLetter(CaseDept d)
{
    return d == CaseDept::Cytology ? QStringLiteral("C") : QStringLiteral("H");
}

CaseDept CaseDeptOf(const QString& letter)
{
    return letter.trimmed().compare(QLatin1String("C"), Qt::CaseInsensitive) == 0 ? CaseDept::Cytology
                                                                                    : CaseDept::Histology;
}

qint64 CaseOffset(CaseDept d)
{
    return d == CaseDept::Cytology ? qint64(CYTOOFFSET()) : qint64(HISTOOFFSET());
}

QString CaseReportTable(CaseDept d)
{
    return d == CaseDept::Cytology ? QStringLiteral("CytoResults") : QStringLiteral("HistoResults");
}

qint64 YearPart(const QString& year)
{
    // The year's last digit weighs most, so stored numbers do not rise with the years: 2029 gives
    // 9202000 but 2030 only 302000.
    return SwappedYearValue(year) * 1000;
}

qint64 StoredCaseNumber(qint64 caseNumber, const QString& year, CaseDept d)
{
    return caseNumber + CaseOffset(d) + YearPart(year);
}

qint64 CaseNumberOf(qint64 stored, const QString& year, CaseDept d)
{
    return stored - CaseOffset(d) - YearPart(year);
}

QString CaseLabel(const QString& year, qint64 caseNumber, CaseDept d)
{
    return year + QLatin1Char('/') + QString::number(caseNumber) + CaseLetter(d);
}

QString CaseLabelSlashed(const QString& year, qint64 caseNumber, CaseDept d)
{
    return year + QLatin1Char('/') + QString::number(caseNumber) + QLatin1Char('/') + CaseLetter(d);
}

QString CaseKey(const QString& year, qint64 caseNumber, CaseDept d)
{
    return year + CaseLetter(d) + QString::number(caseNumber);
}

CaseKeyParts ParseCaseKey(const QString& key)
{
    // The cut is by position, so only a four-character year survives the round trip through
    // CaseKey: "26H123" would come apart as year "26H1" and number "3". A fifth character other
    // than H, or none, gives cytology, whereas CaseDeptOf falls back to histology.
    CaseKeyParts p;
    p.year = key.left(4);
    p.dept = key.mid(4, 1).compare(QLatin1String("H"), Qt::CaseInsensitive) == 0 ? CaseDept::Histology
                                                                                  : CaseDept::Cytology;
    p.number = key.mid(5);
    return p;
}

TypedCaseNumber ParseTypedCaseNumber(const QString& text)
{
    TypedCaseNumber t;
    if (text.trimmed().isEmpty()) {
        t.blank = true;
        return t;
    }
    t.number = ParseSampleNumber(text);
    return t;
}

std::optional<qint64> AdjacentCase(CaseDept table, const QString& year, qint64 caseNumber, bool next)
{
    // What a stored number of this year and department has on top of its case number; added for
    // the search and taken off the result.
    const qint64 base = CaseOffset(table) + YearPart(year);
    // The comparison is strict and the nearest row comes first, so gaps in the numbering are
    // skipped and the starting case need not have a report itself.
    const QString sql = QStringLiteral("SELECT SampleID FROM %1 WHERE Hyear = ? AND SampleID %2 ? "
                                       "ORDER BY SampleID %3 LIMIT 1")
                            .arg(CaseReportTable(table), next ? QStringLiteral(">") : QStringLiteral("<"),
                                 next ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    const db::Field f = db::scalar(0, sql, {year, caseNumber + base});
    if (f.isNull())
        return std::nullopt;
    // A row stored at or below the base would give zero or a negative number; it is shown as case
    // 1.
    return std::max<qint64>(1, f.toLongLong() - base);
}

std::optional<CaseRef> LastCase(CaseDept table, CaseDept letter)
{
    // Keyed on the letter on show, not the table searched: an H case is
    // looked for below the cytology numbers whichever tab is in view.
    const QString where = letter == CaseDept::Histology ? QStringLiteral(" WHERE SampleID < 40000000") : QString();
    // Hyear has to lead the sort, because a later year can have the smaller stored numbers.
    const QList<db::Row> r = db::rows(0, QStringLiteral("SELECT Hyear, SampleID FROM %1%2 "
                                                        "ORDER BY Hyear DESC, SampleID DESC LIMIT 1")
                                             .arg(CaseReportTable(table), where));
    if (r.isEmpty())
        return std::nullopt;
    CaseRef c;
    c.year = r.first()["Hyear"].toString().trimmed();
    // The offset follows the letter, not the table, so the number is the real case number only
    // when the row was stored under that letter's department.
    c.number = CaseNumberOf(r.first()["SampleID"].toLongLong(), c.year, letter);
    return c;
}

static int reportPresent(CaseDept d, qint64 caseNumber, const QString& year)
{
    // Number 0 or an empty year names no case, so the answer is 0 without a query.
    if (caseNumber == 0 || year.isEmpty())
        return 0;
    return db::exists(0, QStringLiteral("SELECT 1 FROM %1 WHERE SampleID = ? AND Hyear = ?").arg(CaseReportTable(d)),
                      {StoredCaseNumber(caseNumber, year, d), year})
               ? 1
               : 0;
}

int AreHistoResultsPresent(qint64 caseNumber, const QString& year)
{
    return reportPresent(CaseDept::Histology, caseNumber, year);
}

int AreCytoResultsPresent(qint64 caseNumber, const QString& year)
{
    return reportPresent(CaseDept::Cytology, caseNumber, year);
}

} // namespace qv
