#include "review/CoagBgaSummary.h"
#include "db/Sql.h"
#include "db/GuardedWrite.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "results/RangeFreeze.h"
#include "results/ResultSupport.h"
#include "review/EndOfDay.h"
#include <QHash>
#include <QSet>

namespace qv::review {

namespace CoagBgaSummaryFile {

QDateTime dayFrom(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

QString dobText(const db::Field& f, const char* pattern)
{
    // A date of birth is stored at midnight: its day alone is formatted.
    const auto [date, time] = f.toDateAndTime();
    if (!date.isValid())
        return {};
    return time == QTime(0, 0) ? Format(date, QString::fromLatin1(pattern))
                               : Format(QDateTime(date, time), QString::fromLatin1(pattern));
}

// The result column a coagulation test name fills (7 Pt ... 11 Fib), or -1.
int coagColumnOf(const QString& testName)
{
    const QString n = testName.trimmed().toUpper();
    if (n == QLatin1String("PT"))
        return 7;
    if (n == QLatin1String("INR"))
        return 8;
    if (n == QLatin1String("APTT"))
        return 9;
    if (n == QLatin1String("D-DIMER") || n == QLatin1String("DDIMERS"))
        return 10;
    if (n == QLatin1String("FIB") || n == QLatin1String("FIBRINOGEN.") || n == QLatin1String("FIB-CLAUSS"))
        return 11;
    return -1;
}

struct CoagDefinition {
    int column = -1;
    QString pattern;
    bool patterned = false;
};

// Sample numbers in one read of their results, well under any engine's limit
// of bound values.
constexpr int SamplesPerRead = 400;

QString defKey(const QString& code, const QString& units, bool matchUnits)
{
    return matchUnits ? db::boundKey(code) + QLatin1Char('\x1f') + db::boundKey(units) : db::boundKey(code);
}


// A result row as read, for comparing a listing with the rows stored: each
// value as stored (NULL apart from an empty text).
QString listedRow(const QList<db::Field>& values)
{
    QStringList parts;
    for (const db::Field& f : values)
        parts << (f.isNull() ? QStringLiteral("\x01") : f.toString());
    return parts.join(QChar(0x1f));
}

QString bgaListedRow(const db::Row& r)
{
    QList<db::Field> values;
    for (const char* c : {"Code", "Result", "pH", "PCO2", "PO2", "HCO3", "BE", "O2SAT", "TotCO2", "Valid"})
        values << r[QString::fromLatin1(c)];
    return listedRow(values);
}

// Listed rows end with their `Valid`: the rows without it, and how many of
// them were valid.
QPair<QStringList, int> splitValid(const QStringList& rows)
{
    QStringList values;
    int valid = 0;
    for (const QString& row : rows) {
        const qsizetype cut = row.lastIndexOf(QChar(0x1f));
        const QString flag = row.mid(cut + 1);
        if (flag != QStringLiteral("\x01") && !flag.trimmed().isEmpty() && flag.trimmed() != QLatin1String("0"))
            ++valid;
        values << row.left(cut);
    }
    values.sort();
    return {values, valid};
}

// Listed rows as this list's own validation leaves them: each `Valid` 1. The
// list holds them so once the validation is committed, so that validating the
// same samples again is not refused as if another workstation had.
QStringList asValidated(const QStringList& rows)
{
    QStringList out;
    for (const QString& row : rows)
        out << row.left(row.lastIndexOf(QChar(0x1f)) + 1) + QStringLiteral("1");
    out.sort();
    return out;
}

// Refuses a sample whose rows of the list are no longer as listed. Rows as
// listed but validated since at another workstation are the lock taken; a
// result changed, added or deleted names the results.
[[noreturn]] void refuseUnlisted(const QString& table, qint64 id, const QStringList& listed, const QStringList& now,
                                 const QString& sql, int line)
{
    const auto [was, validWas] = splitValid(listed);
    const auto [is, validIs] = splitValid(now);
    const db::Values key{{QStringLiteral("SampleID"), id}};
    if (was == is && validIs > validWas)
        throw db::ChangedElsewhere(table, key, {QStringLiteral("Valid")}, sql, line, {QStringLiteral("Valid")});
    throw db::ChangedElsewhere(table, key, {was == is ? QStringLiteral("Valid") : QStringLiteral("Result")}, sql, line);
}
} // namespace CoagBgaSummaryFile

namespace cbs = CoagBgaSummaryFile;

// ---- coagulation ----

QStringList coagSummaryHeadings()
{
    return {QStringLiteral("Lab #"), QStringLiteral("Chart"), QStringLiteral("DoB"),  QStringLiteral("Name"),
            QStringLiteral("Clinician"), QStringLiteral("Ward"), QStringLiteral("GP"), QStringLiteral("Pt"),
            QStringLiteral("INR"),   QStringLiteral("Appt"),  QStringLiteral("D-Dimer"), QStringLiteral("Fib")};
}

int coagSortColumn(SummarySort sort)
{
    return haemSortColumn(sort);
}

QString coagPattern(int dp)
{
    switch (dp) {
    case 0: return QStringLiteral("###0");
    case 1: return QStringLiteral("##0.0");
    case 2: return QStringLiteral("#0.00");
    case 3: return QStringLiteral("0.000");
    }
    return {};
}

namespace CoagBgaSummaryFile {
// The definitions hold one row per age band: the first of each code (and units).
QHash<QString, CoagDefinition> coagDefinitions(bool matchUnits)
{
    QHash<QString, CoagDefinition> defs;
    for (const db::Row& d : db::rows(0, QStringLiteral("SELECT DISTINCT Code, Units, TestName, DP FROM CoagTestDefinitions "
                                                       "ORDER BY Code, Units, TestName, DP"))) {
        const QString key = defKey(d[QStringLiteral("Code")].trimmed(), d[QStringLiteral("Units")].trimmed(), matchUnits);
        if (defs.contains(key))
            continue;
        CoagDefinition def;
        def.column = coagColumnOf(d[QStringLiteral("TestName")].toString());
        const db::Field dp = d[QStringLiteral("DP")];
        def.pattern = dp.isNull() ? QString() : coagPattern(dp.toInt());
        def.patterned = !def.pattern.isEmpty();
        defs.insert(key, def);
    }
    return defs;
}
} // namespace CoagBgaSummaryFile

QList<QStringList> readCoagSummary(const QDate& day, const QString& ward, bool matchUnits, SummaryListing* listed)
{
    const QHash<QString, cbs::CoagDefinition> defs = cbs::coagDefinitions(matchUnits);
    const bool everyWard = ward.trimmed().isEmpty() || ward.trimmed().compare(QLatin1String("All"), Qt::CaseInsensitive) == 0;
    const QString wardKey = db::boundKey(ward);

    // The day's samples of the ward first, then their coagulation rows by
    // number: joined in one statement the server would read every coagulation
    // result to find the day's few. A sample's date of birth is shown only when
    // it has results, so it is formatted then.
    QList<QStringList> samples;
    QList<db::Field> dobs;
    QHash<qint64, int> rowOf;
    db::forEach(db::Cnxn(0),
                QStringLiteral("SELECT SampleID, Chart, DoB, PatName, Clinician, Ward, GP FROM Demographics "
                               "WHERE RunDate >= ? AND RunDate < ? ORDER BY SampleID"),
                {cbs::dayFrom(day), cbs::dayFrom(day.addDays(1))}, [&](const db::Row& r) {
                    if (!everyWard && db::boundKey(r[QStringLiteral("Ward")].toString()) != wardKey)
                        return true;
                    const qint64 id = r[QStringLiteral("SampleID")].toLongLong();
                    rowOf.insert(id, int(samples.size()));
                    samples << QStringList{QString::number(id),
                                           r[QStringLiteral("Chart")].toString(),
                                           QString(),
                                           r[QStringLiteral("PatName")].toString(),
                                           r[QStringLiteral("Clinician")].toString(),
                                           r[QStringLiteral("Ward")].toString(),
                                           r[QStringLiteral("GP")].toString(),
                                           QString(), QString(), QString(), QString(), QString()};
                    dobs << r[QStringLiteral("DoB")];
                    return true;
                });
    // The definition of each stored code and units, and each shown result, worked
    // out once: the day's rows repeat the same few codes and many values.
    QHash<QPair<QString, QString>, const cbs::CoagDefinition*> defOf;
    QHash<QPair<QString, QString>, QString> shown;
    QList<bool> withResults(samples.size(), false);
    const QList<qint64> ids = rowOf.keys();
    for (qsizetype from = 0; from < ids.size(); from += cbs::SamplesPerRead) {
        const QList<qint64> part = ids.mid(from, cbs::SamplesPerRead);
        const db::Params values(part.begin(), part.end());
        // A result without a run time counts as the earliest on either
        // database, so a later result of its column is the one shown.
        db::forEach(db::Cnxn(0),
                    QStringLiteral("SELECT SampleID, Code, Units, Result, Valid FROM CoagResults WHERE SampleID IN (%1) "
                                   "ORDER BY SampleID, RunTime NULLS FIRST, Code")
                        .arg(db::marks(part.size())),
                    values, [&](const db::Row& r) {
                        const int row = rowOf.value(r[0].toLongLong());
                        withResults[row] = true;
                        const QPair<QString, QString> stored{r[1].toString(), r[2].toString()};
                        auto known = defOf.constFind(stored);
                        if (known == defOf.cend()) {
                            const auto def = defs.constFind(cbs::defKey(stored.first.trimmed(), stored.second.trimmed(),
                                                                        matchUnits));
                            known = defOf.insert(stored, def == defs.constEnd() ? nullptr : &*def);
                        }
                        const cbs::CoagDefinition* def = *known;
                        if (!def || def->column < 0)
                            return true;
                        if (listed)
                            (*listed)[r[0].toLongLong()] << cbs::listedRow({r[1], r[2], r[3], r[4]});
                        const QString result = r[3].toString();
                        if (!def->patterned) {
                            samples[row][def->column] = result;
                            return true;
                        }
                        const QPair<QString, QString> key{def->pattern, result};
                        auto text = shown.constFind(key);
                        if (text == shown.cend())
                            text = shown.insert(key, Format(result.trimmed(), def->pattern));
                        samples[row][def->column] = *text;
                        return true;
                    });
    }
    if (listed)
        for (QStringList& rows : *listed)
            rows.sort();
    QList<QStringList> out;
    for (qsizetype i = 0; i < samples.size(); ++i)
        if (withResults[i]) {
            samples[i][2] = cbs::dobText(dobs[i], "dd/MM/yyyy");
            out << samples[i];
        }
    return out;
}

void validateCoagSummary(const QStringList& samples, const QString& userName, const QString& userCode, bool matchUnits,
                         SummaryListing* listedRows)
{
    const QHash<QString, cbs::CoagDefinition> defs = cbs::coagDefinitions(matchUnits);
    auto listed = [&](const QString& code, const QString& units) {
        const auto def = defs.constFind(cbs::defKey(code.trimmed(), units.trimmed(), matchUnits));
        return def != defs.constEnd() && def->column >= 0;
    };
    for (const QString& text : samples) {
        const std::optional<qint64> id = results::sampleNumber(text);
        if (!id)
            continue;
        db::Transaction tx;
        results::holdSampleRows(tx.connection(), QStringLiteral("CoagResults"), *id);
        if (listedRows) {
            // What is validated must be what was listed.
            const QString sql = QStringLiteral("SELECT Code, Units, Result, Valid FROM CoagResults WHERE SampleID = ?");
            QStringList now;
            for (const db::Row& r : db::rows(tx.connection(), sql, {*id}))
                if (listed(r[0].toString(), r[1].toString()))
                    now << cbs::listedRow({r[0], r[1], r[2], r[3]});
            now.sort();
            if (now != listedRows->value(*id))
                cbs::refuseUnlisted(QStringLiteral("CoagResults"), *id, listedRows->value(*id), now, sql, __LINE__);
        }
        db::exec(tx.connection(),
                 QStringLiteral("UPDATE Demographics SET Valid = 1, UserName = ? WHERE SampleID = ? AND COALESCE(Valid, 0) <> 1"),
                 {userName, *id});
        // Only the results the list shows: a test without a column of its own,
        // or without a definition, is not validated unseen.
        for (const db::Row& r : db::rows(tx.connection(),
                                         QStringLiteral("SELECT DISTINCT Code, COALESCE(Units, '') FROM CoagResults "
                                                        "WHERE SampleID = ?"),
                                         {*id}))
            if (listed(r[0].toString(), r[1].toString()))
                db::exec(tx.connection(),
                         QStringLiteral("UPDATE CoagResults SET Valid = 1, UserName = ? WHERE SampleID = ? AND Code = ? "
                                        "AND COALESCE(Units, '') = ?"),
                         {userCode, *id, r[0].toString(), r[1].toString()});
        tx.commit();
        if (listedRows)
            (*listedRows)[*id] = cbs::asValidated((*listedRows)[*id]);
    }
}

QString coagSummaryTitle(const QDate& listedDay)
{
    return QStringLiteral("Coagulation - Summary ") + Format(listedDay, QStringLiteral("dd/mm/yyyy"));
}

QStringList coagSummaryLines(const QStringList& cells, bool heading)
{
    // The names, clinician, ward and GP are cut to their rooms, as the
    // haematology summary cuts them, so a row is one line; the sample, chart,
    // date of birth and results are never cut (a longer one moves the fields
    // after it right).
    auto cell = [&](int k, int length = -1) {
        const QString t = heading ? cells.value(k) : cells.value(k).trimmed();
        return length < 0 ? t : t.left(length);
    };
    ColumnLine line;
    line.at(1, cell(0));
    line.at(11, cell(1));
    line.at(23, cell(2));
    line.at(34, cell(3, 27));
    line.at(62, cell(4, 24));
    line.at(87, cell(5, 19));
    line.at(107, cell(6, 14));
    line.at(122, cell(7));
    line.at(131, cell(8));
    line.at(140, cell(9));
    line.at(149, cell(10));
    return line.lines();
}

// ---- blood gas ----

QStringList bgaSummaryHeadings()
{
    return QStringList{QStringLiteral("Lab #"), QStringLiteral("DoB"), QStringLiteral("Name"), QStringLiteral("Clinician"),
                       QStringLiteral("Ph")} +
           bgaValueNames().mid(1) + QStringList{QString()};
}

QStringList bgaValueNames()
{
    return {QStringLiteral("pH"),   QStringLiteral("PCO2"),  QStringLiteral("PO2"),   QStringLiteral("HCO3"),
            QStringLiteral("BE"),   QStringLiteral("O2SAT"), QStringLiteral("TotCO2")};
}

int bgaSortColumn(SummarySort sort)
{
    switch (sort) {
    case SummarySort::Name: return 2;
    case SummarySort::Clinician: return 3;
    default: return 0;
    }
}

QList<QStringList> readBgaSummary(const QDate& day, SummaryListing* listed)
{
    const QStringList names = bgaValueNames();
    QHash<QString, int> valueOfCode; // a test code to its value's index
    for (const db::Row& d : db::rows(0, QStringLiteral("SELECT DISTINCT Code, ShortName FROM BgaTestDefinitions ORDER BY Code, ShortName"))) {
        const QString code = db::boundKey(d[QStringLiteral("Code")].trimmed());
        const QString shortName = d[QStringLiteral("ShortName")].trimmed();
        for (int k = 0; k < names.size(); ++k)
            if (shortName.compare(names[k], Qt::CaseInsensitive) == 0 && !valueOfCode.contains(code))
                valueOfCode.insert(code, k);
    }
    QList<QStringList> out;
    qint64 current = -1;
    // The patient cells come from the sample's demographics of the same run
    // date only. A row without a run time counts as the earliest on either
    // database, so a later value of its name is the one shown.
    const QString sql =
        QStringLiteral("SELECT R.SampleID, R.Code, R.Result, R.pH, R.PCO2, R.PO2, R.HCO3, R.BE, R.O2SAT, R.TotCO2, "
                       "R.Valid, D.DoB, D.PatName, D.Clinician "
                       "FROM BgaResults R LEFT JOIN Demographics D ON D.SampleID = R.SampleID "
                       "AND D.RunDate >= ? AND D.RunDate < ? "
                       "WHERE R.RunDate >= ? AND R.RunDate < ? ORDER BY R.SampleID, R.RunTime NULLS FIRST, R.Code");
    const QDateTime from = cbs::dayFrom(day), to = cbs::dayFrom(day.addDays(1));
    db::forEach(db::Cnxn(0), sql, {from, to, from, to}, [&](const db::Row& r) {
        const qint64 id = r[QStringLiteral("SampleID")].toLongLong();
        if (id != current) {
            current = id;
            QStringList cells{QString::number(id), cbs::dobText(r[QStringLiteral("DoB")], "dd/MM/yy"),
                              r[QStringLiteral("PatName")].toString(), r[QStringLiteral("Clinician")].toString()};
            for (int k = 0; k <= names.size(); ++k)
                cells << QString();
            out << cells;
        }
        QStringList& cells = out.last();
        if (listed)
            (*listed)[id] << cbs::bgaListedRow(r);
        const QString code = r[QStringLiteral("Code")].trimmed();
        int byCode = valueOfCode.value(db::boundKey(code), -1);
        for (int k = 0; k < names.size() && byCode < 0; ++k)
            if (code.compare(names[k], Qt::CaseInsensitive) == 0)
                byCode = k;
        if (byCode >= 0 && !r[QStringLiteral("Result")].trimmed().isEmpty())
            cells[4 + byCode] = r[QStringLiteral("Result")].trimmed();
        for (int k = 0; k < names.size(); ++k) {
            const QString wide = r[names[k]].trimmed();
            if (!wide.isEmpty())
                cells[4 + k] = wide;
        }
        return true;
    });
    if (listed)
        for (QStringList& rows : *listed)
            rows.sort();
    return out;
}

void validateBgaSummary(const QStringList& samples, const QDate& day, const QString& userCode,
                        SummaryListing* listed)
{
    for (const QString& text : samples) {
        const std::optional<qint64> id = results::sampleNumber(text);
        if (!id)
            continue;
        db::Transaction tx;
        results::holdSampleRows(tx.connection(), QStringLiteral("BgaResults"), *id);
        if (listed) {
            // What is validated must be what was listed.
            const QString sql = QStringLiteral("SELECT Code, Result, pH, PCO2, PO2, HCO3, BE, O2SAT, TotCO2, Valid FROM BgaResults "
                                               "WHERE SampleID = ? AND RunDate >= ? AND RunDate < ?");
            QStringList now;
            for (const db::Row& r : db::rows(tx.connection(), sql, {*id, cbs::dayFrom(day), cbs::dayFrom(day.addDays(1))}))
                now << cbs::bgaListedRow(r);
            now.sort();
            if (now != listed->value(*id))
                cbs::refuseUnlisted(QStringLiteral("BgaResults"), *id, listed->value(*id), now, sql, __LINE__);
        }
        results::FreezeShownRanges(results::Chemistry::Bga, {*id});
        db::exec(tx.connection(),
                 QStringLiteral("UPDATE BgaResults SET Valid = 1, Operator = ? WHERE SampleID = ? AND RunDate >= ? AND RunDate < ?"),
                 {userCode, *id, cbs::dayFrom(day), cbs::dayFrom(day.addDays(1))});
        tx.commit();
        if (listed)
            (*listed)[*id] = cbs::asValidated((*listed)[*id]);
    }
}

QString bgaSummaryTitle(const QDate& listedDay)
{
    return QStringLiteral("Blood Gas - Summary ") + Format(listedDay, QStringLiteral("dd/mm/yyyy"));
}

BgaLine bgaSummaryLine(const QStringList& cells, bool heading)
{
    // The name and clinician are cut to their rooms so that a row is one
    // line on a portrait page; the sample, date of birth and values are never
    // cut.
    ColumnLine line;
    line.at(1, cells.value(0));
    line.at(11, cells.value(1));
    line.at(21, cells.value(2).trimmed().left(16));
    line.at(38, cells.value(3).trimmed().left(14));
    line.at(53, fixedWidth(cells.value(4), 6));
    BgaLine out;
    out.large = line.lines();
    out.small = QStringLiteral("  ");
    const int last = heading ? 8 : int(cells.size()) - 1;
    for (int k = 5; k <= last; ++k) {
        // Each value five characters and a blank; a longer one whole.
        const QString value = cells.value(k).trimmed();
        out.small += value.size() < 6 ? fixedWidth(value, 6) : value + QLatin1Char(' ');
    }
    return out;
}

QStringList coagSummaryWards(const QString& hospitalCode)
{
    QStringList out;
    for (const db::Row& r :
         db::rows(0, QStringLiteral("SELECT Text FROM Wards WHERE HospitalCode = ? ORDER BY Text"), {hospitalCode}))
        out << r[QStringLiteral("Text")].trimmed();
    return out;
}

} // namespace qv::review
