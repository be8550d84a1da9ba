#pragma once
// The screens the result viewer opens that are built elsewhere: the
// department's cumulative history and the haematology analyser graphs. Filled
// at start-up (src/app/ScreenTable<Area>.cpp); a door left unset opens nothing and
// its button is disabled.
#include "frame/core/Doors.h"
#include <QString>
#include <array>
#include <functional>

namespace qv::history {

// The patient handed to a cumulative history, as the viewer shows it.
struct CumulativePatient {
    QString chart;
    QString dob;
    QString name;
    QString sex;
};

struct ViewerDoors {
    // By department index: 0 biochemistry, 1 haematology, 2 coagulation,
    // 3 endocrinology, 4 blood gas, 5 immunology; the site the viewer reads.
    static inline DoorRow<void(const CumulativePatient&, int site), 6> cumulative{"ViewerDoors::cumulative"};
    // The analyser graphs of a sample, read on the site the viewer reads.
    static inline Door<void(const QString& sampleID, int site)> haemGraphs{"ViewerDoors::haemGraphs"};
};

} // namespace qv::history
