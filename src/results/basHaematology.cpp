/*
 * Judges haematology results: range flags, normal range texts, changes since the last sample,
 * interpretive words and the entry rules of the answer boxes. HaemDefinitions is loaded first,
 * whole, for one age or for one analyte, and then answers from memory; InterpH and HNR load the
 * analyte's rows on each call. The interpretive words rest on one shared threshold table, so
 * FillInterpTable() must run before Interp() or buildinterp(). The answer box and comment helpers
 * keep no state.
 */
#include "results/basHaematology.h"
#include "db/Sql.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/ResultNumbers.h"
#include "results/ChemistryView.h"
#include <cmath>

namespace qv {

namespace {

namespace bashaematology {
const QString kModule = QStringLiteral("basHaematology");

// Both sides of a comparison must go through this. 4.1 as a float is slightly below 4.1 as a
// double, so narrowing one side alone could flag a result that equals its limit.
float single(double v)
{
    return static_cast<float>(v);
}
} // namespace bashaematology

std::optional<double> limit(const db::Field& f)
{
    // An empty limit stays unset and is never compared, whereas a stored 0 is a real limit.
    if (f.isEmpty())
        return std::nullopt;
    return f.toDouble();
}

HaemDefinition definitionOf(const db::Row& r)
{
    HaemDefinition d;
    d.AnalyteName = r["AnalyteName"].toString();
    d.AgeFromDays = r["AgeFromDays"].toInt();
    d.AgeToDays = r["AgeToDays"].toInt();
    d.MaleLow = limit(r["MaleLow"]);
    d.MaleHigh = limit(r["MaleHigh"]);
    d.FemaleLow = limit(r["FemaleLow"]);
    d.FemaleHigh = limit(r["FemaleHigh"]);
    d.PlausibleLow = limit(r["PlausibleLow"]);
    d.PlausibleHigh = limit(r["PlausibleHigh"]);
    // Kept as text, so that printFormat() can tell a blank from a 0 and from something that is no
    // number.
    d.Printformat = r["Printformat"].trimmed();
    d.DoDelta = r["DoDelta"].toInt() == 1;
    d.DeltaValue = r["DeltaValue"].toDouble();
    // An empty CheckTime stays unset so that deltaLine() can apply its default of one day; a
    // stored 0 stays 0 and allows the same day only.
    if (!r["CheckTime"].isEmpty())
        d.CheckTime = r["CheckTime"].toInt();
    return d;
}

// definitionOf() reads these columns by name, so the two must change together.
const QString kColumns = QStringLiteral("AnalyteName, AgeFromDays, AgeToDays, MaleLow, MaleHigh, FemaleLow, "
                                        "FemaleHigh, PlausibleLow, PlausibleHigh, Printformat, DoDelta, DeltaValue, "
                                        "CheckTime");

// The limits a sex is judged by: M the male pair, F the female pair, anything
// else the female low and the male high.
std::pair<std::optional<double>, std::optional<double>> limitsFor(const HaemDefinition& d, const QString& sex)
{
    const QString s = sex.trimmed().left(1).toUpper();
    if (s == QLatin1String("M"))
        return {d.MaleLow, d.MaleHigh};
    if (s == QLatin1String("F"))
        return {d.FemaleLow, d.FemaleHigh};
    return {d.FemaleLow, d.MaleHigh};
}

namespace bashaematology {
QString limitText(const std::optional<double>& v)
{
    return v ? ShortestSingle(*v) : QString();
}
} // namespace bashaematology

// The position of a word ties it to the same position in kAbove and in the columns of the interp
// table, so inserting one in the middle shifts the meaning of those after it. Words stand twice
// where buildinterp() tests two columns, as 2 for NeutA and 3 for NeutP.
const std::array<const char*, 25> kWords = {
    "Neutropaenia", "Neutropaenia", "Neutrophilia", "Neutrophilia", "Lymphopaenia", "Lymphopaenia",
    "Lymphocytosis", "Lymphocytosis", "Monocytosis", "Monocytosis", "Eosinophilia", "Eosinophilia",
    "Basophilia", "Basophilia", "Leucocytosis", "Leucopaenia", "Anisocytosis", "Anisocytosis",
    "Microcytosis", "Macrocytosis", "Hypochromia", "Anaemia", "Erythrocytosis", "Thrombopaenia",
    "Thrombocytosis"};
// true: the word when the value is above the threshold; false: below.
const std::array<bool, 25> kAbove = {false, false, true,  true,  false, false, true,  true, true,
                                     true,  true,  true,  true,  true,  true,  false, true, true,
                                     false, true,  false, false, true,  false, true};

} // namespace

// ------------------------------------------------------------------ definitions

HaemDefinitions HaemDefinitions::Load(int site)
{
    HaemDefinitions d;
    for (const db::Row& r : db::rows(site, QStringLiteral("SELECT %1 FROM HaemTestDefinitions").arg(kColumns)))
        d.add(definitionOf(r));
    return d;
}

HaemDefinitions HaemDefinitions::LoadForAge(const HaemAge& age, int site)
{
    // The rows flag() can take for that age: the band holding it (the adult's
    // 9125 days when there is no birth date). An empty bound counts as 0, as
    // the rows read whole take it.
    const int days = age.noDate ? 9125 : age.days;
    // Definitions loaded this way suit questions about the same age only. printFormat() does not
    // look at age and answers from whatever rows were loaded here.
    HaemDefinitions d;
    for (const db::Row& r : db::rows(site,
                                     QStringLiteral("SELECT %1 FROM HaemTestDefinitions WHERE COALESCE(AgeFromDays, 0) <= ? "
                                                    "AND COALESCE(AgeToDays, 0) >= ?")
                                         .arg(kColumns),
                                     {days, days}))
        d.add(definitionOf(r));
    return d;
}

HaemDefinitions HaemDefinitions::LoadAnalyte(const QString& analyte, int site)
{
    HaemDefinitions d;
    for (const db::Row& r :
         db::rows(site, QStringLiteral("SELECT %1 FROM HaemTestDefinitions WHERE AnalyteName = ?").arg(kColumns),
                  {analyte}))
        d.add(definitionOf(r));
    return d;
}

void HaemDefinitions::add(const HaemDefinition& d)
{
    // "Plt" and " plt " share one list. Rows keep the order in which they were read, which matters
    // to printFormat(), taking the first, and rangeText(), taking the last that fits.
    m_rows[d.AnalyteName.trimmed().toLower()].append(d);
}

QList<HaemDefinition> HaemDefinitions::rows(const QString& analyte) const
{
    return m_rows.value(analyte.trimmed().toLower());
}

QString HaemDefinitions::flag(double value, const QString& analyte, const QString& sex, int ageDays,
                              bool noDate) const
{
    // rows() returns a copy and band points into it, so the list has to be held in a variable
    // until the limits have been read.
    const QList<HaemDefinition> list = rows(analyte);
    const HaemDefinition* band = nullptr;
    // Without a birth date ageDays is ignored and the first band holding 9125 days is taken.
    if (noDate) {
        for (const HaemDefinition& d : list)
            if (d.AgeFromDays <= 9125 && d.AgeToDays >= 9125) {
                band = &d;
                break;
            }
    } else {
        // The band that starts latest, and of those the one that ends soonest.
        for (const HaemDefinition& d : list) {
            if (d.AgeFromDays > ageDays || d.AgeToDays < ageDays)
                continue;
            // At 10 days, bands of 0 to 43830, 0 to 30 and 5 to 20 days give the last one; without
            // it, 0 to 30 wins because it ends sooner. On a full tie the row read first stays.
            if (!band || d.AgeFromDays > band->AgeFromDays
                || (d.AgeFromDays == band->AgeFromDays && d.AgeToDays < band->AgeToDays))
                band = &d;
        }
    }
    // A single blank also means a value in range, so the caller cannot tell a missing definition
    // from a normal result.
    if (!band)
        return QStringLiteral(" ");
    const float v = bashaematology::single(value);
    const auto [low, high] = limitsFor(*band, sex);
    // Plausibility is tested before the limits, so "X" hides "H" and "L". With a high limit of 11
    // and a plausible high of 50, 60 gives "X", 12 gives "H" and 11 gives a blank.
    if ((band->PlausibleHigh && v > bashaematology::single(*band->PlausibleHigh)) || (band->PlausibleLow && v < bashaematology::single(*band->PlausibleLow)))
        return QStringLiteral("X");
    if (high && v > bashaematology::single(*high))
        return QStringLiteral("H");
    if (low && v < bashaematology::single(*low))
        return QStringLiteral("L");
    return QStringLiteral(" ");
}

QString HaemDefinitions::rangeText(const QString& analyte, int ageDays, const QString& sex) const
{
    // Without a sex there is no range text at all, although flag() does judge such a result by the
    // mixed limits.
    if (sex.trimmed().isEmpty())
        return {};
    QString text;
    for (const HaemDefinition& d : rows(analyte)) {
        if (ageDays < d.AgeFromDays || ageDays > d.AgeToDays)
            continue;
        const auto [low, high] = limitsFor(d, sex);
        // A later band that holds the age overwrites an earlier one, so the last row read stands.
        // An unset limit leaves its side blank: no low limit and a high of 5 give " - 5".
        text = bashaematology::limitText(low) + QStringLiteral(" - ") + bashaematology::limitText(high);
    }
    return text;
}

std::optional<int> HaemDefinitions::printFormat(const QString& analyte) const
{
    const QList<HaemDefinition> list = rows(analyte);
    // Three answers have to be kept apart: unset for an unknown analyte, 0 for a blank format, and
    // -1 for one that cannot be used.
    if (list.isEmpty())
        return std::nullopt;
    const QString p = list.first().Printformat;
    if (p.isEmpty())
        return 0;
    if (!IsNumeric(p))
        return -1;
    const double n = CDbl(p);
    // "2" gives 2, while "4" and "2.5" give -1, for which HaemDisplayText() returns no text.
    if (n == 0 || n == 1 || n == 2 || n == 3)
        return int(n);
    return -1;
}

QString HaemDefinitions::deltaLine(const QString& analyte, const QString& current, const QString& previous,
                                   const QDate& previousDate, const QString& previousSample,
                                   const QDate& sampleDate) const
{
    const double prev = Val(previous);
    // A value this sample does not have, or a word ("Clumped", "Not"), is no
    // change from the last one.
    const std::optional<double> now = leadingNumber(current);
    if (!now)
        return {};
    const double cur = *now;
    // A previous value of 0 counts as no previous result. Both dates must be valid, as the time
    // window below is measured between them.
    if (bashaematology::single(prev) == 0 || !previousDate.isValid() || !sampleDate.isValid())
        return {};
    // The definition is the analyte's as the database finds it by name
    // (case folded): the tab asks for the platelets' delta as "plt".
    for (const HaemDefinition& d : rows(analyte)) {
        if (!d.DoDelta || db::boundKey(d.AnalyteName) != db::boundKey(analyte))
            continue;
        // The window is in whole days and includes its last day. With the default of 1, a result
        // from the day before is compared and one from two days before is not.
        const int window = d.CheckTime.value_or(1);
        if (previousDate.daysTo(sampleDate) > window)
            continue;
        // Only a row that starts after day 0 and reaches at least day 43830 serves for the delta;
        // the patient's own age plays no part.
        if (d.AgeFromDays <= 0 || d.AgeToDays < 43830)
            continue;
        // The change must exceed DeltaValue in either direction. With a DeltaValue of 50 and a
        // previous 200, a current 150 gives no line and 149 gives one.
        if (!(std::abs(bashaematology::single(prev) - bashaematology::single(cur)) > bashaematology::single(d.DeltaValue)))
            continue;
        return HaemDeltaText(previousDate, previousSample, analyte, prev);
    }
    return {};
}

HaemAge HaemAgeAt(const QString& dob, const QDate& at)
{
    // The 0 days are a filler here; noDate tells flag() to disregard them.
    if (!IsDate(dob))
        return {0, true};
    // The absolute value keeps the age from going negative when the birth date lies after the
    // given day.
    return {int(std::abs(CDate(dob).date().daysTo(at))), false};
}

QString InterpH(double value, const QString& analyte, const QString& sex, const QString& dob, int site,
                const QString& sampleDate, const QDate& today)
{
    QString flag;
    trap(bashaematology::kModule, QStringLiteral("InterpH"), [&] {
        // Age is taken at the sample date, so an old result keeps the band it belonged to; today
        // stands in when that text is no date.
        const HaemAge age = HaemAgeAt(dob, IsDate(sampleDate) ? CDate(sampleDate).date() : today);
        flag = HaemDefinitions::LoadAnalyte(analyte, site).flag(value, analyte, sex, age.days, age.noDate);
    });
    return flag;
}

QString HNR(const QString& analyte, int ageDays, const QString& sex)
{
    QString text;
    trap(bashaematology::kModule, QStringLiteral("HNR"), [&] {
        // rangeText() would give an empty text for a blank sex anyway; leaving here saves the
        // statement.
        if (sex.trimmed().isEmpty())
            return;
        text = HaemDefinitions::LoadAnalyte(analyte).rangeText(analyte, ageDays, sex);
    });
    return text;
}

bool AreHaemResultsPresent(const QString& SampleID)
{
    bool present = false;
    trap(bashaematology::kModule, QStringLiteral("AreHaemResultsPresent"), [&] {
        const QString s = SampleID.trimmed();
        // The number is bound as an integer, so a blank id has to leave before it is turned into
        // one.
        if (s.isEmpty())
            return;
        present = db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM HaemResults WHERE SampleID = ?"),
                             {qint64(Val(s))})
                      .toLongLong()
                  > 0;
    });
    return present;
}

