/*
 * Works out what the cumulative history screens show, without touching a widget. A CumulativeKey
 * becomes a WHERE fragment, which selects the sample columns and test rows; fillBioResults then
 * reads the results of these samples together, picks limits by age and sex, and turns each into a
 * flagged cell. The caller must lay the grid's samples and rows before that fill. A constant table
 * holds how the screens differ, buildChart makes the point table that nearestPoint and chartTip
 * read, and cumulativePageRows splits the printout.
 */
#include "history/Cumulative.h"
#include "history/CumulativeReads.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basShared.h"
#include <QRegularExpression>
#include <QtMath>

namespace qv::history {

// ------------------------------------------------------------------ patient

bool CumulativeKey::hasDoB() const
{
    return dobDate().isValid();
}

QDate CumulativeKey::dobDate() const
{
    const QString t = dob.trimmed();
    // Text that is no date gives an invalid QDate, which patientMatch and ageAtSample take as "no
    // date of birth".
    if (t.isEmpty() || !IsDate(t))
        return {};
    return CDate(t).date();
}

QChar CumulativeKey::sexLetter() const
{
    const QString s = sex.trimmed();
    if (s.startsWith(QLatin1Char('M')))
        return QLatin1Char('M');
    if (s.startsWith(QLatin1Char('F')))
        return QLatin1Char('F');
    // The null QChar stands for neither sex and leads to the mixed range.
    return QChar();
}

int siteOfTn(const QString& tn)
{
    bool ok = false;
    const int site = tn.trimmed().toInt(&ok);
    // Text that is no number, or a site outside 0 to 2, falls back to site 0.
    return ok && site >= 0 && site <= 2 ? site : 0;
}

PatientMatch patientMatch(const CumulativeKey& p, const QString& alias, bool withChart)
{
    PatientMatch m;
    m.sql = QStringLiteral("%1.PatName = ?").arg(alias);
    // Values are added in the order of their question marks in the SQL; a new condition must
    // extend both together.
    m.values << p.name;
    if (withChart && p.matchesChart()) {
        m.sql += QStringLiteral(" AND %1.Chart = ?").arg(alias);
        m.values << p.chart;
    }
    const QDate dob = p.dobDate();
    if (dob.isValid()) {
        // A half-open day instead of an equality, so a DoB stored with a time still matches:
        // 01/02/1980 takes everything from that midnight up to, not including, the next.
        m.sql += QStringLiteral(" AND %1.DoB >= ? AND %1.DoB < ?").arg(alias);
        m.values << dayStart(dob) << dayStart(dob.addDays(1));
    } else {
        // Without a date of birth the match is limited to records that have none either, so it
        // does not pick up a namesake whose birth date is known.
        m.sql += QStringLiteral(" AND %1.DoB IS NULL").arg(alias);
    }
    return m;
}

PatientMatch chartOrNameMatch(const CumulativeKey& p, const QString& alias, bool useChart)
{
    // Built without the chart, because the chart is weighed separately below.
    const PatientMatch byName = patientMatch(p, alias, false);
    PatientMatch m;
    if (!useChart || p.chart.trimmed().isEmpty()) {
        m.sql = QStringLiteral("(") + byName.sql + QLatin1Char(')');
        m.values = byName.values;
        return m;
    }
    // A null and a blank chart both count as no chart. The chart's question mark stands first, so
    // its value must be added before those of the name match.
    m.sql = QStringLiteral("(%1.Chart = ? OR (%2 AND COALESCE(TRIM(%1.Chart), '') = ''))").arg(alias, byName.sql);
    m.values << p.chart;
    m.values << byName.values;
    return m;
}

std::optional<int> resultCountLimit(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("ALL"))
        return 0;
    // Only these counts are accepted: "first 20" gives 20, while "First 15" gives nothing. Callers
    // must tell nothing from 0, which means every sample.
    static const int counts[] = {5, 10, 20, 50};
    for (int n : counts)
        if (t == QStringLiteral("FIRST %1").arg(n))
            return n;
    return std::nullopt;
}

