#pragma once
// Controls the definition screens build alike: named widgets, buttons, number
// pickers, a label, and the grids of a test's age bands.
#include "definitions/AgeBands.h"
#include "definitions/BioDefaults.h"
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QObject;
class QPushButton;
class QWidget;

namespace qv {

class FlexGrid;

template <class W>
W* namedWidget(QWidget* parent, const QString& name)
{
    auto* w = new W(parent);
    w->setObjectName(name);
    return w;
}
QCheckBox* namedTick(QWidget* parent, const char* name, const QString& caption);
QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption);
QLabel* namedLabel(QWidget* parent, const char* name);
// Items 0 to last. A preset picker shows a value outside its items too (a
// negative day); nothing can be typed in either kind.
QComboBox* numberPicker(QWidget* parent, const char* name, int last, bool showsAnyPreset = false);
// A grid headed "Age From (YMD)" and "Age To (YMD)".
FlexGrid* ageGrid(QWidget* parent, const char* name);
// One row per band as years, months and days; the selected band's first cell yellow.
void showAgeBands(FlexGrid* g, const AgeBands& bands, int selected);

// A grid headed "Range #", "Age From" and "Age To", bold where asked.
FlexGrid* rangeGrid(QWidget* parent, const char* name, bool bold);
// Adds one row per band after what the grid holds: its number and its ages
// as years, months and days.
void listRangeBands(FlexGrid* g, const AgeBands& bands);
// The selected band yellow on blue (its number cell, or its whole row); the
// other rows plain. A band outside the grid marks nothing.
void paintRangeBand(FlexGrid* g, int selected, bool wholeRow);
// Lists the bands in the (emptied) grid and marks the first; returns the band
// selected: 0, or -1 when there is none (the grid is then left as it is).
int showRangeBands(FlexGrid* g, const AgeBands& bands, bool wholeRow);
// True when one of the bands is selected; otherwise the user is asked to
// select an age range.
bool bandSelected(int selected, int bandCount);
// The band of the row clicked in a range grid, or -1 off the bands.
int clickedBand(const FlexGrid* g, int bandCount);

// Puts a typed flag limit into the four flag boxes (a female limit sets the
// male one of the same side) and gives the range to write. With numbersOnly
// anything but a number is refused with a message and nothing changes.
std::optional<FlagRange> typeFlagLimit(const std::array<QLineEdit*, 4>& boxes, int index, bool numbersOnly);

// Runs `save` when the user leaves the box (a click or Tab to another
// control, Enter), never at each key: a number typed key by key would
// otherwise be stored at each of its beginnings ("4,5" stored as 4 before the
// comma is refused, "2OO" as 2). A message box or a list opening over the
// screen is no leaving; what waits in a box not yet left is the guard's.
// `owner` is the screen whose part `save` runs (its constructor's `this`).
void saveWhenLeft(QLineEdit* box, QObject* owner, std::function<void()> save);

// The text of the list's current item while it is selected; empty otherwise.
QString pickedText(const QListWidget* list);

// A band's normal and flag ranges from its row into a parameter screen's boxes.
template <class Form>
void showBandRanges(Form& s, const db::Row& r)
{
    s.tMaleLow->setText(r["MaleLow"].toString());
    s.tMaleHigh->setText(r["MaleHigh"].toString());
    s.tFemaleLow->setText(r["FemaleLow"].toString());
    s.tFemaleHigh->setText(r["FemaleHigh"].toString());
    s.tfr[0]->setText(r["FlagMaleHigh"].toString());
    s.tfr[1]->setText(r["FlagMaleLow"].toString());
    s.tfr[2]->setText(r["FlagFemaleHigh"].toString());
    s.tfr[3]->setText(r["FlagFemaleLow"].toString());
}

// A test's common details as a parameter screen's boxes show them: its masks,
// Known to Analyser, print priority, decimals, delta, bar code, check time and,
// where the screen has them, the "< high" and "> low" ticks. Units come from
// the screen's own box.
template <class Form>
BioCommonDetails shownCommonDetails(const Form& s, const QString& units)
{
    BioCommonDetails d;
    d.h = s.cH->isChecked();
    d.s = s.cS->isChecked();
    d.l = s.cL->isChecked();
    d.o = s.cO->isChecked();
    d.g = s.cG->isChecked();
    d.j = s.cJ->isChecked();
    d.known = s.cKnown->isChecked();
    d.priority = s.tPriority->text();
    d.dp = s.tDP->text();
    d.deltaLimit = s.tdelta->text();
    d.doDelta = s.oDelta->isChecked();
    d.units = units;
    d.barCode = s.lblBarCode->text();
    d.checkTime = s.txtCheckTime->text();
    d.showLessThan = s.chkLowLess && s.chkLowLess->isChecked();
    d.showMoreThan = s.chkHighGreater && s.chkHighGreater->isChecked();
    return d;
}

// Asks for a scanned bar code; Cancel keeps the one shown.
void scanBarCode(QLabel* label);

// Said when a list editor's Save failed: it stores the whole list or nothing,
// so nothing of the edits shown reached the database.
inline const QString ListNotSavedMessage = QStringLiteral("The list was not saved.");

} // namespace qv
