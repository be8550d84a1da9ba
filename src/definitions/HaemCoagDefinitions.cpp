/*
 * Reads and saves the definition rows of haematology and coagulation tests, picking a row by test
 * name, age band and the site's name. Typed texts go through the number helpers first, so a
 * refused range limit ends a detail save before its transaction opens. The band readers list a
 * test's bands, and a band from that list leads back to its row or goes into a save. A save takes
 * either the full set of typed details or edits that carry just the changed columns. Adding a
 * coagulation test checks its code again under a lock, whatever the screen's earlier check said.
 */
#include "definitions/HaemCoagDefinitions.h"
#include "definitions/DefinitionEdits.h"
#include "frame/core/BoxRules.h"
#include "db/Sql.h"
#include "db/Transaction.h"
#include "frame/core/Clock.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include <initializer_list>

namespace qv {

namespace {

namespace haemcoagdefinitions {
// The name, not the number, is what the Hospital column is compared with. The number must be a
// valid index into HospName: a negative one would become a huge size_t.
QString siteName(int site) { return HospName.at(size_t(site)); }
} // namespace haemcoagdefinitions

// The default hangs on blank text, not on a zero result, so a typed 0 is not turned into 1. The
// int conversion cuts a fraction off.
int checkTimeOf(const QString& text) { return text.trimmed().isEmpty() ? 1 : int(Val(text)); }

// A typed number as stored: empty is 0, a text that is not a number has no value.
std::optional<double> numberOf(const QString& text)
{
    // Blank counts as a number here, so callers see a value (0.0) and not a refusal.
    if (text.trimmed().isEmpty())
        return 0.0;
    if (!IsPlainNumber(text))
        return std::nullopt;
    return text.trimmed().toDouble();
}

// The word for the first text that is not a number, or "".
QString firstRefusal(std::initializer_list<QString> texts)
{
    // The order of the list decides which text is named: "", "5", "abc", "x" gives "abc is not a
    // number". Blank texts are passed over because the saves accept them.
    for (const QString& t : texts)
        if (!t.trimmed().isEmpty() && !IsPlainNumber(t))
            return QStringLiteral("%1 is not a number").arg(t.trimmed());
    return {};
}

// A typed range limit as stored; nothing when the text is not a number. An
// empty plausible limit is no limit (the result screens read a missing one as
// open), where 0 would mark every result implausible; other empty limits are 0.
std::optional<QVariant> rangeLimitOf(const QString& text, bool plausible)
{
    // Two kinds of nothing leave this function: a null inside the optional is a value to store, an
    // empty optional is a refusal. A plausible limit of "" gives the first, "abc" the second.
    if (plausible && text.trimmed().isEmpty())
        return db::nullDouble();
    const auto v = numberOf(text);
    if (!v)
        return std::nullopt;
    return QVariant(*v);
}

// The limits in the order given, or nothing when one is not a number.
std::optional<db::Params> rangeLimitsOf(std::initializer_list<std::pair<QString, bool>> texts)
{
    // The values are bound by position, so the caller's list must follow the order of the columns
    // in its UPDATE. One bad text drops the limits already collected, which keeps a half-filled
    // list from being bound.
    db::Params out;
    for (const auto& [text, plausible] : texts) {
        const auto v = rangeLimitOf(text, plausible);
        if (!v)
            return std::nullopt;
        out << *v;
    }
    return out;
}

// The statement must have two marks, the name and then the site, and select both age columns. A
// null bound reads as 0 through toInt, which agrees with the COALESCE(..., 0) in the band
// look-ups, so a band listed here finds its row again.
AgeBands bandsOf(const QString& sql, const QString& name, int site)
{
    AgeBands out;
    for (const db::Row& r : db::rows(site, sql, {name, haemcoagdefinitions::siteName(site)}))
        out.append({r["AgeFromDays"].toInt(), r["AgeToDays"].toInt()});
    return out;
}

std::optional<db::Row> firstOf(int site, const QString& sql, const db::Params& params)
{
    const auto found = db::rows(site, sql, params);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

} // namespace

// ---- haematology ----

QStringList HaemAnalytes(int site)
{
    QStringList out;
    for (const db::Row& r : db::rows(site, "SELECT DISTINCT AnalyteName FROM HaemTestDefinitions WHERE Hospital = ? "
                                           "ORDER BY AnalyteName",
                                     {haemcoagdefinitions::siteName(site)}))
        out << r["AnalyteName"].toString();
    return out;
}

AgeBands HaemBands(const QString& analyte, int site)
{
    // Sorted by the upper bound first, with a null end counted as 0: ends of 43830, null and 30
    // come out as null, 30, 43830.
    return bandsOf("SELECT AgeFromDays, AgeToDays FROM HaemTestDefinitions WHERE AnalyteName = ? AND Hospital = ? "
                   "ORDER BY COALESCE(AgeToDays, 0), COALESCE(AgeFromDays, 0)",
                   analyte, site);
}

std::optional<db::Row> HaemBandRow(const QString& analyte, const AgeBand& band, int site)
{
    // In SQL a null never equals 0, so both bounds need the COALESCE: a band of 0 to 0 then also
    // finds a row whose bounds were left null.
    return firstOf(site,
                   "SELECT * FROM HaemTestDefinitions WHERE AnalyteName = ? AND COALESCE(AgeFromDays, 0) = ? "
                   "AND COALESCE(AgeToDays, 0) = ? AND Hospital = ?",
                   {analyte, band.from, band.to, haemcoagdefinitions::siteName(site)});
}

QString HaemDetailsRefusal(const HaemDetails& d)
{
    // Stricter than SaveHaemDetails, which refuses on the six limits but hands the delta value to
    // Val. A delta value of "5x" is therefore stopped by this check and not by the save.
    return firstRefusal({d.maleLow, d.maleHigh, d.femaleLow, d.femaleHigh, d.plausibleLow, d.plausibleHigh, d.deltaValue});
}

bool SaveHaemDetails(const QString& analyte, const std::optional<AgeBand>& band, const HaemDetails& d, int site)
{
    const auto limits = rangeLimitsOf({{d.maleLow, false},
                                       {d.maleHigh, false},
                                       {d.femaleLow, false},
                                       {d.femaleHigh, false},
                                       {d.plausibleLow, true},
                                       {d.plausibleHigh, true}});
    // Guards the *limits below, which is read just when there is a band. Without a band the limits
    // are not used, so a bad one does not hold back the stamp.
    if (band && !limits)
        return false;
    db::Connection& c = db::Cnxn(site);
    db::Transaction t(c);
    if (band) {
        // These four values serve both the existence check and the UPDATE, so their order must
        // stay that of the marks in match.
        const db::Params where{analyte, band->from, band->to, haemcoagdefinitions::siteName(site)};
        const QString match = QStringLiteral("AnalyteName = ? AND COALESCE(AgeFromDays, 0) = ? AND COALESCE(AgeToDays, 0) = ? "
                                             "AND Hospital = ?");
        // A missing row is inserted with its key columns alone; the UPDATE that follows fills in
        // the rest, so new and old rows take the same path.
        if (!db::exists(site, "SELECT 1 FROM HaemTestDefinitions WHERE " + match, where))
            db::insert(c, "HaemTestDefinitions",
                       {{"AnalyteName", analyte}, {"AgeFromDays", band->from}, {"AgeToDays", band->to},
                        {"Hospital", haemcoagdefinitions::siteName(site)}});
        // Thirteen marks, bound in order: two delta values, the six limits, the check time, then
        // the four values of where. A column moved in the text must move in the list as well.
        db::exec(site,
                 "UPDATE HaemTestDefinitions SET DoDelta = ?, DeltaValue = ?, MaleLow = ?, MaleHigh = ?, FemaleLow = ?, "
                 "FemaleHigh = ?, PlausibleLow = ?, PlausibleHigh = ?, CheckTime = ? WHERE " + match,
                 db::Params{int(d.doDelta), Val(d.deltaValue)} + *limits + db::Params{checkTimeOf(d.checkTime)}
                     + where);
        // Runs after the insert so that a band row added just above receives these two values too.
        db::exec(site, "UPDATE HaemTestDefinitions SET Printformat = ?, vward = ? WHERE AnalyteName = ? AND Hospital = ?",
                 {d.printFormat, int(d.viewOnWard), analyte, haemcoagdefinitions::siteName(site)});
    }
    db::insert(c, "UPDATEs", {{"upd", "HaemTest"}, {"dtime", Clock::now()}});
    t.commit();
    return true;
}

void SaveHaemEdits(const QString& analyte, const db::RowEdit& band, const db::RowEdit& analyteWide, int site)
{
    if (!band.changed() && !analyteWide.changed())
        return;
    db::Connection& c = db::Cnxn(site);
    db::Transaction t(c);
    // If either write raises db::ChangedElsewhere, control leaves before the stamp and the commit
    // are reached.
    db::writeEdit(c, band);
    WriteFannedOut(c, analyteWide,
                   {QStringLiteral("AnalyteName = ? AND Hospital = ?"), {analyte, haemcoagdefinitions::siteName(site)}});
    db::insert(c, "UPDATEs", {{"upd", "HaemTest"}, {"dtime", Clock::now()}});
    t.commit();
}

// ---- coagulation ----

QStringList CoagTestNames()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, "SELECT TestName FROM CoagTestDefinitions "
                                        "ORDER BY COALESCE(PrintPriority, 0), TestName")) {
        // The first row of a name fixes its place: APTT at priority 1, PT at 2 and APTT at 5 give
        // APTT, PT. A null priority sorts as 0, ahead of 1. Names are compared after trimming but
        // with case, so "PT" and "Pt" stay two entries.
        const QString name = r["TestName"].toString().trimmed();
        if (!out.contains(name))
            out << name;
    }
    return out;
}

