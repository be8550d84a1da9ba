#pragma once
// The date frame of the sample entry screens.
#include <QString>

class QWidget;

namespace qv {

// Colours the date frame of a sample entry screen by CheckDateSequence of its
// date pickers dtSampleDate, dtRecDate, dtRunDate and time boxes tSampleTime,
// tRecTime: in order, fraDate, lblDate_0 and lblDate_1 in the button-text
// colour and normal weight with lblDateError hidden; out of order, red and bold
// with lblDateError shown. It only colours; it blocks nothing.
void SetDatesColour(QWidget* frm);

} // namespace qv