// ------------------------------------------------------------------ display

std::optional<QString> HaemDisplayText(const QString& value, std::optional<int> printFormat)
{
    // An unknown analyte and a format of 0 both show the value as stored, without rounding.
    if (!printFormat || *printFormat == 0)
        return value;
    // "4.5" is shown as "4.50" with format 2. The -1 of printFormat() ends in the default branch,
    // and the caller must handle the unset answer.
    switch (*printFormat) {
    case 1: return Format(value, QStringLiteral("##0.0"));
    case 2: return Format(value, QStringLiteral("##0.00"));
    case 3: return Format(value, QStringLiteral("##0.000"));
    default: return std::nullopt;
    }
}

QString HaemDeltaText(const QDate& previousDate, const QString& previousSample, const QString& analyte,
                      double previous)
{
    // The analyte and its colon fill exactly 25 characters, so previous values line up below each
    // other: "plt:" gets 21 blanks. A longer name is cut, colon included.
    return Format(previousDate, QStringLiteral("dd/mm/yyyy")) + QLatin1Char('(') + previousSample
           + QStringLiteral(") ") + QString(analyte + QLatin1Char(':')).leftJustified(25, QLatin1Char(' '), true)
           + ShortestSingle(previous);
}

// ------------------------------------------------------------------ interpretation

