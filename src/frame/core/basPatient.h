#pragma once
// Patient look-up in the patient-administration feed (PatientIFs, written by
// an outside program and only read here) and in the patient's earlier samples
// (Demographics), by chart number or by accident-and-emergency number.
//
// A sample screen is filled from them by frame/widgets/PatientLookup.h.
#include <QDateTime>
#include <QString>
#include <optional>

namespace qv {

// One patient as a source gives it (texts as stored; DoB "dd/mm/yyyy" or "").
struct FoundPatient {
    enum class Source { None, Feed, Sample };
    Source source = Source::None;
    QString Chart, AandE, PatName, Sex, DoB, Age;
    QString Addr0, Addr1, Ward, Clinician, GP, Entity;
    qint64 SampleID = 0;       // the earlier sample (Source::Sample)
    std::optional<bool> RooH;  // the earlier sample's routine flag
    bool bothKnown = false;    // the other source knows the patient too
};

// The patient of a chart number. feedOnly: the feed's newest row of the chart,
// nothing when the feed has none. Otherwise the newer of the feed's newest row
// and the chart's latest sample (the feed when its last amendment falls in a
// later minute than the creation of the chart's newest sample row); a blank
// patient (Source::None) when neither knows the chart. Nothing, unasked, for a
// chart longer than ChartWidth.
std::optional<FoundPatient> FindPatientByChart(const QString& chart, bool feedOnly);

// The hospital of the chart's newest sample that names one; "" when none does
// (and, unasked, for a chart longer than ChartWidth).
QString HospitalOfChart(const QString& chart);

// The patient of an A and E number: the feed's newest row or the latest
// sample (newest run date), the sample when the feed's last amendment falls in
// an earlier clock hour than the sample's demographics were saved; Source::None
// when neither knows the number, and unasked for one longer than AandEWidth.
FoundPatient FindPatientByAandE(const QString& aande);

// The option EnableiPMSChart as a truth value (a number, non-zero true, or
// True/False); raises qv::Error for any other text.
bool EnableiPMSChartOption();

} // namespace qv
