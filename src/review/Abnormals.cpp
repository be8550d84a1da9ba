#include "review/Abnormals.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Format.h"
#include "results/BIEResults.h"
#include "results/PrintQueue.h"
#include "results/ResultSupport.h"
#include "review/EndOfDay.h"
#include <QHash>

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
    const QString sql = QStringLiteral("SELECT SampleID, Result, RunTime FROM %1 "
                                       "WHERE Code = ? AND RunTime >= ? AND RunTime < ? ORDER BY RunTime, SampleID")
                            .arg(abnResultsTable(dept));
    // A month of a busy test repeats the same few hundred results and days:
    // each is formatted once.
    QHash<QString, QString> shown;
    QHash<QDate, QString> days;
    db::forEach(db::Cnxn(0), sql, {code, from.startOfDay(), to.addDays(1).startOfDay()}, [&](const db::Row& r) {
        const QDate day = r[2].toDate();
        auto d = days.find(day);
        if (d == days.end())
            d = days.insert(day, day.isValid() ? Format(day, QStringLiteral("dd/mm/yyyy")) : QString());
        const QString result = r[1].toString();
        auto s = shown.find(result);
        if (s == shown.end())
            s = shown.insert(result, resultByDecimals(result, dp));
        out << AbnRow{*d, r[0].trimmed(), *s, result, std::nullopt};
        return true;
    });
    // The ranges as the result load gives them to the entry screen and the
    // viewer: frozen, else for the patient's age and sex.
    QList<std::pair<qint64, QString>> samples;
    samples.reserve(out.size());
    const QString category = dept == AbnDept::Immunology ? QStringLiteral("Default") : QString();
    for (const AbnRow& row : out)
        samples.append({row.sampleId.toLongLong(), category});
    const QHash<qint64, BIEResults> loaded =
        BIEResults::LoadEach(dept == AbnDept::Immunology ? QStringLiteral("Imm") : QStringLiteral("Bio"), samples,
                             QStringLiteral("Results"), 0, 0, 0, code);
    const QString codeKey = db::boundKey(code);
    for (AbnRow& row : out) {
        const auto found = loaded.constFind(row.sampleId.toLongLong());
        if (found == loaded.cend())
            continue;
        for (const BIEResultPtr& rec : *found) {
            if (db::boundKey(rec->Code) != codeKey)
                continue;
            // Without a frozen range and without a known patient the load
            // shows no limits at all.
            if (rec->DefIndex != 0 || rec->Low != 0 || rec->High != 9999 || rec->FlagLow != 0 || rec->FlagHigh != 9999)
                row.own = PatientRange{rec->Low, rec->High, rec->FlagLow, rec->FlagHigh};
            break;
        }
    }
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
    return Format(r.low) + QLatin1Char('-') + Format(r.high);
}

double limitValue(const QString& typed)
{
    return Val(typed);
}

RangeMark markOutsideRange(const QString& resultText, double low, double high)
{
    const QString text = resultText.trimmed();
    // Above the analyser's measuring range: over, and counted as such.
    if (text.contains(QLatin1Char('>')))
        return RangeMark::Over;
    const bool below = text.startsWith(QLatin1Char('<'));
    if (!below && !AbnormalsFile::hasLeadingNumber(text))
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

QStringList abnListLines(const QString& test, const QDate& from, const QDate& to, const QList<QStringList>& gridRows)
{
    QStringList out = AbnormalsFile::titleLines(test, from, to);
    for (const QStringList& cells : gridRows) {
        ColumnLine line;
        line.at(1, cells.value(0));
        line.at(15, cells.value(1));
        line.at(35, cells.value(2));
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
