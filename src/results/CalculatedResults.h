#pragma once
// Chemistry results worked out from other results of the same sample when a
// tab loads (eGFR, the gestational protein/creatinine ratio, the free/total PSA
// and cholesterol/HDL ratios), the link to a neighbouring sample of the same
// patient that holds the associated glucose, and the copy of validated
// biochemistry results onto the immunology or endocrinology report.
//
// Each procedure runs in the error trap: a failure is logged under
// "frmEditAll" and the procedure's name and the procedure returns quietly.
#include "db/Connection.h"
#include "results/BIEResults.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

struct ShownResult;

// The patient an eGFR is worked out for, as the entry screen shows it.
struct EgfrPatient {
    QString dob;      // the date of birth box
    QString sex;      // the sex box ("F..." is female)
    QDate sampleDate; // the age is taken on this day (today when not given)
};

// The eGFR of a creatinine result (umol/L): the four-variable MDRD equation
// without the ethnicity factor, a whole number, ">60" above 60. Without a
// value `miss` says why.
struct EgfrValue {
    enum class Miss { None, NoDateOfBirth, UnderOneYear, NotComputed };
    QString text;
    Miss miss = Miss::NotComputed;
    bool ok() const { return miss == Miss::None; }
};
EgfrValue calculateEGFR(const QString& creatinine, const EgfrPatient& patient);

// Whole years from a date of birth to a day (0 when the day is before the birth).
int yearsOld(const QDate& dob, const QDate& at);

// Stores the eGFR of the sample's creatinine ("234" or "741") when it was
// requested and is not yet among the results, marked as worked out, deletes
// the request once stored, and adds the record to the collection. A row of
// the code stored validated meanwhile (or not among the results shown) is
// never written over: it stays, with the request. True when an eGFR was
// stored.
bool CheckEGFR(BIEResults* results, qint64 sample, const EgfrPatient& patient);

// The automatic eGFR follows its creatinine. Run inside the transaction that
// changed the sample's creatinine ("234" or "741") in BioResults: an eGFR the
// system stored (marked in BioResults.Authorised) is worked out again from the
// creatinine now stored, as CheckEGFR stores it (not printed, so the corrected
// report goes out again); with no value to work out it is deleted and its
// request put back, so that the next creatinine brings it back; a requested
// eGFR not yet stored is stored. An eGFR typed in is the user's and stays.
// Raises on a database failure.
void FollowCreatinine(db::Connection& c, qint64 sample);
// True for the codes of the creatinine the automatic eGFR is worked out from.
bool IsEgfrCreatinine(const QString& code);

// The Gest. PCR: dividend x 1000 / divisor, rounded to two decimals (halves to
// even); nothing for a divisor of 0.
std::optional<QString> CalculateGPCR(const QString& divisor, const QString& dividend);
// Stores the Gest. PCR of "123" over "691" when it was requested and is not yet
// among the results, as CheckEGFR. True when it was stored.
bool CheckGPCR(BIEResults* results, qint64 sample);

// The free/total PSA ratio ("FPR" of "FPS" over "PSA") of a department
// ("Bio", "Imm", "End"), stored through BIEResults::Save when the sample holds
// no ratio yet (a stored ratio of any value counts), and added to the collection.
void CheckCalcPSA(BIEResults* results, qint64 sample);
void CheckCalcIPSA(BIEResults* results, qint64 sample);
void CheckCalcEPSA(BIEResults* results, qint64 sample);
// The cholesterol/HDL ratio of the codes of the options, likewise.
void CheckCholHDL(BIEResults* results, qint64 sample);

// The associated-glucose link of sample n of the named patient: the
// neighbouring sample it leads to and its caption ("Associated Glucose 124" /
// "Associated Results 124"); sample 0 and "" when there is none.
struct AssociatedSample {
    qint64 sample = 0;
    QString caption;
};
AssociatedSample CheckAssGlucose(const BIEResults* results, qint64 sample, const QString& patientName);

// Copies the biochemistry results chosen on a transfer screen, each as the
// screen listed it (its code, its result as stored and valid), into the
// immunology or endocrinology results (a repeat when the sample already has a
// result of that code); endocrinology copies carry the frozen range into
// EndDefIndex. All the rows in one transaction, each only while the sample's
// biochemistry row still holds the value listed and is still valid: one
// changed, withdrawn or deleted at another workstation meanwhile raises
// db::ChangedElsewhere on BioResults naming its code, and nothing is copied.
// Raises db::SqlError on a failure (nothing copied either).
void CopyBioToImm(qint64 sample, const QList<ShownResult>& shown);
void CopyBioToEnd(qint64 sample, const QList<ShownResult>& shown);

} // namespace qv
