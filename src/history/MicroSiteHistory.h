#pragma once
// The recent samples of one specimen site from which organisms were grown,
// across all patients, so that a microbiologist sees a cluster of the same
// organism at once. Read from Demographics, MicroSiteDetails and Isolates on
// the working site; nothing is stored.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qv::history {

struct MicroSiteSample {
    qint64 sampleID = 0;    // as stored, offset included
    QString sampleDate;     // "dd/mm/yyyy", with " hh:mm" when the time is not midnight
    QString site;
    QString organisms;      // the names of the sample's isolates, joined with ", "
};

// How many days back the list reaches: option LookbackdaysforMicro (default 90).
int MicroSiteLookbackDays();

// The samples dated on or after the start of the day `lookbackDays` before
// `today` whose site begins with `site`, newest first; a sample without a
// non-blank organism name is left out. `site` is matched literally ("%" and
// "_" are not wildcards).
QList<MicroSiteSample> MicroSiteHistory(const QString& site, int lookbackDays, const QDate& today);

// The patient of a sample as the microbiology report is opened with it
// (date of birth as "dd/mm/yyyy"); nothing when there is no such sample.
struct MicroSitePatient {
    QString chart, name, dob, sex;
};
std::optional<MicroSitePatient> MicroSitePatientOf(qint64 sampleID);

} // namespace qv::history
