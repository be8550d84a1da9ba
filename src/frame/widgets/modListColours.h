#pragma once
// Values that a click moves on, each shown in its own colours: the colour list
// of a code list type (Lists rows whose Default column holds "back|fore").
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;

namespace qv {

class FlexGrid;

struct ColourListEntry {
    QString Text;
    long BackColour = 0; // stored colour numbers
    long ForeColour = 0;
};
using ColourList = QList<ColourListEntry>;

// Entry 0 is the blank value (button face, black); then the list's rows in
// list order.
void LoadListGenericColour(ColourList& list, const QString& listType);

// The control's value moves to the next entry (compared exactly; after the
// last, entry 0; a value not in the list becomes entry 0) and takes its colours.
void CycleLabel(const ColourList& list, QLabel* lbl);
void CycleTextBox(const ColourList& list, QLineEdit* txt);
void CycleGridCell(const ColourList& list, int row, int col, FlexGrid* g);

} // namespace qv
