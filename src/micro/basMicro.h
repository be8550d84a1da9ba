#pragma once
// Microbiology procedures shared by several screens (the sample screen, the
// order and log-in screens, the validate-all screen, the report): each is one
// read or write on the working site; none keeps state between calls, and a
// database failure raises db::SqlError for the caller's error trap.
#include <QString>

namespace qv {

// The value of a coloured result stored as "value|fore|back", trimmed.
QString LeftOfBar(const QString& text);

// True when the site is a fluid site (Lists type "FF").
bool IsFluid(const QString& site);

// True when the table holds a row of the stored sample number. The table is
// one of the microbiology result tables (Urine, Faeces, Isolates,
// Sensitivities, UrineIdent, GenericResults, BloodCultureResults,
// FaecesWorksheet, MicroSiteDetails, Demographics); any other name raises
// before anything is read.
bool IsAnyRecordPresent(const QString& table, qint64 sampleId);

// The first write of a sample's site from the order and log-in screens: sets
// the site, details and user of the sample's MicroSiteDetails row, or adds the
// row; the patient's current antibiotics stay as they are. The caller passes
// the stored number.
void SaveInitialMicroSiteDetails(const QString& site, qint64 sampleId, const QString& siteDetails,
                                 const QString& user);

// The sample's site, trimmed and upper-cased; empty without a row.
QString GetMicroSite(qint64 sampleId);

// Orders the sample (the typed number, without the offset) on the Observa
// blood-culture instrument: a sample already queued has every one of its rows
// set back to not taken with the server's time; otherwise one row is added.
// A number of 0 orders nothing.
void OrderOnObserva(const QString& typedSampleId);

// True when the typed number has an Observa order row.
bool IsObservaOrdered(const QString& typedSampleId);

// The marks of the sample screen's buttons, by the stored number: results
// from an outside laboratory, report copies to send, and patient notes.
bool HasExternalResults(qint64 sampleId);
bool HasCopies(qint64 sampleId);
bool HasNotePad(qint64 sampleId);

// The marks of the sample screen's buttons after a load, in one read: each as
// HasExternalResults, CheckPhoneLog, HasCopies and HasNotePad answer it.
struct SampleButtonMarks {
    bool externals = false, phoned = false, copies = false, notePad = false;
};
SampleButtonMarks LoadSampleButtonMarks(qint64 sampleId);

} // namespace qv
