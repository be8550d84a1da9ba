/*
 * Lists the samples a department has marked bad over a period, with the patient's details and any
 * comment. sourceOf describes where a department keeps such marks, and both hasBadList and
 * readBadResults go by it, so a department without a source has no list. readBadResults builds one
 * query from that description and takes the bad code as an argument instead of looking it up.
 */
#include "review/BadResults.h"
#include "db/Sql.h"
#include "frame/core/basOptions.h"

namespace qv::review {

namespace BadResultsFile {

// Where each department records a bad sample: the table, its condition, the
// date column the period is tested on, and the comment's discipline.
struct Source {
    const char* table;
    // Joined into the WHERE text as it stands. A condition with a "?" needs the bad code bound for
    // it; the haematology one has none.
    const char* condition;
    const char* dateColumn;
    const char* discipline; // nullptr: no comment is shown
};

const Source* sourceOf(BadDept dept)
{
    static const Source haem{"HaemResults", "R.cbad = 1", "RunDateTime", "Haematology"};
    static const Source bio{"BioResults", "R.Code = ?", "RunTime", "Biochemistry"};
    static const Source coag{"CoagResults", "R.Code = ?", "RunDate", "Coagulation"};
    static const Source ext{"ExtResults", "R.Analyte = ?", "SentDate", nullptr};
    switch (dept) {
    case BadDept::Haematology: return &haem;
    case BadDept::Biochemistry: return &bio;
    case BadDept::Coagulation: return &coag;
    case BadDept::External: return &ext;
    case BadDept::Endocrinology:
    case BadDept::Immunology: return nullptr;
    }
    return nullptr;
}

// As the comment store hands a comment out: blanks and leading line breaks gone.
QString shownComment(const QString& stored)
{
    QString c = stored.trimmed();
    while (c.startsWith(QLatin1Char('\r')) || c.startsWith(QLatin1Char('\n')))
        c = c.mid(1).trimmed();
    return c;
}

} // namespace BadResultsFile

QStringList BadRow::cells() const
{
    // The order must match badHeadings, cell for cell; the third cell is the same fixed word on
    // every row.
    return {sampleId, name, QStringLiteral("BAD"), comment, ward, clinician, gp};
}

QStringList badHeadings()
{
    return {QStringLiteral("Sample Id"), QStringLiteral("Name"),      QStringLiteral("Result"),
            QStringLiteral("Comment"),   QStringLiteral("Ward"),      QStringLiteral("Clinician"),
            QStringLiteral("Gp")};
}

bool hasBadList(BadDept dept)
{
    return BadResultsFile::sourceOf(dept) != nullptr;
}

QString badCodeOption(BadDept dept)
{
    switch (dept) {
    case BadDept::Biochemistry: return BIOBAD();
    case BadDept::Coagulation: return COAGBAD();
    case BadDept::External: return EBAD();
    // Haematology also ends here, though it has a list: its bad samples are found by a flag
    // column, not a code.
    default: return QString();
    }
}

QList<BadRow> readBadResults(BadDept dept, const QDate& from, const QDate& to, const QString& badCode)
{
    QList<BadRow> out;
    const BadResultsFile::Source* s = BadResultsFile::sourceOf(dept);
    if (!s)
        return out;
    // Values bind by position, so they are added in the order of the query's marks: discipline,
    // code, start, end. Biochemistry binds four, haematology and external three.
    db::Params values;
    QString comment = QStringLiteral("NULL");
    QString commentJoin;
    if (s->discipline) {
        // Observations holds one comment per sample and discipline.
        comment = QStringLiteral("O.Comment");
        // The discipline is tested in the join, not in WHERE, so a bad sample without a comment is
        // still listed.
        commentJoin = QStringLiteral(" LEFT JOIN Observations O ON O.SampleID = R.SampleID AND O.Discipline = ?");
        values << QString::fromLatin1(s->discipline);
    }
    if (dept != BadDept::Haematology)
        values << badCode;
    // The end is the midnight after the last day, excluded: with to = 5 March, a result at 23:59
    // that day is listed and one at 00:00 on 6 March is not.
    values << from.startOfDay() << to.addDays(1).startOfDay();
    // A sample without a Demographics row is left out.
    const QString sql = QStringLiteral("SELECT R.SampleID, D.PatName, D.Ward, D.Clinician, D.GP, %1 AS Comment "
                                       "FROM %2 R INNER JOIN Demographics D ON D.SampleID = R.SampleID%3 "
                                       "WHERE %4 AND R.%5 >= ? AND R.%5 < ? ORDER BY R.%5, R.SampleID")
                            .arg(comment, QString::fromLatin1(s->table), commentJoin,
                                 QString::fromLatin1(s->condition), QString::fromLatin1(s->dateColumn));
    for (const db::Row& r : db::rows(0, sql, values)) {
        out << BadRow{r[QStringLiteral("SampleID")].trimmed(),    r[QStringLiteral("PatName")].trimmed(),
                      BadResultsFile::shownComment(r[QStringLiteral("Comment")].toString()), r[QStringLiteral("Ward")].trimmed(),
                      r[QStringLiteral("Clinician")].trimmed(), r[QStringLiteral("GP")].trimmed()};
    }
    return out;
}

} // namespace qv::review
