#pragma once
// Small helpers shared by every screen, and the checks and conveniences of the
// sample entry screens when a patient's details are typed.
#include <QString>

namespace qv {

// The text with leading and trailing spaces removed (tabs and line breaks stay)
// and every single quote doubled. Kept for texts laid out for printing and for
// callers that build a quoted literal for display; SQL takes bound values.
QString AddTicks(const QString& text) noexcept;

// ---- patient entry checks ----

// True when the details may be saved. Asks or refuses, in this order: no
// sample number ("Must have Lab Number."), no sex (a question; Yes goes back to
// the sex box), no name, no ward, ward "GP" without a GP. Texts are trimmed.
bool EntriesOK(const QString& SampleID, const QString& Name, const QString& Sex, const QString& Ward,
               const QString& GP);

// When the name box loses the focus: the name loses its commas and takes
// proper case; a name without a forename that tells the sex clears the sex.
// With option EnableSexNamesLookup on, a forename stored in SexNames sets the
// sex ("Male", "Female"); an unknown forename is stored with the sex typed.
void NameLostFocus(QString& Name, QString& Sex);

// When the sex box loses the focus: with option EnableSexNamesLookup on, the
// forename of the name is stored with the sex ("M" or "F"), replacing an
// earlier one.
void SexLostFocus(const QString& Sex, const QString& Name);

// Whether a typed hospital number is a chart number ("CHART") or a casualty
// number ("AandE") in the patient-administration feed; "" when it is neither.
// When several rows match, frmDemogCheck lets the user choose (or choose none).
QString CheckDemographics(const QString& id);

// The feed's rows for a typed number, as CheckDemographics weighs them.
// Raises (into the caller's trap) when the read fails.
struct DemogMatch {
    bool matched = false;
    QString name;    // proper case
    QString address; // first and second lines, proper case
    QString dob;     // dd/MM/yyyy, "" when unknown
};
struct DemogMatches {
    DemogMatch chart;
    DemogMatch aandE;
    int rows = 0; // every row read, of both columns
};
DemogMatches FindDemographicMatches(const QString& id);

} // namespace qv
