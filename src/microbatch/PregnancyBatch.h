#pragma once
// The pregnancy batch: the urine samples of a window of days with a pregnancy
// request, listed for their result, and the save of the rows the user changed.
//
// The result is Urine.Pregnancy as text: the texts of list "PG"; older rows
// may hold the letters N, P and I, shown as words and stored as words only
// once the user changes the result. Validation is section U of
// PrintValidLog, shared with the microscopy batch and the sample screen.
#include "microbatch/BatchKit.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qv {

struct PregnancyBatchRow {
    qint64 sampleId = 0;
    QString result;         // as shown: N, P and I as their words
    bool validated = false; // section U when listed
    bool hasUrineRow = false;
    QVariant stored;        // Urine.Pregnancy as read (null without a Urine row)
};

// Unresulted: the pregnancy requests of the window without a result (a
// validated sample too). Unvalidated: the results of the window's requests
// whose section U is not validated. Both by number.
QList<PregnancyBatchRow> LoadPregnancyBatch(const BatchWindow& window, BatchSelection selection);

// The samples given as stored now, whatever the list they were on.
QList<PregnancyBatchRow> ReadPregnancyRows(const QList<qint64>& samples);

// "Negative", "Positive", "Inconclusive" for N, P, I; any other text as it is.
QString PregnancyShown(const QString& stored);

// The result list: an empty entry, then the texts of list "PG" in list order.
QStringList LoadListPregnancy();

struct PregnancyBatchEdit {
    qint64 sampleId = 0;
    std::optional<QString> result; // the result cell was changed
    std::optional<bool> validation; // the Valid cell was changed: ticked or crossed
    bool ticked = false;           // the Valid cell as shown (a new Urine row's Valid)
    bool hasUrineRow = false;
    QVariant loaded;               // Urine.Pregnancy as read
    bool validatedWhenListed = false; // section U when the list was filled
};

// The refusal of a result picked on a sample that was validated when the list
// was filled and whose validation the same save does not take back: "Sample
// N was validated when the list was read: ...". Empty when there is none. (A
// validation given since the list was read is the save's own refusal.)
QString PregnancyBatchRefusal(const QList<PregnancyBatchEdit>& edits);

// One transaction: a changed result sets Pregnancy and UserName over the
// result read, or adds the Urine row while still absent (Valid from the tick,
// Printed 0; one stored since without a pregnancy result is written over as
// it stands, one with a result refuses naming it); a changed Valid cell sets or clears section U (the printed mark
// cleared either way). A result changed or a Urine row added at another
// workstation meanwhile raises db::ChangedElsewhere, as does a result
// written over section U validated (by now, also at another workstation since
// the list was read: the lock taken), unless the same edit withdraws the
// validation, and a tick whose result no longer holds the value listed; any
// failure writes nothing.
void SavePregnancyBatch(const QList<PregnancyBatchEdit>& edits, const QString& user, const QDateTime& now);

} // namespace qv
