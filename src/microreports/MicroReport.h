#pragma once
// The microbiology report of one sample, composed on screen as the printing
// program lays it out: the header (demographics not validated, associated
// samples, current antibiotics, clinical details), the RSV, urine or faeces,
// antigen and fungal, fluid and CSF sections, the two-column culture and
// susceptibility block and the comments. Read only: Demographics,
// MicroSiteDetails, Lists ("SI"), AssociatedIDs, Urine, IQ200, Faeces,
// FaecalRequests, UrineRequests, GenericResults, PrintValidLog, Observations,
// and for the culture block Isolates, Organisms, Sensitivities, Antibiotics,
// ABDefinitions, BloodCultureResults, UrineIdent.
// A section that fails is logged and the rest of the report is still written.
#include "microreports/ReportWriter.h"
#include <QDateTime>
#include <QList>
#include <QString>

namespace qv {

// ---- the two-column block ----

// One printed line of the block: Style "BOLD10", "NORMAL10", "TITLE10" or empty.
struct ResultLine {
    QString Style;
    QString Text;
};

// The culture (left, 46 characters and 4 blanks) and susceptibility (right,
// 34 characters) columns. Both start with one empty line, so the block always
// begins with an empty line; sections only append.
struct ResultLines {
    QList<ResultLine> CultureLines{ResultLine{}};
    QList<ResultLine> SusceptibilityLines{ResultLine{}};
};

// Writes the two columns side by side, the shorter one filled out with empty lines.
void PrintResultLines(ReportWriter& w, ResultLines& lines);

// ---- the report ----

struct MicroReport {
    QList<ReportRun> runs;
    QString clinicalDetails; // empty when the report is empty
    QString plainText() const { return PlainText(runs); }
};

// The report of a stored number (typed number plus MICROOFFSET). Empty when
// the sample has no site, or its site is not one of the specimen sites (list
// "SI", the whole text in any case).
MicroReport ComposeMicroReport(qint64 stored);

// The sections, each written into w (for the composition above and its tests).
void FillAssIDs(ReportWriter& w, qint64 stored);
void FillRSVReport(ReportWriter& w, qint64 stored);
void FillMicroscopy(ReportWriter& w, qint64 stored);
bool FillIQ200(ReportWriter& w, qint64 stored);
void FillFaeces(ReportWriter& w, qint64 stored);
void FillFungalKOHReport(ReportWriter& w, qint64 stored);
void FillFluidReport(ReportWriter& w, qint64 stored, const QString& site);
void GetPrintLineComments(ReportWriter& w, qint64 stored, const QString& discipline);

// ---- the patient's samples ----

// The patient as the caller sets it; an empty chart, sex or date of birth
// matches only samples where that is empty or null too.
struct MicroReportPatient {
    QString name, chart, dob, sex;
};

struct MicroReportSample {
    qint64 stored = 0;
    QString number;         // the stored number less MICROOFFSET
    QDateTime runDate;      // invalid when null
    QString runDateText;
    QDateTime sampleDate;   // invalid when not a date
    QString sampleDateText; // "dd/MM/yyyy hh:mm", the date alone at midnight, or "Not Specified"
    QString details;
    QString age;
    QString address;
};

// The patient's microbiology samples (stored numbers in the microbiology band
// of DepartmentOffsets: a general, semen, histology or cytology sample is never
// listed), the latest run first (samples without a run date last); one read.
QList<MicroReportSample> MicroReportSamples(const MicroReportPatient& p);

// The site, details and requested tests of one stored number ("" without a site row).
QString LoadOutstandingMicro(qint64 stored);

// Queues the sample's microbiology report ("N", final, one copy, no forced
// printer, the workstation's time) for the printing program. It reuses the
// sample's pending "N" print row that carries no print action; a row held for
// the consultant ("SaveTemp", "PrintSaveFinal") is left alone. Raises on a failure.
void QueueMicroReportPrint(qint64 stored, const QString& ward, const QString& clinician, const QString& gp,
                           const QString& user);

} // namespace qv
