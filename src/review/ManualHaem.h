#pragma once
// Batch entry of the bench's manual tests for one run date.
//
// The manual haematology tests (ESR, reticulocytes, monospot, ASOT, sickle
// screen, malaria, rheumatoid factor) live on the sample's one HaemResults row
// beside their request flags; the bench types ESR, Retic, IM and ASOT. The
// immunology tests that haematology performs (ImmTestDefinitions with `Haem`
// 1) are requested in ImmRequests and stored as validated ImmResults rows; a
// stored result removes its request and may queue the "J" report.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv::review {

// ---- the manual haematology grid (frmAsot) ----

enum class AsotView { All = 0, Incomplete = 1, Ordered = 2 };

// Grid columns: 0 "Specimen", 1 "Chart", 2 "Name", then the seven tests.
constexpr int AsotFirstTest = 3;
constexpr int AsotColumns = 10;
QStringList asotHeadings();

// The tests the bench may type: ESR, Retic, IM, Asot. Sickledex, Malaria and
// RF are shown only; their results come from elsewhere.
bool asotColumnTakesInput(int column);

// A sample row as shown: the seven test cells hold the stored result when the
// test is requested, "X" when requested without a result, blank otherwise.
struct AsotRow {
    qint64 SampleID = 0;
    QString Chart;
    QString PatName;
    QStringList tests; // seven cells, in column order
    QVariantList stored; // the seven result columns as read
};

// The HaemResults rows of the samples whose Demographics.RunDate is the day,
// by sample, narrowed by the view: "Ordered" any of the seven tests requested,
// "Incomplete" a requested test whose result is missing, blank or "?". One
// statement. Raises on a database failure.
QList<AsotRow> readAsotGrid(const QDate& day, AsotView view);

// Whether a sample's cells may be typed in: it has a HaemResults row that is
// not valid. Raises on a database failure.
bool asotSampleEditable(qint64 SampleID);

// The answer to the input box for a test column, checked: `value` goes into
// the cell, `message` (when not empty) is shown. A refused or cancelled answer
// leaves the cell empty and is no entry (`accepted` false), so the stored
// value stays.
struct AsotAnswer {
    bool accepted = false;
    QString value;
    QString message;
};
AsotAnswer checkAsotAnswer(int column, const QString& answer, bool cancelled);

// One typed cell.
struct AsotEntry {
    qint64 SampleID = 0;
    int column = 0;
    QString value;
    QVariant loaded; // the result column as the list read it
};

// A sample whose typed cells were not saved, and why.
struct AsotNotSaved {
    enum Why { Validated, NoRow };
    qint64 SampleID = 0;
    Why why = Validated;
};

// The refusal of a typed result longer than its column holds (ESR and Retic
// 5 characters): "ESR holds at most 5 characters: 123456 was not entered."
QString asotTooLong(int column, const QString& value);

// "&Save": writes only the typed cells that differ from what the list read,
// each only over the value read, in one transaction: ESR into `ESR`
// (5 characters), Retic into `RetA` (5), IM into `MonoSpot` (1), Asot into
// `tASOt` (1). Each changed sample's row is copied into ArcHaemResults first;
// a sample without a row, or validated since the list was read, is skipped
// and named in `notSaved`. Returns the samples written. A value longer than
// its column is refused (raises) before anything is written, never stored
// cut. A result changed at another workstation meanwhile raises
// db::ChangedElsewhere; any failure writes nothing.
QList<qint64> saveAsotEntries(const QList<AsotEntry>& entries, QList<AsotNotSaved>* notSaved = nullptr);
// What the screen says of the samples not saved, one line each.
QString asotNotSavedMessage(const QList<AsotNotSaved>& notSaved);

// ---- the haematology immunology grid (frmHaemImm) ----

// Grid columns: 0 "Specimen", 1 "Chart", 2 "Name", 3 "Ward", 4 "Gp",
// 5 "Clinician", then one per test.
constexpr int HaemImmFirstTest = 6;
QStringList haemImmFixedHeadings();

struct HaemImmTest {
    QString ShortName;
    QString Code;
};

// Every in-use immunology test marked for haematology, one per short name, in
// `PrintPriority` order, with its code (ICodeForShortName); a short name
// without an in-use code is left out. Raises on a database failure.
QList<HaemImmTest> readHaemImmTests();

struct HaemImmRow {
    qint64 SampleID = 0;
    QString Chart;
    QString PatName;
    QString Ward;
    QString GP;
    QString Clinician;
    QStringList requested; // the codes of the tests requested
    QStringList validated; // those whose stored result was validated when read
};

// The samples of the day (Demographics.RunDate) with a request of one of the
// tests, by sample. One statement. Raises on a database failure.
QList<HaemImmRow> readHaemImmGrid(const QDate& day, const QList<HaemImmTest>& tests);

// "Positive"/"Negative" for P and N (either case), else the text with the key
// appended. Backspace is left to the box.
QString haemImmKey(const QString& text, const QString& key);

// One sample's typed results, with its sources for the report request.
struct HaemImmEntry {
    qint64 SampleID = 0;
    QString Ward;
    QString GP;
    QString Clinician;
    QList<QPair<QString, QString>> results; // code, typed text (empty ones are passed over)
    QStringList validated; // the codes listed with a validated stored result
};

// "&Save" and "Save  && &Print", in one transaction: per result the request
// deleted and the ImmResults row of the sample and code added or overwritten
// (`Result`, `SampleType` "S", `Valid` 1, `Printed` 0, `HealthLink` 0, run
// date and time now, `Units` of the test, `Operator` the user's code). With
// `print`, one "J" print row per sample that had a result (a pending print row
// reused, never a fax row), the user's name as initiator, the forced printer
// (empty for automatic). Returns the results stored. Raises on a failure
// (nothing is written then). A result validated at another workstation since
// the list was read is not written over: it keeps its value and who validated
// it, its request is left, and `keptValidated` gets "sample code"; a result
// listed validated (`validated`) is overwritten as the entry always did.
int saveHaemImmResults(const QList<HaemImmEntry>& entries, bool print, const QString& printer,
                       const QString& userName, const QString& userCode, QStringList* keptValidated = nullptr);
// What the screen says of the results kept validated.
QString haemImmKeptText(const QStringList& kept);

} // namespace qv::review
