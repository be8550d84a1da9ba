#pragma once
// A patient's semen analyses read back: the samples of a patient, the report
// of one sample as a list of formatted runs, its reprint request, and every
// analysis of one patient name.
#include "frame/core/basText.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// The patient as the search row gives it; an empty chart, sex or date of
// birth matches only samples where that is empty too.
struct SemenPatient {
    QString name, chart, dob, sex;
};

struct SemenSampleRow {
    qint64 stored = 0;
    QString number;     // the typed number (stored minus SEMENOFFSET)
    QDateTime runDate;
    QString runDateText;
    QDateTime sampleDate; // invalid when not a date
    QString sampleDateText; // "dd/MM/yyyy hh:mm", the date alone at midnight, or "Not Specified"
    QString age;
    QString address;
};
// The patient's semen samples, newest run first.
QList<SemenSampleRow> SemenSamplesOf(const SemenPatient& p);

QList<ReportRun> SemenReportRuns(qint64 stored);

// The reprint request of a sample ("Z", one copy, final, the time now). When
// no ward, clinician or GP is given, those of the sample's Demographics row.
void QueueSemenReprint(qint64 stored, const QString& ward, const QString& clinician, const QString& gp,
                       const QString& user);

struct SemenHistoryRow {
    QString number, sampleDate, count, volume, consistency;
    QString motility[4]; // progressive, non-progressive, non motile, motile
    QString morphology;
};
// Every analysis of samples with that patient name, highest number first.
QList<SemenHistoryRow> SemenHistory(const QString& name, QString* firstName = nullptr);
// The morphology as the history shows it: result, a space and description.
QString SemenMorphologyText(qint64 stored);

} // namespace qv
