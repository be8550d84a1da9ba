#pragma once
// The screens a marked department cell of the patient search opens. They
// belong to other parts of the program, which fill these in at start-up
// (src/app/ScreenTable<Area>.cpp); a door left unset opens nothing.
#include "frame/core/Doors.h"
#include <QString>
#include <functional>

namespace qv::history {

// The patient of a clicked row: the chart as stored (without another
// hospital's initial), the name and date of birth as shown.
struct SearchPatient {
    QString chart;
    QString name;
    QString dob;
    QString sex;
};

struct SearchDoors {
    // The all-department result viewer of a sample, on the site named.
    static inline Door<void(const QString& runNumber, const SearchPatient&, const QString& siteName)>
        viewResults{"SearchDoors::viewResults"};
    // The referred-test history of the patient, on the site the row was found on.
    static inline Door<void(const SearchPatient&, int site)> fullExt{"SearchDoors::fullExt"};
    // The referral-laboratory results of a sample.
    static inline Door<void(const QString& runNumber)> viewQuillon{"SearchDoors::viewQuillon"};
    // The microbiology and semen reports of the patient.
    static inline Door<void(const SearchPatient&)> microReport{"SearchDoors::microReport"};
    static inline Door<void(const SearchPatient&)> semenReport{"SearchDoors::semenReport"};
    // A histology ("H") or cytology ("C") report: the stored number, the case
    // year and the number as shown.
    static inline Door<void(const QString& letter, const QString& stored, const QString& year,
                            const QString& runNumber, const SearchPatient&)>
        hiCyReport{"SearchDoors::hiCyReport"};
};

} // namespace qv::history
