#pragma once
// The patient's earlier samples as the chemistry tabs see them: whether the
// patient has history in a department, and the delta checks that compare a
// result with the same test on the patient's previous sample. Nothing of it
// is stored; the lines are worked out at every load.
#include "results/BIEResults.h"
#include "results/ChemistryView.h"
#include "results/EntryDepartments.h"
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// The patient and sample on show (the entry screen's boxes).
struct DeltaPatient {
    qint64 sample = 0;
    QString chart;
    QString aande;
    QString name;
    QDate dob;            // invalid when the box holds no date
    QDate sampleDate;
    QDateTime moment;     // sample date and time; 00:00 when the time box is empty
};

// One delta line: the earlier sample's date "dd/mm/yyyy", " (", its number,
// ") ", the short name, a blank and the earlier value, ended by a carriage return.
QString DeltaLine(const QDate& earlierDate, qint64 earlierSample, const QString& shortName, const QString& earlierValue);

// True when the patient (chart when given, A and E number at a site treated as
// Dranwick, name and date of birth) has another sample with results in the
// department: any other sample with option HistView, else a lower number.
// Nothing without a name and a date of birth. The entry screen's tab (1 to 7)
// names the department; any other tab has no history.
bool HasHistory(int tab, const DeltaPatient& p);
bool HasHistory(ChemTab tab, const DeltaPatient& p);

// Biochemistry: the lines of every test with a delta limit whose result on the
// patient's latest earlier sample with biochemistry results (same chart and A
// and E number, sampled before this sample's date and time, within CheckTime
// days, 43830 when empty) is a number other than 0 and differs from this
// sample's result by more than the limit. "" for a blank chart number.
QString DoDeltaCheckBio(const DeltaPatient& p);

// The patient's latest earlier result of the code in the department (same
// chart and A and E number when given, same name and date of birth, sampled
// before this sample's moment, not this sample; of two samples taken at the
// same moment the higher number).
struct EarlierResult {
    qint64 sample = 0;
    QDateTime sampleDate;
    QString result;
};
// The earlier results of every code a tab shows, read together in one
// statement, so that a sample of many results costs no more than one of few.
class EarlierResults {
public:
    // The first result kept for a code stands.
    void insert(const QString& code, const EarlierResult& e);
    std::optional<EarlierResult> of(const QString& code) const;

private:
    QHash<QString, EarlierResult> m_byCode; // by the code as a statement compares it
};
EarlierResults DoDeltaChecks(ChemTab tab, const QStringList& codes, const DeltaPatient& p);
EarlierResults DoDeltaChecksCoag(const QStringList& codes, const DeltaPatient& p);
// One code alone.
std::optional<EarlierResult> DoDeltaCheck(ChemTab tab, const QString& code, const DeltaPatient& p);
std::optional<EarlierResult> DoDeltaCheckCoag(const QString& code, const DeltaPatient& p);

// Endocrinology: a line when the shown result is a number, the earlier one a
// number other than 0, within CheckTime days, differing by more than the limit.
std::optional<QString> EndDelta(const BIEResult& r, const QString& shown, const EarlierResult& earlier,
                                const QDate& sampleDate);
// Immunology: numbers as for endocrinology; a text result (or a number whose
// earlier result was text) gives a line when it differs, ignoring case, from
// the earlier text, which counts as empty unless both are text.
std::optional<QString> ImmDelta(const BIEResult& r, const QString& shown, const EarlierResult& earlier,
                                const QDate& sampleDate);

// Blood gas: the patient's latest sample with blood gas results before this
// one (lower number, earlier date and time, by chart, A and E number at a site
// treated as Dranwick, name and date of birth), latest run date first.
struct EarlierSample {
    qint64 sample = 0;
    QDate runDate;
};
std::optional<EarlierSample> PreviousBloodGasSample(const DeltaPatient& p);
// The same for the department of the entry screen's tab (1 to 7).
std::optional<EarlierSample> PreviousSample(int tab, const DeltaPatient& p);
// The lines of the blood gas results, in their order, each against that
// sample's result of its code (the earlier results read in one statement):
// when the test takes part, both are numbers, the earlier one not 0, and they
// differ by more than the limit.
QString BgaDelta(const QList<BIEResult>& results, const EarlierSample& earlier);

} // namespace qv
