#pragma once
// Controls the definition screens build alike: named buttons, number pickers,
// a label, and the grid of a test's age bands.
#include "definitions/AgeBands.h"
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace qv {

class FlexGrid;

QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption);
QLabel* namedLabel(QWidget* parent, const char* name);
// Items 0 to last. A preset picker shows a value outside its items too (a
// negative day); nothing can be typed in either kind.
QComboBox* numberPicker(QWidget* parent, const char* name, int last, bool showsAnyPreset = false);
// A grid headed "Age From (YMD)" and "Age To (YMD)".
FlexGrid* ageGrid(QWidget* parent, const char* name);
// One row per band as years, months and days; the selected band's first cell yellow.
void showAgeBands(FlexGrid* g, const AgeBands& bands, int selected);

} // namespace qv