QString headingDateText(const QDateTime& when)
{
    if (!when.isValid())
        return {};
    QString t = Format(when.date(), QStringLiteral("dd/mm/yy"));
    // Seconds are not looked at, so 00:00:30 is headed by its date alone.
    if (when.time().hour() != 0 || when.time().minute() != 0)
        t += QLatin1Char(' ') + Format(when.time(), QStringLiteral("hh:mm"));
    return t;
}

QString CumulativeSample::sampleText() const
{
    return headingDateText(sampleDate);
}

QString CumulativeSample::runText() const
{
    return runDateTime.isValid() ? headingDateText(runDateTime) : runFallback;
}

PreviousCount previousCount(int samples)
{
    PreviousCount c;
    // The newest sample is not a previous one: 4 samples give 3 and 3, 10 give a maximum of 9 with
    // 6 shown, and 0 samples stay at 0.
    c.maximum = qMax(0, samples - 1);
    c.shown = qMin(c.maximum, 6);
    return c;
}

// ------------------------------------------------------------------ flags

CumulativeFlag flagOf(const QString& text, const Limits& limits)
{
    // The plausible limits are tested first, since a value beyond them is normally outside the
    // reference range too and would otherwise be called High or Low. A missing limit is skipped,
    // and a value equal to a limit is not flagged. With high 5 and plausible high 50, 60 is
    // AbovePlausible, 7 is High and 5 is None.
    auto compare = [&](double v) {
        if (limits.plausibleHigh && v > *limits.plausibleHigh)
            return CumulativeFlag::AbovePlausible;
        if (limits.plausibleLow && v < *limits.plausibleLow)
            return CumulativeFlag::BelowPlausible;
        if (limits.high && v > *limits.high)
            return CumulativeFlag::High;
        if (limits.low && v < *limits.low)
            return CumulativeFlag::Low;
        return CumulativeFlag::None;
    };
    const QString t = text.trimmed();
    if (t.isEmpty())
        return CumulativeFlag::None;
    if (IsNumeric(t))
        return compare(CDbl(t));
    CumulativeFlag f = CumulativeFlag::None;
    // With a high of 10, ">12" is compared as 12 and becomes High.
    if (t.contains(QLatin1Char('>')))
        if (const auto v = leadingNumber(QString(t).remove(QLatin1Char('>'))))
            f = compare(*v);
    // When the text holds both signs and a number is found here, this result replaces the one from
    // the ">" step.
    if (t.contains(QLatin1Char('<')))
        if (const auto v = leadingNumber(QString(t).remove(QLatin1Char('<'))))
            f = compare(*v);
    return f;
}

FlagLook bioFlagLook(CumulativeFlag flag)
{
    const QColor blue(0, 0, 255), yellow(255, 255, 0), red(255, 0, 0);
    FlagLook l;
    switch (flag) {
    case CumulativeFlag::AbovePlausible:
        l.back = blue;
        l.fore = yellow;
        l.implausible = true;
        break;
    case CumulativeFlag::BelowPlausible:
        l.fore = yellow;
        l.implausible = true;
        break;
    case CumulativeFlag::High:
        l.back = red;
        l.fore = yellow;
        // The legend explains high and low colours, so the implausible flags, whose value is
        // masked, do not ask for it.
        l.legend = true;
        break;
    case CumulativeFlag::Low:
        l.back = blue;
        l.fore = yellow;
        l.legend = true;
        break;
    case CumulativeFlag::None:
        break;
    }
    return l;
}

// ------------------------------------------------------------------ biochemistry reads

QList<CumulativeSample> bioSamples(const CumulativeKey& p, const QDate& from, const QDate& to, int limit)
{
    const PatientMatch m = patientMatch(p);
    // EXISTS keeps a sample with many results to one row, and thus one column; a join would repeat
    // it. The earliest RunTime of its results stands for the whole sample. SampleID settles the
    // order of samples with equal dates.
    const QString sql = QStringLiteral(
                      "SELECT D.SampleID, D.SampleDate, "
                      "(SELECT MIN(Q.RunTime) FROM BioResults Q WHERE Q.SampleID = D.SampleID) AS RunDateTime "
                      "FROM Demographics D WHERE ") +
                  m.sql +
                  QStringLiteral(" AND D.SampleDate >= ? AND D.SampleDate < ? "
                                 "AND EXISTS (SELECT 1 FROM BioResults R WHERE R.SampleID = D.SampleID) "
                                 "ORDER BY D.SampleDate DESC NULLS LAST, D.SampleID DESC");
    db::Params values = m.values;
    // These follow the patient's values because the date conditions come after the match. Adding a
    // day to the To date takes in samples from any hour of it.
    values << dayStart(from) << dayStart(to.addDays(1));
    return readSamples(p.site, sql, values, limit);
}

