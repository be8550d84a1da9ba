/*
 * Turns stored semen analyses into texts for display and print, and requests reprints. Everything
 * hangs on the stored sample number, which is the typed number plus SemenOffset: the patient
 * search returns it, the report and the reprint take it, and the lists subtract the offset again
 * for display. The report is a sequence of runs whose order is the reading order, so code that
 * adds a run must do so at its place. The history and the single morphology text go through one
 * shared formatter, so both show a sample alike.
 */
#include "histology/SemenReport.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/Observations.h"
#include "frame/core/basDates.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include "histology/SemenStore.h"
#include "results/PrintQueue.h"
#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace qv {

namespace {

constexpr qint32 Red = 255;

QString padded(const QString& text, int width, const QString& suffix)
{
    QString t = text;
    return PadText(t, width, suffix, 0);
}

// An empty field stays empty, so no percent sign stands alone; "45 " becomes "45%".
QString percent(const db::Field& f)
{
    const QString v = f.trimmed();
    return v.isEmpty() ? QString() : v + QLatin1Char('%');
}

} // namespace

QList<SemenSampleRow> SemenSamplesOf(const SemenPatient& p)
{
    QList<SemenSampleRow> out;
    const qint64 semen = SemenOffset();
    const qint64 micro = qint64(std::llround(MICROOFFSET()));
    // Semen numbers are sought between the two offsets; without room between them there is nothing
    // to look for and no query is sent.
    if (micro <= semen)
        return out;
    QString sql = QStringLiteral("SELECT SampleID, HYear, RunDate, SampleDate, Addr0, Addr1 FROM Demographics "
                                 "WHERE PatName = ? AND SampleID BETWEEN ? AND ?");
    db::Params params{p.name, semen, micro};
    // Adds a condition and, for a filled value, its parameter together. The placeholders are
    // matched by position, so conditions and parameters must be appended in the same order. The
    // column name is spliced into the text and must be a literal, while the value is bound.
    const auto match = [&](const QString& column, const QString& value) {
        if (value.trimmed().isEmpty()) {
            sql += QStringLiteral(" AND (%1 IS NULL OR %1 = '')").arg(column);
        } else {
            sql += QStringLiteral(" AND %1 = ?").arg(column);
            params.append(value);
        }
    };
    match(QStringLiteral("Chart"), p.chart);
    match(QStringLiteral("Sex"), p.sex);
    const QDateTime dob = CDate(p.dob);
    // A date of birth that cannot be read counts as not given and matches only samples without
    // one. A readable one is compared as midnight of that day, so the stored value must carry no
    // time of day.
    if (dob.isValid()) {
        sql += QStringLiteral(" AND DoB = ?");
        params.append(dob.date().startOfDay());
    } else {
        sql += QStringLiteral(" AND DoB IS NULL");
    }
    // A sample not yet run comes after the run ones on either database.
    sql += QStringLiteral(" ORDER BY RunDate DESC NULLS LAST, SampleID DESC");
    for (const db::Row& r : db::rows(0, sql, params)) {
        const qint64 stored = r["SampleID"].toLongLong();
        // Rows with a case year are not semen samples of this list, and the offset itself would be
        // typed number 0. With an offset of 1000, for example, stored 1000 is skipped and 1012 is
        // listed as "12".
        if (!r["HYear"].trimmed().isEmpty() || stored <= semen)
            continue;
        SemenSampleRow s;
        s.stored = stored;
        s.number = QString::number(stored - semen);
        s.runDate = r["RunDate"].toDateTime();
        // Midnight is read as "no time entered", so only the date is shown; any other time is
        // shown to the second.
        s.runDateText = !s.runDate.isValid()               ? QString()
                        : s.runDate.time() == QTime(0, 0) ? s.runDate.toString(QStringLiteral("dd/MM/yyyy"))
                                                          : s.runDate.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        s.sampleDate = r["SampleDate"].toDateTime();
        if (!s.sampleDate.isValid()) {
            s.sampleDateText = QStringLiteral("Not Specified");
        } else {
            s.sampleDateText = s.sampleDate.time() == QTime(0, 0)
                                   ? s.sampleDate.toString(QStringLiteral("dd/MM/yyyy"))
                                   : s.sampleDate.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            // The age is taken at the run date, and stays empty for a sample without a sample
            // date.
            s.age = CalcAge(p.dob, s.runDate.isValid() ? s.runDate.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        }
        s.address = r["Addr0"].toString() + QLatin1Char(' ') + r["Addr1"].toString();
        out.append(s);
    }
    return out;
}

QList<ReportRun> SemenReportRuns(qint64 stored)
{
    QList<ReportRun> runs;
    const QList<db::Row> demo =
        db::rows(0, QStringLiteral("SELECT Valid, ClDetails FROM Demographics WHERE SampleID = ?"), {stored});
    // Without a Demographics row the report is empty, down to the closing line, even if results
    // are stored under the number.
    if (demo.isEmpty())
        return runs;
    // The warning heads the report but does not stop it: the results follow as usual.
    if (demo.first()["Valid"].toInt() == 0)
        runs.append({QStringLiteral("DEMOGRAPHICS NOT VALIDATED\n"), 10, true, true, Red});
    const QString details = demo.first()["ClDetails"].trimmed();
    if (!details.isEmpty()) {
        runs.append({QStringLiteral("Clinical Details: "), 10});
        runs.append({details + QLatin1Char('\n'), 10, true});
    }
    // One result takes three runs: the label padded to 20, the value to 22 and the line end. "3.5
    // mL" is filled up to its column, while a text of 30 characters goes out at its full length.
    const auto line = [&](const QString& label, const QString& value) {
        runs.append({padded(label, 20, QStringLiteral(":")), 10});
        // Padded to its column, never cut: a result is reported whole.
        runs.append({value.size() > 22 ? value : padded(value, 22, QString()), 10, true});
        runs.append({QStringLiteral("\n"), 9});
    };
    // Results.
    const QList<db::Row> res = db::rows(0, QStringLiteral("SELECT * FROM SemenResults WHERE SampleID = ?"), {stored});
    if (!res.isEmpty()) {
        const db::Row& r = res.first();
        runs.append({QStringLiteral("Semen Analysis\n\n"), 10, true, true});
        struct Item {
            const char* column;
            const char* label;
            const char* unit;
        };
        // The order here is the order on the report. Each column must exist in SemenResults,
        // because it is looked up by this name.
        static const Item items[] = {{"Volume", "Volume", "mL"},
                                     {"Consistency", "Consistency", ""},
                                     {"SemenCount", "Spermatozoa Count", "Million per mL"},
                                     {"Motility", "Motile", "%"},
                                     {"MotilityPro", "Progressive", "%"},
                                     {"MotilityNonPro", "Non Progressive", "%"},
                                     {"MotilitySlow", "Slow Progressive", "%"},
                                     {"MotilityNonMotile", "Non Motile", "%"}};
        for (const Item& it : items) {
            const QString value = r[QLatin1String(it.column)].trimmed();
            // A result that was not entered leaves no line, not even its label.
            if (value.isEmpty())
                continue;
            QString unit = QLatin1String(it.unit);
            // A count may be words instead of a number; "None seen" must not read "None seen
            // Million per mL".
            if (QLatin1String(it.column) == QLatin1String("SemenCount") && value.contains(QLatin1String("SEEN"), Qt::CaseInsensitive))
                unit.clear();
            line(QLatin1String(it.label), value + QLatin1Char(' ') + unit);
        }
    }
    const SemenMorphology m = LoadSemenMorphology(stored);
    // The loaded morphology cannot tell an absent row from an empty one, so the rows are counted.
    // The line is printed only when the count is exactly two, which is why the save writes value
    // and title as a pair.
    const bool bothRows =
        db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM GenericResults WHERE SampleID = ? AND TestName IN "
                                     "('SemenMorphResult', 'SemenMorphDescription')"),
                   {stored})
            .toInt() == 2;
    if (bothRows)
        line(QStringLiteral("Morphology"), m.value + QLatin1Char(' ') + m.title);
    runs.append({QStringLiteral("\n"), 9});
    // Comments.
    const SemenComments c = LoadSemenComments(stored);
    for (const auto& [heading, comment] :
         {std::pair{QStringLiteral("Demographic Comment: "), c.demographic},
          std::pair{QStringLiteral("Semen Analysis Comment: "), c.semen}}) {
        // A blank comment drops its heading as well.
        if (comment.trimmed().isEmpty())
            continue;
        runs.append({heading, 9, true});
        // Every line of the comment, however long: none is left off the report.
        for (const QString& l : FillCommentLines(comment, int(comment.size()), 80))
            if (!l.trimmed().isEmpty())
                runs.append({padded(l, 80, QString()) + QLatin1Char('\n'), 9});
    }
    // Closes every report that has a Demographics row, even one without results, so a reader can
    // tell that nothing follows.
    runs.append({QStringLiteral(".________________________End of Report________________________.\n"), 9});
    return runs;
}

