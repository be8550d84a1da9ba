#pragma once
// The master buttons: a manager closes out a department in one statement,
// either marking every result not yet printed as printed (no user, time,
// print request or first print time is written) or deleting every
// outstanding request of the department. Haematology requests live on the
// HaemResults row and are not touched; nor is microbiology.
#include <QString>

namespace qv::statistics {

enum class MasterButton {
    HaemPrinted,
    BioPrinted,
    CoagPrinted,
    ImmPrinted,
    EndPrinted,
    BgaPrinted,
    RemoveBioRequests,
    RemoveCoagRequests,
    RemoveImmRequests,
    RemoveEndRequests
};
constexpr int MasterButtonCount = 10;

// The button's caption ("Set All Haematology Status to  Printed", with two
// spaces before "Printed"; "Remove All Biochemistry Requests").
QString MasterButtonCaption(MasterButton b);
// Runs the button's one statement on the working site; returns the rows
// changed or deleted. Raises on a failure (nothing is changed then).
qint64 RunMasterButton(MasterButton b);

} // namespace qv::statistics
