#pragma once
// An area's table of openers: how its screens open the screens of other areas
// without knowing them. The area declares one struct named <Something>SideScreens
// (or <Something>Doors), with one door (frame/core/Doors.h) per screen it opens
// (as the entry screen's ChemistrySideScreens does); the program's screen table
// (src/app/ScreenTable<Area>.cpp) fills them at start-up, and the door test of
// the screen table finds any it left unfilled. While a member is unset (a test
// leaves it out) the control that would call it is disabled:
//
//   struct HistorySideScreens {
//       static inline Door<void(qint64 sample)> phoneLog{"HistorySideScreens::phoneLog"};
//   };
//   qv::enableForOpener(cmdPhoneLog, HistorySideScreens::phoneLog);
//   connect(cmdPhoneLog, &QPushButton::clicked, this, [this] {
//       qv::callOpener(HistorySideScreens::phoneLog, sampleID());
//   });
#include "frame/core/Doors.h"
#include <QWidget>
#include <functional>

namespace qv {

// Disables the control while the opener is unset; leaves it as it is otherwise.
template <class Signature>
void enableForOpener(QWidget* control, const std::function<Signature>& opener)
{
    if (control && !opener)
        control->setEnabled(false);
}

// Calls the opener when it is set; false when it is not.
template <class Signature, class... Args>
bool callOpener(const std::function<Signature>& opener, Args&&... args)
{
    if (!opener)
        return false;
    opener(std::forward<Args>(args)...);
    return true;
}

} // namespace qv