AgeBands CoagBands(const QString& testName, int site)
{
    return bandsOf("SELECT AgeFromDays, AgeToDays FROM CoagTestDefinitions WHERE TestName = ? AND Hospital = ? "
                   "ORDER BY COALESCE(AgeToDays, 0), COALESCE(AgeFromDays, 0)",
                   testName, site);
}

std::optional<db::Row> CoagBandRow(const QString& testName, const AgeBand& band, int site)
{
    return firstOf(site,
                   "SELECT * FROM CoagTestDefinitions WHERE TestName = ? AND COALESCE(AgeFromDays, 0) = ? "
                   "AND COALESCE(AgeToDays, 0) = ? AND Hospital = ?",
                   {testName, band.from, band.to, haemcoagdefinitions::siteName(site)});
}

QString CoagDetailsRefusal(const CoagDetails& d)
{
    return firstRefusal({d.maleLow, d.maleHigh, d.femaleLow, d.femaleHigh, d.flagMaleLow, d.flagMaleHigh,
                         d.flagFemaleLow, d.flagFemaleHigh, d.plausibleLow, d.plausibleHigh, d.deltaLimit,
                         d.printPriority});
}

// A false result has two meanings: with no band or a bad range limit nothing was stored, while
// with the specifics held back the ranges have already been committed. CoagDetailsRefusal, called
// beforehand, tells the bad numbers apart.
bool SaveCoagDetails(const QString& testName, const std::optional<AgeBand>& band, const QString& ownCode,
                     const CoagDetails& d, int site)
{
    if (!band)
        return false;
    const auto limits = rangeLimitsOf({{d.maleLow, false},
                                       {d.maleHigh, false},
                                       {d.femaleLow, false},
                                       {d.femaleHigh, false},
                                       {d.flagMaleLow, false},
                                       {d.flagMaleHigh, false},
                                       {d.flagFemaleLow, false},
                                       {d.flagFemaleHigh, false},
                                       {d.plausibleLow, true},
                                       {d.plausibleHigh, true}});
    if (!limits)
        return false;
    db::Transaction t(db::Cnxn(site));
    // Updates without inserting first, unlike SaveHaemDetails: a band with no row at the site
    // stays without one. The ten limits fill the first ten marks, then come the check time and the
    // four key values.
    db::exec(site,
             "UPDATE CoagTestDefinitions SET MaleLow = ?, MaleHigh = ?, FemaleLow = ?, FemaleHigh = ?, FlagMaleLow = ?, "
             "FlagMaleHigh = ?, FlagFemaleLow = ?, FlagFemaleHigh = ?, PlausibleLow = ?, PlausibleHigh = ?, CheckTime = ? "
             "WHERE TestName = ? AND COALESCE(AgeFromDays, 0) = ? AND COALESCE(AgeToDays, 0) = ? AND Hospital = ?",
             *limits + db::Params{checkTimeOf(d.checkTime), testName, band->from, band->to,
                                  haemcoagdefinitions::siteName(site)});
    const auto delta = numberOf(d.deltaLimit);
    const auto priority = numberOf(d.printPriority);
    // The optionals are tested for presence, so a blank delta limit or priority, read as 0, still
    // passes. The test for an empty own code is needed because two blank codes would compare
    // equal. Case counts: "pt" does not match "PT".
    const bool specifics = delta && priority && !ownCode.trimmed().isEmpty() && d.code.trimmed() == ownCode.trimmed();
    // There is no band or site in this WHERE, so CheckTime, already set on the band's row above,
    // now spreads to the test's other rows as well. A priority of 2.7 is stored as 2.
    if (specifics)
        db::exec(site,
                 "UPDATE CoagTestDefinitions SET DoDelta = ?, DeltaLimit = ?, DP = ?, Units = ?, Printable = ?, InUse = ?, "
                 "BarCode = ?, PrintPriority = ?, CheckTime = ? WHERE Code = ? AND TestName = ?",
                 {int(d.doDelta), *delta, d.dp, d.units, int(d.printable), int(d.inUse), d.barCode.trimmed(),
                  int(*priority), checkTimeOf(d.checkTime), ownCode.trimmed(), testName});
    t.commit();
    return specifics;
}

