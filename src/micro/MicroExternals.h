#pragma once
// Referred microbiology tests of a sample (ExtResults rows of department
// "Micro"), their print request, the outside laboratories and the links
// between associated samples.
#include <QDateTime>
#include <QList>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QDate>
#include <array>
#include <optional>

namespace qv::micro {

// One line of the referred-tests grid, by column: test name, result, normal
// range, units, send to, sent date, ret date, sap code, V, interim report
// date, interim report comment, final report date, final report comment.
using ExternalLine = std::array<QString, 13>;

// A row as a screen read it: column to the value read, NULL kept as NULL.
using LoadedValues = QHash<QString, QVariant>;

// Every ExtResults row of the sample (any department), in order-list order.
// `read` (when given) receives each row as read, by its line's test name
// trimmed: Analyte, Department and the columns a line writes.
QList<ExternalLine> LoadExternalLines(qint64 stored, QHash<QString, LoadedValues>* read = nullptr);

// A line of the grid as shown, as it was loaded, and its row as read (none:
// the line was not loaded from a row).
struct ExternalEdit {
    ExternalLine shown;
    std::optional<ExternalLine> atLoad;
    std::optional<LoadedValues> read;
};
// Stores the lines with a test name as "Micro" rows (dates as dates, a cell
// that is no date as NULL; normal range and V are not written), in one
// transaction: of a line read, only the cells changed since the load, each
// over the value read, with the user and the time; a line not read is added
// while still absent. A line unchanged sends nothing, so a result entered
// meanwhile at another workstation stays; a cell changed there too, or the
// row deleted there, raises db::ChangedElsewhere and nothing is kept. A
// changed line of another department's row is never dropped silently: it
// raises (with ExternalRefusal's sentence) and nothing is kept.
void SaveExternalLines(qint64 stored, const QList<ExternalEdit>& lines, const QString& user, const QDateTime& now);
// Deletes the test's "Micro" row while its result is as read (`read`); a row
// changed or deleted meanwhile raises db::ChangedElsewhere. Without `read`
// the row goes whatever it holds. Another department's row raises (with
// ExternalRefusal's sentence) and stays.
void DeleteExternal(qint64 stored, const QString& analyte, const std::optional<LoadedValues>& read = std::nullopt);

// The screen lists every department's referred tests of the sample but keeps
// only microbiology's: a line read from another department's row is that
// department's to fill in and delete. The sentence that says so when such a
// line is edited ("edited") or deleted ("deleted") here; empty for a
// microbiology row or a line not read from a row.
QString ExternalRefusal(const QString& test, const std::optional<LoadedValues>& read, const QString& action);

// The patient of the sample as the referred-tests screen heads it: name
// trimmed, the A and E number in the chart's place, the sex as "Male",
// "Female" or empty, and the sample's date; nothing without a Demographics row.
struct ReferredPatient {
    QString name, chart, sex;
    QDate dob;        // invalid: none stored
    QDate sampleDate; // invalid: none stored
};
std::optional<ReferredPatient> LoadReferredPatient(qint64 stored);

// The pick lists of referred microbiology tests: the test names and the
// panel names in alphabetical order, how many definitions a test name has,
// and the test numbers a panel holds.
QStringList ReferredTestNames();
QStringList ReferredPanelNames();
qint64 ReferredTestDefinitions(const QString& name);
QStringList ReferredPanelContents(const QString& panel);
// A date cell as stored: "dd/mmm/yyyy" (or with a time) read to a date and time; invalid when no date.
QDateTime ExternalCellDate(const QString& cell);

// The referred-tests report ("V") of the sample, with its ward, clinician and
// GP; false (nothing queued) without a Demographics row.
bool QueueReferredMicroPrint(qint64 stored, const QString& printer, const QString& user);
// The referral link holds results of the sample.
bool HasReferralResults(qint64 stored);

// ---- outside laboratories ----
struct ExternalLab {
    QString name, address0, address1, address2;
};
QList<ExternalLab> ExternalLabs();
// Adds the laboratory; the message that refuses it, or "" when added.
QString AddExternalLab(const ExternalLab& lab);

// ---- associated samples (typed numbers) ----
// Every sample linked to the sample directly or through others (itself
// included once it has a link), ascending.
QList<qint64> LinkedSamples(qint64 typed);
// Links the two samples unless they are linked already (either order).
void LinkSamples(qint64 typed, qint64 other);
void UnlinkSamples(qint64 typed, qint64 other);
// The previous sample number when it has the same chart and name; 0 otherwise.
qint64 PreviousSampleOfPatient(qint64 typed);

} // namespace qv::micro
