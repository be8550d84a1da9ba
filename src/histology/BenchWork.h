#pragma once
// The histology bench's work list of one run date: the specimens whose case
// work was first saved that day, block by block, with the pieces cut (pieces
// view) or the stains asked for (stain view), and the bench's confirmation of
// the pieces (HistoBlock.Checked). Also the frozen-section and block totals
// over a range of run dates.
#include <QDate>
#include <QList>
#include <QString>

namespace qv {

enum class BenchView { Pieces, Stain };

// One row of the list. The visible cells are caseCell ("Sample No"),
// specimenCell, blockCell, detailCell (pieces or stain) and correct; the rest
// is the row's data. A row carries a block when stored is not 0.
struct BenchRow {
    QString caseCell;
    QString specimenCell;
    QString blockCell;
    QString detailCell;
    QString correct;       // "Y", "N" or ""
    bool loadedChecked = false; // the block's Checked mark as read
    bool groupStart = false; // the first row of a group: its cells are cyan
    QString comment;       // the block's piece comment (pieces view)
    // The block's keys.
    qint64 stored = 0;
    QString year;
    QString type;
    int specimen = -1;
    int block = 0;
};

// "A" to "F" for the specimen index "0" to "5"; "" for anything else.
QString FindLetter(const QString& specimen);

// The rows of the run date, in case and specimen order. Without any the list
// is one empty row.
QList<BenchRow> BenchWorkRows(const QDate& runDate, BenchView view);

// The "Correct" cell after a click: "" > "Y" > "N" > "".
QString NextCorrectMark(const QString& mark);

// Stores the marks of the blocks whose "Correct" cell says otherwise than
// the mark read ("Y" checked, anything else not), each only while the block
// still holds the mark read; one transaction. A block marked at another
// workstation meanwhile raises db::ChangedElsewhere naming it ("2026/12H A1")
// and nothing is stored. A mark as read is not written, so one changed
// elsewhere on a block not marked here stays.
void UpdateBenchChecks(const QList<BenchRow>& rows);
// Whether a row's mark differs from the one read.
bool BenchMarkChanged(const BenchRow& r);

// Frozen sections and blocks of the specimens whose case was run between the
// two days (whole days); empty counts count 0.
struct FrozenCount {
    qint64 frozenSections = 0;
    qint64 blocks = 0;
};
FrozenCount CountFrozenSections(const QDate& from, const QDate& to);

} // namespace qv