void SaveCoagEdits(const QString& testName, const QString& ownCode, const db::RowEdit& band,
                   const db::RowEdit& specifics, int site)
{
    db::Connection& c = db::Cnxn(site);
    db::Transaction t(c);
    db::writeEdit(c, band);
    WriteFannedOut(c, specifics, {QStringLiteral("Code = ? AND TestName = ?"), {ownCode.trimmed(), testName}});
    t.commit();
}

// Gives the screen an early answer, outside a transaction. Another workstation can still take the
// code afterwards, so AddCoagTest asks again. Both compare the trimmed, upper-case code, the form
// in which it is stored: " pt" is looked up as "PT".
QString CheckNewCoagTest(const QString& code, const QString& testName, const QString& units)
{
    if (code.trimmed().isEmpty())
        return QStringLiteral("Enter Code.");
    if (testName.trimmed().isEmpty())
        return QStringLiteral("Enter Test Name.");
    if (units.trimmed().isEmpty())
        return QStringLiteral("SELECT Units.");
    // Results, their histories and their look-ups find a test by its code
    // alone: a second test on a code in use, whatever its units, would merge
    // with the first. Any row of the code counts.
    if (db::exists(0, "SELECT 1 FROM CoagTestDefinitions WHERE Code = ?", {code.trimmed().toUpper()}))
        return QStringLiteral("Code already used.");
    return {};
}

