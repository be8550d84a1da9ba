/*
 * Looks up coagulation tests in CoagTestDefinitions, turns units into their display form and flags
 * results against the limits of age and sex. The single look-ups run one statement per call, while
 * CoagCodeFacts reads the rows of a whole list in its constructor and answers from memory
 * afterwards. InterpCoag finds the definition row for an age and hands it to CoagFlagAgainst,
 * which a list can call directly with rows it has already read.
 */
#include "results/basCoagulation.h"
#include "db/Sql.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/ResultNumbers.h"
#include "results/Interpretation.h"
#include "results/ResultSupport.h"

namespace qv {

using namespace results;

namespace {

namespace bascoagulation {
const QString kModule = QStringLiteral("basCoagulation");
const QString kMiss = QStringLiteral("???");
} // namespace bascoagulation
// The stored form of micrograms per millilitre (a micro sign read in another code page).
const QString kMicrogramsStored = QStringLiteral("\u00C6G/ML");

namespace bascoagulation {
QString definition(const char* procedure, const char* column, const char* where, const db::Params& params,
                   const QString& miss)
{
    return firstText(bascoagulation::kModule, QLatin1String(procedure),
                     QStringLiteral("SELECT %1 FROM CoagTestDefinitions WHERE %2 "
                                    "ORDER BY CASE WHEN InUse = 1 THEN 0 ELSE 1 END LIMIT 1")
                         .arg(QLatin1String(column), QLatin1String(where)),
                     params, miss);
}
} // namespace bascoagulation

} // namespace

QString CoagCodeFor(const QString& TestName)
{
    return bascoagulation::definition("CoagCodeFor", "Code", "TestName = ? AND InUse = 1", {TestName}, bascoagulation::kMiss);
}

QString CoagNameFor(const QString& Code)
{
    // The search uses the trimmed code, but a miss gives the code back as it came, blanks
    // included. There is no InUse condition, so old results keep the name of a retired test.
    return bascoagulation::definition("CoagNameFor", "TestName", "Code = ?", {Code.trimmed()}, Code);
}

QString CoagUnitsFor(const QString& Code)
{
    return bascoagulation::definition("CoagUnitsFor", "Units", "Code = ? AND InUse = 1", {Code}, bascoagulation::kMiss);
}

QString ACoagUnitsFor(const QString& TestName)
{
    const QString units = bascoagulation::definition("ACoagUnitsFor", "Units", "TestName = ?", {TestName.trimmed()}, bascoagulation::kMiss);
    // The comparison is exact in case, unlike the one in UnitConv(), and the two display forms
    // differ as well: "ug/mL" here, "ug/ml" there.
    return units == kMicrogramsStored ? QStringLiteral("ug/mL") : units;
}

int CoagPrintFormat(const QString& CodeOrName)
{
    // The empty miss text lets an unknown test and a blank DP end in the same default of 1
    // decimal. A DP that is no whole number becomes 0 through toInt().
    const QString dp = bascoagulation::definition("CoagPrintFormat", "DP", "(Code = ? OR TestName = ?)",
                                  {CodeOrName.trimmed(), CodeOrName}, QString());
    return dp.isEmpty() ? 1 : dp.toInt();
}

namespace {
namespace bascoagulation {
// These are positions in a row of m_rows, so they must keep the order in which the CoagCodeFacts
// constructor appends the values.
enum FactColumn { FactCode, FactName, FactDp, FactInUse };

// A null column reads as an empty text, so without the null test an empty key would match a
// definition that has no code.
bool isText(const QVariant& v, const QString& text) { return !v.isNull() && v.toString() == text; }
bool markedInUse(const QVariant& v) { return !v.isNull() && v.toInt() == 1; }

// The first row `matches` takes, one marked in use before any other.
template <typename Matches>
const QList<QVariant>* firstOf(const QList<QList<QVariant>>& rows, Matches matches)
{
    // Remembers the first match not marked in use, as a fallback. With matches marked 0, 1, 1 the
    // second row is returned; with 0, 0 the first. The pointer leads into rows and lasts only as
    // long as they stay unchanged.
    const QList<QVariant>* any = nullptr;
    for (const QList<QVariant>& r : rows)
        if (matches(r)) {
            if (markedInUse(r[FactInUse]))
                return &r;
            if (!any)
                any = &r;
        }
    return any;
}
} // namespace bascoagulation
} // namespace

CoagCodeFacts::CoagCodeFacts(const QStringList& codes)
{
    // No codes would leave the IN lists empty. Without rows, name() gives the code back,
    // printFormat() gives 1 and inUse() gives false.
    if (codes.isEmpty())
        return;
    trap(bascoagulation::kModule, QStringLiteral("CoagCodeFacts"), [&] {
        db::Params trimmed, asGiven;
        for (const QString& code : codes) {
            trimmed << code.trimmed();
            asGiven << code;
        }
        // The marks stand in the statement twice, so two values are bound per code: three codes
        // give six, the trimmed ones for Code first, then those as given for TestName. The
        // statement has no order of its own; firstOf() makes the choice between rows.
        for (const db::Row& r : db::rows(0,
                                         QStringLiteral("SELECT Code, TestName, DP, InUse FROM CoagTestDefinitions "
                                                        "WHERE Code IN (%1) OR TestName IN (%1)")
                                             .arg(db::marks(codes.size())),
                                         trimmed + asGiven))
            m_rows.append({r[0].value(), r[1].value(), r[2].value(), r[3].value()});
    });
}

QString CoagCodeFacts::name(const QString& code) const
{
    using namespace bascoagulation;
    const QString key = code.trimmed();
    // Rows fetched because their TestName matched are in m_rows too, but only Code counts here, as
    // in CoagNameFor().
    const QList<QVariant>* r = firstOf(m_rows, [&](const QList<QVariant>& d) { return isText(d[FactCode], key); });
    return r ? (*r)[FactName].toString().trimmed() : code;
}

int CoagCodeFacts::printFormat(const QString& codeOrName) const
{
    using namespace bascoagulation;
    const QString key = codeOrName.trimmed();
    const QList<QVariant>* r = firstOf(m_rows, [&](const QList<QVariant>& d) {
        return isText(d[FactCode], key) || isText(d[FactName], codeOrName);
    });
    const QString dp = r ? (*r)[FactDp].toString().trimmed() : QString();
    return dp.isEmpty() ? 1 : dp.toInt();
}

bool CoagCodeFacts::inUse(const QString& code) const
{
    using namespace bascoagulation;
    const QString key = code.trimmed();
    // The first row with the code decides, in the order read; firstOf() is not used, so a later
    // row marked in use does not change the answer.
    for (const QList<QVariant>& d : m_rows)
        if (isText(d[FactCode], key))
            return db::Field(d[FactInUse]).toBool();
    return false;
}

bool AreCoagResultsPresent(const QString& SampleID)
{
    return resultsPresent(bascoagulation::kModule, QStringLiteral("AreCoagResultsPresent"), QStringLiteral("CoagResults"), SampleID);
}

QVariant UnitConv(const QString& Units)
{
    // Only a text without characters gives the unset value. Blanks alone pass this test and come
    // back as a set, empty text after trimming.
    if (Units.isEmpty())
        return {};
    const QString t = Units.trimmed();
    if (t.toUpper() == kMicrogramsStored)
        return QStringLiteral("ug/ml");
    if (t == QLatin1String("INR"))
        return QString(QLatin1String(""));
    return t;
}

QString CoagFlagAgainst(const db::Row& d, const QString& Sex, const QString& Result, bool Greater, bool Less)
{
    // A result behind a sign skips this test because its number is read further down, once the
    // sign is removed.
    if (!Greater && !Less && Val(Result) == 0)
        return {};
    // An empty limit is an open one.
    auto limit = [&](const char* col, double open) { return d[col].isNull() ? single(open) : single(d[col].toDouble()); };
    const QString sex = Sex.trimmed().toUpper().left(1);
    float low, high;
    if (sex == QLatin1String("M")) {
        low = limit("MaleLow", 0);
        high = limit("MaleHigh", 9999);
    } else if (sex == QLatin1String("F")) {
        low = limit("FemaleLow", 0);
        high = limit("FemaleHigh", 9999);
    } else {
        // With limits of 2 to 9 for men and 1 to 8 for women, an unknown sex is judged by 1 to 9.
        low = limit("FemaleLow", 0);
        high = limit("MaleHigh", 9999);
    }
    // ">120" against a high limit of 40 is compared as 120 and gives "H"; a number equal to a
    // limit gives no flag.
    if (Greater || Less) {
        QString rest = Result;
        rest.remove(Greater ? QLatin1Char('>') : QLatin1Char('<'));
        // A sign with no number after it is no value below or above anything.
        const std::optional<double> n = leadingNumber(rest);
        if (!n)
            return {};
        const float v = single(*n);
        if (v > high)
            return QStringLiteral("H");
        if (v < low)
            return QStringLiteral("L");
        return {};
    }
    // The plausible range comes first, so an absurd value is not reported as merely high. With a
    // high limit of 40 and a plausible high of 200, 250 gives "X" and 60 gives "H".
    const float v = single(Val(Result));
    if (v > limit("PlausibleHigh", 9999) || v < limit("PlausibleLow", 0))
        return QStringLiteral("X");
    if (v > high)
        return QStringLiteral("H");
    if (v < low)
        return QStringLiteral("L");
    return {};
}

QString InterpCoag(const QString& Sex, const QString& Code, const QString& Result, int AgeInDays, bool Greater, bool Less)
{
    QString flag;
    trap(bascoagulation::kModule, QStringLiteral("InterpCoag"), [&] {
        // The same test as in CoagFlagAgainst(), made here to spare the statement.
        if (!Greater && !Less && Val(Result) == 0)
            return;
        // Both ends of the age band are inclusive. Where several bands hold the age, a row in use
        // wins, then the one with the lowest AgeFromDays.
        const auto defs = db::rows(0,
                                   QStringLiteral("SELECT MaleLow, MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh "
                                                  "FROM CoagTestDefinitions WHERE (Code = ? OR TestName = ?) "
                                                  "AND AgeFromDays <= ? AND AgeToDays >= ? "
                                                  "ORDER BY CASE WHEN InUse = 1 THEN 0 ELSE 1 END, AgeFromDays LIMIT 1"),
                                   {Code, Code, AgeInDays, AgeInDays});
        if (!defs.isEmpty())
            flag = CoagFlagAgainst(defs.first(), Sex, Result, Greater, Less);
    });
    return flag;
}

QString InterC(float Value, float Low, float High)
{
    QString r;
    if (Low > Value)
        r = QStringLiteral("CL");
    // A High of 0 means no upper limit, whereas a Low of 0 still marks negative values. This test
    // comes last, so "CH" replaces "CL" if crossed limits make both true.
    if (High != 0 && Value > High)
        r = QStringLiteral("CH");
    return r;
}

} // namespace qv
