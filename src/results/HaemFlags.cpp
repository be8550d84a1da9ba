/*
 * Turns the flags that haematology analysers store in different forms into readable texts for the
 * current result and for its repeats. The two List functions choose a decoder by the configured
 * analyser name: a bit mask, two-letter codes, or pieces ended by line ends. They add the
 * morphology columns of the result row where the analyser has them, and fill a plain list and a
 * grid side by side. A separate path only answers whether a run has flags at all:
 * ReadHaemFlagMarks gathers the flagged minutes of a sample once, and mark then tests runs against
 * them without further queries.
 */
#include "results/HaemFlags.h"
#include "db/Sql.h"
#include "frame/core/Format.h"
#include "frame/core/SiteRoles.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include <QHash>
#include <array>

namespace qv {

namespace {

// The position in this table is the bit number in the mask, so the order must not change; its 26
// entries match bits 0 to 25 in CellDynFlagNames.
const std::array<const char*, 26> kCellDyn = {
    "Moving Average", "DFLT Flag", "Blast Flag", "Variant Lymph", "DFLT (N)",   "DFLT (E)",    "DFLT (L)",
    "IG Flag",        "Band Flag", "DFLT (M)",   "DFLT (B)",      "IG/Bands",   "FWBC",        "WBC Count",
    "NRBC",           "DLTA",      "NWBC",       "RBC Morph",     "RRBC",       "Plt Recount", "LRI",
    "URI",            "NOC Flow",  "WOC Flow",   "RBC Flow",      "Sampling Error"};

// Built once on first use. Keys must be upper case, because FlagCodeToText raises the code before
// looking it up.
const QHash<QString, QString>& codeTexts()
{
    static const QHash<QString, QString> t{
        {"AS", "CAS"},
        {"L1", "Abnormal Lypm Count Check Film"},
        {"G1", "Abnormal Gran Count Check Film"},
        {"M2", "Abnoraml Mono Count Check Film"},
        {"G2", "Abnormal Gran Count Check Film"},
        {"G3", "Abnormal Gran Count Check Film"},
        {"BC", "Baso Count Suspect"},
        {"BR", "Baso Irregular Flow Rate"},
        {"VB", "Baso No Valley"},
        {"NB", "Baso Noise"},
        {"BS", "Baso Saturation"},
        {"TB", "Baso Temperature out of Range"},
        {"CC", "Comparison Error MCHC/CHCM"},
        {"WC", "Comparison Error WBCB/WBCP"},
        {"HR", "Hgb Irregular Flow Rate"},
        {"PH", "Hgb Power Low"},
        {"PL", "Laser Power Low"},
        {"MO", "Myeloperoxidase Deficiency"},
        {"RB", "Nucleated Red Blood Cells"},
        {"XR", "Perox Irregular Flow Rate"},
        {"VX", "Perox No Valley"},
        {"NX", "Perox Noise"},
        {"PX", "Perox Power Low"},
        {"XS", "Perox Saturation"},
        {"TX", "Perox Temperature Out of Range"},
        {"NW", "Platelet Clumps"},
        {"NT", "Platelet Noise"},
        {"OT", "Platelet Origin Noise"},
        {"RR", "RBC Irregular Flow Rate"},
        {"CT", "Retic - Platelet Interference"},
        {"CA", "Retic Absorbtion Dist Abnormal"},
        {"RF", "Retic Absorbtion Flatness"},
        {"FC", "Retic Fit Suspect"},
        {"CR", "Retic Irregular Flow Rate"},
        {"NO", "Retic Noise Origin"},
        {"CL", "Retic RBC Count Low"},
        {"CS", "Retic Saturation Cells"},
        {"SE", "Retic Slope Error"},
        {"WS", "WBC Substitution"}};
    return t;
}

// The text ends in a blank because the column's value is appended directly to it.
struct MorphColumn {
    const char* column;
    const char* text;
};
// The order here is the order in which the flags are listed. HaemFlagMarks::mark names the same
// columns in its own list, so a column added here must be added there for its mark to appear.
const MorphColumn kMorph[] = {{"ls", "Left Shift "},     {"va", "HC Var "},
                              {"at", "Atyp Lym "},       {"bl", "Blasts "},
                              {"ho", "Hypo "},           {"he", "Hyper "},
                              {"an", "Anisocytosis "},   {"mi", "Microcytosis "},
                              {"ca", "Macrocytosis "},   {"mpo", "Myeloperoxidase "},
                              {"iG", "Immature Granulocytes "}, {"lplt", "Large Platelets "},
                              {"pclm", "Platelet Clumps "}, {"rbcf", "RBC Fragments "},
                              {"rbcg", "RBC Ghosts "}};

QList<HaemFlagRow> flagRows(const QString& sql, const db::Params& params)
{
    QList<HaemFlagRow> out;
    for (const db::Row& r : db::rows(0, sql, params))
        out.append({r["Flags"].toString(), r["FlagType"].toString(), r["DateTime"].toDateTime()});
    return out;
}

// Without a result row nothing is added.
void addMorphology(HaemFlagListing& l, const std::optional<HaemRow>& row)
{
    if (!row)
        return;
    for (const MorphFlag& m : MorphFlags(*row)) {
        l.morphology.append(m.listText);
        l.grid.append({m.gridText, QStringLiteral("Morphology"), QString()});
    }
}

// ListCurrentHaemFlags and ListRepeatHaemFlags pass false for the ADVIA60, whose flags then appear
// in the list but not in the grid.
void addSystem(HaemFlagListing& l, const QStringList& texts, bool gridToo = true)
{
    for (const QString& t : texts) {
        l.system.append(t);
        if (gridToo)
            l.grid.append({t, QStringLiteral("System"), QString()});
    }
}

// Rows without a flag type hold packed codes, which the callers decode through AdviaFlagTexts;
// skipping them here keeps the raw code string out of the list.
void addExtended(HaemFlagListing& l, const QList<HaemFlagRow>& rows)
{
    const QString target = SiteNameForRole(QStringLiteral("Brenlow"));
    for (const HaemFlagRow& r : rows) {
        if (r.FlagType.trimmed().isEmpty())
            continue;
        const QString mapped = GetCorvexMapping(QStringLiteral("HaematologyFlagType"), target, r.Flags);
        l.system.append(r.Flags);
        l.grid.append({r.Flags, mapped, r.FlagType});
    }
}

// Blanks trimmed, line ends kept (they end the ADVIA 60 pieces).
QString trimBlanks(const QString& t)
{
    // The second loop stops at the first one's end, so a text of blanks alone gives an empty
    // result and not a negative length.
    int a = 0, b = int(t.size());
    while (a < b && t.at(a) == QLatin1Char(' '))
        ++a;
    while (b > a && t.at(b - 1) == QLatin1Char(' '))
        --b;
    return t.mid(a, b - a);
}

// Both must hold: the first analyser is an ADVIA and the option is on. Only then do morphology
// columns count as a mark.
bool advia1OldFlags()
{
    return HAEMAN1() == QLatin1String("ADVIA")
           && GetOptionSetting(QStringLiteral("EnableAdviaOldFlags"), QStringLiteral("1")).trimmed() == QLatin1String("1");
}

} // namespace

// Mask 5 has bits 0 and 2 set and gives "Moving Average" and "Blast Flag". Bits above 25 have no
// name and are ignored.
QStringList CellDynFlagNames(qint64 mask)
{
    QStringList out;
    for (int bit = 0; bit <= 25; ++bit)
        if (mask & (qint64(1) << bit))
            out.append(QString::fromLatin1(kCellDyn[size_t(bit)]));
    return out;
}

QString FlagCodeToText(const QString& code, bool repeatScreen)
{
    // An unknown code comes back as itself, trimmed and in upper case, so no flag is lost for want
    // of a text. On the repeat screen "AS" stays as it is instead of becoming "CAS".
    const QString c = code.trimmed().toUpper();
    if (repeatScreen && c == QLatin1String("AS"))
        return c;
    return codeTexts().value(c, c);
}

QStringList AdviaFlagTexts(const QString& flags, bool repeatScreen)
{
    QStringList out;
    const QString t = flags.trimmed();
    // Each code takes two characters and one separator, hence the step of three: "BC NB" is read
    // at 0 and 3 and gives "Baso Count Suspect" and "Baso Noise".
    for (int i = 0; i < t.size(); i += 3)
        out.append(FlagCodeToText(t.mid(i, 2), repeatScreen));
    return out;
}

QStringList Advia60FlagTexts(const QString& flags)
{
    QStringList out;
    const QString t = trimBlanks(flags);
    QString piece;
    // Only a piece of exactly two characters is taken as a code; longer text is kept as sent.
    // "BC\r\nWBC high\r\n" gives "Baso Count Suspect" and "WBC high".
    auto add = [&] {
        const QString p = piece.trimmed();
        out.append(p.size() == 2 ? FlagCodeToText(p) : p);
        piece.clear();
    };
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i) == QLatin1Char('\r')) {
            add();
            // The character after the carriage return is skipped unread, so the line ends must
            // come as pairs.
            ++i; // the line feed
            continue;
        }
        piece += t.at(i);
    }
    // A last flag the analyser sent without its line end is a flag all the same.
    if (!piece.trimmed().isEmpty())
        add();
    return out;
}

