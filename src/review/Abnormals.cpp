#include "review/Abnormals.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "frame/core/ResultNumbers.h"
#include "frame/core/Globals.h"
#include "results/ResultDefinitions.h"
#include "results/PrintQueue.h"
#include "results/ResultSupport.h"
#include "review/EndOfDay.h"
#include <QHash>
#include <cmath>

namespace qv::review {

namespace AbnormalsFile {

// Blanks aside, a sign and then a digit, or a point and a digit: the text
// begins with a number that Val reads.
bool hasLeadingNumber(const QString& text)
{
    // Read past the blanks where they fall, without copying the text.
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'); };
    qsizetype i = 0;
    const auto skip = [&] {
        while (i < text.size() && blank(text[i]))
            ++i;
    };
    skip();
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        ++i;
        skip();
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        skip();
    }
    return i < text.size() && text[i].isDigit() && text[i].unicode() < 128;
}

QString storedRange(const db::Field& f)
{
    return f.isNull() ? QString() : Format(f.toDouble());
}

// The higher (or lower) of the male and the female text; the female one on a tie.
QString pick(const QString& male, const QString& female, bool higher)
{
    const double m = Val(male);
    const double f = Val(female);
    if (higher)
        return m > f ? male : female;
    return m < f ? male : female;
}

QStringList titleLines(const QString& test, const QDate& from, const QDate& to)
{
    const QString pattern = QStringLiteral("dd/mmm/yyyy");
    ColumnLine title;
    title.at(20, QStringLiteral("Abnormal Report for ") + test);
    ColumnLine period;
    period.at(20, QStringLiteral("From ") + Format(from, pattern) + QStringLiteral(" to ") + Format(to, pattern));
    return QStringList{QString()} + title.lines() + QStringList{QString()} + period.lines() + QStringList{QString()};
}

} // namespace AbnormalsFile

QString abnDefinitionsTable(AbnDept dept)
{
    return dept == AbnDept::Biochemistry ? QStringLiteral("BioTestDefinitions") : QStringLiteral("ImmTestDefinitions");
}

QString abnResultsTable(AbnDept dept)
{
    return dept == AbnDept::Biochemistry ? QStringLiteral("BioResults") : QStringLiteral("ImmResults");
}