QList<CumulativeTest> bioTests(const CumulativeKey& p)
{
    const PatientMatch m = patientMatch(p);
    // The grouping folds the many results and age bands of a test into one row. A definition is
    // left out when it is both out of use and has an end date; one of the two alone does not
    // exclude it. Tests without a print priority sort first.
    const QString sql = QStringLiteral(
                            "SELECT T.PrintPriority, T.ShortName, T.Code "
                            "FROM BioResults R JOIN BioTestDefinitions T ON T.Code = R.Code "
                            "JOIN Demographics D ON D.SampleID = R.SampleID WHERE ") +
                        m.sql +
                        QStringLiteral(" AND NOT (COALESCE(T.InUse, 0) = 0 AND T.ActiveToDate IS NOT NULL)"
                                       " GROUP BY T.PrintPriority, T.ShortName, T.Code "
                                       "ORDER BY COALESCE(T.PrintPriority, -2147483647), T.ShortName, T.Code");
    QList<CumulativeTest> out;
    for (const db::Row& r : db::rows(p.site, sql, m.values))
        out << CumulativeTest{r[QStringLiteral("Code")].toString(), r[QStringLiteral("ShortName")].toString()};
    return out;
}

int ageAtSample(const CumulativeKey& p, const QDate& sampleDate, int withoutDoB)
{
    const QDate dob = p.dobDate();
    // The substitute age also serves when the sample date is missing. Otherwise a birth on
    // 01/01/2020 and a sample on 31/01/2020 give 30 days.
    if (!dob.isValid() || !sampleDate.isValid())
        return withoutDoB;
    return int(dob.daysTo(sampleDate));
}

QString resultAtDecimals(const QString& stored, int dp)
{
    const QString t = stored.trimmed();
    // The untrimmed text is returned, so a word result appears exactly as stored.
    if (t == QLatin1String("+") || t == QLatin1String(".") || !IsNumeric(t))
        return stored;
    // Bounds the length of the pattern. One decimal gives "0.0", which turns 5.678 into 5.7; zero
    // or less gives "0".
    dp = qBound(0, dp, 10);
    const QString pattern = dp == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(dp, QLatin1Char('0'));
    return Format(CDbl(t), pattern);
}

QList<CumulativeResult> bioResultsOf(qint64 sampleId, int ageDays, QChar sexLetter, int site)
{
    // A sample without results has no entry in the hash, and value() then gives an empty list.
    return bioResultsOfSamples({{sampleId, ageDays}}, sexLetter, site).value(sampleId);
}