QList<MorphFlag> MorphFlags(const HaemRow& row)
{
    QList<MorphFlag> out;
    for (const MorphColumn& m : kMorph) {
        const QString v = row.text(QString::fromLatin1(m.column)).trimmed();
        if (v.isEmpty())
            continue;
        const QString text = QString::fromLatin1(m.text);
        // The second text leaves the value off for iG alone. A value of 2 gives "Immature
        // Granulocytes 2" and "Immature Granulocytes ", whereas ls gives "Left Shift 2" twice.
        const bool ig = QLatin1String(m.column) == QLatin1String("iG");
        out.append({text + v, ig ? text : text + v});
    }
    return out;
}

// Flags and results are matched by minute because their times may differ in seconds. A run at
// 10:15:42 gives 10:15:00 up to, but not including, 10:16:00, so no time falls in two minutes.
RunMinute MinuteOf(const QDateTime& run)
{
    const QDateTime from(run.date(), QTime(run.time().hour(), run.time().minute()));
    return {from, from.addSecs(60)};
}

QList<HaemFlagRow> CurrentHaemFlags(qint64 sample)
{
    return flagRows(QStringLiteral("SELECT Flags, FlagType, DateTime FROM HaemFlags WHERE SampleID = ? ORDER BY DateTime"),
                    {sample});
}