QStringList abnormalTestNames(AbnDept dept)
{
    QStringList names;
    const QString sql =
        QStringLiteral("SELECT DISTINCT LongName FROM %1 WHERE InUse = 1 ORDER BY LongName").arg(abnDefinitionsTable(dept));
    for (const db::Row& r : db::rows(0, sql)) {
        const QString name = r[QStringLiteral("LongName")].trimmed();
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QStringList rangeLabels(const StoredRanges& r)
{
    return {r.maleHigh,
            r.maleLow,
            r.femaleHigh,
            r.femaleLow,
            AbnormalsFile::pick(r.maleHigh, r.femaleHigh, true),
            AbnormalsFile::pick(r.maleLow, r.femaleLow, false),
            r.flagMaleHigh,
            r.flagMaleLow,
            r.flagFemaleHigh,
            r.flagFemaleLow,
            AbnormalsFile::pick(r.flagMaleHigh, r.flagFemaleHigh, true),
            AbnormalsFile::pick(r.flagMaleLow, r.flagFemaleLow, false)};
}

std::optional<AbnTest> readAbnormalTest(AbnDept dept, const QString& longName)
{
    const QString sql =
        QStringLiteral("SELECT Code, DP, MaleHigh, MaleLow, FemaleHigh, FemaleLow, FlagMaleHigh, FlagMaleLow, "
                       "FlagFemaleHigh, FlagFemaleLow FROM %1 WHERE LongName = ? "
                       "ORDER BY CASE WHEN COALESCE(InUse, 0) <> 0 THEN 0 ELSE 1 END, "
                       "CASE WHEN AgeFromDays <= ? AND AgeToDays >= ? THEN 0 ELSE 1 END, COALESCE(AgeFromDays, 0), "
                       "COALESCE(Code, ''), COALESCE(Category, '') LIMIT 1")
            .arg(abnDefinitionsTable(dept));
    const int unknownAge = results::Patient().ageDays;
    const QList<db::Row> rows = db::rows(0, sql, {longName, unknownAge, unknownAge});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    AbnTest t;
    t.code = r[QStringLiteral("Code")].trimmed();
    if (!r[QStringLiteral("DP")].isNull())
        t.dp = r[QStringLiteral("DP")].toInt();
    StoredRanges s;
    s.maleHigh = AbnormalsFile::storedRange(r[QStringLiteral("MaleHigh")]);
    s.maleLow = AbnormalsFile::storedRange(r[QStringLiteral("MaleLow")]);
    s.femaleHigh = AbnormalsFile::storedRange(r[QStringLiteral("FemaleHigh")]);
    s.femaleLow = AbnormalsFile::storedRange(r[QStringLiteral("FemaleLow")]);
    s.flagMaleHigh = AbnormalsFile::storedRange(r[QStringLiteral("FlagMaleHigh")]);
    s.flagMaleLow = AbnormalsFile::storedRange(r[QStringLiteral("FlagMaleLow")]);
    s.flagFemaleHigh = AbnormalsFile::storedRange(r[QStringLiteral("FlagFemaleHigh")]);
    s.flagFemaleLow = AbnormalsFile::storedRange(r[QStringLiteral("FlagFemaleLow")]);
    t.labels = rangeLabels(s);
    return t;
}

QString resultByDecimals(const QString& result, std::optional<int> dp)
{
    static const QStringList patterns{QStringLiteral("######"), QStringLiteral("####.0"), QStringLiteral("###.00"),
                                      QStringLiteral("##.000")};
    if (!dp || *dp < 0 || *dp >= patterns.size())
        return QString();
    return Format(result, patterns.at(*dp));
}

QList<AbnRow> readAbnormalResults(AbnDept dept, const QString& code, std::optional<int> dp, const QDate& from,
                                  const QDate& to)
{
    QList<AbnRow> out;
    const results::Chemistry chem = dept == AbnDept::Immunology ? results::Chemistry::Imm : results::Chemistry::Bio;
    db::Connection& c = db::Cnxn(0);
    // The test's definitions, placed against here per result as the result
    // load places them.
    const results::ResultDefinitions definitions(chem, c, HospName.at(0), code);
    // Each result with what its range is worked out from: its frozen range,
    // its patient's sex and age in days at the run date (the sample date, then
    // today, standing in), as the range freeze works it out; no age without a
    // date of birth. The period's results lead: each fetches its sample's row
    // by its number, so that the read follows the period, not the whole
    // Demographics table (joined, the server read every sample of the
    // laboratory to match a month's results).
    const QString ofSample = QStringLiteral("FROM Demographics P WHERE P.SampleID = R.SampleID");
    const QString sql =
        QStringLiteral("SELECT R.SampleID, R.Result, R.RunTime, R.SampleType, COALESCE(R.DefIndex, 0), "
                       "COALESCE(X.NormalLow, 0), COALESCE(X.NormalHigh, 9999), COALESCE(X.FlagLow, 0), "
                       "COALESCE(X.FlagHigh, 9999), (SELECT P.Sex %4), (SELECT %3 %4) "
                       "FROM %1 R LEFT JOIN %2 X ON X.DefIndex = R.DefIndex "
                       "WHERE R.Code = ? AND R.RunTime >= ? AND R.RunTime < ? ORDER BY R.RunTime, R.SampleID")
            .arg(abnResultsTable(dept), results::prefix(chem) + QStringLiteral("DefIndex"),
                 c.dialect().daysBetween(QStringLiteral("P.DoB"), QStringLiteral("COALESCE(P.RunDate, P.SampleDate, ?)")),
                 ofSample);
    const QString codeKey = db::boundKey(code);
    // Immunology results are placed in the "Default" category, as their lists load them.
    const QString categoryKey = db::boundKey(dept == AbnDept::Immunology ? QStringLiteral("Default") : QString());
    // A month of a busy test repeats the same few hundred results and days,
    // and the same few sample types and sexes: each is worked out once.
    QHash<QString, QString> shown;
    QHash<QDate, QString> days;
    QHash<QString, QString> typeKeys;
    QHash<QString, QString> sexes;
    QHash<qint64, PatientRange> limitsOf;
    // The list runs in run-time order: one run day follows another on many
    // rows, each read once while it repeats.
    QString lastRunStored;
    QDate lastRun;
    const auto dayOf = [&](const db::Field& f) {
        if (f.value().typeId() != QMetaType::QString)
            return f.toDate();
        const QString stored = f.value().toString();
        if (stored != lastRunStored || lastRunStored.isNull()) {
            lastRunStored = stored;
            lastRun = f.toDate();
        }
        return lastRun;
    };
    db::forEach(c, sql, {QDate::currentDate().startOfDay(), code, from.startOfDay(), to.addDays(1).startOfDay()},
                [&](const db::Row& r) {
        const QDate day = dayOf(r[2]);
        auto d = days.find(day);
        if (d == days.end())
            d = days.insert(day, day.isValid() ? Format(day, QStringLiteral("dd/mm/yyyy")) : QString());
        const QString result = r[1].toString();
        auto s = shown.find(result);
        if (s == shown.end())
            s = shown.insert(result, resultByDecimals(result, dp));
        AbnRow row{*d, r[0].toString().trimmed(), *s, result, std::nullopt};
        // The patient as the result load takes them: a sample without
        // details, or without a date of birth, is taken at an adult's age.
        results::Patient pt;
        const db::Field age = r[10];
        if (!age.isNull()) {
            pt.dobKnown = true;
            // A result run on the day of birth counts as one day old.
            const qint64 n = age.toLongLong();
            pt.ageDays = n == 0 ? 1 : int(qBound(qint64(-2147483647), n, qint64(2147483647)));
        }
        static const QString male = QStringLiteral("M"), female = QStringLiteral("F");
        const QString sex = r[9].toString();
        const QChar first = sex.isEmpty() ? QChar() : sex.front();
        if (first == QLatin1Char('M') || first == QLatin1Char('m')) {
            pt.sexInitial = male; // as most are stored: "M", "Male"
        } else if (first == QLatin1Char('F') || first == QLatin1Char('f')) {
            pt.sexInitial = female;
        } else {
            auto x = sexes.find(sex);
            if (x == sexes.end())
                x = sexes.insert(sex, sex.trimmed().toUpper().left(1));
            pt.sexInitial = *x;
        }
        const db::Field type = r[3];
        if (!type.isNull()) {
            const QString typeText = type.toString();
            auto t = typeKeys.find(typeText);
            if (t == typeKeys.end())
                t = typeKeys.insert(typeText, db::boundKey(typeText));
            const int definition =
                definitions.firstInPrintOrder(definitions.placing(codeKey, *t, categoryKey, pt.ageDays));
            // A result no definition places is not shown by the load, and has
            // no range of its own here either.
            if (definition >= 0) {
                const qint64 frozen = r[4].toLongLong();
                PatientRange own;
                if (frozen != 0) {
                    own = PatientRange{r[5].toDouble(), r[6].toDouble(), r[7].toDouble(), r[8].toDouble()};
                } else if (pt.dobKnown && !pt.sexInitial.isEmpty()) {
                    // Male, female or any other: the limits of a definition are worked out once for each.
                    const int sexIndex = pt.sexInitial == QLatin1String("M") ? 0 : pt.sexInitial == QLatin1String("F") ? 1 : 2;
                    const qint64 key = qint64(definition) * 3 + sexIndex;
                    auto l = limitsOf.find(key);
                    if (l == limitsOf.end()) {
                        const FrozenRanges f = results::definitionLimits(definitions.rows()[definition], pt.sexInitial);
                        l = limitsOf.insert(key, PatientRange{f.NormalLow, f.NormalHigh, f.FlagLow, f.FlagHigh});
                    }
                    own = *l;
                }
                // Without a frozen range and without a known patient the load
                // shows no limits at all.
                if (frozen != 0 || own.low != 0 || own.high != 9999 || own.flagLow != 0 || own.flagHigh != 9999)
                    row.own = own;
            }
        }
        out << std::move(row);
        return true;
    });
    return out;
}

AppliedRange appliedRange(const AbnRow& row, bool patientRange, bool flagRange, double low, double high)
{
    if (!patientRange || !row.own)
        return AppliedRange{low, high, false};
    return flagRange ? AppliedRange{row.own->flagLow, row.own->flagHigh, true}
                     : AppliedRange{row.own->low, row.own->high, true};
}

QString appliedRangeText(const AppliedRange& r)
{
    // A side with no limit typed shows as nothing rather than as a number.
    const auto side = [](double v) { return std::isfinite(v) ? Format(v) : QString(); };
    return side(r.low) + QLatin1Char('-') + side(r.high);
}

std::optional<double> limitValue(const QString& typed)
{
    if (!AbnormalsFile::hasLeadingNumber(typed))
        return std::nullopt;
    return Val(typed);
}

RangeMark markOutsideRange(const QString& resultText, double low, double high)
{
    const QString text = resultText.trimmed();
    // Above the analyser's measuring range: over, and counted as such. A sign
    // with no number after it (">", "< see comment") measured nothing.
    if (const qsizetype gt = text.indexOf(QLatin1Char('>')); gt >= 0)
        return leadingNumber(text.mid(gt + 1)) ? RangeMark::Over : RangeMark::NoValue;
    const bool below = text.startsWith(QLatin1Char('<'));
    if (below ? !leadingNumber(text.mid(1)) : !AbnormalsFile::hasLeadingNumber(text))
        return RangeMark::NoValue;
    const float v = below ? 0.0f : float(Val(text));
    if (v > float(high))
        return RangeMark::Over;
    if (v < float(low))
        return RangeMark::Under;
    return RangeMark::Within;
}

std::optional<AbnPatient> readAbnormalPatient(qint64 sampleId)
{
    const QList<db::Row> rows =
        db::rows(0, QStringLiteral("SELECT PatName, Chart, DoB FROM Demographics WHERE SampleID = ?"), {sampleId});
    if (rows.isEmpty())
        return std::nullopt;
    const db::Row& r = rows.first();
    const QDateTime dob = r[QStringLiteral("DoB")].toDateTime();
    return AbnPatient{QString::number(sampleId), r[QStringLiteral("PatName")].toString(),
                      r[QStringLiteral("Chart")].toString(),
                      dob.isValid() ? Format(dob, QStringLiteral("dd/mm/yyyy")) : QString()};
}

QString abnPatientMessage(const AbnPatient& p)
{
    return QStringLiteral("   Run Number : ") + p.sampleId + QLatin1Char('\n') + QStringLiteral("      Patient : ") +
           p.name + QLatin1Char('\n') + QStringLiteral("        Chart : ") + p.chart + QLatin1Char('\n') +
           QStringLiteral("Date of Birth : ") + p.dob;
}

QString rangeMarkWord(RangeMark m)
{
    switch (m) {
    case RangeMark::Over: return QStringLiteral("Over range");
    case RangeMark::Under: return QStringLiteral("Under range");
    default: return QString();
    }
}

QStringList abnListLines(const QString& test, const QDate& from, const QDate& to, const QList<QStringList>& gridRows)
{
    QStringList out = AbnormalsFile::titleLines(test, from, to);
    for (const QStringList& cells : gridRows) {
        ColumnLine line;
        line.at(1, cells.value(0));
        line.at(15, cells.value(1));
        line.at(35, cells.value(2));
        if (!cells.value(3).isEmpty())
            line.at(50, cells.value(3));
        if (!cells.value(4).isEmpty())
            line.at(68, cells.value(4));
        out << line.lines();
    }
    return out;
}

QStringList abnSummaryLines(const QString& test, const QDate& from, const QDate& to, int over, int under)
{
    QStringList out = AbnormalsFile::titleLines(test, from, to);
    ColumnLine heads;
    heads.at(15, QStringLiteral("High"));
    heads.at(40, QStringLiteral("Low"));
    ColumnLine counts;
    counts.at(15, QString::number(over));
    counts.at(40, QString::number(under));
    return out + heads.lines() + counts.lines();
}

std::optional<QString> immPrintQuestion(int listed)
{
    if (listed < 20)
        return std::nullopt;
    return QStringLiteral("Print ") + QString::number(listed) + QStringLiteral(" results?");
}

void queueImmunologyReports(const QList<qint64>& samples)
{
    db::Transaction tx;
    for (qint64 id : samples)
        QueueDepartmentReport(id, PrintLetter::Imm);
    tx.commit();
}

} // namespace qv::review
