#pragma once
// Name-and-value results of a microbiology sample (GenericResults: one row per
// sample and test name; an empty result deletes the row), the fluid chemistry
// ordered from the general laboratory under an in-house number, the fluid
// site list and the samples per site.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qv::micro {

// ---- GenericResults ----

// The sample's results by test name (rows with a result).
QHash<QString, QString> LoadGenericResults(qint64 stored);
// Stores the result (untrimmed) with the user, or deletes the row when the
// trimmed result is empty.
void SaveGenericResult(qint64 stored, const QString& testName, const QString& result, const QString& user);
// Saves several results in one transaction.
void SaveGenericResults(qint64 stored, const QList<QPair<QString, QString>>& results, const QString& user);
// A result as the screen loaded it (none: no row with a result) and as it
// would store it now.
struct GenericResultEdit {
    QString testName;
    std::optional<QString> loaded; // as read, untrimmed
    QString now;
};
// Writes the results that differ from those loaded, each only while its row
// still holds the value loaded (an emptied one deletes its row, a new one is
// added only while none is stored), stamping the user on the rows written;
// in one transaction. Raises db::ChangedElsewhere naming the tests changed
// at another workstation meanwhile; nothing is then kept.
void SaveChangedGenericResults(qint64 stored, const QList<GenericResultEdit>& edits, const QString& user);
// Inside a validation's transaction: each named result still as loaded
// (`loaded`; none: no row with a result), the rows held to the transaction's
// end; else db::ChangedElsewhere naming the tests changed. What is validated
// is what was shown.
void CheckGenericResultsAsRead(qint64 stored, const QList<GenericResultEdit>& shown);
// Who saved the fluid results: the user of the first fluid or CSF row that
// has one (a save stamps only the rows it changed).
QString FluidSavedBy(qint64 stored);
// Who saved a named result ("RedSub", "RSV").
QString GenericSavedBy(qint64 stored, const QString& testName);

// A chemistry value as shown: a number below 1 as "0.0##", anything else as stored.
QString ChemistryDisplay(const QString& stored);
// The click cycles of the fluids tab: the next value, any other text to empty.
QString NextAntigen(const QString& current);  // "", Negative, Positive
QString NextBATResult(const QString& current); // "", Positive, Negative, Inclusive, No Sample Received

// ---- in-house chemistry ----

inline constexpr int InHouseTestCount = 8;
// The long names of the order boxes (glucose ... CSF protein) and their sample types.
const QStringList& InHouseLongNames();
QString InHouseSampleType(int box);

struct InHouseOrder {
    QString inHouseSID;
    std::array<bool, InHouseTestCount> tests{};
    bool any() const;
};
// The sample's order log; nothing without one.
std::optional<InHouseOrder> LoadInHouseOrder(qint64 stored);
// The typed in-house number when it can be a general-laboratory sample (a
// whole number above 0, below the microbiology offset when one is set).
std::optional<qint64> InHouseNumber(const QString& typed);
// The in-house sample's demographics belong to another patient than the
// microbiology sample's (chart, or name and date of birth, differ).
bool InHouseHoldsOtherPatient(qint64 stored, qint64 inHouse);
// Places the order in one transaction: the unprogrammed requests of the eight
// fluid tests of the in-house sample replaced by one per ticked box, the
// patient copied to the in-house sample ("Micro Lab" as ward, clinician, GP
// and address), the log row written.
void PlaceInHouseOrder(qint64 stored, qint64 inHouse, const InHouseOrder& order, const QString& user,
                       const QDateTime& now);
// The validated biochemistry results of the in-house sample by long name,
// for the eight fluid tests.
QHash<QString, QString> InHouseResults(qint64 inHouse);

// ---- fluid sites and samples per site ----

QStringList FluidSites();
// The specimen sites that are not fluid sites.
QStringList KnownNonFluidSites();
// The site becomes a fluid site (its "SI" code copied); false when the site no longer exists.
bool AddFluidSite(const QString& text);
void RemoveFluidSite(const QString& text);
// Samples per site run between the two days (whole days), sites in list order;
// sites without samples are left out.
QList<QPair<QString, qint64>> SamplesPerSite(const QDate& from, const QDate& to);

} // namespace qv::micro