QList<HaemFlagRow> RepeatHaemFlags(qint64 sample, const std::optional<QDateTime>& run)
{
    // Without a run the flags of all the sample's repeats are returned, oldest first; with one,
    // only those stored within its minute.
    if (!run)
        return flagRows(
            QStringLiteral("SELECT Flags, FlagType, DateTime FROM HaemFlagsRep WHERE SampleID = ? ORDER BY DateTime"),
            {sample});
    const RunMinute m = MinuteOf(*run);
    return flagRows(QStringLiteral("SELECT Flags, FlagType, DateTime FROM HaemFlagsRep WHERE SampleID = ? "
                                   "AND DateTime >= ? AND DateTime < ? ORDER BY DateTime"),
                    {sample, m.from, m.to});
}

std::optional<HaemRow> LoadHaemRepeatRow(qint64 sample, const QDateTime& run)
{
    // The repeat row is matched on its exact run time, not on the minute as its flags are, so the
    // caller must pass the time as stored.
    const QList<db::Row> rs = db::rows(
        0, QStringLiteral("SELECT * FROM HaemRepeats WHERE SampleID = ? AND RunDateTime = ?"), {sample, run});
    if (rs.isEmpty())
        return std::nullopt;
    HaemRow row;
    const db::Row& r = rs.first();
    for (int i = 0; i < r.count(); ++i) {
        // Names are kept in lower case. A null is recorded in nulls as well as getting a text
        // entry, so it can be told from an empty value; binary columns are kept as empty text.
        const db::Field f = r[i];
        if (f.isNull())
            row.nulls.insert(r.name(i).toLower());
        row.values.insert(r.name(i).toLower(),
                          f.value().typeId() == QMetaType::QByteArray ? QString() : f.toString());
    }
    row.runDateTime = r["RunDateTime"].toDateTime();
    return row;
}

// Reads both flag tables on each call. To mark many runs of one sample, read the marks once and
// call mark for each.
QString HaemFlagsExist(bool repeat, qint64 sample, const QDateTime& run, const HaemRow& row)
{
    return ReadHaemFlagMarks(sample).mark(repeat, run, row);
}

