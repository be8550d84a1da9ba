#pragma once
// The abnormal-result lists of biochemistry and immunology: every result of one
// test over a period, each marked over, under or within a chosen range, with
// the counts over and under it. Reads the department's test definitions and
// results and Demographics; writes nothing but the immunology print requests
// (PrintPending, letter "I"). The marks are worked out here and kept by the
// screen with its rows; they are never stored.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::review {

enum class AbnDept { Biochemistry, Immunology };

// "BioTestDefinitions" / "ImmTestDefinitions" and "BioResults" / "ImmResults",
// from this fixed list only.
QString abnDefinitionsTable(AbnDept dept);
QString abnResultsTable(AbnDept dept);

// The long names of the department's tests in use, trimmed, each once, in
// alphabetical order. Raises on a database failure.
QStringList abnormalTestNames(AbnDept dept);

// The ranges of a definition row as stored (an empty text where none is stored).
struct StoredRanges {
    QString maleHigh, maleLow, femaleHigh, femaleLow;
    QString flagMaleHigh, flagMaleLow, flagFemaleHigh, flagFemaleLow;
};

// The twelve range labels l(0) to l(11): male high and low, female high and
// low, both sexes (the higher high, the lower low), then the same of the flag
// ranges. Higher and lower go by the numbers the texts begin with; on equal
// numbers the female text is taken.
QStringList rangeLabels(const StoredRanges& r);

// The labels a range button takes into the two boxes: button i (0 to 5) stands
// for low = l(2i + 1) and high = l(2i).
inline int lowLabelOf(int button) { return 2 * button + 1; }
inline int highLabelOf(int button) { return 2 * button; }

// What the list needs of a test: its code, decimals and range labels.
struct AbnTest {
    QString code;
    std::optional<int> dp; // none when the row stores no decimals
    QStringList labels;    // l(0) to l(11)
};

// The test's first definition row by its long name, whatever its use: rows in
// use before retired ones, then the band holding the age taken for a patient
// whose age is not known (an adult's), then the lowest AgeFromDays, so the same
// row answers every time. Its labels stand for results whose patient's own
// range is not known. None when no row has the name. Raises on a database
// failure.
std::optional<AbnTest> readAbnormalTest(AbnDept dept, const QString& longName);

// A result as the list shows it by the test's decimals: 0 "######", 1 "####.0",
// 2 "###.00", 3 "##.000" (no leading zero, 0 with no decimals shows nothing);
// any other number of decimals an empty cell; a text that is not a number
// unchanged.
QString resultByDecimals(const QString& result, std::optional<int> dp);

// The limits a result is flagged against where it is shown: its frozen range,
// else the definition's for the patient's age band and sex.
struct PatientRange {
    double low = 0, high = 9999, flagLow = 0, flagHigh = 9999;
};

struct AbnRow {
    QString date;     // RunTime as dd/mm/yyyy
    QString sampleId;
    QString result;   // as listed (resultByDecimals)
    QString stored;   // as stored: what the range judges, since a low result
                      // may round to an empty cell (0 at no decimals)
    std::optional<PatientRange> own; // none when the patient's range is not known
};

// The results of the code run from `from` (00:00:00) to the whole of `to`, in
// run-time order (sample number on equal times), each with the range the
// entry screen and the viewer flag it against (read for all the samples
// together, as the result load reads them). Raises on a database failure.
QList<AbnRow> readAbnormalResults(AbnDept dept, const QString& code, std::optional<int> dp, const QDate& from,
                                  const QDate& to);

enum class RangeMark {
    Within,  // within the limits, both included
    Over,    // above the high limit, or above the measuring range (">500")
    Under,   // below the low limit ("<5" reads as 0)
    NoValue, // no number at all ("Haemolysed", a comment): neither over nor under
};

// The mark of one listed result against the limits (compared in single
// precision). A text holding ">" and a number after it is over range whatever
// its number; a text beginning with "<" and a number reads as 0; a text with no
// number there (a word, a sign alone) carries no value.
RangeMark markOutsideRange(const QString& resultText, double low, double high);

// A typed limit as a number: its leading numeric part; none when the text
// does not begin with a number (a word, an empty box), so it limits nothing.
std::optional<double> limitValue(const QString& typed);

// The limits a listed result is judged against. With a range button down
// (`patientRange`), the patient's own range of that kind (the flag range
// when `flagRange`), as the entry screen flags it, so a result is never
// called normal here that the entry screen calls high or low; a patient whose
// range is not known takes the given limits (the pressed button's labels).
// With the range typed, the typed limits for every result.
struct AppliedRange {
    double low = 0, high = 0;
    bool own = false; // the patient's own range
};
AppliedRange appliedRange(const AbnRow& row, bool patientRange, bool flagRange, double low, double high);
// The applied range as the list shows it: "3.5-5.3".
QString appliedRangeText(const AppliedRange& r);

// True for the marks painted and counted (over and under).
inline bool isAbnormal(RangeMark m) { return m == RangeMark::Over || m == RangeMark::Under; }

// The patient of a listed sample, when it has a Demographics row.
struct AbnPatient {
    QString sampleId, name, chart, dob; // dob dd/mm/yyyy, empty when not known
};
std::optional<AbnPatient> readAbnormalPatient(qint64 sampleId);
// The four lines shown for a clicked sample.
QString abnPatientMessage(const AbnPatient& p);

// The word the printed list puts beside a result painted over or under the
// range ("Over range", "Under range"); empty for the others.
QString rangeMarkWord(RangeMark m);

// The printed list: a blank line, "Abnormal Report for " and the test at
// column 20, a blank line, "From dd/MMM/yyyy to dd/MMM/yyyy" at column 20, a
// blank line, then each grid row (heading first): date at 1, sample at 15,
// result at 35, and when the row has them the range it was judged against at
// 50 and its mark word at 68, so the paper says which results the screen
// painted.
QStringList abnListLines(const QString& test, const QDate& from, const QDate& to, const QList<QStringList>& gridRows);
// The biochemistry summary: the same title lines, then "High" at 15 and "Low"
// at 40, and the over and under counts below them.
QStringList abnSummaryLines(const QString& test, const QDate& from, const QDate& to, int over, int under);

// The question asked before queueing immunology reports: none below 20.
std::optional<QString> immPrintQuestion(int listed);

// Queues the immunology report ("I") of each sample, all or none in one
// transaction. Raises on a database failure.
void queueImmunologyReports(const QList<qint64>& samples);

} // namespace qv::review
