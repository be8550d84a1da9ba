/*
 * Finds the samples of one discipline that are unvalidated, unprinted or both in a period, queues
 * them for printing and lays them out as text lines. The discipline picks a row of table names,
 * date column and queue letter, from which the one query is built. The samples it returns can go
 * to the print queue, or through cells() to the print functions, which count on the same
 * six-column order. Queueing writes to the database; the rest only reads or formats.
 */
#include "statistics/UnvalidatedLists.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/basText.h"
#include "results/PrintQueue.h"

namespace qv::statistics {

namespace unvalidatedlists {

// These names are put into the SQL text itself, because a placeholder can carry a value but not a
// table or column name. They must therefore stay constants and never come from input.
struct DisciplineTables {
    const char* caption;
    const char* results;     // the result table
    const char* definitions; // its test definitions (none for haematology and referred tests)
    const char* dateColumn;  // the column the period is tested on
    const char* letter;      // the print queue's letter
};

// In the order of ListDiscipline.
constexpr DisciplineTables Disciplines[7] = {
    {"Biochemistry", "BioResults", "BioTestDefinitions", "RunTime", "B"},
    {"Haematology", "HaemResults", nullptr, "RunDate", "H"},
    {"Coagulation", "CoagResults", "CoagTestDefinitions", "RunDate", "C"},
    {"External", "ExtResults", nullptr, "RetDate", "X"},
    {"Endocrinology", "EndResults", "EndTestDefinitions", "RunDate", "E"},
    {"Immunology", "ImmResults", "ImmTestDefinitions", "RunDate", "I"},
    {"Blood Gas", "BgaResults", "BgaTestDefinitions", "RunDate", "Q"},
};

// The enum's value is the index, so a new discipline needs its row at the matching position and a
// higher bound both here and in the array.
const DisciplineTables& tablesOf(ListDiscipline d)
{
    const int i = int(d);
    if (i < 0 || i >= 7)
        fail(QStringLiteral("No such discipline %1").arg(i));
    return Disciplines[i];
}

// Written as the schema's partial indexes of unvalidated and unprinted rows
// read them, so that a year's list walks only those rows.
QString stateCondition(ListState s)
{
    switch (s) {
    case ListState::NotValidated: return QStringLiteral("R.Valid = 0");
    case ListState::NotPrinted: return QStringLiteral("R.Printed = 0 AND COALESCE(R.Printed, 0) = 0");
    case ListState::NeitherValidatedNorPrinted:
        return QStringLiteral("R.Valid = 0 AND R.Printed = 0 AND COALESCE(R.Printed, 0) = 0");
    }
    // Reached only by a value outside the enum, which is then treated as NotValidated.
    return QStringLiteral("R.Valid = 0");
}

} // namespace unvalidatedlists

using namespace unvalidatedlists;

QString ListDisciplineCaption(ListDiscipline d)
{
    return QLatin1String(tablesOf(d).caption);
}

bool ListStateAllowed(ListDiscipline d, ListState s)
{
    return d != ListDiscipline::External || s == ListState::NotValidated;
}

QStringList ListedSample::cells() const
{
    return {SampleID, PatName, Chart, GP, Ward, Clinician};
}

QList<ListedSample> ReadNotValidatedPrinted(ListDiscipline d, ListState s, const Period& p)
{
    // Checked before any SQL is built, so a refused combination raises instead of returning an
    // empty list that would look like "nothing outstanding".
    if (!ListStateAllowed(d, s))
        fail(QStringLiteral("Only unvalidated samples can be searched for externals"));
    const DisciplineTables& t = tablesOf(d);
    // A test defined in several age bands has several definition rows: asked
    // once per result, not joined.
    const QString printable =
        t.definitions ? QStringLiteral(" AND EXISTS (SELECT 1 FROM %1 T WHERE T.Code = R.Code AND T.Printable = 1)")
                            .arg(QLatin1String(t.definitions))
                      : QString();
    // The samples first, then their patients: a sample's many results meet
    // Demographics once.
    const QString sql = QStringLiteral("SELECT S.SampleID, D.PatName, D.Chart, D.GP, D.Ward, D.Clinician "
                                       "FROM (SELECT DISTINCT R.SampleID FROM %1 R "
                                       "WHERE R.%2 >= ? AND R.%2 < ? AND %3%4) S "
                                       "JOIN Demographics D ON D.SampleID = S.SampleID ORDER BY S.SampleID")
                            .arg(QLatin1String(t.results), QLatin1String(t.dateColumn), stateCondition(s), printable);
    QList<ListedSample> out;
    // The two values fill the placeholders in order: the start is included, the end is not. A
    // sample without a Demographics row falls out at the join. Without a definitions table no
    // Printable test applies, so every result in the wanted state counts.
    db::forEach(db::Cnxn(0), sql, {p.start(), p.end()}, [&](const db::Row& r) {
        out.append({r[QStringLiteral("SampleID")].toString(), r[QStringLiteral("PatName")].toString(),
                    r[QStringLiteral("Chart")].toString(), r[QStringLiteral("GP")].toString(),
                    r[QStringLiteral("Ward")].toString(), r[QStringLiteral("Clinician")].toString()});
        return true;
    });
    return out;
}

QString ListQueueLetter(ListDiscipline d, bool realImm)
{
    if (d == ListDiscipline::Immunology && realImm)
        return PrintLetter::ImmReal;
    return QLatin1String(tablesOf(d).letter);
}

int QueueListedSamples(ListDiscipline d, const QList<ListedSample>& rows, const QString& user)
{
    // Two letters are kept apart: the time of printing is logged under the discipline's own
    // letter, while the request carries the one that may be switched for immunology. For other
    // disciplines they are the same.
    const QString letter = QLatin1String(tablesOf(d).letter);
    const QString written = ListQueueLetter(d, REALIMM());
    int queued = 0;
    // All the samples listed or none: a failure half-way leaves nothing queued.
    db::Transaction all;
    for (const ListedSample& row : rows) {
        bool ok = false;
        const qint64 sample = row.SampleID.trimmed().toLongLong(&ok);
        // A number that is not wholly digits, or is zero or negative, is passed over without an
        // error and is not counted, so the result can be lower than the number of rows.
        if (!ok || sample <= 0)
            continue;
        // Opened after the check, so a skipped row starts no inner transaction. It pairs the log
        // entry with the print request of one sample.
        db::Transaction tx;
        LogTimeOfPrinting(QString::number(sample), letter);
        PrintRequest r;
        r.SampleID = sample;
        r.Department = written;
        r.Initiator = user;
        r.Ward = row.Ward;
        r.Clinician = row.Clinician;
        r.GP = row.GP;
        r.UsePrinter = QString();
        r.time = PrintTime::Server;
        QueuePrintRequest(r, PrintReuse::PrintRow);
        tx.commit();
        ++queued;
    }
    all.commit();
    return queued;
}

QString ListTotalCaption(int samples)
{
    return samples > 0 ? QStringLiteral("Total samples : ") + QString::number(samples) : QString();
}

QString ListPrintLine(const QStringList& cells)
{
    return ListPrintLine(cells, {10, 30, 10, 20, 20, 20});
}

QList<int> ListPrintWidths(const QList<QStringList>& rows)
{
    QList<int> widths{10, 30, 10, 20, 20, 20};
    // Only the sample number and the chart widen, to the longest value listed: a chart of 12
    // characters takes column 2 from 10 to 12, while one of 8 leaves it at 10. Names and sources
    // keep their fixed widths.
    for (const QStringList& r : rows)
        for (int c : {0, 2})
            widths[c] = qMax(widths[c], int(r.value(c).size()));
    return widths;
}

QString ListPrintLine(const QStringList& cells, const QList<int>& widths)
{
    QString line;
    // A missing cell prints as empty, so a short row still gives six columns. The last column
    // takes no "|" after it.
    for (int c = 0; c < 6; ++c) {
        QString cell = cells.value(c);
        line += PadText(cell, widths.value(c), c < 5 ? QStringLiteral("|") : QString(), 0);
    }
    return line;
}

} // namespace qv::statistics
