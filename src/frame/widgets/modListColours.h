#pragma once
// Values that a click moves on, each shown in its own colours: the colour list
// of a code list type (Lists rows whose Default column holds "back|fore").
#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QObject;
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

// The entry a field shows, for stepping it on. Two codes of a list may share a
// text, so the text alone does not say which of them the field shows: the
// entry it was set from counts while the field still shows that entry's text
// and colours; else the last entry with the shown text and colours (a stored
// value does not say which of two alike entries it came from, and taking the
// first would keep the field on them); else the first entry with the shown
// text (its colours changed since). -1 when no entry has the text (compared
// exactly: case counts).
int ShownEntry(const ColourList& list, const QString& text,
               const std::function<bool(const ColourListEntry&)>& sameColours, int setFrom = -1);
// The same rule over any list of entries: sameText(k) and sameColours(k) say
// whether entry k has the shown text and colours.
int ShownEntryOf(int count, const std::function<bool(int)>& sameText, const std::function<bool(int)>& sameColours,
                 int setFrom = -1);
int ShownEntry(const ColourList& list, const QString& text, long backColour, long foreColour, int setFrom = -1);
// The entry a click moves the field to: the one after the entry shown; after
// the last, or for a value in no entry, entry 0. So every entry is reached.
int NextEntry(const ColourList& list, int shown);
int NextEntryOf(int count, int shown);

// The entry a control (or a grid's cell) was last stepped to, kept on it for
// the next click; -1 when none.
int SteppedEntry(const QObject* control, int row = -1, int col = -1);
void SetSteppedEntry(QObject* control, int entry, int row = -1, int col = -1);

// The control's value moves to the next entry and takes its colours; the entry
// it now shows is returned (-1 for an empty list) and kept on the control, so
// that the next click goes on from it.
int CycleLabel(const ColourList& list, QLabel* lbl);
int CycleTextBox(const ColourList& list, QLineEdit* txt);
int CycleGridCell(const ColourList& list, int row, int col, FlexGrid* g);

} // namespace qv
