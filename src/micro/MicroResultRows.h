#pragma once
// The sample's Urine and Faeces rows as the microbiology sample screen reads
// and writes them: named columns read at once, and the columns a section
// changes written in one insert-or-update with the user, leaving every other
// column (batch entry, other sections) as it was.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {
class ColouredCell;
}

namespace qv::micro {

using ColumnValues = QList<QPair<QString, QVariant>>;

// The columns of the sample's row (trimmed of nothing; null reads as empty);
// empty without a row.
QHash<QString, QString> ReadSampleColumns(const QString& table, qint64 stored, const QStringList& columns);
// Writes the columns into the sample's row of Urine or Faeces, adding the
// row when there is none; UserName is the user. One statement.
void WriteSampleColumns(const QString& table, qint64 stored, const ColumnValues& values, const QString& user);

// A sample's row of Urine or Faeces as a section loaded it: the values read
// and what a save would have stored right after the load, so that a save
// writes only what was changed on the screen since.
struct LoadedSampleRow {
    bool existed = false;
    QHash<QString, QVariant> values; // column in lower case -> as read
    ColumnValues atLoad;             // column -> what the boxes showed at load, as a save stores it
};
// The row's columns as read (none: existed false).
LoadedSampleRow ReadSampleRow(const QString& table, qint64 stored, const QStringList& columns);
// Writes the columns of `now` that differ from the state at load (texts
// compared trimmed, null as empty), each only while it still holds the value
// loaded, stamping the user; a row absent at load is added with every column
// as shown, only while still absent. Nothing changed: no statement. Raises
// db::ChangedElsewhere when the row is no longer as loaded. True when written.
// `alsoWrite`: columns written as shown though unchanged (a value stored
// without the colours the screen stores it with).
bool WriteSampleEdit(const QString& table, qint64 stored, const LoadedSampleRow& loaded, const ColumnValues& now,
                     const QString& user, const QStringList& alsoWrite = {});
// Inside a validation's transaction: the row still holds every column as
// read (a row absent when read: still absent, or holding blanks), held to the
// transaction's end; else db::ChangedElsewhere naming the columns changed.
// What is validated is what was shown.
void CheckSampleRowAsRead(const QString& table, qint64 stored, const LoadedSampleRow& loaded);
// After a save: what was written is the row as loaded.
void TakeAsLoaded(LoadedSampleRow& loaded, const ColumnValues& now);

// A coloured result as stored by the single tests: "text|fore|back", or null
// when the text is blank.
QVariant StoredColouredOrNull(const ColouredCell& cell);
// A coloured urine count as stored: "text|fore|back", or an empty text when
// the text is blank (an empty box is no result).
QString StoredColouredOrEmpty(const ColouredCell& cell);

// ---- urine ----

// The word a stored pregnancy letter stands for (P, N, I, E); any other value as stored.
QString PregnancyWord(const QString& stored);
// The urine row holds a result: any of the result columns is not blank.
bool UrineHasResults(qint64 stored);
// The comment that belongs to a pregnancy result (upper-cased compare), "" for none.
QString PregnancyComment(const QString& result);
// The comment with every occurrence of the text removed.
QString WithoutText(const QString& comment, const QString& text);
// The comment with the text appended after one blank (none when empty or ending in a blank).
QString WithAppended(const QString& comment, const QString& text);
// The Lists text of a code of the list type, else the code as typed.
QString ExpandListCode(const QString& listType, const QString& code);
// The cell-count caption from the manual counts.
QString ManualCellsCaption(const QString& wcc, const QString& rcc);

struct AnalyserResult {
    QString code, name, result, unit;
};
// The sample's urinalysis analyser results (not "[none]").
QList<AnalyserResult> LoadIQ200Results(qint64 stored);
// The cell-count caption from the analyser's results: red, white and
// epithelial cells, five blanks after each.
QString AnalyserCellsCaption(const QList<AnalyserResult>& results);
// The sample's earlier analyser result sets (not "[none]").
qint64 IQ200RepeatCount(qint64 stored);
// The deletes of the tab: the urine microscopy (bacteria, cell counts,
// crystals, casts and the other findings; the pregnancy test and the strip
// results of the same row stay) as the tab read it (`loaded`, its Valid
// included): db::ChangedElsewhere when the findings were changed or the row
// validated since, nothing written; the analyser results (repeat sets stay)
// as the tab showed them (`shown`): db::ChangedElsewhere when the analyser
// added or changed one since, nothing deleted.
void DeleteUrineMicroscopy(qint64 stored, const LoadedSampleRow& loaded);
void DeleteIQ200(qint64 stored, const QList<AnalyserResult>& shown);

} // namespace qv::micro
