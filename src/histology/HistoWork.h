#pragma once
// The bench work of a histology case: up to six specimens (A to F), each with
// its nature, blocks (pieces and a pieces comment per block), frozen sections,
// remark and stains (a result and a comment per stain and block), and one work
// status for the case. Stored in HistoSpecimen, HistoBlock and HistoStain by
// (SampleID, HYear) and always replaced as a whole.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qv {

struct HistoBlockWork {
    QString pieces;        // as typed; empty when not entered
    QString piecesComment;
    bool operator==(const HistoBlockWork&) const = default;
};

struct HistoStainWork {
    QString name;
    QList<QString> results;  // one per block
    QList<QString> comments; // one per block
    bool operator==(const HistoStainWork&) const = default;
};

struct HistoSpecimenWork {
    QString nature;
    QList<HistoBlockWork> blocks; // block 1 first
    int frozenSections = 0;
    QString remark;
    QList<HistoStainWork> stains; // in the order they were asked for
    bool inUse() const { return !nature.trimmed().isEmpty(); }
    bool operator==(const HistoSpecimenWork&) const = default;
};

struct HistoWork {
    QDate runDate; // of the first save of the work; invalid before it
    QString status;
    std::array<HistoSpecimenWork, 6> specimens;
    bool operator==(const HistoWork&) const = default;
};

// The work as one text and back (what the case screen keeps of it as a box's
// state, to tell a change and to put the work back).
QString HistoWorkState(const HistoWork& work);
HistoWork HistoWorkFromState(const QString& state);

// The next work status: "" > "Cut Up" > "Stain" > "Specials" > "Completed" >
// ""; any other text stays.
QString NextWorkStatus(const QString& status);

// The entries of the nature-of-specimen boxes: the trimmed "NA" list texts in
// proper case and one empty entry. The histology boxes keep them sorted (the
// empty entry first); the cytology boxes keep the list's order, the empty
// entry last.
QStringList NatureOfSpecimenEntries(bool histology);

// The case's work; an empty work when nothing is stored.
HistoWork LoadHistoWork(qint64 stored, const QString& year);

// The first pieces cell that is not a whole number, as the message that
// refuses the save ("Specimen A, block 2: pieces must be a whole number."),
// or "" when every pieces cell is empty or whole.
QString HistoWorkRefusal(const HistoWork& work);

// Replaces the case's rows by the work, in one transaction (nested in the
// caller's). Specimens without a nature store nothing. A block whose
// specimen, number, nature and pieces are unchanged keeps the bench's Checked
// mark. The work run date becomes today at the first save. Raises when a
// pieces cell is not a whole number (before anything is written) or a write
// fails.
void SaveHistoWork(qint64 stored, const QString& year, HistoWork& work, const QDate& today);

} // namespace qv