bool AddCoagTest(const QString& code, const QString& testName, const QString& units, const QString& analyserCode,
                 int site)
{
    db::Connection& c = db::Cnxn(site);
    db::Transaction t(c);
    // Two workstations adding one code at once follow each other here.
    db::holdUntilCommit(c, QStringLiteral("quorvane new test CoagTestDefinitions"));
    // Must come after the hold: the workstation that waited then sees the row the other one
    // committed. Asked before it, both could find the code free and insert it.
    if (db::exists(c, "SELECT 1 FROM CoagTestDefinitions WHERE Code = ?", {code.trimmed().toUpper()}))
        return false;
    // The wide 0 to 9999 limits stand in until real ones are entered; the plausible range is also
    // given numbers here, so it does not start open. Priority 999 places the test after those with
    // a lower number in CoagTestNames.
    db::insert(c, "CoagTestDefinitions",
               {{"Code", code.trimmed().toUpper()}, {"TestName", testName.trimmed()}, {"Units", units.trimmed()},
                {"AgeFromDays", 0}, {"AgeToDays", 43830}, {"MaleLow", 0}, {"MaleHigh", 9999}, {"FemaleLow", 0},
                {"FemaleHigh", 9999}, {"FlagMaleLow", 0}, {"FlagMaleHigh", 9999}, {"FlagFemaleLow", 0},
                {"FlagFemaleHigh", 9999}, {"PlausibleLow", 0}, {"PlausibleHigh", 9999}, {"DoDelta", 0},
                {"DeltaLimit", 0}, {"DP", 1}, {"PrintPriority", 999}, {"Printable", 1}, {"InUse", 1},
                {"Category", QString()}, {"Hospital", haemcoagdefinitions::siteName(site)}});
    db::insert(c, "Coagtranslation", {{"trancode", analyserCode}, {"Code", code}, {"Units", units}});
    t.commit();
    return true;
}

} // namespace qv
