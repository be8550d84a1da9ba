#pragma once
// How a haematology value is judged and dressed for display, without widgets:
// the flag of a value against the analyte's age band and plausible limits
// (InterpH), the reference range text (HNR), the display format of an analyte,
// the delta line against the patient's previous sample, and the interpretation
// words drawn from the laboratory's 25 thresholds (Interp, buildinterp).
// Used by the haematology tab of the entry screen and by the result viewers.
//
// Flag letters: "X" implausible, "H" above range, "L" below range, " " within
// range or no band found. Nothing here is stored.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

namespace qv {

// ---- definitions -------------------------------------------------------

// One HaemTestDefinitions row (an analyte's age band). Empty limits are unset.
struct HaemDefinition {
    QString AnalyteName;
    int AgeFromDays = 0;
    int AgeToDays = 0;
    std::optional<double> MaleLow, MaleHigh, FemaleLow, FemaleHigh, PlausibleLow, PlausibleHigh;
    QString Printformat;
    bool DoDelta = false;
    double DeltaValue = 0;
    std::optional<int> CheckTime; // days; unset means 1
};

// The age a flag is judged at: the days from the birth date (a text) to the
// day `at`; noDate when the birth date is not a date.
struct HaemAge {
    int days = 0;
    bool noDate = true;
};
HaemAge HaemAgeAt(const QString& dob, const QDate& at);

// The definition rows of a site, read once and asked many times (a sample's
// load asks some forty questions). Analyte names are matched without regard
// to case, as the database matches them; rows keep the order they were read in.
class HaemDefinitions {
public:
    // Every row of the site (raises on a failed read).
    static HaemDefinitions Load(int site = 0);
    // The rows of one analyte only.
    static HaemDefinitions LoadAnalyte(const QString& analyte, int site = 0);
    // The rows whose band holds an age: all that flag() looks at for it.
    static HaemDefinitions LoadForAge(const HaemAge& age, int site = 0);
    void add(const HaemDefinition& d);

    QList<HaemDefinition> rows(const QString& analyte) const;

    // The flag of a value for an age in days; noDate: the birth date is not a
    // date, and the band holding 9125 days (an adult of 25) is taken.
    QString flag(double value, const QString& analyte, const QString& sex, int ageDays, bool noDate) const;
    // The range text "low - high" of the last band holding the age; "" for an
    // empty sex or no band.
    QString rangeText(const QString& analyte, int ageDays, const QString& sex) const;
    // The decimals of the analyte's first row: 0 to 3, -1 for any other number;
    // nullopt without a row.
    std::optional<int> printFormat(const QString& analyte) const;
    // The delta line of an analyte (empty when no rule fires), see HaemDeltaLine.
    QString deltaLine(const QString& analyte, const QString& current, const QString& previous,
                      const QDate& previousDate, const QString& previousSample, const QDate& sampleDate) const;

private:
    QHash<QString, QList<HaemDefinition>> m_rows; // by lower-cased analyte name
};

// The flag of a value (single precision), for the patient's sex and birth date
// (a text; not a date takes the band of 9125 days) at the sample date (a text;
// empty: today). Reads the analyte's rows on the site's connection; a failed
// read is logged and gives "".
QString InterpH(double value, const QString& analyte, const QString& sex, const QString& dob, int site,
                const QString& sampleDate, const QDate& today = QDate::currentDate());
// The range text of an analyte for an age in days and a sex (working site).
QString HNR(const QString& analyte, int ageDays, const QString& sex);
// True when the sample has a HaemResults row (false for an empty number or a failed read).
bool AreHaemResultsPresent(const QString& SampleID);

// ---- display -----------------------------------------------------------

// A value in an analyte's print format: 0 unchanged, 1 "##0.0", 2 "##0.00",
// 3 "##0.000"; text that is not a number unchanged. nullopt: the format is
// another number and the value is not written.
std::optional<QString> HaemDisplayText(const QString& value, std::optional<int> printFormat);
// A box's value is flagged by haemFlagNumber (frame/core/ResultNumbers.h), a
// grid cell by its leading number alone; a word takes no flag.

// ---- delta line --------------------------------------------------------

// The previous sample's date "dd/mm/yyyy", "(", its number, ") ", the analyte
// and ":" padded or cut to 25 characters, then the previous value.
QString HaemDeltaText(const QDate& previousDate, const QString& previousSample, const QString& analyte,
                      double previous);

// ---- interpretation ----------------------------------------------------

// The 25 thresholds, as texts, from the start-up until the program ends.
using InterpThresholds = std::array<QString, 25>;
InterpThresholds& InterpTable();
// Reads the first row of table interp, fields 0 to 24 by position; a table
// without a row leaves the thresholds empty. Run once at start-up; a failed
// read is logged.
void FillInterpTable();
// The word of threshold `index` (15 characters) when the value passes its
// test, else "". A threshold that is not a number gives "" (and no error row:
// the table simply holds no such threshold).
QString Interp(int index, double value);

// Seven lines of words, two words (30 characters) to a line, for a result row
// given as column name (any case) to text.
using HaemRowValues = QHash<QString, QString>;
std::array<QString, 7> buildinterp(const HaemRowValues& row);

// ---- entry rules -------------------------------------------------------

// The answer words a click or key gives a small test's box.
enum class AnswerBox { Monospot, RaOrAsot, MalariaOrSickle };
QString NextAnswerOnClick(AnswerBox box, const QString& current);
QString NextAnswerOnKey(AnswerBox box, const QString& current);
// The stored monospot letter and the word it shows.
QString MonospotLetter(const QString& word);
QString MonospotWord(const QString& letter);
// An RDW stored as 0 is the analyser's "not measured" and is not shown; a
// stored text that is no number is shown as it stands.
bool HaemZeroRdw(const QString& stored);
// A result box on leaving: empty, "?" (and for ESR "*") and numbers pass.
bool HaemResultAccepted(const QString& text, bool esr);

// F2 in the haematology comment: nothing (nullopt) when the trimmed comment is
// empty, the comment is shorter than 3 characters or fewer than 3 characters
// stand before the caret. Otherwise the 3, then
// the 2 characters ending at the caret, then the 2 starting at the character
// before it, name a code (a candidate with a blank at either end names
// none): its text replaces them, what followed them stays and the caret goes
// after the text (`ReplaceCommentCode`). Without a code the text stays.
struct HaemCommentExpansion {
    QString text;
    int caret = -1;
};
std::optional<HaemCommentExpansion> ExpandHaemComment(const QString& text, int caret,
                                                      const std::function<QString(const QString&)>& lookup);

// The reference range note: "Ref Range Not Age/Sex Related", "Ref Range Not
// Age Related", "Ref Range Not Sex Related" or "" (hidden).
QString RangeBasisNote(bool dobEmpty, bool sexEmpty);

} // namespace qv