QString HaemFlagMarks::mark(bool repeat, const QDateTime& run, const HaemRow& row) const
{
    // The sets hold starts of minutes, so the run is cut the same way before the lookup. An
    // invalid run time skips this test and leaves only the morphology columns to decide.
    if (run.isValid() && (repeat ? repeats : current).contains(MinuteOf(run).from))
        return QStringLiteral("Y");
    if (morphologyMarks)
        for (const char* c : {"ls", "va", "at", "bl", "an", "mi", "ca", "ho", "he", "iG", "mpo", "lplt", "pclm",
                              "rbcf", "rbcg"})
            if (!row.text(QString::fromLatin1(c)).trimmed().isEmpty())
                return QStringLiteral("Y");
    return {};
}

HaemFlagMarks ReadHaemFlagMarks(qint64 sample)
{
    HaemFlagMarks marks;
    // Both tables are read alike, each into its own set; duplicates within a minute collapse into
    // one entry. Rows without a time are left out, as they belong to no run.
    for (const auto& [table, minutes] : {std::pair{QStringLiteral("HaemFlags"), &marks.current},
                                         std::pair{QStringLiteral("HaemFlagsRep"), &marks.repeats}})
        for (const db::Row& r : db::rows(0, QStringLiteral("SELECT DateTime FROM %1 WHERE SampleID = ? AND DateTime IS NOT NULL")
                                                .arg(table),
                                         {sample}))
            minutes->insert(MinuteOf(r["DateTime"].toDateTime()).from);
    // The option is read once here, so every mark taken from this object follows the same setting.
    marks.morphologyMarks = advia1OldFlags();
    return marks;
}

// An analyser name outside these three gives an empty listing.
HaemFlagListing ListCurrentHaemFlags(qint64 sample, qint64 mask)
{
    HaemFlagListing l;
    const QString analyser = HAEMAN1();
    if (analyser == QLatin1String("CELLDYN")) {
        addSystem(l, CellDynFlagNames(mask));
    } else if (analyser == QLatin1String("ADVIA")) {
        const QList<HaemFlagRow> rows = CurrentHaemFlags(sample);
        // Only the earliest row without a flag type is decoded, hence the break; the rows with a
        // type are all added by addExtended afterwards.
        for (const HaemFlagRow& r : rows)
            if (r.FlagType.trimmed().isEmpty()) {
                addSystem(l, AdviaFlagTexts(r.Flags));
                break;
            }
        addExtended(l, rows);
        addMorphology(l, LoadHaemRow(sample));
    } else if (analyser == QLatin1String("ADVIA60")) {
        // The rows come oldest first, so it is the earliest one that is shown.
        const QList<HaemFlagRow> rows = CurrentHaemFlags(sample);
        if (!rows.isEmpty())
            addSystem(l, Advia60FlagTexts(rows.first().Flags), false);
        addMorphology(l, LoadHaemRow(sample));
    }
    return l;
}

HaemFlagListing ListRepeatHaemFlags(qint64 sample, const QDateTime& run, const QString& analyserNumber)
{
    HaemFlagListing l;
    // Number 1 selects the first configured analyser and any other number, or a text without one,
    // the second.
    const bool first = Val(analyserNumber) == 1;
    const QString analyser = first ? HAEMAN1() : HAEMAN2();
    if (analyser == QLatin1String("CELLDYN")) {
        // A repeat carries no bit mask of its own.
    } else if (analyser == QLatin1String("ADVIA")) {
        const QList<HaemFlagRow> rows = RepeatHaemFlags(sample, run);
        // Only the first row in the run's minute is looked at. Without a flag type it holds packed
        // codes to decode; with one its text is already readable and is listed whole.
        if (!rows.isEmpty() && !rows.first().Flags.trimmed().isEmpty()) {
            if (rows.first().FlagType.trimmed().isEmpty())
                addSystem(l, AdviaFlagTexts(rows.first().Flags, true));
            else
                addSystem(l, {rows.first().Flags.trimmed()});
        }
        // This call passes no run, so the typed flags of all the sample's repeats are added, not
        // just those of the chosen minute.
        if (first)
            addExtended(l, RepeatHaemFlags(sample, std::nullopt));
        addMorphology(l, LoadHaemRepeatRow(sample, run));
    } else if (analyser == QLatin1String("ADVIA60")) {
        const QList<HaemFlagRow> rows = CurrentHaemFlags(sample);
        if (!rows.isEmpty())
            addSystem(l, Advia60FlagTexts(rows.first().Flags), false);
        addMorphology(l, LoadHaemRepeatRow(sample, run));
    }
    return l;
}

} // namespace qv
