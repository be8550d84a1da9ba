#pragma once
// The screens the review screens open that are built elsewhere: the general
// entry screen on a sample, the patient's haematology history and the
// all-department result viewer. Filled at
// start-up (src/app/ScreenTableReview.cpp); a door left unset opens nothing and
// its button is disabled.
#include "frame/core/Doors.h"
#include <QString>
#include <functional>

namespace qv::review {

struct ReviewDoors {
    // The general entry screen loaded with the sample, as if its number had
    // been typed, shown modally.
    static inline Door<void(const QString& sampleID)> editSample{"ReviewDoors::editSample"};
    // The haematology cumulative history of a patient known by name and date of
    // birth only, shown modally.
    static inline Door<void(const QString& name, const QString& dob)> haemHistory{"ReviewDoors::haemHistory"};
    // The all-department result viewer on a sample, its chart and name shown,
    // shown modally.
    static inline Door<void(const QString& chart, const QString& name, const QString& sampleID)>
        viewResults{"ReviewDoors::viewResults"};
};

} // namespace qv::review
