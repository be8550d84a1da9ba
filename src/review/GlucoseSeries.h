#pragma once
// Glucose tolerance tests and glucose series: one patient's samples of one day,
// a fasting sample and up to three timed ones, each an ordinary biochemistry
// sample whose glucose result carries one of the eight series codes (options
// BIOCODEFORFASTGLUCOSE, BIOCODEFORGLUCOSE1..3 and their plasma twins ending in
// "P"). Finds the sets by run date or by name, reads one set, and queues the
// combined report that the printing program composes.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::review {

// The codes of each point, fasting first, then points 1 to 3: the serum code
// and the plasma code, empty options left out.
QList<QStringList> glucosePointCodes();
// Every series code of the four points.
QStringList glucoseSeriesCodes();

// One patient as the run-date list tells patients apart: by name, and by date of
// birth when it is known. A patient without one is never matched to a namesake
// who has one; two of them are told apart by their chart numbers.
struct GlucosePatient {
    QString name;
    std::optional<QDate> dob;
    QString chart; // only used when the date of birth is not known

    bool operator==(const GlucosePatient& o) const;
};

// The patient details shown beside a set.
struct GlucoseDetails {
    QString name, chart, dob, age, sex, addr0, addr1, clinician, ward, gp;
};

// A row of the set's results: the sample, when it was taken, the result
// ("0.0" for a number, a text as stored) and, on the run-date screen, the first
// letter of a number's interpretation ("H", "L", "*" or a blank); a text
// result beyond the measuring range is marked as the abnormal list marks it
// (">27.8" "H", "<1.1" "L" when the low limit is above 0), any other text has
// none.
struct GlucoseResultRow {
    QString sampleId;
    QString taken;
    QString result;
    QString flag;
};

struct GlucoseSet {
    std::optional<GlucoseDetails> details; // none when no sample qualifies
    QList<GlucoseResultRow> rows;
};

// The patients whose samples run on the day carry at least two series results
// between them (results are counted, so one sample with two points lists its
// patient), in the order first read. Raises on a database failure.
QList<GlucosePatient> glucosePatientsOfDay(const QDate& day);

// The patient's set of the day: for each point in order, the first sample of the
// patient with a result of that point, its serum or plasma results of the point.
GlucoseSet glucoseSetOfDay(const GlucosePatient& patient, const QDate& day);

// A patient-day found by name.
struct GlucoseNameDay {
    QString name;
    QDate runDate;
};

// The names starting with the typed text (any case) and their run days in the
// period (both days included), newest day first, where at least two samples of
// that name and day carry a series result of the same run date.
QList<GlucoseNameDay> glucoseDaysByName(const QString& typed, const QDate& from, const QDate& to);

// The samples of the name and day in the order they were taken, one without a
// time taken first; the details of the first; a row per sample with a series
// result of that run date (its first in point order). No details when the name has no sample that day.
GlucoseSet glucoseSetByName(const GlucoseNameDay& day);

// Queues the report of the set whose first sample is given: letter "G" for the
// glucose tolerance report, "S" for the series. The sample's ward, clinician and
// GP go with it and the user as the initiator; a pending print row of the sample
// and letter is taken over, and no print time is set. Raises on a failure.
void queueGlucoseReport(qint64 sampleId, const QString& letter, const QString& user);

} // namespace qv::review