InterpThresholds& InterpTable()
{
    // One table serves the whole program; FillInterpTable() writes through this reference and
    // Interp() reads through it.
    static InterpThresholds table;
    return table;
}

void FillInterpTable()
{
    trap(bashaematology::kModule, QStringLiteral("FillInterpTable"), [&] {
        const QList<db::Row> rs = db::rows(0, QStringLiteral("SELECT * FROM interp LIMIT 1"));
        InterpThresholds& t = InterpTable();
        // An empty interp table leaves the thresholds of an earlier fill in place.
        if (rs.isEmpty())
            return;
        // Thresholds are taken by column position, so the column order of interp must follow
        // kWords. Positions beyond the last column are emptied, which drops any threshold left
        // from an earlier fill.
        for (int i = 0; i < 25; ++i)
            t[size_t(i)] = i < rs.first().count() ? rs.first()[i].trimmed() : QString();
    });
}

QString Interp(int index, double value)
{
    if (index < 0 || index > 24)
        return {};
    const QString t = InterpTable()[size_t(index)].trimmed();
    // A threshold that is not numeric switches its word off.
    if (!IsNumeric(t))
        return {};
    const float threshold = bashaematology::single(CDbl(t));
    const float v = bashaematology::single(value);
    // Equality does not count. With a threshold of 7.5 at index 2, 7.5 gives nothing and 7.6 gives
    // "Neutrophilia" padded with three blanks to 15 characters, so that two words on a line form
    // columns.
    const bool holds = kAbove[size_t(index)] ? v > threshold : v < threshold;
    return holds ? QString::fromLatin1(kWords[size_t(index)]).leftJustified(15) : QString();
}