void QueueSemenReprint(qint64 stored, const QString& ward, const QString& clinician, const QString& gp,
                       const QString& user)
{
    PrintRequest p;
    p.SampleID = stored;
    p.Department = QStringLiteral("Z");
    p.Ward = ward;
    p.Clinician = clinician;
    p.GP = gp;
    // Opened without sources (the patient search): the request names the sample's own.
    if (ward.isEmpty() && clinician.isEmpty() && gp.isEmpty()) {
        // Read only when all three sources are empty. If one was given, the other two go out as
        // passed, so the caller's sources are not mixed with the stored ones.
        const QList<db::Row> d =
            db::rows(0, QStringLiteral("SELECT Ward, Clinician, GP FROM Demographics WHERE SampleID = ?"), {stored});
        if (!d.isEmpty()) {
            p.Ward = d.first()["Ward"].toString();
            p.Clinician = d.first()["Clinician"].toString();
            p.GP = d.first()["GP"].toString();
        }
    }
    p.Initiator = user;
    p.UsePrinter = QString();
    p.NoOfCopies = 1;
    p.FinalInterim = QStringLiteral("F");
    p.time = PrintTime::Workstation;
    QueuePrintRequest(p, PrintReuse::PrintRow);
}

namespace semenreport {
// The morphology text of a sample's morphology rows.
QString morphologyText(const QList<db::Row>& rows)
{
    // The rows come unsorted, so each is told by its TestName; whatever is not the result is taken
    // as the description, which relies on the caller's query fetching just these two names. A
    // description alone gives an empty text. "15" and "Abnormal Forms" give "15 Abnormal Forms".
    QString result, description;
    bool any = false;
    for (const db::Row& r : rows) {
        if (r["TestName"].trimmed().compare(QLatin1String("SemenMorphResult"), Qt::CaseInsensitive) == 0) {
            result = r["Result"].toString();
            any = true;
        } else {
            description = r["Result"].toString();
        }
    }
    return any ? result + QLatin1Char(' ') + description : QString();
}
} // namespace semenreport

