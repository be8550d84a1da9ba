#pragma once
// The patient entry checks that ask the user (the widget-free checks are in
// frame/core/basLibrary.h).
#include <QString>

namespace qv {

// True when the details may be saved. Asks or refuses, in this order: no
// sample number ("Must have Lab Number."), no sex (a question; Yes goes back to
// the sex box), no name, no ward, ward "GP" without a GP. Texts are trimmed.
bool EntriesOK(const QString& SampleID, const QString& Name, const QString& Sex, const QString& Ward,
               const QString& GP);

// Whether a typed hospital number is a chart number ("CHART") or a casualty
// number ("AandE") in the patient-administration feed; "" when it is neither.
// When several rows match, frmDemogCheck lets the user choose (or choose none).
QString CheckDemographics(const QString& id);

} // namespace qv