std::array<QString, 7> buildinterp(const HaemRowValues& row)
{
    HaemRowValues lower;
    // Keys are lower-cased once here and column names on look-up, so the caller's spelling of
    // "WBC" or "wbc" does not matter.
    for (auto it = row.begin(); it != row.end(); ++it)
        lower.insert(it.key().toLower(), it.value());
    auto v = [&](const char* column) { return Val(lower.value(QString::fromLatin1(column).toLower())); };
    // A missing or zero value must skip its test; read as 0 it would fall below a positive
    // threshold, and an absent Hgb would be reported as "Anaemia".
    auto nz = [&](const char* column) { return bashaematology::single(v(column)) != 0; };

    std::array<QString, 7> lines;
    int line = 0;
    int onLine = 0;
    // Two words go on a line, and an empty word takes no place. The tests below place at most 13
    // words, which fit the 14 places of seven lines; the check on line keeps further ones from
    // writing past the array.
    auto place = [&](const QString& word) {
        if (word.isEmpty() || line > 6)
            return;
        lines[size_t(line)] += word;
        if (++onLine == 2) {
            ++line;
            onLine = 0;
        }
    };
    // The first-named comparison first, the second only when it yields nothing.
    auto either = [&](int i1, const char* c1, int i2, const char* c2) {
        QString w = Interp(i1, v(c1));
        return w.isEmpty() ? Interp(i2, v(c2)) : w;
    };

    if (nz("NeutA") && nz("NeutP")) {
        // The high words are tried on both columns before the low ones, so at most one neutrophil
        // word appears.
        QString w = either(2, "NeutA", 3, "NeutP");
        if (w.isEmpty())
            w = either(0, "NeutA", 1, "NeutP");
        place(w);
    }
    if (nz("LymA") && nz("LymP")) {
        // The two calls are independent, unlike the neutrophils: a low LymA together with a high
        // LymP can place both words.
        place(either(4, "LymA", 5, "LymP"));
        place(either(6, "LymA", 7, "LymP"));
    }
    if (nz("MonoA") && nz("MonoP"))
        place(either(8, "MonoA", 9, "MonoP"));
    if (nz("EosA") && nz("EosP"))
        place(either(10, "EosA", 11, "EosP"));
    if (nz("BasA") && nz("BasP"))
        place(either(12, "BasA", 13, "BasP"));
    if (nz("WBC")) {
        // One word at most: the low threshold is asked only when the high one does not hold.
        QString w = Interp(14, v("WBC"));
        place(w.isEmpty() ? Interp(15, v("WBC")) : w);
    }
    if (nz("RDWSD") && nz("RDWCV"))
        place(either(16, "RDWSD", 17, "RDWCV"));
    if (nz("MCV")) {
        QString w = Interp(18, v("MCV"));
        place(w.isEmpty() ? Interp(19, v("MCV")) : w);
    }
    if (nz("MCHC"))
        place(Interp(20, v("MCHC")));
    if (nz("Hgb"))
        place(Interp(21, v("Hgb")));
    if (nz("RBC"))
        place(Interp(22, v("RBC")));
    if (nz("Plt")) {
        QString w = Interp(23, v("Plt"));
        place(w.isEmpty() ? Interp(24, v("Plt")) : w);
    }
    return lines;
}

