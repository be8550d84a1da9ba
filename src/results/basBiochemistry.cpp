/*
 * Looks up biochemistry tests in BioTestDefinitions and turns results into display marks. Single
 * look-ups of names, codes and formats share one query that ranks rows in use first. The range
 * routines instead fetch whole definition rows, keep those whose age band fits and pick the limits
 * by sex. Result variables get their miss value before the trapped block starts, so a read that
 * fails at once leaves that value standing. Specimen interference is found by pairing a sample's
 * Masks row with the definitions. ControlNames is shared state that GetControlNames rebuilds.
 */
#include "results/basBiochemistry.h"
#include "db/Sql.h"
#include "definitions/DeptTestLists.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/ResultNumbers.h"
#include "frame/core/basOptions.h"
#include "results/RangeFreeze.h"
#include "db/Transaction.h"
#include "results/Interpretation.h"
#include "results/ResultSupport.h"

namespace qv {

using namespace results;

namespace {

namespace basbiochemistry {
const QString kModule = QStringLiteral("basBiochemistry");
const QString kMiss = QStringLiteral("???");

// The first definition that matches; rows in use before the others.
QString definition(const char* procedure, const char* column, const char* where, const db::Params& params,
                   const QString& miss = basbiochemistry::kMiss)
{
    // Column and condition are spliced into the SQL, so they must be literals from code; values
    // typed by users belong in params. A NULL InUse falls to the ELSE branch and ranks with the
    // rows not in use. Between rows of equal rank no order is set.
    return firstText(basbiochemistry::kModule, QLatin1String(procedure),
                     QStringLiteral("SELECT %1 FROM BioTestDefinitions WHERE %2 "
                                    "ORDER BY CASE WHEN InUse = 1 THEN 0 ELSE 1 END LIMIT 1")
                         .arg(QLatin1String(column), QLatin1String(where)),
                     params, miss);
}
} // namespace basbiochemistry

// The definition rows the dormant range routines read: the row of that DefIndex,
// or the code's rows in use; youngest band first (the last row in band decides).
QList<db::Row> rangeRows(const QString& Code, qint64 DefIndex)
{
    // The routines below read these columns by name, so a column they come to need has to be added
    // here.
    const QString columns = QStringLiteral(
        "SELECT DefIndex, AgeFromDays, AgeToDays, MaleLow, MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh "
        "FROM BioTestDefinitions WHERE ");
    const QString order = QStringLiteral(" ORDER BY AgeFromDays, AgeToDays");
    // With a DefIndex given, Code plays no part and InUse is not tested, so a retired definition
    // can still be read.
    if (DefIndex != 0)
        return db::rows(0, columns + QStringLiteral("DefIndex = ?") + order, {DefIndex});
    return db::rows(0, columns + QStringLiteral("Code = ? AND InUse = 1") + order, {Code});
}

namespace basbiochemistry {
// A plausible limit left empty is no limit (0 below, 9999 above): an empty
// high read as 0 would mark every result implausible.
float plausibleLow(const db::Row& r)
{
    return single(r["PlausibleLow"].isNull() ? 0.0 : r["PlausibleLow"].toDouble());
}
float plausibleHigh(const db::Row& r)
{
    return single(r["PlausibleHigh"].isNull() ? 9999.0 : r["PlausibleHigh"].toDouble());
}
} // namespace basbiochemistry

// Both ends belong to the band: 0 to 30 takes an age of 30. A row with either end NULL fits no
// age.
bool inBand(const db::Row& r, int age)
{
    return !r["AgeFromDays"].isNull() && !r["AgeToDays"].isNull() && r["AgeFromDays"].toLongLong() <= age &&
           r["AgeToDays"].toLongLong() >= age;
}

// " male" gives "M"; an empty sex gives "", which sexLimits treats like any other unknown sex.
QString sexInitial(const QString& Sex)
{
    return Sex.trimmed().toUpper().left(1);
}

// The normal limits of a definition row for a sex: male, female, or the widest pair.
std::pair<double, double> sexLimits(const db::Row& r, const QString& initial)
{
    if (initial == QLatin1String("M"))
        return {r["MaleLow"].toDouble(), r["MaleHigh"].toDouble()};
    if (initial == QLatin1String("F"))
        return {r["FemaleLow"].toDouble(), r["FemaleHigh"].toDouble()};
    // The pair comes from fixed columns without comparing them: male 60 to 110 and female 45 to 90
    // give 45 to 110.
    return {r["FemaleLow"].toDouble(), r["MaleHigh"].toDouble()};
}

// The fastings row (glucose, cholesterol, triglyceride) of a fasting
// sample's glucose, cholesterol or triglyceride code, found by the fasting
// ranges screen's rule; none for any other code or a range not stored.
std::optional<db::Row> fastingRow(const QString& Code)
{
    // A blank option matches nothing; otherwise an empty code would equal an option that was never
    // set.
    auto is = [&](const QString& option) { return !option.trimmed().isEmpty() && Code.trimmed().compare(option.trimmed(), Qt::CaseInsensitive) == 0; };
    int i = -1;
    // The index must follow the order of LoadFastingRows: glucose 0, cholesterol 1, triglyceride
    // 2. Should one code be set for two of them, the first tested wins.
    if (is(BIOCODEFORGLUCOSE()) || is(BIOCODEFORGLUCOSEP()))
        i = 0;
    else if (is(BIOCODEFORCHOL()) || is(BIOCODEFORCHOLP()))
        i = 1;
    else if (is(BIOCODEFORTRIG()) || is(BIOCODEFORTRIGP()))
        i = 2;
    if (i < 0)
        return std::nullopt;
    return LoadFastingRows()[size_t(i)];
}

} // namespace

QString CodeForShortName(const QString& ShortName)
{
    return basbiochemistry::definition("CodeForShortName", "Code", "ShortName = ?", {ShortName});
}

QString CodeForLongName(const QString& LongName)
{
    return basbiochemistry::definition("CodeForLongName", "Code", "LongName = ?", {LongName});
}

QString LongNameforCode(const QString& Code)
{
    return basbiochemistry::definition("LongNameforCode", "LongName", "Code = ?", {Code});
}

// Same query as LongNameforCode; only the procedure name passed for the log differs.
QString TestCode2LongName(const QString& Code)
{
    return basbiochemistry::definition("TestCode2LongName", "LongName", "Code = ?", {Code});
}

QString ShortNameFor(const QString& Code)
{
    return basbiochemistry::definition("ShortNameFor", "ShortName", "Code = ?", {Code});
}

// The name is bound twice, once for each placeholder. Use ranks above the kind of match: a row in
// use found by its long name comes before an unused row found by its short name.
QString BioLongNameFor(const QString& Name)
{
    return basbiochemistry::definition("BioLongNameFor", "LongName", "(ShortName = ? OR LongName = ?)", {Name, Name});
}

// Passes the procedure name of the single look-up, so failures of both are logged under the same
// name.
results::DefinitionTexts LongNamesforCodes(const QStringList& Codes)
{
    return results::DefinitionTexts(basbiochemistry::kModule, QStringLiteral("LongNameforCode"),
                                    QStringLiteral("BioTestDefinitions"), {QStringLiteral("Code")},
                                    QStringLiteral("LongName"), Codes, basbiochemistry::kMiss);
}

results::DefinitionTexts BioLongNamesFor(const QStringList& Names)
{
    return results::DefinitionTexts(basbiochemistry::kModule, QStringLiteral("BioLongNameFor"),
                                    QStringLiteral("BioTestDefinitions"),
                                    {QStringLiteral("ShortName"), QStringLiteral("LongName")},
                                    QStringLiteral("LongName"), Names, basbiochemistry::kMiss);
}

QString BioShortNameFor(const QString& Name)
{
    return basbiochemistry::definition("BioShortNameFor", "ShortName", "(ShortName = ? OR LongName = ?)", {Name, Name});
}

QString BioAnalyserIDForCode(const QString& Code)
{
    return basbiochemistry::definition("BioAnalyserIDForCode", "Analyser", "Code = ?", {Code}, QString());
}

int BioPrintFormat(const QString& Code, qint64 DefIndex)
{
    // A DefIndex above 0 must belong to the given code as well, or the look-up misses. Otherwise
    // the code's first definition decides, one in use if there is one.
    const QString dp = DefIndex > 0
                           ? basbiochemistry::definition("BioPrintFormat", "DP", "Code = ? AND DefIndex = ?", {Code, DefIndex}, QString())
                           : basbiochemistry::definition("BioPrintFormat", "DP", "Code = ?", {Code}, QString());
    // A NULL or missing DP arrives as "" and means no decimals; text that is not a whole number
    // also becomes 0.
    return dp.isEmpty() ? 0 : dp.toInt();
}

bool AreBioResultsPresent(const QString& SampleID)
{
    return resultsPresent(basbiochemistry::kModule, QStringLiteral("AreBioResultsPresent"), QStringLiteral("BioResults"), SampleID);
}

QString Check_Bio(const QString& ShortName, const QString& Units, const QString& SampleTypeText)
{
    return checkEntry(basbiochemistry::kModule, QStringLiteral("Check_Bio"), QStringLiteral("BioTestDefinitions"), ShortName, Units,
                      SampleTypeText);
}

bool LogBioAsPrinted(const QString& SampleID, const QString& Code, const QString& PrintedResult)
{
    bool marked = false;
    trap(basbiochemistry::kModule, QStringLiteral("LogBioAsPrinted"), [&] {
        // Unlike in TestAffected, a sample number that cannot be read is raised as a failure here,
        // so that it reaches the log.
        const std::optional<qint64> n = sampleNumber(SampleID);
        if (!n)
            fail(QStringLiteral("Type mismatch"));
        db::Transaction tx;
        // The results are compared as text, so "5.10" does not match a printed "5.1". The
        // condition ignores the present marks, so a row already valid and printed still counts as
        // marked.
        marked = db::exec(0,
                          QStringLiteral("UPDATE BioResults SET Valid = 1, Printed = 1 WHERE SampleID = ? AND Code = ? "
                                         "AND TRIM(Result) = ?"),
                          {*n, Code, PrintedResult.trimmed()})
                 > 0;
        if (!marked)
            return;
        // Freezing shares the transaction with the marks, so the rows do not become valid without
        // their ranges being frozen. It is reached only when a row was marked.
        FreezeShownRanges(Chemistry::Bio, {*n});
        tx.commit();
    });
    return marked;
}

void GetControlNames()
{
    // Reset before the read, so the list keeps its one empty name when the table is empty or the
    // read fails at once.
    ControlNames = QStringList{QString()};
    trap(basbiochemistry::kModule, QStringLiteral("GetControlNames"), [&] {
        int n = 0;
        db::forEach(db::Cnxn(0), QStringLiteral("SELECT DISTINCT ControlName FROM Controls ORDER BY ControlName"), {},
                    [&](const db::Row& r) {
                        // The first name overwrites the empty one at index 0 and the list grows
                        // from the second on: names A and B give exactly A, B with no blank in
                        // front.
                        while (ControlNames.size() < n + 1)
                            ControlNames.append(QString());
                        ControlNames[n++] = r["ControlName"].toString();
                        return true;
                    });
    });
}

QString QuickInterpBio(const BIEResult& br, const QString& Sign)
{
    QString out;
    trap(basbiochemistry::kModule, QStringLiteral("QuickInterpBio"), [&] {
        if (Sign.isEmpty()) {
            // Without a sign the return value may be the result text itself, not a mark, so
            // callers cannot assume one of the four fixed marks.
            out = IsNumeric(br.Result) ? ladder(CDbl(br.Result), br) : br.Result;
            return;
        }
        QString rest = br.Result;
        // Removes each occurrence of the sign: "<0.5" with sign "<" leaves "0.5", which is then
        // placed in the ranges as 0.5.
        rest.remove(Sign);
        // A sign with a word or nothing after it is read against no range.
        if (const std::optional<double> n = leadingNumber(rest))
            out = ladder(*n, br);
    });
    return out;
}

QString QuickInterpBioRes(const QString& Code, const QString& Result, int AgeInDays, const QString& Sex, qint64 DefIndex)
{
    QString out;
    trap(basbiochemistry::kModule, QStringLiteral("QuickInterpBioRes"), [&] {
        // A word is read against no range: it would be "Low " as 0.
        const std::optional<double> n = leadingNumber(Result);
        if (!n)
            return;
        const QString sex = sexInitial(Sex);
        // Result and limits are both rounded to single precision, so a result equal to its limit
        // stays inside. Left as a double, 5.1 would lie above a limit held as 5.0999999 and read
        // as high.
        const float v = single(*n);
        // There is no break, so the last row in band decides. With bands 0 to 30 and 30 to 365, an
        // age of 30 is marked by the second.
        for (const db::Row& r : rangeRows(Code, DefIndex)) {
            if (!inBand(r, AgeInDays))
                continue;
            const auto [low, high] = sexLimits(r, sex);
            // The normal limits are tested before the plausible ones: 50 against normal 3 to 5 and
            // plausible up to 30 gives "High". CheckBioFlag ranks them the other way round and
            // gives "X".
            if (v < single(low))
                out = QStringLiteral("Low ");
            else if (v > single(high))
                out = QStringLiteral("High");
            else if (v > basbiochemistry::plausibleHigh(r) || v < basbiochemistry::plausibleLow(r))
                out = QStringLiteral("*** ");
            else
                out = QStringLiteral("    ");
        }
    });
    return out;
}

QString CheckBioFlag(const QString& Code, double Value, int AgeInDays, const QString& Sex, qint64 DefIndex,
                     const QString& Fasting)
{
    QString flag;
    trap(basbiochemistry::kModule, QStringLiteral("CheckBioFlag"), [&] {
        const QString sex = sexInitial(Sex);
        const float v = single(Value);
        // Read once before the loop, but applied inside it, so a code without definition rows gets
        // no flag even when a fasting range is stored.
        const std::optional<db::Row> fastingRange = truthText(Fasting) ? fastingRow(Code) : std::nullopt;
        for (const db::Row& r : rangeRows(Code, DefIndex)) {
            if (inBand(r, AgeInDays)) {
                const auto [low, high] = sexLimits(r, sex);
                if (v > single(high))
                    flag = QStringLiteral("H");
                else if (v < single(low))
                    flag = QStringLiteral("L");
            }
            // This test stands outside the age check and also runs for rows out of band. An "X"
            // replaces an "H" or "L" just set from the same row.
            if (v > basbiochemistry::plausibleHigh(r) || v < basbiochemistry::plausibleLow(r)) {
                flag = QStringLiteral("X");
            } else if (fastingRange) {
                // An empty fasting limit is no limit.
                const db::Field& high = (*fastingRange)["FastingHigh"];
                const db::Field& low = (*fastingRange)["FastingLow"];
                if (!high.isNull() && v > single(high.toDouble()))
                    flag = QStringLiteral("H");
                else if (!low.isNull() && v < single(low.toDouble()))
                    flag = QStringLiteral("L");
            }
        }
    });
    return flag;
}

QString CheckBioNR(const QString& Code, int AgeInDays, const QString& Sex, qint64 DefIndex, const QString& Fasting)
{
    QString out;
    trap(basbiochemistry::kModule, QStringLiteral("CheckBioNR"), [&] {
        const QString sex = sexInitial(Sex);
        for (const db::Row& r : rangeRows(Code, DefIndex)) {
            if (!inBand(r, AgeInDays))
                continue;
            const auto [low, high] = sexLimits(r, sex);
            // Each row in band overwrites the text, so the last one is shown, as in
            // QuickInterpBioRes.
            out = Format(low) + QStringLiteral(" - ") + Format(high);
        }
        // Done after the loop so that the fasting text replaces the normal range, even when no
        // band fitted. For a code without a fasting row the normal text stays.
        if (truthText(Fasting))
            if (const std::optional<db::Row> f = fastingRow(Code))
                out = (*f)["FastingText"].toString();
    });
    return out;
}

qint64 GetDefIndex(const QString& Code, int AgeInDays, const QString& Sex)
{
    qint64 out = 0;
    trap(basbiochemistry::kModule, QStringLiteral("GetDefIndex"), [&] {
        const QString sex = sexInitial(Sex);
        // Passing 0 makes rangeRows search by code among the rows in use.
        for (const db::Row& r : rangeRows(Code, 0))
            if (inBand(r, AgeInDays))
                out = (sex == QLatin1String("M") || sex == QLatin1String("F")) ? r["DefIndex"].toLongLong() : 0;
    });
    return out;
}

namespace {

// The condition of a Masks row M that affects a definition D: a condition the
// sample has and the test is sensitive to.
QString maskCondition()
{
    QStringList pairs;
    // COALESCE makes a NULL on either side count as not set. The same column name is used in both
    // tables, so a new condition needs a column in each.
    for (const char* c : {"H", "S", "L", "O", "G", "J"})
        pairs.append(QStringLiteral("(COALESCE(M.%1, 0) <> 0 AND COALESCE(D.%1, 0) <> 0)").arg(QLatin1String(c)));
    return pairs.join(QStringLiteral(" OR "));
}

} // namespace

bool TestAffected(const BIEResult& br)
{
    bool affected = false;
    trap(basbiochemistry::kModule, QStringLiteral("TestAffected"), [&] {
        const std::optional<qint64> n = sampleNumber(br.SampleID);
        if (!n)
            return;
        // The two tables share no key: the sample number picks the Masks row and the code picks
        // the definitions. InUse is not tested, so a retired definition of the code can also make
        // the test affected.
        affected = db::scalar(0,
                              QStringLiteral("SELECT COUNT(*) FROM Masks M, BioTestDefinitions D "
                                             "WHERE M.SampleID = ? AND D.Code = ? AND (%1)")
                                  .arg(maskCondition()),
                              {*n, br.Code})
                       .toLongLong() > 0;
    });
    return affected;
}

QSet<QString> AffectedTests(const QString& SampleID)
{
    QSet<QString> codes;
    trap(basbiochemistry::kModule, QStringLiteral("TestAffected"), [&] {
        const std::optional<qint64> n = sampleNumber(SampleID);
        if (!n)
            return;
        // The same condition as in TestAffected without the code, so one read serves a whole list
        // of results.
        for (const db::Row& r : db::rows(0,
                                         QStringLiteral("SELECT DISTINCT D.Code FROM Masks M, BioTestDefinitions D "
                                                        "WHERE M.SampleID = ? AND (%1)")
                                             .arg(maskCondition()),
                                         {*n}))
            codes.insert(r[0].toString().toCaseFolded());
    });
    return codes;
}

bool IsAffected(const QSet<QString>& affected, const QString& Code)
{
    // The key must be folded the same way as the codes AffectedTests stores, or codes differing
    // only in case would be missed.
    return affected.contains(db::boundKey(Code));
}

bool TestAffectedNew(const BIEResult& br)
{
    return conditionsAffect(basbiochemistry::kModule, QStringLiteral("TestAffectedNew"), QStringLiteral("BioTestDefinitions"), br,
                            LongNameforCode(br.Code));
}

QString TextFor(const std::array<bool, 6>& Conditions)
{
    const auto& c = Conditions;
    QString t;
    // These three assign rather than append, so the last one set wins: grossly haemolysed over
    // haemolysed over slightly haemolysed. Their order must stay as it is.
    if (c[1])
        t = QStringLiteral("Sample slightly Haemolysed: Interference with this test.");
    if (c[0])
        t = QStringLiteral("Sample Haemolysed: Please Repeat.");
    if (c[4])
        t = QStringLiteral("Sample grossly haemolysed: Unsuitable for analysis.");
    // Appended whatever the conditions, so the text is never empty; with none set it is just these
    // two characters.
    t += QStringLiteral("\n\r");
    // Remembers whether "!* " has been written, so it stands once, before the first remark.
    // Lipaemic and old together give "!* Sample Lipaemic. Sample old:Unsuitable. ".
    bool marked = false;
    if (c[2]) {
        t += QStringLiteral("!* Sample Lipaemic. ");
        marked = true;
    }
    if (c[3]) {
        if (!marked)
            t += QStringLiteral("!* ");
        t += QStringLiteral("Sample old:Unsuitable. ");
        marked = true;
    }
    // Last of the remarks, so it has no need to set the flag; one added after it would require
    // that.
    if (c[5]) {
        if (!marked)
            t += QStringLiteral("!* ");
        t += QStringLiteral("Possible Bilirubin interference.");
    }
    return t;
}

} // namespace qv