QHash<qint64, QList<CumulativeResult>> bioResultsOfSamples(const QList<QPair<qint64, int>>& samples, QChar sexLetter,
                                                           int site)
{
    QHash<qint64, QList<CumulativeResult>> out;
    if (samples.isEmpty())
        return out;
    // The range columns come from this fixed choice, never from the label.
    const SexColumns sx = sexColumns(sexLetter);
    QHash<qint64, int> ages;
    db::Params params;
    QStringList marks;
    // The youngest and oldest ages let the query fetch just the bands that overlap them. For ages
    // 100 and 400, a band of 0 to 90 days stays out, and one starting at 366 comes in.
    int youngest = samples.first().second, oldest = youngest;
    for (const auto& [id, age] : samples) {
        // A repeated sample keeps its first age and adds no second question mark, so marks and
        // values stay equal in number.
        if (ages.contains(id))
            continue;
        ages.insert(id, age);
        params << id;
        marks << QStringLiteral("?");
        youngest = qMin(youngest, age);
        oldest = qMax(oldest, age);
    }
    // Only the bands the patient passed through over these samples.
    params << oldest << youngest << HospName[size_t(qBound(0, site, 2))];
    // Every sample in one statement; the age band of each sample is chosen as the
    // rows come. Of several definitions in the band, the one of the result's own
    // sample type is read; retired versions never.
    const QString sql =
        QStringLiteral("SELECT R.SampleID, R.Result, R.Valid, R.Code, T.ShortName, T.DP, T.PlausibleLow, T.PlausibleHigh, "
                       "T.%1 AS Low, T.%2 AS High, T.AgeFromDays, T.AgeToDays "
                       "FROM BioResults R JOIN BioTestDefinitions T ON T.Code = R.Code "
                       "WHERE R.SampleID IN (%3) AND T.AgeFromDays <= ? AND T.AgeToDays >= ? AND NOT (COALESCE(T.InUse, 0) = 0 AND T.ActiveToDate IS NOT NULL) "
                       "ORDER BY R.SampleID, R.Code, CASE WHEN T.SampleType = R.SampleType THEN 0 ELSE 1 END, "
                       // Another hospital's definitions sharing the table come
                       // after the site's own, in a fixed order.
                       "CASE WHEN COALESCE(T.Hospital, '') = ? THEN 0 ELSE 1 END, COALESCE(T.Hospital, ''), "
                       "T.AgeFromDays DESC")
            .arg(sx.low, sx.high, marks.join(QStringLiteral(", ")));
    qint64 lastSample = 0;
    QString lastCode;
    // Tells "no row taken yet" from a real row, so the starting values of lastSample and lastCode
    // cannot pass for a duplicate.
    bool first = true;
    for (const db::Row& r : db::rows(site, sql, params)) {
        const qint64 sampleId = r[QStringLiteral("SampleID")].toLongLong();
        const int ageDays = ages.value(sampleId);
        const db::Field from = r[QStringLiteral("AgeFromDays")], to = r[QStringLiteral("AgeToDays")];
        // The query checked the bands against the whole age span, so each row is tested again at
        // its own sample's age. A sample taken at 100 days also receives the band from 366 and
        // drops it here.
        if (from.isNull() || to.isNull() || from.toLongLong() > ageDays || to.toLongLong() < ageDays)
            continue;
        const QString code = r[QStringLiteral("Code")].toString();
        // The sort puts the preferred definition of a code first, so the first row past the age
        // test wins and the rest are skipped. The last sample and code are set after that test, so
        // a row of the wrong band cannot block the right one.
        if (!first && sampleId == lastSample && code.compare(lastCode, Qt::CaseInsensitive) == 0)
            continue;
        first = false;
        lastSample = sampleId;
        lastCode = code;
        CumulativeResult c;
        c.code = code;
        c.shortName = r[QStringLiteral("ShortName")].toString();
        // Rounded here, before flagging, so the flag is judged on the number the user sees: 5.54
        // at one decimal is 5.5 and not above a high of 5.5.
        c.result = resultAtDecimals(r[QStringLiteral("Result")].toString(), r[QStringLiteral("DP")].toInt());
        c.valid = r[QStringLiteral("Valid")].toBool();
        c.limits = limitsOf(r);
        c.lowText = r[QStringLiteral("Low")].toString();
        c.highText = r[QStringLiteral("High")].toString();
        out[sampleId] << c;
    }
    return out;
}

// ------------------------------------------------------------------ grid

bool seesUnvalidatedBio(const QString& group)
{
    const QString g = group.trimmed().toUpper();
    return g == QLatin1String("MANAGERS") || g == QLatin1String("USERS");
}

