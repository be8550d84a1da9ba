#pragma once
// The screens of other areas that the outstanding-work lists open (filled by
// the program's screen table); while one is unset its list opens nothing.
#include "frame/core/Doors.h"
#include <QString>
#include <functional>

namespace qv {

struct OutstandingSideScreens {
    // The general entry screen with the number put into its sample box and
    // loaded as if typed, shown modally.
    static inline Door<void(const QString& sampleText)> editAll{"OutstandingSideScreens::editAll"};
    // The microbiology screen on the typed number (the stored number less
    // MICROOFFSET), shown modally.
    static inline Door<void(qint64 typed)> editMicro{"OutstandingSideScreens::editMicro"};
};

} // namespace qv
