#pragma once
// Sites that some screens treat in their own way (layout, look-ups). Each role
// ("Brenlow", "Dranwick", "Velmoor") names a site of the installation: the
// installation setting "Site" + role (section [Installation]) holds that
// site's name, and the role's own name when not set. The working site plays a
// role when its name (HospName(0)) equals the role's site name, compared in
// upper case.
#include <QString>

namespace qv {

// The name of the site that plays the role.
QString SiteNameForRole(const QString& role);
// True when the working site plays the role.
bool SiteIs(const QString& role);

// The hospital a patient-administration feed entity code stands for: the
// installation setting "Entity" + code, else the shipped table ("01"
// Dranwick, "02" Velmore, "03" and "QMOS" Brenlow); empty for any other code.
QString HospitalForEntity(const QString& entity);

} // namespace qv
