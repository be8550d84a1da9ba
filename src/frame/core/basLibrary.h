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

// When the name box loses the focus: the name loses its commas and takes
// proper case; a name without a forename that tells the sex clears the sex.
// With option EnableSexNamesLookup on, a forename stored in SexNames sets the
// sex ("Male", "Female"); an unknown forename is stored with the sex typed.
void NameLostFocus(QString& Name, QString& Sex);

// When the sex box loses the focus: with option EnableSexNamesLookup on, the
// forename of the name is stored with the sex ("M" or "F"), replacing an
// earlier one.
void SexLostFocus(const QString& Sex, const QString& Name);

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
