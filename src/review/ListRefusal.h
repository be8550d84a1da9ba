#pragma once
// The sentence of a list's save refused because another workstation changed
// or validated its rows meanwhile, for the review lists that read themselves
// again under the typing (the batch entry screens): said once the list shows
// what it now holds, so that it never claims typing is on the screen that
// the list could not keep.
#include <QString>
#include <QStringList>

namespace qv::review {

// `columns` name what changed (the results "103 ANA", the numbers); with
// `lockTaken` the list's rows were validated. `dropped` names the results
// typed here that the list read again could not keep on show (validated or
// stored there since, or no longer listed); with none, the typing is all
// still on the screen.
QString listRefusalText(const QString& what, const QStringList& columns, bool lockTaken, const QStringList& dropped);

} // namespace qv::review
