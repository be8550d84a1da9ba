#pragma once
// The all-department result viewer without its screen: which site a sample is
// read from, the patient's samples and the walk through them, the cumulative
// histories worth offering, the haematology panel, the biochemistry,
// immunology, endocrinology, blood gas and coagulation lists, and the print
// and fax requests that send a department's report out again.
//
// Nothing is kept between calls: every move of the walk reads afresh. Flags
// are worked out here and never stored.
#include "results/ResultSupport.h"
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qv::history {

// ---- site and patient ----

// The connected site whose name is `hospital`; the working site (0) when none is.
int ViewerSiteFor(const QString& hospital);

// The patient as the opener handed it over (labels of the viewer).
struct ViewerPatient {
    QString chart;  // may be blank
    QString name;
    QString dob;    // as shown; blank: the patient has no date of birth
};

// The departments by index: 0 biochemistry, 1 haematology, 2 coagulation,
// 3 endocrinology, 4 blood gas, 5 immunology.
enum ViewerDept { VdBio = 0, VdHaem = 1, VdCoag = 2, VdEnd = 3, VdBga = 4, VdImm = 5, ViewerDeptCount = 6 };

// One sample of the patient with its demographics as the viewer shows them.
struct ViewerSample {
    qint64 SampleID = 0;
    QString name;
    QString dob;        // "dd/mmm/yyyy", blank when none
    QString age;        // as stored, else the age at the run date
    QString runDate;    // "dd/mmm/yyyy"
    QString timeTaken;  // "dd/mm/yy hh:mm", "Not Specified" when there is no time
    QString ward, gp, clinician, hospital;
    QString sex;        // "Male", "Female" or blank
    QString sexStored;  // as stored
    QString address;    // Addr0, a space, Addr1
    bool fasting = false;
    QDate sampleDate;   // the day the sample was taken (invalid when none)
    results::Patient patient; // age and sex for reading its results (the lists below)
    // Per department (ViewerDept), whether the sample has results there, read
    // with the list: the lists of a department without any are not read.
    std::array<bool, ViewerDeptCount> holds{};
};

// The patient's samples on a site, oldest first (sample date, then number): by
// chart, name and date of birth, or by name and date of birth when the chart
// is blank; a blank date of birth finds the samples without one.
QList<ViewerSample> PatientSamples(int site, const ViewerPatient& patient);

// "Most Recent Record.", "Earliest Record." or "Record n of m".
QString RecordText(int position, int total);

// Per department, whether the patient has two or more samples with results
// there (a cumulative history is worth opening); nothing for immunology and
// endocrinology while their department option is off.
// Taken from the patient's samples as PatientSamples reads them.
std::array<std::optional<bool>, ViewerDeptCount> CumulativeOffered(const QList<ViewerSample>& samples);

// ---- haematology ----

// The flag of a haematology value: "X" implausible, "H", "L", or "" (blank
// value, no definition, within range). The number compared is the value, or
// the number after ">" when it holds one.
QString ViewerHaemFlag(const QString& value, const QString& analyte, const QString& sex, const QString& dob,
                       int site, const QDate& sampleDate);

struct HaemBox {
    QString value;
    QString flag;      // as ViewerHaemFlag
    bool coloured = false;
};

struct HaemPanel {
    bool found = false;          // the sample has a row (valid, for the users who see only those)
    bool valid = false;
    bool graphs = false;         // the analyser's curves or, on an ADVIA, the picture are stored
    QMap<QString, HaemBox> boxes;    // by box name (tWBC, tNeutA, ...): coloured ones
    QMap<QString, QString> texts;    // by control name (tHypo, lesr, lmonospot, ...): shown as they are
    bool manual = false;             // a manual differential recorded for printing
    QList<QStringList> manualRows;   // fifteen rows: cell, percentage, count
};

// The sample's haematology on a site; validOnly for the users who may see
// validated results only. Flags for the patient's sex and date of birth at
// the sample date (today when invalid).
HaemPanel LoadViewerHaem(int site, qint64 SampleID, bool validOnly, const QString& sex, const QString& dob,
                         const QDate& sampleDate, const ViewerSample* shown = nullptr);

// ---- the lists ----

struct ListRow {
    QStringList cells;
    QString flag;    // trimmed: "Low"/"High" (bio, imm, end), "H"/"L"/"X" (blood gas, coagulation H/L)
    // The test's short name, shown where its full name (the first cell) does
    // not fit the list, so that no two tests of one panel read alike; empty
    // where the first cell is already the short name.
    QString shortName;
};

struct DeptList {
    bool any = false;         // the sample has results of the department (Print, Fax, Export)
    QList<ListRow> rows;
    QStringList runTimes;     // blood gas: the run time of every shown result
};

// What the user's group may see: validated results only.
bool ValidatedOnly(const QString& group);

// shown: the sample's row of the sample list when it is the one shown: its
// patient context is used, and a department it holds nothing of is not read
// (the list is empty, as read). Without it the sample's patient is read.
DeptList BioList(int site, qint64 SampleID, bool validOnly, bool secretary, const QString& runDate,
                 const ViewerSample* shown = nullptr);
DeptList ImmList(int site, qint64 SampleID, bool validOnly, bool secretary, const QString& runDate,
                 const ViewerSample* shown = nullptr);
DeptList EndList(int site, qint64 SampleID, bool validOnly, const QString& runDate, const ViewerSample* shown = nullptr);
DeptList BgaList(int site, qint64 SampleID, const ViewerSample* shown = nullptr);
DeptList CoagList(int site, qint64 SampleID, bool validOnly, const QString& dob, const QString& runDate,
                  const QString& sex, const ViewerSample* shown = nullptr);

// A numeric result in its print format: 0 "0", 1 "0.0", 2 "0.00", else "0.000";
// anything else as stored.
QString ViewerResultText(const QString& result, int printFormat);

// ---- print and fax ----

// The sources of the request, from the sample's row on its site.
struct ViewerSources {
    QString ward, clinician, gp;
};
ViewerSources SourcesOf(int site, qint64 SampleID);

// The fax number offered: the GP's, else the ward's, of the hospital shown.
QString ViewerFaxNumber(const QString& gp, const QString& ward, const QString& hospital);

// Print: marks the department's results not printed (biochemistry,
// endocrinology, immunology) on the sample's site and queues a print row of
// the department's letter on the working site naming that site, both or
// neither. Returns the letter written.
QString QueueViewerPrint(int index, qint64 SampleID, int site, const QString& printer);

// Fax: with option FAXCOM one combined fax "M" marking nothing; otherwise the
// department's fax (immunology always "J"), marking biochemistry, coagulation,
// endocrinology and immunology results not printed; blood gas marks nothing
// and queues nothing. On the sample's site, in one transaction. Returns the
// letter written ("" when nothing was queued).
QString QueueViewerFax(int index, qint64 SampleID, int site, const QString& faxNumber);

} // namespace qv::history