void fillBioResults(CumulativeGrid& grid, const CumulativeKey& p, const QString& group,
                    const std::function<void(int, int)>& progress)
{
    // Clears the cells before filling; the returned column count also sizes the marks over the
    // columns.
    const int columns = blankCells(grid);
    grid.notValidated = QVector<bool>(columns, false);
    const bool seesAll = seesUnvalidatedBio(group);
    // Every column's results and amendment marks in one statement each.
    QList<QPair<qint64, int>> wanted;
    QList<qint64> ids;
    // Each sample carries its own age, so an old result of a child is held against the limits of
    // that time and not today's.
    for (const CumulativeSample& s : grid.samples) {
        wanted << qMakePair(s.sampleId, ageAtSample(p, s.sampleDate.date()));
        ids << s.sampleId;
    }
    const QHash<qint64, QList<CumulativeResult>> results = bioResultsOfSamples(wanted, p.sexLetter(), p.site);
    const QSet<QPair<qint64, QString>> amended = AmendedResults(QStringLiteral("Bio"), ids, p.site);
    for (int c = 0; c < columns; ++c) {
        // Both reads are finished by now; the callback gets 0 up to columns - 1 as the cells are
        // filled.
        if (progress)
            progress(c, columns);
        const CumulativeSample& s = grid.samples[c];
        for (const CumulativeResult& r : results.value(s.sampleId)) {
            QString text = r.result;
            // A lone ">" holds no value and is shown blank, though the cell still counts as set.
            if (text.trimmed() == QLatin1String(">"))
                text.clear();
            auto it = std::find_if(grid.rows.begin(), grid.rows.end(), [&](const CumulativeRow& row) {
                return row.code.compare(r.code, Qt::CaseInsensitive) == 0;
            });
            // The fill adds no rows, so a result whose code has no row is left out.
            if (it == grid.rows.end())
                continue;
            // The first column with the test sets the range. With samples newest first, that is
            // the range at the patient's latest age; older columns are still flagged by their own
            // limits.
            if (it->range.isEmpty())
                it->range = r.range();
            CumulativeCell& cell = it->cells[c];
            cell.isSet = true;
            if (seesAll || r.valid) {
                // The amendment marks are looked up by trimmed, case-folded code, so the key must
                // be built the same way here.
                cell.underline = amended.contains({s.sampleId, r.code.trimmed().toCaseFolded()});
                cell.flag = flagOf(text, r.limits);
                const FlagLook look = bioFlagLook(cell.flag);
                // The stars hide an implausible value, and leaving the number unset keeps it off
                // the chart as well.
                cell.text = look.implausible ? QStringLiteral("*****") : text;
                if (!look.implausible)
                    cell.number = chartNumber(text);
                if (look.legend)
                    grid.legend = true;
                // Reached with an unvalidated result only when the group may see it: the value
                // stays visible and both cell and column are marked.
                if (!r.valid) {
                    grid.notValidated[c] = true;
                    cell.notValidated = true;
                }
            } else {
                // The number, flag and underline are not set, so nothing about the withheld value
                // shows on the grid or the chart.
                cell.text = QStringLiteral("NV");
            }
        }
    }
}

// ------------------------------------------------------------------ members

const CumulativeMember* cumulativeMember(const QString& screen)
{
    using L = ListMatch;
    using U = UnvalidatedRule;
    // The entries are positional and must follow the field order of CumulativeMember. Where a
    // member has a list, its listRowOffset equals its firstTestRow, so entry 0 falls on the first
    // test row; change the two together. The table is static, so the pointer handed out stays
    // valid.
    static const CumulativeMember members[] = {
        {"frmFullBio", " ", "All", true, false, true, true, true, 3, 2, 4, L::None, 0, U::ManagersAndUsers,
         "Biochemistry History"},
        {"frmFullImm", "Quorvane - Full Immunology History", "All", false, false, true, true, true, 4, 1, 4, L::Code, 4,
         U::Everyone, "Immunology History"},
        {"frmFullParaImm", "Quorvane - Full Immunology Paraprotein History", "First 5", false, false, false, true, true,
         3, 1, 4, L::Code, 4, U::NotSecretarys, "Immunology Paraprotein History"},
        {"frmFullEnd", "Quorvane - Full Endocrinology History", "All", true, true, true, false, true, 3, 1, 4,
         L::CodeIgnoreCase, 4, U::NotSecretarys, "Endocrinology History"},
        {"frmFullExt", "Quorvane - Full External History", "All", false, false, true, true, false, 3, 1, 3, L::Name, 3,
         U::Everyone, "External History"},
        {"frmFullHaem", "Quorvane - Full Haematology History", "ALL", true, true, true, false, false, 1, 1, 4, L::None, 0,
         U::NotSecretarysOrLookUp, "Haematology History"},
        {"frmFullCoag", "Quorvane - Full Coagulation History", "All", true, true, true, false, false, 3, 1, 3,
         L::CodeAndUnits, 3, U::NotSecretarys, "Coagulation History"},
        {"frmFullBga", "Quorvane - Full Blood Gas History", "All", false, false, true, true, false, 3, 1, 3,
         L::CodeAndType, 3, U::NotSecretarys, ""},
    };
    for (const CumulativeMember& m : members)
        if (screen.compare(QLatin1String(m.screen), Qt::CaseInsensitive) == 0)
            return &m;
    // Callers must check for null before using the member.
    return nullptr;
}

