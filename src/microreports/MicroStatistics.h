#pragma once
// The workload counts of the microbiology bench for a period: urine cultures,
// pregnancy and Red Sub tests per requesting clinician, ward or GP; the faeces
// totals; the fluid antigen and fungal counts; and the list of faeces and
// urine request rows still waiting. Samples are chosen by their run date, the
// From and To days both counted whole. Everything here only reads; a failure
// at the database raises db::SqlError.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

// ---- urine statistics

// The source options, as the screen numbers them.
enum class UrineStatsSource { Clinicians = 0, Wards = 1, GPs = 2 };

// The Demographics column of a source option (Clinician, Ward or GP).
QString UrineStatsColumn(UrineStatsSource source);

struct UrineStatsRow {
    QString source;
    qint64 cultures = 0;  // "C & S"
    qint64 pregnancy = 0; // "Preg"
    qint64 redSub = 0;    // "Red Sub"
};

// The urine samples (site "Urine") run in the period.
qint64 CountUrineSamples(const QDate& from, const QDate& to);

// Told the pass reached and the number of passes, while the counts run.
using StatsProgress = std::function<void(int value, int maximum)>;

// One row per source named on a sample run in the period, in source order,
// with its three counts: distinct urine samples with a sensitivity run in the
// period, urine rows with a pregnancy result and "RedSub" results of samples
// run in the period. Three grouped reads after the sources, whatever their
// number.
QList<UrineStatsRow> CountUrineStats(UrineStatsSource source, const QDate& from, const QDate& to,
                                     const StatsProgress& progress = {});

// The grid rows below the heading: "Total of Below" with the three sums, then
// a row per source; one blank row when there is no source.
QList<QStringList> UrineStatsGridRows(const QList<UrineStatsRow>& rows);

// The rows that "&Remove Blanks" leaves: every row whose three counts read "0"
// goes (the total row too). The grid keeps at least one row below its
// heading, so when every row goes one row is left with its cells emptied.
QList<QStringList> RemoveBlankRows(const QList<QStringList>& rows);

// The printout's date line: both days "dd/mmmm/yyyy" joined by " to ".
QString UrineStatsPeriodLine(const QDate& from, const QDate& to);
// The source as printed: padded with blanks or cut to 29 characters.
QString UrineStatsPrintedSource(const QString& source);

// ---- faeces totals

struct FaecesTotals {
    qint64 total = 0;
    qint64 occultBlood[3] = {0, 0, 0};
    qint64 cDiff = 0;
    qint64 ovaParasites = 0; // once per sample, whichever of OP0-OP2 is filled
    qint64 rota = 0;
    qint64 adeno = 0;
    qint64 crypto = 0;
    qint64 giardia = 0;
    qint64 hPylori = 0;
    qint64 redSub = 0;
    qint64 cultured = 0; // distinct samples with isolates and a faeces row
};

FaecesTotals CountFaecesTotals(const QDate& from, const QDate& to);

// ---- fluid statistics

struct FluidStats {
    qint64 fungalSeen = 0;
    qint64 fungalNotSeen = 0;
    qint64 pneumococcalPositive = 0;
    qint64 pneumococcalNegative = 0;
    qint64 legionellaPositive = 0;
    qint64 legionellaNegative = 0;
};

FluidStats CountFluidStats(const QDate& from, const QDate& to);

// ---- outstanding microbiology requests

struct OutstandingMicroRow {
    qint64 sampleId = 0; // as typed, without the microbiology offset
    QString patientName; // empty for a request without demographics
    QString details;     // "Faeces - ..." or "Urine - ..."
};

// Every faecal request row by sample, then every urine request row by sample.
QList<OutstandingMicroRow> OutstandingMicroRequests();

} // namespace qv
