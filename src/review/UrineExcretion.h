#pragma once
// 24-hour urine excretion: the concentrations of a timed urine collection
// turned into the amounts excreted over the collection (volume in litres times
// concentration) for nine analytes, and the nitrogen excreted, worked out from
// the urea. Loads a sample's patient, concentrations, volume and collection
// period; stores typed concentrations, the amounts and the volume as
// biochemistry results of the sample (BioResults, BioRepeats once the sample
// has a result of the code) and queues the sample's biochemistry report ("B").
//
// The codes are options, a row's concentration code (BIOCODEFORU...) and its
// amount code (BIOCODEFOR24U...); the volume is stored under BIOCODEFOR24VOL;
// the collection period is the result of code "887". The nitrogen has no code
// and is never stored. An empty code option matches and stores nothing.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

namespace qv::review {

// Rows 0 to 8 are the analytes ("Creatinine" ... "T. Prot"), row 9 the nitrogen.
inline constexpr int kUrineAnalytes = 9;
inline constexpr int kUrineRows = 10;
inline constexpr int kNitrogenRow = 9;
// The code of the collection period's result, in hours.
inline const QString kUrineHoursCode = QStringLiteral("887");

// The total volume of a timed collection as typed, in mL: only a plain number
// ("1500", "1500.5", "1500 mL") counts; any other text reads 0, so nothing is
// worked out or stored from it. Read by its leading number, "1,500" would be 1 mL and
// "1.500,0" 1.5, giving amounts a thousand times too small beside the box.
double timedVolume(const QString& text);

QString urineRowLabel(int row);
// The amount code of a row given as text ("0" to "8"); "" for any other.
QString GetCode(const QString& row);
// The concentration code of a row given as text; "" for any other.
QString GetCodeUrine(const QString& row);
// Units of the first BioTestDefinitions row of the code; "" without one.
QString BioUnitsFor(const QString& code);

// The display format of a number of decimals: 0 "####0   ", 1 "####0.0 ",
// 2 "####0.00", 3 "###0.000"; any other keeps `previous`.
QString urineFormatFor(int decimals, const QString& previous);

// A row's concentration: the text on show, and whether it came from a stored
// result (then it is locked, and the row's amount is shown in `format`).
struct UrineConcentration {
    QString text;
    bool stored = false;
    QString format;
};
using UrineConcentrations = std::array<UrineConcentration, kUrineAnalytes>;

struct UrineSample {
    qint64 sampleId = 0;
    QString chart, name, dob, runDate; // dates dd/mm/yyyy; empty without Demographics
    QString runTime;                   // of the last concentration loaded, dd/mm/yy hh:mm
    QString volume;                    // the stored volume; empty without one
    QString hours;                     // the stored period; empty without one
    UrineConcentrations rows;
};
// The sample's patient and its biochemistry results (BIEResults::Load), each
// concentration formatted by its test's decimals. Raises on a failure of the
// patient's read.
UrineSample loadUrineSample(qint64 sampleId);

// The amounts on show, rows 0 to 9.
using UrineAmounts = std::array<QString, kUrineRows>;
// Each row whose concentration is above 0: volume / 1000 x concentration, in
// the row's format for a stored concentration, else in full; the nitrogen the
// urea amount x 0.028 ("0.0"). Every amount empty when the volume or the hours
// read 0 (the hours only gate: they do not enter the amounts). Values are read
// by their leading numbers ("<5" reads 0), the volume only as a plain number
// (timedVolume).
UrineAmounts calculateUrine(const UrineConcentrations& rows, const QString& volume, const QString& hours);

struct UrineSave {
    qint64 sampleId = 0;
    UrineConcentrations rows; // typed rows are those not stored
    UrineAmounts amounts;
    QString volume;
    QString userCode;
};
// What a save stored.
struct UrineSaved {
    int results = 0;
    int repeats = 0;
    std::array<bool, kUrineAnalytes> locked{}; // rows typed before the save, now locked
};
// In one transaction, each as a new row with SampleType "U", the units of its
// code, RunDate today, RunTime now and Operator the user's code:
//  - each typed concentration whose code the sample has no result of yet (a
//    stored result of the code is left as it is);
//  - each amount of rows 0 to 8 under its amount code, and the volume, when it
//    reads above 0, under BIOCODEFOR24VOL: to BioResults when the sample has
//    no result of the code, else to BioRepeats.
// Raises on a failure (nothing stored then).
UrineSaved saveUrineResults(const UrineSave& save, const QDateTime& now);

// The one sentence of a save refused because the sample's concentrations were
// changed at another workstation after they were read (`changed`: the rows'
// labels), said once the screen shows the sample as stored: `replaced` are the
// rows typed here that now show the value stored there, `typingKept` whether
// other typing is still on the screen.
QString urineRefusalText(qint64 sampleId, const QStringList& changed, const QStringList& replaced, bool typingKept);

// Queues the sample's biochemistry report ("B"): a pending print row of the
// sample and letter taken over, the user as initiator, no forced printer.
void queueUrineReport(qint64 sampleId, const QString& user);

} // namespace qv::review