bool seesUnvalidated(const CumulativeMember& m, const QString& group)
{
    // The group is read here for the LOOKUP case; the other rules pass it on or ignore it.
    const QString g = group.trimmed().toUpper();
    switch (m.unvalidated) {
    case UnvalidatedRule::ManagersAndUsers:
        return seesUnvalidatedBio(group);
    case UnvalidatedRule::Everyone:
        return true;
    case UnvalidatedRule::NotSecretarys:
        return seesUnvalidatedCollection(group);
    case UnvalidatedRule::NotSecretarysOrLookUp:
        return seesUnvalidatedCollection(group) && g != QLatin1String("LOOKUP");
    }
    return false;
}

namespace {

// The part of an entry a key is compared with, and how.
bool entryMatches(const CumulativeMember& m, const QString& entry, const QString& key, bool forRow)
{
    switch (m.list) {
    case ListMatch::None:
        return false;
    case ListMatch::Code:
    case ListMatch::Name:
        return entry == key;
    case ListMatch::CodeIgnoreCase:
        return entry.compare(key, Qt::CaseInsensitive) == 0;
    case ListMatch::CodeAndUnits:
        // An entry "PT sec" gives its row to the key "PT", but InList must be asked for "PT sec"
        // in full, so one code can be listed under several units.
        return forRow ? entry.section(QLatin1Char(' '), 0, 0).trimmed() == key : entry == key;
    case ListMatch::CodeAndType:
        // Cuts the blank and the type letter: "NA S" is compared as "NA".
        return entry.left(entry.size() - 2) == key;
    }
    return false;
}

} // namespace

bool InList(const CumulativeMember& m, const QStringList& entries, const QString& text)
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const QString& e) { return entryMatches(m, e, text, false); });
}

int GetRow(const CumulativeMember& m, const QStringList& entries, const QString& key)
{
    // The first match wins. With an offset of 4, entry 2 is row 6. Members with a list have
    // offsets of 3 or 4, so 0 is free to mean "not found".
    for (int i = 0; i < entries.size(); ++i)
        if (entryMatches(m, entries[i], key, true))
            return i + m.listRowOffset;
    return 0;
}

// ------------------------------------------------------------------ chart