// ------------------------------------------------------------------ entry rules

QString NextAnswerOnClick(AnswerBox box, const QString& current)
{
    const QString c = current.trimmed();
    const QString neg = QStringLiteral("Negative"), pos = QStringLiteral("Positive"),
                  inc = QStringLiteral("Inconclusive");
    switch (box) {
    case AnswerBox::Monospot:
        // Clicks run from empty to "Negative", "Positive", "Inconclusive" and back to empty; an
        // unknown word is cleared as well.
        if (c.isEmpty() || c == QLatin1String("?"))
            return neg;
        if (c == neg)
            return pos;
        if (c == pos)
            return inc;
        return {};
    case AnswerBox::RaOrAsot:
        if (c.isEmpty() || c == QLatin1String("?"))
            return neg;
        if (c == neg)
            return pos;
        // This box has no "Inconclusive" step, so "Positive" is followed by empty.
        return {};
    case AnswerBox::MalariaOrSickle:
        // The order differs here: empty, "Positive", "Inconclusive", "Negative", then empty again.
        if (c.isEmpty())
            return pos;
        if (c == pos)
            return inc;
        if (c == inc)
            return neg;
        if (c == neg)
            return {};
        return current; // "?" and any other word stay
    }
    return current;
}

QString NextAnswerOnKey(AnswerBox box, const QString& current)
{
    const QString c = current.trimmed();
    // For this box a key does the same as a click. The rules below cover the other boxes.
    if (box == AnswerBox::MalariaOrSickle)
        return NextAnswerOnClick(box, current);
    // A key clears "?", where a click would turn it into "Negative". Keys also go from "Positive"
    // to empty, so a Monospot reaches "Inconclusive" by click only.
    if (c == QLatin1String("?"))
        return {};
    if (c.isEmpty())
        return QStringLiteral("Negative");
    if (c == QLatin1String("Negative"))
        return QStringLiteral("Positive");
    return {};
}

