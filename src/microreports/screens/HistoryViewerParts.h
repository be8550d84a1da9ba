#pragma once
// What the two microbiology history viewers share: the look of a department
// option from its state, the text box filled from the written runs, and the
// print of those runs on the default printer.
#include "frame/core/basText.h"
#include "microreports/ChangeHistory.h"

class QRadioButton;
class QTextEdit;

namespace qv {

// Red for changes, black for rows only; disabled for neither.
void paintHistoryOption(QRadioButton* option, HistoryOptionState state);
// The box emptied and the runs written into it in their looks.
void showHistoryRuns(QTextEdit* box, const QList<ReportRun>& runs);
// The runs on the default printer, in their fonts and colours; nothing for no runs.
void printHistoryRuns(const QList<ReportRun>& runs);

} // namespace qv
