#pragma once
// The controls the totals screens share: the period frame with its presets,
// the kind of source, and filling a grid from a count's rows.
#include "statistics/Periods.h"
#include <QList>
#include <Qt>
#include <functional>
#include <QStringList>

class QDateEdit;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QWidget;

namespace qv {

class FlexGrid;

namespace statistics {

// The captions of the period presets, 0 Last Week to 6 Today.
QString PresetCaption(int index, bool yearToDateLower = false);
// A date picker showing dd/MM/yyyy with its calendar, at today.
QDateEdit* datePicker(const QString& name);
// Sets both pickers to the preset's days.
void applyPreset(int index, QDateEdit* from, QDateEdit* to);
Period periodOf(const QDateEdit* from, const QDateEdit* to);
// The period the figures on show were counted for (`counted`, set as a count
// starts), else, before any count, the pickers'. A printout or an export names
// it: the pickers may have moved since without a count.
Period shownPeriod(const Period& counted, const QDateEdit* from, const QDateEdit* to);
// True when the pickers' period may be counted; else says why (PeriodRefusal)
// and returns false. Every statistics screen asks it before it counts.
bool periodAccepted(const QDateEdit* from, const QDateEdit* to);
// The grid's rows below its heading replaced by `rows` (at least one row
// stays), columns cut beside free grid space widened.
void fillGrid(FlexGrid* g, const QList<QStringList>& rows);
// "Fetching results ... (nn %)" with the bar at the step.
void showProgress(QProgressBar* bar, QLabel* label, int value, int maximum);
// The three kinds of source as option buttons o_0 to o_2 in a frame, the first
// chosen; `chosen` runs when one is clicked.
QGroupBox* sourceKinds(QRadioButton* (&o)[3], const char* const (&captions)[3], Qt::Orientation along,
                       QWidget* screen, const std::function<void()>& chosen);
// The progress panel fraProgress with pbProgress and lblProgress
// "Fetching results ...", hidden, and the hidden notice lblExcelInfo
// "Exporting..." of the export.
void progressPanel(QFrame*& frame, QProgressBar*& bar, QLabel*& label, QLabel*& excelInfo);
// The dates as the printouts show them.
QString printDate(const QDate& d);
// The hourglass for as long as it lives.
struct WaitPointer {
    WaitPointer();
    ~WaitPointer();
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;
};

} // namespace statistics

} // namespace qv
