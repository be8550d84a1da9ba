#pragma once
// How the microbiology reference-list screens open screens of other areas
// (filled by the program's screen table; a control whose opener is unset is
// disabled).
#include "frame/core/Doors.h"
#include <QString>
#include <functional>

namespace qv {

struct MicroBatchSideScreens {
    // The generic list editor of a list type with its entry name and plural.
    static inline Door<void(const QString& type, const QString& name, const QString& names)>
        genericList{"MicroBatchSideScreens::genericList"};
};

} // namespace qv
