#pragma once
// What the batch screens share on screen: the date window boxes, the Valid
// and Display cells, coloured result cells, the export of a batch grid and the
// questions of a log-in range.
#include "frame/core/Colours.h"
#include "frame/widgets/FlexGrid.h"
#include "microbatch/BatchKit.h"
#include <functional>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace qv {

// The window the two date boxes show.
BatchWindow WindowOf(const QDateEdit* dtStart, const QDateEdit* dtEnd);

// A two-state cell: the ticked or the crossed square.
void SetTicked(FlexGrid* g, int row, int col, bool ticked);
bool IsTicked(const FlexGrid* g, int row, int col);

// A coloured result in its cell: the text, and its colours when it carries
// them (a back colour of 0 is the grid's own background).
void PaintColoured(FlexGrid* g, int row, int col, const ColouredCell& cell);

// True when the grid has a data row with a number.
bool HasBatchRows(const FlexGrid* g);
// Shows a filled batch grid (FixG); one that received no row is cut back to
// its heading row, so a selection that found nothing leaves no blank row.
void FixBatchGrid(FlexGrid* g);

// "Nothing to export" for an empty grid, else the grid with its batch title.
void ExportBatchGrid(FlexGrid* g, QWidget* screen, const QString& section, BatchSelection selection);

// The checks of a typed range with their messages, then, above 20 numbers,
// "Save n Numbers?"; true when the range may be saved.
bool AcceptLogInRange(const LogInRange& range);

// The "Numbers" box of a log-in screen: "Start Number" and "Stop Number" with
// their boxes txtFromNumber and txtToNumber.
QGroupBox* LogInNumbers(QWidget* screen, QLineEdit*& from, QLineEdit*& to);

// Refills a list grid below its heading, one row per entry (texts in column
// order), the marked entry's row yellow (-1: none), keeping the rows scrolled
// to where they were.
void ShowListRows(FlexGrid* g, const QList<QStringList>& rows, int marked);

// Tells the user that a batch save failed and nothing of it was written.
void TellBatchNotSaved();
// Its sentence, for a save told by SaveOrTell.
QString BatchNotSavedText();
// A batch save run as SaveOrTell runs it, its refusal naming the sample the
// other workstation changed or validated ("The <what> of sample N was changed
// ...", "Sample N was validated at another workstation ..."), never the
// batch as a whole; any other failure told by BatchNotSavedText.
bool SaveBatchOrTell(const QString& module, const QString& procedure, const QString& what,
                     const std::function<void()>& save, const std::function<void()>& refresh);
// Tells the user that a list's save failed: nothing written, the edits kept.
void TellListNotSaved();
// Names the samples (stored numbers) whose results a batch save kept because
// they were validated, or stored elsewhere, since they were listed; nothing
// when there are none.
void TellKeptAsValidated(const QList<qint64>& stored);
// Tells the user which numbers a log-in wrote, and which it left as they
// were (validated, or of another site) and why.
void TellLogInSaved(const LogInRange& range, const LogInLeft& left = {});

} // namespace qv
