#pragma once
// Microbiology work counted per sample site (`MicroSiteDetails.Site`) over a
// range of run dates: the statistics screen's samples from GPs and from wards,
// and the site count's samples of every site. Read from Demographics and
// MicroSiteDetails; nothing is written and the counts are never stored.
#include <QDate>
#include <QList>
#include <QString>

namespace qv {

// One site of the statistics: its samples from GPs (ward "GP", any case) and
// from every other named ward. Samples without a ward count in neither.
struct SiteStatisticsRow {
    QString Site;
    qint64 GP = 0;
    qint64 Wards = 0;
    qint64 total() const { return GP + Wards; }
};

// The microbiology offset (option MICROOFFSET, read from the database); 0 when
// it is not set, and then nothing is counted.
qint64 MicroStatisticsOffset();

// The sites with microbiology samples (numbers above the microbiology offset)
// run from `from` to `to`, whole days, in site order (case-blind). Empty when
// the option MICROOFFSET is 0 or not set: without the offset no sample can be
// told to be microbiology. One read of the option, one of the counts; raises on
// a failed read.
QList<SiteStatisticsRow> MicroSiteStatistics(const QDate& from, const QDate& to);

// One site of the site count and its samples.
struct SiteCountRow {
    QString Site;
    qint64 Samples = 0;
};

// Every site that MicroSiteDetails holds (in site order, case-blind; a missing
// site reads as ""), each with its samples run from `from` to `to`, whole days.
// A site is matched as a whole text without regard to case: "Urine_2" is not
// counted with "Urine". Two statements; raises on a failed read.
QList<SiteCountRow> MicroSiteCounts(const QDate& from, const QDate& to);

} // namespace qv