QString SemenMorphologyText(qint64 stored)
{
    return semenreport::morphologyText(
        db::rows(0, QStringLiteral("SELECT TestName, Result FROM GenericResults WHERE SampleID = ? "
                                   "AND TestName IN ('SemenMorphResult', 'SemenMorphDescription')"),
                 {stored}));
}

QList<SemenHistoryRow> SemenHistory(const QString& name, QString* firstName)
{
    QList<SemenHistoryRow> out;
    // The morphology is grouped by stored number first, using the same join and name as the main
    // query below, so each listed analysis finds its own rows without a query of its own.
    const qint64 offset = SemenOffset();
    // Every analysis's morphology in one read beside the analyses themselves.
    QHash<qint64, QList<db::Row>> morphology;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT SampleID, TestName, Result FROM GenericResults WHERE TestName IN "
                                    "('SemenMorphResult', 'SemenMorphDescription') AND SampleID IN (SELECT d.SampleID "
                                    "FROM Demographics d JOIN SemenResults s ON s.SampleID = d.SampleID "
                                    "WHERE d.PatName = ?)"),
                  {name}))
        morphology[r["SampleID"].toLongLong()].append(r);
    // A sample appears only if it has a SemenResults row. SampleID is selected from both tables,
    // but the join makes the two equal, so reading it by name is unambiguous.
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT d.SampleID, d.PatName, d.SampleDate, s.* FROM Demographics d JOIN SemenResults s "
                                    "ON s.SampleID = d.SampleID WHERE d.PatName = ? ORDER BY d.SampleID DESC"),
                  {name})) {
        // Takes the name as stored with the highest-numbered sample; when nothing is found the
        // caller's text is left untouched.
        if (firstName && out.isEmpty())
            *firstName = r["PatName"].toString();
        SemenHistoryRow h;
        const qint64 stored = r["SampleID"].toLongLong();
        h.number = QString::number(stored - offset);
        const QDateTime sd = r["SampleDate"].toDateTime();
        h.sampleDate = sd.isValid() ? sd.toString(QStringLiteral("dd/MM/yy HH:mm")) : QString();
        h.count = r["SemenCount"].trimmed();
        h.volume = QString(r["Volume"].toString() + QStringLiteral(" ml")).trimmed();
        h.consistency = r["Consistency"].trimmed();
        // The positions are fixed by the order given at SemenHistoryRow::motility; slow
        // progressive motility is not part of the history.
        h.motility[0] = percent(r["MotilityPro"]);
        h.motility[1] = percent(r["MotilityNonPro"]);
        h.motility[2] = percent(r["MotilityNonMotile"]);
        h.motility[3] = percent(r["Motility"]);
        // A sample without morphology yields an empty list here, and so an empty text.
        h.morphology = semenreport::morphologyText(morphology.value(stored));
        out.append(h);
    }
    return out;
}

} // namespace qv
