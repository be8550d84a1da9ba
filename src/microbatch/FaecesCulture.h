#pragma once
// The faeces culture batches: E. coli O157 and Campylobacter culture results
// of the samples that requested them, and the lactose, urea, screen and purity
// readings of the organisms of a positive plate or selenite broth. Both write
// the sample's Faeces row, adding it when missing; neither validates.
//
// Faeces.pc0157 and camp hold "P" or "N" (a negative also writes its report
// text). lact and urea hold five characters, one per group (organisms 1 to
// 4, then selenite): "P", "N" or a blank for no reading. Screen and purity
// hold a whole number as text whose bit k stands for group k+1 ("Up", "OK").
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

struct CultureBatchRow {
    qint64 sampleId = 0;
    QString result; // "Positive", "Negative", "Pos", "Neg" or empty
    QString listed; // to save: the result as it was listed
};

// E. coli O157 requests without a report text, not validated in section D;
// a stored "P" shows "Positive", "N" "Negative".
QList<CultureBatchRow> LoadColi0157Batch();
// Campylobacter requests whose Faeces row is not validated and has no camp.
QList<CultureBatchRow> LoadCampBatch();
// The next value of a clicked result: Neg... to "Pos", Pos... to empty, empty
// to "Neg"; any other text stays.
QString NextCultureResult(const QString& shown);

// Rows with a result are written: the first letter into pc0157 (grid 0) or
// camp (grid 1), and for "N" the report text. A sample validated since it was
// listed (the culture section "D" for E. coli O157, the Faeces row's Valid for
// Campylobacter, as the lists read them), or whose result another workstation
// stored since (the stored result no longer the one `listed`), keeps its
// stored result: its number is answered. One transaction; raises and writes
// nothing on a failure.
QList<qint64> SaveCultureBatch(const QList<CultureBatchRow>& coli0157, const QList<CultureBatchRow>& camp);

inline constexpr int LactoseGroups = 5;
inline constexpr int LactoseCellsPerGroup = 4; // screen, lactose, urea, purity

struct LactoseBatchRow {
    qint64 sampleId = 0;
    QStringList cells; // 20 cells, group by group: "Up"/"", "Pos"/"Neg"/"", the same, "OK"/"Con"/""
    // The row as listed: Screen, lact, urea, purity and Valid as read. A save
    // writes over these, never over a row changed since.
    QVariant screenRead, lactRead, ureaRead, purityRead, validRead;
};

// Faeces rows not validated whose plate (Pc) or selenite is "P", by number.
QList<LactoseBatchRow> LoadLactoseBatch();
// The Faeces rows of the samples given as stored now, validated or not, by
// number (a row refused as validated stays on show with its readings set).
QList<LactoseBatchRow> ReadLactoseRows(const QList<qint64>& samples);
// The cells of stored values, and the values of cells.
QStringList LactoseCells(const QString& screen, const QString& lact, const QString& urea, const QString& purity);
struct LactoseStored {
    QString screen, lact, urea, purity;
};
LactoseStored LactoseValues(const QStringList& cells);
// The next value of a clicked cell of the column (1-based within its group).
QString NextLactoseValue(int columnInGroup, const QString& shown);

// The rows given (those the user changed; cells as shown, the rest as
// listed), in one transaction: of each row only the columns whose readings
// changed, each over the value listed. A row changed, validated or removed at
// another workstation since it was listed raises db::ChangedElsewhere (its
// key the sample) naming the readings changed there ("lactose", "urea",
// "screen", "purity") or the lock taken, with nothing stored.
void SaveLactoseBatch(const QList<LactoseBatchRow>& rows);

} // namespace qv