ChartTable buildChart(const QList<ChartColumn>& columns, const QDate& from, const QDate& to, int widthTwips,
                      int heightTwips, int minDays)
{
    // Each early return hands back this empty table, whose zero days make drawn() false.
    ChartTable t;
    if (!from.isValid() || !to.isValid())
        return t;
    const int n = int(from.daysTo(to));
    if (n <= 0 || n <= minDays)
        return t;
    // The span: from the last column of the To date to the last of the From
    // date (columns run newest first, so two samples of one day leave the
    // older one on that day).
    int first = -1, last = -1;
    // The loop runs on after a match on purpose, so that the last column of each date is the one
    // kept.
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].date == to)
            first = c;
        if (columns[c].date == from)
            last = c;
    }
    // The To date must be the date of a sample; otherwise nothing is drawn.
    if (first < 0)
        return t;
    // A From date without a sample runs on to the oldest column, and the index test below drops
    // what lies before it.
    if (last < 0)
        last = int(columns.size()) - 1;
    // One position per day with both ends included, hence n + 1.
    QVector<ChartPosition> pts(n + 1);
    double maximum = 0;
    bool any = false;
    for (int c = first; c <= last; ++c) {
        const ChartColumn& col = columns[c];
        // A cell without a number (a word, a withheld result) is no point.
        if (!col.number)
            continue;
        // Each value at its own sample's date, the newest too.
        const int index = n - int(col.date.daysTo(to));
        // Index 0 is the From date and n the To date. With 1 to 11 January, n is 10, and a sample
        // of 8 January lies 3 days before the end, at index 7.
        if (index < 0 || index > n)
            continue;
        const float value = float(*col.number);
        pts[index].value = value;
        // A filled date is what marks a day as a real point; nearestPoint relies on it.
        pts[index].date = Format(col.date, QStringLiteral("dd/mmm/yyyy"));
        const QString shown = col.text.trimmed();
        pts[index].qualifier = shown.startsWith(QLatin1Char('<')) || shown.startsWith(QLatin1Char('>')) ? shown.left(1)
                                                                                                      : QString();
        // The first value starts the maximum, so values that are all negative are not measured
        // against 0.
        maximum = any ? qMax(maximum, double(value)) : double(value);
        any = true;
    }
    if (!any)
        return t;
    const double top = maximum * 1.1;
    // The scale divides by top, so a maximum of zero or less cannot be drawn.
    if (top <= 0)
        return t;
    t.days = n;
    t.top = top;
    t.widthTwips = widthTwips;
    t.heightTwips = heightTwips;
    // Leaves 580 twips free on the left and 480 on the right. A width of 11060 over 100 days gives
    // a step of 100, from x 580 to 10580.
    const double step = double(widthTwips - 1060) / n;
    // y grows downwards, so values are taken off the height. A maximum of 20 gives a top of 22; at
    // a height of 4400 the scale is 200 and the value 20 sits at y 400.
    const double scale = heightTwips / top;
    for (int i = 0; i <= n; ++i) {
        pts[i].x = int(CLng(580 + i * step));
        pts[i].y = int(CLng(heightTwips - pts[i].value * scale));
    }
    t.points = pts;
    // The labels describe the axis and not the results: a top of 22 reads "22", with "11.0" at
    // half height. That middle label is half the rounded maximum, not an average.
    t.maxText = Format(CLng(top), QStringLiteral("###0"));
    t.meanText = Format(t.maxText.toDouble() / 2, QStringLiteral("###0.0"));
    return t;
}

int nearestPoint(const ChartTable& t, int x, int y)
{
    if (t.days <= 0)
        return -1;
    int best = -1;
    qint64 bestDistance = 0;
    for (int i = 0; i < t.points.size(); ++i) {
        const ChartPosition& p = t.points[i];
        // A day without a sample has a position too, on the base line, and must not be picked.
        if (p.date.isEmpty())
            continue;
        const double dx = p.x - x, dy = p.y - y;
        const qint64 d = CLng(std::sqrt(dx * dx + dy * dy));
        // Distances are compared after rounding, and a tie keeps the earlier day: 100.4 and 100.2
        // both count as 100.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QString chartTip(const ChartTable& t, int index)
{
    if (index < 0 || index >= t.points.size())
        return {};
    const ChartPosition& p = t.points[index];
    // Seven digits suit a float: 5.1 reads back as 5.1 and not 5.099999905. A result "<5" gives
    // "08/Jan/2024 <5".
    return p.date + QLatin1Char(' ') + p.qualifier + QString::number(double(p.value), 'g', 7);
}

QDate defaultPlotFrom(const QList<QDate>& dates)
{
    if (dates.isEmpty() || !dates.first().isValid())
        return {};
    const QDate to = dates.first();
    // Searches from the oldest end, so the first hit is the earliest start allowed; a sample
    // exactly 365 days back is too old. A lone sample returns its own date, a span of zero days
    // that buildChart does not draw.
    for (int i = int(dates.size()) - 1; i >= 0; --i)
        if (dates[i].isValid() && dates[i].daysTo(to) < 365)
            return dates[i];
    return {};
}

// ------------------------------------------------------------------ printout

QList<int> cumulativePageRows(int testRows)
{
    if (testRows <= 27)
        return {testRows};
    // Rounds up in pages of 27 although the first holds 24, so the last page takes the three rows
    // over: 54 rows give 24 and 30, 55 give 24, 27 and 4.
    const int pages = (testRows + 26) / 27;
    QList<int> out{24};
    int left = testRows - 24;
    for (int p = 2; p < pages; ++p) {
        out << 27;
        left -= 27;
    }
    out << left;
    return out;
}

} // namespace qv::history
