#pragma once
// The faeces culture worksheet of a microbiology sample: three days of plates,
// up to three organisms a plate, one FaecesWorksheet row per sample. Each
// save first copies the stored row into ArcFaecesWorksheet, so the history
// per organism lists every earlier version.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

namespace qv::micro {

// The 33 cells by the naming rule: day 1 "Day1" + plate 1-4 + organism 1-3,
// day 2 plates 1-5, day 3 "Day3" + position 1-6 (1-3 CAMP, 4-6 CROMO).
QStringList WorksheetCells();
// The culture-medium list type of a cell ("FaecesXLD"...).
QString WorksheetMediumList(const QString& cell);

// A row as a screen read it: column to the value read, NULL kept as NULL.
using LoadedValues = QHash<QString, QVariant>;

// The sample's cells; nothing without a row.
std::optional<QHash<QString, QString>> LoadWorksheet(qint64 stored);
// The sample's row as read (its cells); nothing without a row.
std::optional<LoadedValues> LoadWorksheetRow(qint64 stored);
// The texts a row read shows in the cells (NULL as empty).
QHash<QString, QString> WorksheetTexts(const LoadedValues& row);

// Writes the cells the user changed (`changed`: cell to its text now) that
// differ from the row read (`loaded`; none: no row then), each over the
// value read, with the time and the operator; the row it replaces goes to
// the archive first, in the same transaction. Nothing to write: nothing
// sent. A cell changed at another workstation meanwhile, or the row deleted
// (or added) there, raises db::ChangedElsewhere and nothing is kept. Answers
// the row as now stored.
std::optional<LoadedValues> SaveWorksheet(qint64 stored, const QHash<QString, QString>& changed,
                                          const std::optional<LoadedValues>& loaded, const QString& user,
                                          const QDateTime& now);
QString WorksheetOperator(qint64 stored);

// The history of one organism (1 to 3), one list per day: each line is the
// time ("Current", or "dd/MM hh:mm"), the day's values and the operator.
using HistoryLine = QStringList;
std::array<QList<HistoryLine>, 3> WorksheetHistory(qint64 stored, int organism);

// The single-test tabs the sample's faecal order shows (5, 6, 7, 10, 11, 13,
// by tab index); nothing without an order row.
std::optional<QHash<int, bool>> FaecalOrderTabs(qint64 stored);

} // namespace qv::micro