QString MonospotLetter(const QString& word)
{
    return word.trimmed().left(1);
}

QString MonospotWord(const QString& letter)
{
    // Reverses MonospotLetter() for its three words. Case matters, and another letter, such as the
    // "?" kept from an unanswered box, gives an empty text.
    const QString l = letter.trimmed();
    if (l == QLatin1String("P"))
        return QStringLiteral("Positive");
    if (l == QLatin1String("N"))
        return QStringLiteral("Negative");
    if (l == QLatin1String("I"))
        return QStringLiteral("Inconclusive");
    return {};
}

bool HaemZeroRdw(const QString& stored)
{
    const QString t = stored.trimmed();
    // Blank counts as zero, and so does "0.0"; a word does not.
    return t.isEmpty() || (IsNumeric(t) && CDbl(t) == 0);
}

bool HaemResultAccepted(const QString& text, bool esr)
{
    const QString t = text.trimmed();
    // Blank and "?" pass as unanswered entries, while "*" passes for an ESR alone.
    if (t.isEmpty() || t == QLatin1String("?") || (esr && t == QLatin1String("*")))
        return true;
    return IsNumeric(t);
}

std::optional<HaemCommentExpansion> ExpandHaemComment(const QString& text, int caret,
                                                      const std::function<QString(const QString&)>& lookup)
{
    if (text.trimmed().isEmpty() || text.size() < 3)
        return std::nullopt;
    // Brings a caret outside the text back to its nearest end before it is used as a position.
    caret = std::clamp(caret, 0, int(text.size()));
    // A caret before the third character leaves too little to name a code.
    if (caret < 3)
        return std::nullopt;
    if (const auto e = ExpandFirstCode(text, caret, {{3, 3}, {2, 2}, {1, 2}}, lookup))
        return HaemCommentExpansion{e->text, e->caret};
    // When no code is expanded the text comes back unchanged with the clamped caret, unlike the
    // unset answer above for input too short to try.
    return HaemCommentExpansion{text, caret};
}

QString RangeBasisNote(bool dobEmpty, bool sexEmpty)
{
    // A missing birth date counts 2 and a missing sex 1, so the sum names the case: both missing
    // give 3, and none missing gives 0 and no note.
    switch ((dobEmpty ? 2 : 0) + (sexEmpty ? 1 : 0)) {
    case 3: return QStringLiteral("Ref Range Not Age/Sex Related");
    case 2: return QStringLiteral("Ref Range Not Age Related");
    case 1: return QStringLiteral("Ref Range Not Sex Related");
    default: return {};
    }
}

} // namespace qv
