#pragma once
// Referred tests after the dictionary: ordering them for a sample (one
// ExtResults row per sample and test, with a request for the referral
// laboratory's messaging link in QuillonRequests or for the Biomnis interface
// in BiomnisRequests when the laboratory is linked through the Lists types
// "QlnEnableLabs" or "BiomnisEnableLabs", and a referral form "X" in the print
// queue with option ExtPrintRequests), the batch of tests still without a
// result, the tests whose result has not come back, and the reports the link
// returned (QuillonResults, EResults). Every order write is insert-if-absent.
// Of several definitions of one name, the one with the lowest EntryNum serves.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::orders {

inline const QString AllDepartments = QStringLiteral("All Departments");

// The order screen's departments: microbiology ones for a "Micro" caller,
// else "All Departments" and the others, alphabetically.
QStringList ReferralDepartments(const QString& callerDepartment);
// The names in use of a department (every department for "All Departments"), by name; blanks left out.
QStringList ReferralTestNames(const QString& department);
// The panels of a department ("All Departments": every one but microbiology's), by name.
QStringList ReferralPanels(const QString& department);

struct ReferralDefinition {
    QString name, sampleType, sendTo, department, comment, qlnCode, biomnisCode;
};
std::optional<ReferralDefinition> FindReferralDefinition(const QString& name, bool inUseOnly);
// The panel's tests that have a definition in use in the department.
QList<ReferralDefinition> ReferralPanelTests(const QString& panel, const QString& department);

// A row of the order grid.
struct ReferralRow {
    QString name, sampleType, sendTo, department;
};
// The sample's saved orders (no sample type), in order of entry.
QList<ReferralRow> SavedReferrals(qint64 sampleId);

// The sample's date with its time, or 00:01 when the time is not a time.
QDateTime ReferralSampleDateTime(const QString& sampleDate, const QString& sampleTime);

struct ReferralOrder {
    qint64 sampleId = 0;
    QString sampleDate, sampleTime, clinDetails, ward, clinician, gp;
    QList<ReferralRow> rows; // in grid order
};
// Writes the order in one transaction: the link requests, the ExtResults rows
// (OrderList = grid row) and, with ExtPrintRequests 1, the "X" print request.
void PlaceReferralOrder(const ReferralOrder& order);

// ---- the batch of tests without a result

struct BatchRow {
    qint64 sampleId = 0;
    QString name, chart, analyte, sendTo;
};
// At most 50, by sample number, of samples with a Demographics row.
QList<BatchRow> ReferralBatch();
struct BatchResult {
    qint64 sampleId = 0;
    QString analyte, result;
    QString previous{}; // the result the screen itself stored earlier ("" for none)
};
// Stores each result with today's date, the user and the time, in one
// transaction, on a test still holding the previous result (none, or the
// one this batch stored): a result stored meanwhile (or the test's row gone)
// raises db::ChangedElsewhere and nothing is stored.
void SaveBatchResults(const QList<BatchResult>& results);

// ---- tests whose result has not come back

struct OutstandingReferral {
    qint64 sampleId = 0;
    QString patient, test, sentTo;
    QDateTime sent;
};
// Sent from one day to another, both whole days; by sent date and sample.
QList<OutstandingReferral> OutstandingReferrals(const QDate& from, const QDate& to);

// ---- reports returned by the link

struct ReferralReport {
    bool hasPatient = false;
    QString sampleId, name, dob, sex;
    struct Message {
        QDateTime time;
        QString request, result;
    };
    QList<Message> messages;
    struct Test {
        QString analyte, result, units;
    };
    QList<Test> tests;
};
ReferralReport LoadReferralReport(qint64 sampleId);
// "Male", "Female", "Unknown" or "Not Given".
QString ReportSexText(const QString& sex);

} // namespace qv::orders
