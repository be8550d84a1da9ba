#include "review/HaemSummary.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/basShared.h"
#include "results/PrintQueue.h"
#include "results/ResultSupport.h"
#include "review/EndOfDay.h"
#include <QHash>

namespace qv::review {

namespace HaemSummaryFile {

QDateTime midnight(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

QString shortDob(const db::Field& f)
{
    // A date of birth is stored at midnight: its day alone is formatted, without
    // building a local date and time for every row.
    const auto [date, time] = f.toDateAndTime();
    if (!date.isValid())
        return {};
    if (time == QTime(0, 0) && date.year() >= 0) {
        // "dd/MM/yy" written out digit by digit.
        const int parts[3] = {date.day(), date.month(), date.year() % 100};
        QString out(8, QLatin1Char('/'));
        QChar* c = out.data();
        for (int i = 0; i < 3; ++i) {
            c[3 * i] = QChar(u'0' + parts[i] / 10);
            c[3 * i + 1] = QChar(u'0' + parts[i] % 10);
        }
        return out;
    }
    const QString pattern = QStringLiteral("dd/MM/yy");
    return time == QTime(0, 0) ? Format(date, pattern) : Format(QDateTime(date, time), pattern);
}

// The patient cells of a row: number, chart, date of birth, name, clinician, GP.
QStringList patientCells(const db::Row& r)
{
    return {r[QStringLiteral("SampleID")].trimmed(), r[QStringLiteral("Chart")].toString(),
            shortDob(r[QStringLiteral("DoB")]),     r[QStringLiteral("PatName")].toString(),
            r[QStringLiteral("Clinician")].toString(), r[QStringLiteral("GP")].toString()};
}

// A count as its pattern shows it, each distinct stored text formatted once (a
// day's whole-number counts repeat often).
class Counted {
public:
    explicit Counted(const char* pattern) : m_pattern(QString::fromLatin1(pattern)) {}
    QString operator()(const db::Field& f)
    {
        const QString text = f.toString().trimmed();
        auto it = m_shown.constFind(text);
        if (it == m_shown.cend())
            it = m_shown.insert(text, Format(text, m_pattern));
        return *it;
    }

private:
    QString m_pattern;
    QHash<QString, QString> m_shown;
};

// The fixed conditions of the film views; a flag never set reads as 0.
QString viewCondition(FilmView view)
{
    switch (view) {
    case FilmView::ValidNotPrinted: return QStringLiteral(" AND COALESCE(H.Valid, 0) = 1 AND COALESCE(H.Printed, 0) <> 1");
    case FilmView::Valid: return QStringLiteral(" AND COALESCE(H.Valid, 0) = 1");
    case FilmView::All: return QStringLiteral(" AND COALESCE(H.Valid, 0) IN (0, 1)");
    case FilmView::NotValid: return QStringLiteral(" AND COALESCE(H.Valid, 0) = 0");
    }
    return {};
}

// The haematology row's columns each list shows, with the row's validation
// and operator: what a block action holds the row to.
const QStringList& summaryColumns()
{
    static const QStringList columns{QStringLiteral("WBC"),   QStringLiteral("RBC"),      QStringLiteral("Hgb"),
                                     QStringLiteral("MCV"),   QStringLiteral("Plt"),      QStringLiteral("ESR"),
                                     QStringLiteral("cFilm"), QStringLiteral("MonoSpot"), QStringLiteral("RetA"),
                                     QStringLiteral("Valid"), QStringLiteral("Operator")};
    return columns;
}

const QStringList& filmColumns()
{
    static const QStringList columns{QStringLiteral("cFilm"), QStringLiteral("Valid"), QStringLiteral("Operator")};
    return columns;
}

const QString kValid = QStringLiteral("Valid");
const QString kHaemComment = QStringLiteral("Haematology");

db::Values asRead(const db::Row& r, const QStringList& columns)
{
    db::Values out;
    for (const QString& column : columns)
        out.append({column, r[column].value()});
    return out;
}

QVariant listedValue(const HaemListed& listed, const QString& column)
{
    for (const auto& [name, value] : listed.row)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Writes `set` (listed columns) and `stamps` onto the sample's haematology
// row, archived first, only while the row holds what the list read: the
// listed values ride in the update's WHERE. The film list's comment is
// compared first. A row no longer so raises ChangedElsewhere naming what
// differs, with Valid as the lock taken when another workstation validated
// the row since it was listed.
void writeAsListed(db::Connection& c, qint64 id, const HaemListed& listed, const db::Values& set,
                   const db::Values& stamps = {})
{
    const db::Values key{{QStringLiteral("SampleID"), id}};
    if (listed.comment) {
        const QList<db::Row> now =
            db::rows(c, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = ? AND Discipline = ?"),
                     {id, kHaemComment});
        const QVariant stored = now.isEmpty() ? QVariant() : now.first()[QStringLiteral("Comment")].value();
        const bool same = stored.isNull() || !stored.isValid()
                              ? listed.comment->isNull() || !listed.comment->isValid()
                              : !listed.comment->isNull() && listed.comment->toString() == stored.toString();
        if (!same)
            throw db::ChangedElsewhere(QStringLiteral("Observations"), key, {QStringLiteral("Comment")}, QString(),
                                       __LINE__);
    }
    db::RowEdit e{QStringLiteral("HaemResults"), key};
    for (const auto& [column, value] : set)
        e.set(column, listedValue(listed, column), value);
    for (const auto& [column, value] : listed.row)
        if (!e.change(column))
            e.unchanged.append({column, value});
    // HaemResults keeps no audit copy of its own: the archive is the only
    // record of what the row held before. A refusal takes it back with the
    // rest of the sample's transaction.
    ArchiveHaemRow(id);
    try {
        db::writeEdit(c, e, stamps);
    } catch (const db::ChangedElsewhere& x) {
        if (x.lockTaken() || db::lockValueSet(listedValue(listed, kValid)))
            throw;
        const QVariant now =
            db::scalar(c, QStringLiteral("SELECT Valid FROM HaemResults WHERE SampleID = ?"), {id}).value();
        if (!db::lockValueSet(now))
            throw;
        throw db::ChangedElsewhere(x.table(), x.key(), x.columns(), QString(), __LINE__, {kValid});
    }
}

// Runs one sample's change in its own transaction, the sample's haematology row
// held first so two benches validating the same block follow each other. The
// change answers what it wrote onto the listed row; once committed, that is
// what the list holds of the row, so that the list's own write is never taken
// for another workstation's by the next action on the same rows.
template <class Change>
void eachSample(const QStringList& samples, HaemListing& listed, Change change)
{
    for (const QString& text : samples) {
        const std::optional<qint64> id = results::sampleNumber(text);
        if (!id)
            continue;
        db::Transaction tx;
        results::holdSampleRows(tx.connection(), QStringLiteral("HaemResults"), *id);
        const db::Values wrote = change(tx.connection(), *id);
        tx.commit();
        const auto row = listed.find(*id);
        if (row == listed.end())
            continue;
        for (const auto& [column, value] : wrote)
            for (auto& [name, held] : row->row)
                if (name.compare(column, Qt::CaseInsensitive) == 0)
                    held = value;
    }
}

} // namespace HaemSummaryFile

using namespace HaemSummaryFile;

int haemSortColumn(SummarySort sort)
{
    switch (sort) {
    case SummarySort::RunNumber: return 0;
    case SummarySort::Name: return 3;
    case SummarySort::Clinician: return 4;
    case SummarySort::Chart: return 1;
    }
    return 0;
}

QString sortedByText(SummarySort sort)
{
    switch (sort) {
    case SummarySort::RunNumber: return QStringLiteral("Lab Run Number");
    case SummarySort::Name: return QStringLiteral("Patient Name");
    case SummarySort::Clinician: return QStringLiteral("Clinician");
    case SummarySort::Chart: return QStringLiteral("Chart");
    }
    return {};
}

QStringList haemSummaryHeadings()
{
    return {QStringLiteral("Lab #"), QStringLiteral("Chart"), QStringLiteral("DoB"),  QStringLiteral("Name"),
            QStringLiteral("Clinician"), QStringLiteral("GP"), QStringLiteral("WBC"), QStringLiteral("RBC"),
            QStringLiteral("Hgb"),   QStringLiteral("MCV"),   QStringLiteral("Pla"),  QStringLiteral("ESR"),
            QStringLiteral("Film"),  QStringLiteral("IM"),    QStringLiteral("Retic")};
}

QStringList filmSummaryHeadings()
{
    return {QStringLiteral("Lab #"),     QStringLiteral("Chart"), QStringLiteral("DoB"),  QStringLiteral("Name"),
            QStringLiteral("Clinician"), QStringLiteral("Gp"),    QStringLiteral("Ward"), QStringLiteral("Comment")};
}

QList<QStringList> readHaemSummary(const QDate& day, HaemListing* listed)
{
    QList<QStringList> out;
    const QString sql =
        QStringLiteral("SELECT H.SampleID, D.Chart, D.DoB, D.PatName, D.Clinician, D.GP, H.WBC, H.RBC, H.Hgb, H.MCV, "
                       "H.Plt, H.ESR, H.cFilm, H.MonoSpot, H.RetA, H.Valid, H.Operator "
                       "FROM HaemResults H LEFT JOIN Demographics D ON D.SampleID = H.SampleID "
                       "WHERE H.RunDateTime >= ? AND H.RunDateTime < ? ORDER BY H.SampleID");
    Counted wbc("#0.0"), rbc("0.00"), hgb("#0.0"), mcv("###"), plt("###");
    // The columns by their place in the statement above.
    db::forEach(db::Cnxn(0), sql, {midnight(day), midnight(day.addDays(1))}, [&](const db::Row& r) {
        const db::Field& film = r[12];
        QStringList cells;
        cells.reserve(15);
        cells << r[0].trimmed() << r[1].toString() << shortDob(r[2]) << r[3].toString() << r[4].toString()
              << r[5].toString() << wbc(r[6]) << rbc(r[7]) << hgb(r[8]) << mcv(r[9]) << plt(r[10]) << r[11].trimmed()
              << (!film.isNull() && film.toBool() ? QStringLiteral("Yes") : QString()) << r[13].toString()
              << r[14].trimmed();
        if (listed)
            listed->insert(r[0].toLongLong(), HaemListed{asRead(r, summaryColumns()), std::nullopt});
        out << std::move(cells);
        return true;
    });
    return out;
}

QList<QStringList> readFilmSummary(const QDate& day, FilmView view, HaemListing* listed)
{
    QList<QStringList> out;
    const QString sql =
        QStringLiteral("SELECT H.SampleID, D.Chart, D.DoB, D.PatName, D.Clinician, D.GP, D.Ward, O.Comment, H.cFilm, H.Valid, "
                       "H.Operator "
                       "FROM HaemResults H LEFT JOIN Demographics D ON D.SampleID = H.SampleID "
                       "LEFT JOIN Observations O ON O.SampleID = H.SampleID AND O.Discipline = ? "
                       "WHERE H.RunDateTime >= ? AND H.RunDateTime < ? AND H.cFilm = 1%1 ORDER BY H.SampleID")
            .arg(viewCondition(view));
    db::forEach(db::Cnxn(0), sql, {kHaemComment, midnight(day), midnight(day.addDays(1))},
                [&](const db::Row& r) {
                    if (listed)
                        listed->insert(r[QStringLiteral("SampleID")].toLongLong(),
                                       HaemListed{asRead(r, filmColumns()), r[QStringLiteral("Comment")].value()});
                    out << (patientCells(r) << r[QStringLiteral("Ward")].toString()
                                            << r[QStringLiteral("Comment")].toString());
                    return true;
                });
    return out;
}

void validateHaemSummary(const QStringList& samples, HaemListing& listed, const QString& userName,
                         const QString& userCode)
{
    eachSample(samples, listed, [&](db::Connection& c, qint64 id) -> db::Values {
        db::exec(c, QStringLiteral("UPDATE Demographics SET Valid = 1, UserName = ? WHERE SampleID = ? AND COALESCE(Valid, 0) <> 1"),
                 {userName, id});
        const auto row = listed.constFind(id);
        if (row == listed.cend() || db::lockValueSet(listedValue(*row, kValid)))
            return {};
        const db::Values set{{kValid, 1}, {QStringLiteral("Operator"), userCode}};
        writeAsListed(c, id, *row, set);
        return set;
    });
}

void validateFilms(const QStringList& samples, HaemListing& listed, const QString& userCode)
{
    eachSample(samples, listed, [&](db::Connection& c, qint64 id) -> db::Values {
        db::exec(c, QStringLiteral("UPDATE Demographics SET Valid = 1, Operator = ? WHERE SampleID = ?"), {userCode, id});
        const auto row = listed.constFind(id);
        if (row == listed.cend())
            return {};
        const db::Values set{{kValid, 1}, {QStringLiteral("Operator"), userCode}};
        writeAsListed(c, id, *row, set);
        return set;
    });
}

void unvalidateFilms(const QStringList& samples, HaemListing& listed, const QString& userCode)
{
    eachSample(samples, listed, [&](db::Connection& c, qint64 id) -> db::Values {
        const auto row = listed.constFind(id);
        if (row == listed.cend())
            return {};
        const db::Values set{{kValid, 0}, {QStringLiteral("Operator"), userCode}};
        writeAsListed(c, id, *row, set, {{QStringLiteral("HealthLink"), 0}});
        return set;
    });
}

void queueUnvalidatedReports(const QList<UnvalidatedRequest>& requests, const QString& userCode)
{
    // The block is queued whole or not at all: a failure leaves no report of
    // it waiting, so "Nothing was changed" is true.
    db::Transaction tx;
    for (const UnvalidatedRequest& q : requests) {
        const std::optional<qint64> id = results::sampleNumber(q.sample);
        if (!id)
            continue;
        PrintRequest r;
        r.SampleID = *id;
        r.Department = PrintLetter::Unvalidated;
        r.Initiator = userCode;
        r.Ward = q.ward;
        r.GP = q.gp;
        r.Clinician = q.clinician;
        r.time = PrintTime::Keep;
        QueuePrintRequest(r, PrintReuse::PrintRow);
    }
    tx.commit();
}

QString haemSummaryTitle(const QDate& listedDay)
{
    return QStringLiteral("Haematology - Summary ") + Format(listedDay, QStringLiteral("dd/mm/yyyy"));
}

namespace HaemSummaryFile {

// The first six fields, as both haematology printouts lay them. The GP
// follows the clinician's two blanks at column 77, so that the counts after it
// end within a landscape page at 10 pt.
void patientFields(ColumnLine& line, const QStringList& cells)
{
    line.at(1, cells.value(0));
    line.at(10, cells.value(1));
    line.at(20, cells.value(2));
    line.at(34, cells.value(3).left(19));
    line.at(55, fixedWidth(cells.value(4), 19) + QStringLiteral("  "));
    line.at(77, fixedWidth(cells.value(5), 6));
}

} // namespace HaemSummaryFile

QStringList haemSummaryLines(const QStringList& cells)
{
    ColumnLine line;
    patientFields(line, cells);
    // WBC to ESR, then Film and IM on the same line (the page is landscape).
    const int columns[] = {84, 91, 98, 105, 112, 119, 126, 133};
    for (int k = 0; k < 8; ++k)
        line.at(columns[k], fixedWidth(cells.value(6 + k), 6));
    return line.lines();
}

QStringList filmSummaryLines(const QStringList& cells)
{
    ColumnLine line;
    patientFields(line, cells);
    line.at(84, fixedWidth(cells.value(6), 12));
    line.at(97, cells.value(FilmCommentColumn).simplified());
    return line.lines();
}

} // namespace qv::review
